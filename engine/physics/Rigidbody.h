#pragma once
// A simulated body. Its colliders are the enabled colliders on its object and the children
// below it (down to another Rigidbody). Dynamic bodies are moved by the simulation and write
// their pose back to the transform after each fixed step; kinematic ones follow MovePosition,
// MoveRotation and their transform, pushing dynamic bodies out of the way.
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/assets/LayerMask.h"

#include <optional>

namespace engine::physics {

class PhysicsWorld;
struct BodyState;

enum class ForceMode {
    Force,          // continuous, mass-dependent, over the next step
    Acceleration,   // continuous, mass-independent
    Impulse,        // instant, mass-dependent
    VelocityChange, // instant, mass-independent
};

enum class RigidbodyConstraints {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

class Rigidbody final : public Component {
    ENGINE_COMPONENT(Rigidbody)
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    // Raises ArgumentOutOfRangeException unless 0 < mass and finite.
    void SetMass(float value);
    // Linear and angular damping per second (velocity scales by 1 / (1 + drag * dt) each step).
    float drag() const { return drag_; }
    void SetDrag(float value);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float value);
    // Angular speed limit in radians per second.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float value);

    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return isKinematic_; }
    // Switching to dynamic starts from rest; switching to kinematic stops the body where it is.
    void SetIsKinematic(bool value);
    // Off: the body's colliders touch nothing (queries still find them).
    bool detectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool value);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints value);
    CollisionDetectionMode collisionDetectionMode() const { return collisionDetectionMode_; }
    void SetCollisionDetectionMode(CollisionDetectionMode value);

    // Velocity of the centre of mass, metres per second; angular velocity in radians per second,
    // both in world space. Setting them wakes the body.
    Vector3 velocity() const;
    void SetVelocity(Vector3 value);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 value);
    // Velocity of a world point moving with the body.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    // The body's pose (its transform's). Setting it teleports body and transform at once.
    Vector3 position() const;
    void SetPosition(Vector3 value);
    Quaternion rotation() const;
    void SetRotation(Quaternion value);
    // Moves to the pose during the next fixed step; a kinematic body sweeps there, pushing
    // dynamic bodies with the velocity of the move, a dynamic one is placed there.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    // Centre of mass in the body's local space: computed from its colliders (by volume) until set.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(Vector3 local);
    void ResetCenterOfMass();
    // The centre of mass set by SetCenterOfMass, if any.
    const std::optional<Vector3>& customCenterOfMass() const { return centerOfMass_; }
    Vector3 worldCenterOfMass() const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void Reflect(FieldVisitor& v) override;

    // Internal: the physics world's record while registered.
    BodyState* physicsState() const { return state_; }
    void SetPhysicsState(BodyState* state, PhysicsWorld* world) {
        state_ = state;
        physicsWorld_ = world;
    }
    // Internal: the values kept while the body is not in a physics world.
    // Instant pushes given before the body is in a world (a parent's OnEnable runs before its
    // children's bodies join) are applied as it joins.
    struct Detached {
        Vector3 velocity;
        Vector3 angularVelocity;
        Vector3 impulse;
        Vector3 torqueImpulse;
        bool sleeping = false;
    };
    Detached& detached() { return detached_; }
    std::optional<Vector3> pendingPosition;
    std::optional<Quaternion> pendingRotation;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void DestroyNow() override;
    void Changed();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool detectCollisions_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetectionMode_ = CollisionDetectionMode::Discrete;
    std::optional<Vector3> centerOfMass_;
    Detached detached_;
    BodyState* state_ = nullptr;
    PhysicsWorld* physicsWorld_ = nullptr;
};

} // namespace engine::physics
