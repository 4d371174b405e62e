#pragma once
// Drives a dummy ape without a human behind it: each tick on the peer that simulates the
// avatar it writes a fixed network input that walks the ape toward a target transform,
// jumps when the ape has not moved for a while, climbs up or lets go of ladders, and stops
// at the target facing the target's way. The tutorial sets the target, panic and the
// downed flag; the waypoint controller moves the target along a route.
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/player/PlayerInput.h"

#include <functional>
#include <limits>

namespace Player {
class PlayerController;
}

namespace Orvane::Tutorial {

// One driven tick's decision, apart from the avatar so it can be checked on its own.
struct PuppetSteering {
    struct Inputs {
        engine::Vector3 position;
        engine::Vector3 target;
        bool overheadClimbing = false;
        bool climbing = false;
        float tickDuration = 0;
    };
    struct Output {
        Player::PlayerInput input;
        // Arrived: the ape turns to the target's rotation.
        bool faceTarget = false;
        // A random 2-vector was drawn for a stuck ape with nowhere to go.
        bool randomMove = false;
    };
    static constexpr float kMovedThreshold = 0.01f;
    static constexpr float kDirectionEpsilon = 0.00001f;
    static constexpr float kRandomDirectionThreshold = 0.1f;

    float stopDistance = 0.5f;
    float jumpTimeThreshold = 0.5f;
    engine::Vector3 lastPosition;
    float timeSinceLastMovement = 0;

    // Two uniform values in -1..1 (the engine's generator unless a test sets one).
    std::function<engine::Vector2()> randomPair;

    Output Step(const Inputs& in);
};

class PlayerPuppetController : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PlayerPuppetController)
public:
    engine::Ref<::Player::PlayerController> playerController;
    int colorIndex = 2;
    float stopDistance = 0.5f;
    float jumpTimeThreshold = 0.5f;
    engine::Ref<engine::Transform> TargetTransform;

    void SetTarget(engine::Transform* target) { TargetTransform = target; }
    // Clears the target and stills the ape (no move, no buttons).
    void ClearTarget();
    bool HasTarget() const { return TargetTransform.IsAlive(); }
    // The largest float without a target.
    float GetDistanceToTarget() const;
    bool IsAtTarget() const { return GetDistanceToTarget() <= stopDistance; }
    void SetForcedPanic(bool panic);
    bool Downed() const;
    void SetDowned(bool downed);

    bool PostSpawnedInit() const { return postSpawnedInit; }
    const PuppetSteering& Steering() const { return steering; }

    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void WriteInput(const Player::PlayerInput& input);

    bool postSpawnedInit = false;
    PuppetSteering steering;
};

} // namespace Orvane::Tutorial
