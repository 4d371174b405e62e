#pragma once
// The controller's standard movement: input to kinematic velocity, gravity, jumps and external
// forces to dynamic velocity, and friction. Its fields are tuned per character and may be
// changed at run time (the game scales Gravity and KinematicSpeed). Accelerations and
// frictions are in metres per second squared, and per second for the dynamic frictions.
#include "engine/math/Vector3.h"
#include "engine/kcc/LocalProcessor.h"

namespace engine::kcc {

class EnvironmentProcessor : public LocalProcessor {
    ENGINE_COMPONENT(EnvironmentProcessor)
public:
    Vector3 Gravity{0.0f, -9.81f, 0.0f};
    float KinematicSpeed = 5.0f;
    float KinematicGroundAcceleration = 50.0f;
    float KinematicAirAcceleration = 10.0f;
    float KinematicGroundFriction = 50.0f; // deceleration without input
    float KinematicAirFriction = 5.0f;
    float DynamicGroundFriction = 20.0f;   // share of horizontal dynamic velocity lost per second
    float DynamicAirFriction = 1.0f;
    float JumpMultiplier = 1.0f;
    float Priority = 0.0f;

    void Reflect(FieldVisitor& v) override;
    float GetPriority(CharacterController&) override { return Priority; }
    // Keeps the horizontal part of the input direction.
    void SetKinematicDirection(StageContext& stage) override;
    // Follows the ground, then accelerates towards direction x KinematicSpeed.
    void SetKinematicVelocity(StageContext& stage) override;
    // Gravity, external velocity, acceleration, force and impulse, the jump, friction.
    void SetDynamicVelocity(StageContext& stage) override;
};

} // namespace engine::kcc
