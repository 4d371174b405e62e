#pragma once
// The state of one character controller: one plain struct, so it can be copied, compared and
// mirrored field by field into networked properties. Positions are the capsule's base (its
// lowest point, where the controller's transform sits); angles are degrees; world space.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine::kcc {

struct CharacterData {
    // Tick
    int Tick = 0;
    float DeltaTime = 0;       // length of this tick
    float UpdateDeltaTime = 0; // length of the last update step (the tick's, without render prediction)

    // Position
    Vector3 BasePosition;    // where the tick started
    Vector3 DesiredPosition; // where its velocity aimed
    Vector3 TargetPosition;  // where it ended: the controller's current position
    bool HasTeleported = false;

    // Look
    float LookPitch = 0; // -90..90
    float LookYaw = 0;   // -180..180

    // Input and the processors' stages
    Vector3 InputDirection; // at most unit length
    Vector3 Gravity{0.0f, -9.81f, 0.0f};
    Vector3 KinematicDirection;
    Vector3 KinematicTangent;
    float KinematicSpeed = 0;
    Vector3 KinematicVelocity;
    Vector3 DynamicVelocity;

    // Transient: used by the next tick, then cleared
    Vector3 JumpImpulse;
    Vector3 ExternalVelocity;
    Vector3 ExternalAcceleration;
    Vector3 ExternalImpulse;
    Vector3 ExternalForce;
    Vector3 ExternalDelta; // a displacement added to the move

    // Ground, this tick and the last
    bool IsGrounded = false;
    bool WasGrounded = false;
    bool IsSteppingUp = false;
    bool WasSteppingUp = false;
    bool IsSnappingToGround = false;
    bool WasSnappingToGround = false;
    bool HasJumped = false;
    Vector3 GroundNormal{0.0f, 1.0f, 0.0f};
    Vector3 GroundTangent;
    Vector3 GroundPosition;
    float GroundDistance = 0;
    float GroundAngle = 0;

    // What actually happened (teleports excluded)
    Vector3 RealVelocity;
    float RealSpeed = 0;

    Vector3 DesiredVelocity() const { return KinematicVelocity + DynamicVelocity; }
    Quaternion LookRotation() const { return Quaternion::Euler(LookPitch, LookYaw, 0); }
    Quaternion TransformRotation() const { return Quaternion::Euler(0, LookYaw, 0); }
    Vector3 LookDirection() const { return LookRotation() * Vector3::forward; }
    Vector3 TransformDirection() const { return TransformRotation() * Vector3::forward; }
    void ClearTransientProperties() {
        JumpImpulse = ExternalVelocity = ExternalAcceleration = ExternalImpulse = ExternalForce = ExternalDelta = Vector3::zero;
    }
};

} // namespace engine::kcc
