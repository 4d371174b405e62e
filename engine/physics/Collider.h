#pragma once
// Base of the collider components. An enabled collider on an active object belongs to its
// world's physics; it leaves on disable and destroy. Its shape follows the transform's pose and
// scale; colliders under a Rigidbody (on the same object or a parent) move with that body.
#include "engine/core/Behaviour.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/assets/LayerMask.h"
#include "engine/math/Ray.h"
#include "engine/physics/RaycastHit.h"

#include <memory>

namespace engine::physics {

class CollisionMesh;
class PhysicsWorld;
class Rigidbody;
struct ColliderState;

// The collider's geometry in its own space, before the transform's scale.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh, ConvexMesh };
    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 size = Vector3::one;  // box
    float radius = 0.5f;          // sphere, capsule
    float height = 2.0f;          // capsule, end to end
    int direction = 1;            // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const CollisionMesh> mesh;
};

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);

    // Layers this collider does not touch, on top of the layer collision matrix.
    LayerMask excludeLayers() const { return excludeLayers_; }
    void SetExcludeLayers(LayerMask value);

    // The nearest Rigidbody on this object or its parents, null for a static collider.
    Rigidbody* attachedRigidbody() const;

    // World-space box around the shape at the transform's current pose.
    Bounds bounds() const;
    // The point of the shape nearest to `position` (the position itself when inside). For a
    // concave mesh the nearest point of its surface.
    Vector3 ClosestPoint(Vector3 position) const;
    Vector3 ClosestPointOnBounds(Vector3 position) const { return bounds().ClosestPoint(position); }
    // The ray against this collider alone, whatever its layer or trigger flag; false when the
    // collider is not enabled or active, or the ray starts inside it.
    bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const;

    virtual ColliderShape shape() const = 0;
    void Reflect(FieldVisitor& v) override;

    // Pose of the shape's centre in the world (scale is applied to the centre offset).
    Vector3 worldCenter() const;
    Quaternion worldRotation() const;

    // Internal: the physics world's record of this collider while it is registered.
    ColliderState* physicsState() const { return state_; }
    void SetPhysicsState(ColliderState* state, PhysicsWorld* world) {
        state_ = state;
        physicsWorld_ = world;
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Subclasses call this when their shape's parameters change.
    void ShapeChanged();

private:
    void DestroyNow() override;
    void Unregister();

    bool isTrigger_ = false;
    LayerMask excludeLayers_;
    ColliderState* state_ = nullptr;
    PhysicsWorld* physicsWorld_ = nullptr;
};

} // namespace engine::physics
