#pragma once
// A probe along its object's forward axis. A hit counts once it has lasted MinTime without
// interruption; a passing probe is cached for the rest of the frame, so the queries of one tick
// and the ticks of one frame cost one cast.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/assets/LayerMask.h"
#include "engine/physics/PhysicsFields.h"
#include "engine/physics/RaycastHit.h"

namespace Orvane::Player {

enum class SensorType : int { Raycast = 0, SphereCast = 1 };

class PlayerSensor : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerSensor)
public:
    SensorType Type = SensorType::Raycast;
    float Distance = 1.0f;
    float Radius = 0.1f;
    engine::LayerMask Mask = ~0;
    float MinTime = 0.0f;

    bool IsTriggered(engine::physics::RaycastHit& hit);
    bool lastPassed() const { return lastCheckPassed; }
    float PassTime() const { return passTime; }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;

private:
    float lastCacheTime = -1.0f;
    float passTime = 0.0f;
    engine::physics::RaycastHit lastHitInfo;
    bool lastCheckPassed = false;
    bool probed = false;
};

} // namespace Orvane::Player
