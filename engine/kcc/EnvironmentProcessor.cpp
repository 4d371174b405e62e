/*
 * Implements the three movement stages, which pass their results on through CharacterData. The
 * direction stage feeds the kinematic velocity, which chases a target speed, while the dynamic
 * velocity builds up separately from gravity, external input and jumps. Both velocities carry over
 * from tick to tick, and DesiredVelocity adds them.
 */
#include "engine/kcc/EnvironmentProcessor.h"

#include "engine/core/FieldCodecs.h"
#include "engine/kcc/CharacterController.h"

#include <algorithm>

namespace engine::kcc {

void EnvironmentProcessor::Reflect(FieldVisitor& v) {
    v("Gravity", Gravity);
    v("KinematicSpeed", KinematicSpeed);
    v("KinematicGroundAcceleration", KinematicGroundAcceleration);
    v("KinematicAirAcceleration", KinematicAirAcceleration);
    v("KinematicGroundFriction", KinematicGroundFriction);
    v("KinematicAirFriction", KinematicAirFriction);
    v("DynamicGroundFriction", DynamicGroundFriction);
    v("DynamicAirFriction", DynamicAirFriction);
    v("JumpMultiplier", JumpMultiplier);
    v("Priority", Priority);
}

void EnvironmentProcessor::SetKinematicDirection(StageContext& stage) {
    Vector3 input = stage.data.InputDirection;
    stage.data.KinematicDirection = {input.x, 0, input.z};
}

void EnvironmentProcessor::SetKinematicVelocity(StageContext& stage) {
    CharacterData& d = stage.data;
    d.KinematicSpeed = KinematicSpeed;
    Vector3 direction = d.KinematicDirection;
    Vector3 tangent = direction;
    if (d.IsGrounded && direction.sqrMagnitude() > 0) {
        // Along the ground, keeping the input's length: up a slope, not into it.
        Vector3 along = Vector3::ProjectOnPlane(direction, d.GroundNormal);
        if (along.sqrMagnitude() > 1e-12f) tangent = along.normalized() * direction.magnitude();
    }
    d.KinematicTangent = tangent;
    Vector3 target = tangent * KinematicSpeed;
    bool hasInput = target.sqrMagnitude() > 0;
    float rate = d.IsGrounded ? (hasInput ? KinematicGroundAcceleration : KinematicGroundFriction)
                              : (hasInput ? KinematicAirAcceleration : KinematicAirFriction);
    // Changes the velocity by at most rate * DeltaTime, without overshooting: at rate 50 and a
    // 0.02 s tick that is 1 m/s, so 5 m/s takes five ticks from rest.
    d.KinematicVelocity = Vector3::MoveTowards(d.KinematicVelocity, target, rate * d.DeltaTime);
}

void EnvironmentProcessor::SetDynamicVelocity(StageContext& stage) {
    CharacterData& d = stage.data;
    float dt = d.DeltaTime;
    float mass = std::max(1e-6f, stage.controller.mass);
    Vector3 v = d.DynamicVelocity;
    v += d.Gravity * dt;
    v += d.ExternalVelocity;
    v += d.ExternalAcceleration * dt;
    v += d.ExternalForce * (dt / mass);
    // An impulse acts at once, so it has no dt: 10 on a mass of 2 adds 5 m/s.
    v += d.ExternalImpulse / mass;
    if (d.JumpImpulse.sqrMagnitude() > 0) {
        if (v.y < 0) v.y = 0; // a jump cancels the fall
        v += d.JumpImpulse * (JumpMultiplier / mass);
        d.HasJumped = true;
        // Cleared before the friction is chosen, so the jump's own tick already uses air friction.
        d.IsGrounded = false;
    }
    float friction = d.IsGrounded && !d.HasJumped ? DynamicGroundFriction : DynamicAirFriction;
    // Friction 20 over 0.02 s keeps 0.6 of the horizontal speed; the floor at 0 stops a long tick
    // from reversing it. Vertical speed is left to gravity.
    float keep = std::max(0.0f, 1.0f - friction * dt);
    v.x *= keep;
    v.z *= keep;
    d.DynamicVelocity = v;
}

} // namespace engine::kcc
