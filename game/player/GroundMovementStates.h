#pragma once
// The ground and jump states: walking with a coyote time, the jumps (impulse on entry, heavier
// gravity once falling, saved gravity restored on exit), the wall slide and the wall jump.
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/player/BaseMovementState.h"

namespace Orvane::Player {
class PlayerSensor;
} // namespace Orvane::Player

namespace Orvane::Player {

// The move input turned by the camera yaw; the avatar faces where it moves, at once.
void SteerByCamera(::Player::PlayerController& pc);
// Yaw + 180 brought back into -180..180.
float TurnedAround(float yaw);
// The heading (yaw in degrees) of a direction.
float HeadingOf(engine::Vector3 direction);

class GroundedMovementState : public BaseMovementState {
public:
    float coyoteTime = 0.5f;
    float coyoteTimer = 0.0f;
    bool IsGrounded() const;
    void OnFixedUpdate(float deltaTime) override;
    void Reflect(engine::FieldVisitor& v) override;
};

class BaseJumpState : public BaseMovementState {
public:
    engine::Vector3 jumpImpulse{0, 7, 0};
    engine::Vector3 lookJumpImpulse;
    float fallingGravityMultiplier = 2.0f;
    float lockLookRotationDuration = 0.0f;
    engine::Vector3 gravity;
    float stateTime = 0.0f;

    void OnEnter() override;
    void OnFixedUpdate(float deltaTime) override;
    void OnExit() override;
    void Reflect(engine::FieldVisitor& v) override;
};

class GroundedJumpState : public BaseJumpState {};
class BackflipToJumpState : public BaseJumpState {};
class FrontflipToJumpState : public BaseJumpState {};
class OverheadDropState : public BaseJumpState {};
class OverheadClimbingJumpState : public BaseJumpState {};

class ClimbingJumpState : public BaseJumpState {
public:
    void OnEnter() override;
};

class WallJumpState : public BaseJumpState {
public:
    engine::Ref<PlayerSensor> wallJumpSensor;
    void OnEnter() override;
    void Reflect(engine::FieldVisitor& v) override;
};

class WallSlideState : public BaseMovementState {
public:
    engine::Ref<PlayerSensor> wallJumpSensor;
    float fallingGravityMultiplier = 0.5f;
    engine::Vector3 gravity;

    bool ShouldWallCling();
    void OnEnter() override;
    void OnFixedUpdate(float deltaTime) override;
    void OnExit() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void ApplyFallingGravity();
};

} // namespace Orvane::Player
