#pragma once
// Shoot hoops: the configured ball thrown down through the rim, after passing the volume just
// above it, scores; at most once per cooldown, checked again once the scoring peer holds the
// station, so several peers seeing one basket count it once. The backboard takes speed out of
// whatever hits it.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "engine/net/TickTimer.h"
#include "engine/physics/PhysicsMessages.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/StationContract.h"

#include <cstdint>

namespace engine::ui {
class TextComponent;
}
namespace Orvane::Pickupable {
class Pickupable;
}

namespace Orvane::Stations {

class ShootHoopsTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ShootHoopsTaskSO)
public:
    engine::Ref<PickupableSO> RequiredBall;
    std::int32_t RequiredScore = 4;
    std::int32_t ScorePerShot = 2;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Stations

namespace Orvane::Interactable {

// The pickupable with a rigid body that `other` belongs to, if any.
Orvane::Pickupable::Pickupable* BallOf(engine::physics::Collider* other);

class ShootHoopsTopHoopTrigger : public engine::Behaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(ShootHoopsTopHoopTrigger)
public:
    bool InVolume = false;
    std::int32_t LastFrameInVolume = -1;

    void OnTriggerEnter(engine::physics::Collider* other) override;
    void OnTriggerExit(engine::physics::Collider* other) override;
    void Reflect(engine::FieldVisitor& v) override;
};

class ShootHoopsHoopTrigger : public engine::Behaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(ShootHoopsHoopTrigger)
public:
    engine::Event<Orvane::Pickupable::Pickupable*> OnBallScored;
    engine::Ref<ShootHoopsTopHoopTrigger> topHoopTrigger;
    float requiredDownwardVelocity = -0.01f;

    void OnTriggerEnter(engine::physics::Collider* other) override;
    void Reflect(engine::FieldVisitor& v) override;
};

class ShootHoopsBackboardPhysicsEffect : public engine::Behaviour, public engine::physics::ICollisionReceiver {
    ENGINE_COMPONENT(ShootHoopsBackboardPhysicsEffect)
public:
    float bounceDampening = 0.2f;

    void OnCollisionEnter(const engine::physics::Collision& collision) override;
    void Reflect(engine::FieldVisitor& v) override;
};

class ShootHoopsTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(ShootHoopsTaskComponent)
public:
    engine::net::Networked<std::int32_t> Score{this, "Score", 0, &ShootHoopsTaskComponent::renderScore};
    engine::net::Networked<engine::net::TickTimer> scoreCooldown{this, "scoreCooldown", {}};

    engine::Ref<ShootHoopsHoopTrigger> hoopTrigger;
    float scoreCooldownTime = 1.25f;
    engine::Ref<engine::ui::TextComponent> scoreText;
    engine::EventList<> onBallThroughHoop, onScoreUpdated, onGoalReached;

    Stations::ShootHoopsTaskSO* Config() const { return config.Get(); }
    // A basket seen by this peer's rim.
    void BallScored(Orvane::Pickupable::Pickupable* ball);
    std::int32_t GetValue(std::uint16_t taskId) override;

    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;

private:
    void renderScore();

    engine::Ref<Stations::ShootHoopsTaskSO> config;
    engine::Ref<ShootHoopsHoopTrigger> subscribedTrigger;
};

} // namespace Orvane::Interactable
