/*
 * Moves the player on the ground, through jumps and down walls by setting input, look rotation,
 * velocity and gravity. The jump and slide states share one pattern: OnEnter saves the
 * environment's gravity, OnFixedUpdate scales that saved value by the sign of the vertical speed,
 * and OnExit puts it back. The old state must therefore exit before the next one enters, or the
 * next would save a scaled gravity as the normal one.
 */
#include "game/player/GroundMovementStates.h"

#include "engine/core/FieldCodecs.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/kcc/CharacterController.h"
#include "engine/kcc/EnvironmentProcessor.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/player/PlayerSensor.h"

namespace Orvane::Player {

void BaseMovementState::Reflect(engine::FieldVisitor& v) {
    v("CameraDistanceMultiplier", CameraDistanceMultiplier);
    v("CameraYOffset", CameraYOffset);
}

// 170 becomes 350 and then -10. One wrap is enough for yaws from -360 to 360.
float TurnedAround(float yaw) {
    float turned = yaw + 180.0f;
    if (turned > 180.0f) turned -= 360.0f;
    return turned;
}

float HeadingOf(engine::Vector3 direction) {
    return engine::Mathf::Atan2(direction.x, direction.z) * engine::Mathf::Rad2Deg;
}

void SteerByCamera(::Player::PlayerController& pc) {
    engine::kcc::CharacterController* motor = pc.CharacterMotor.Get();
    if (!motor) return;
    engine::Vector2 move = pc.MoveInput();
    // Without input the look rotation is left alone, so the avatar keeps its heading; a zero
    // direction would turn it to heading 0.
    if (move.x == 0 && move.y == 0) {
        motor->SetInputDirection(engine::Vector3::zero);
        return;
    }
    engine::Vector2 look = pc.CameraLookRotation.Get();
    // Only the yaw turns the input, so looking up or down does not tilt it: at yaw 90, forward
    // input (0, 1) becomes (1, 0, 0), which is heading 90.
    engine::Vector3 direction = engine::Quaternion::Euler(0, look.y, 0) * engine::Vector3(move.x, 0, move.y);
    motor->SetLookRotation(look.x, HeadingOf(direction));
    motor->SetInputDirection(direction);
}

// The timer advances only in OnFixedUpdate, so the grace period is counted only while this state
// is being updated.
bool GroundedMovementState::IsGrounded() const {
    return (PC && PC->CharacterMotor && PC->CharacterMotor->Data().IsGrounded) || coyoteTimer <= coyoteTime;
}

void GroundedMovementState::OnFixedUpdate(float deltaTime) {
    SteerByCamera(*PC);
    if (PC->CharacterMotor->Data().IsGrounded)
        coyoteTimer = 0;
    else
        coyoteTimer += deltaTime;
}

void GroundedMovementState::Reflect(engine::FieldVisitor& v) {
    BaseMovementState::Reflect(v);
    v("coyoteTime", coyoteTime);
}

void BaseJumpState::OnEnter() {
    engine::kcc::CharacterController* motor = PC->CharacterMotor.Get();
    engine::Vector2 look = motor->GetLookRotation();
    // lookJumpImpulse follows the look rotation, while jumpImpulse is added in world space.
    engine::Vector3 impulse = engine::Quaternion::Euler(look.x, look.y, 0) * lookJumpImpulse + jumpImpulse;
    motor->Jump(impulse);
    gravity = PC->Env->Gravity;
    stateTime = 0;
}

void BaseJumpState::OnFixedUpdate(float deltaTime) {
    stateTime += deltaTime;
    // During the lock the input is held at zero, so the jump's own impulse sets the course; a
    // duration of 0 allows steering from the first update.
    if (stateTime < lockLookRotationDuration)
        PC->CharacterMotor->SetInputDirection(engine::Vector3::zero);
    else
        SteerByCamera(*PC);
    // Scaled from the saved gravity and not from the current one, otherwise the factor would build
    // up tick after tick.
    PC->Env->Gravity = PC->CharacterMotor->Data().DynamicVelocity.y < 0 ? gravity * fallingGravityMultiplier : gravity;
}

void BaseJumpState::OnExit() { PC->Env->Gravity = gravity; }

void BaseJumpState::Reflect(engine::FieldVisitor& v) {
    BaseMovementState::Reflect(v);
    v("jumpImpulse", jumpImpulse);
    v("lookJumpImpulse", lookJumpImpulse);
    v("fallingGravityMultiplier", fallingGravityMultiplier);
    v("lockLookRotationDuration", lockLookRotationDuration);
}

void ClimbingJumpState::OnEnter() {
    engine::kcc::CharacterController* motor = PC->CharacterMotor.Get();
    // The turn comes before the base entry, which reads the look rotation to aim lookJumpImpulse.
    motor->SetLookRotation(0, TurnedAround(motor->GetLookRotation().y));
    BaseJumpState::OnEnter();
}

void WallJumpState::OnEnter() {
    engine::kcc::CharacterController* motor = PC->CharacterMotor.Get();
    // Clears what is left of the earlier motion before the base entry adds the jump impulse.
    PC->ZeroForceAndInertia();
    motor->SetLookRotation(0, TurnedAround(motor->GetLookRotation().y));
    BaseJumpState::OnEnter();
}

void WallJumpState::Reflect(engine::FieldVisitor& v) {
    BaseJumpState::Reflect(v);
    v("wallJumpSensor", wallJumpSensor);
}

// Pulling the stick back beyond 0.2 refuses the cling. A hit also stores the wall normal, which
// OnEnter needs to face the wall, so this has to succeed before the slide is entered.
bool WallSlideState::ShouldWallCling() {
    if (PC->MoveInput().y < -0.2f) return false;
    engine::physics::RaycastHit hit;
    if (!wallJumpSensor.IsAlive() || !wallJumpSensor->IsTriggered(hit)) return false;
    PC->SetLastWallNormal(hit.normal);
    return true;
}

void WallSlideState::ApplyFallingGravity() {
    PC->Env->Gravity = PC->CharacterMotor->Data().DynamicVelocity.y < 0 ? gravity * fallingGravityMultiplier : gravity;
}

void WallSlideState::OnEnter() {
    engine::kcc::CharacterController* motor = PC->CharacterMotor.Get();
    motor->SetExternalForce(engine::Vector3::zero);
    motor->SetExternalAcceleration(engine::Vector3::zero);
    auto& data = motor->Data();
    // Sideways speed is dropped from both velocities, while the vertical part carries on into the
    // slide.
    motor->SetKinematicVelocity({0, data.KinematicVelocity.y, 0});
    motor->SetDynamicVelocity({0, data.DynamicVelocity.y, 0});
    // The normal points away from the wall, so half a turn faces it: a normal of (1, 0, 0) has
    // heading 90 and gives yaw 270.
    motor->SetLookRotation(0, HeadingOf(PC->LastWallNormal()) + 180.0f);
    // Must be saved before ApplyFallingGravity, which computes from it.
    gravity = PC->Env->Gravity;
    ApplyFallingGravity();
}

void WallSlideState::OnFixedUpdate(float) { ApplyFallingGravity(); }

void WallSlideState::OnExit() { PC->Env->Gravity = gravity; }

void WallSlideState::Reflect(engine::FieldVisitor& v) {
    BaseMovementState::Reflect(v);
    v("wallJumpSensor", wallJumpSensor);
    v("fallingGravityMultiplier", fallingGravityMultiplier);
}

} // namespace Orvane::Player
