#pragma once
// Internal to engine_physics: Bullet types, conversions and the records the physics world keeps
// per collider and body. Nothing outside the module includes this.
#include "engine/math/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace engine::physics {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform MakeTransform(Vector3 p, Quaternion q) { return btTransform(ToBt(q.normalized()), ToBt(p)); }

// Whether two boxes given by their corners touch.
inline bool AabbsTouch(const btVector3& amin, const btVector3& amax, const btVector3& bmin, const btVector3& bmax) {
    return amin.x() <= bmax.x() && bmin.x() <= amax.x() && amin.y() <= bmax.y() && bmin.y() <= amax.y() &&
           amin.z() <= bmax.z() && bmin.z() <= amax.z();
}

// The collider's shape after the transform's scale.
struct ScaledGeometry {
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    Vector3 halfExtents;   // box
    float radius = 0;      // sphere, capsule
    float halfSegment = 0; // capsule: half the distance between the end-sphere centres
    int axis = 1;          // capsule
    Vector3 meshScale = Vector3::one;
    std::shared_ptr<const CollisionMesh> mesh;
    bool convex = true;    // false for a concave mesh
    bool empty = false;    // nothing to collide with (a mesh collider without triangles)
};

ScaledGeometry ScaleGeometry(const ColliderShape& shape, Vector3 lossyScale);
// A new Bullet shape for the geometry (null when empty). `forceConvex` builds a concave mesh as its hull.
std::unique_ptr<btCollisionShape> BuildShape(const ScaledGeometry& geometry, bool forceConvex);
// Nearest point of the geometry to a point given in the shape's own frame.
Vector3 ClosestPointLocal(const ScaledGeometry& geometry, Vector3 localPoint, const btCollisionShape* shape);
// Volume used to weigh colliders for a body's centre of mass and inertia.
float Volume(const ScaledGeometry& geometry);

// Remembers the local poses up a transform's parent chain to notice moves and re-parenting
// without relying on change flags other code may clear. The chain's change stamp answers
// the common case, nothing set since the capture, without reading the chain; a set that
// left the values as they were still compares as unchanged.
class TransformWatch {
public:
    void Capture(const Transform* t);
    // 0 unchanged, 1 a pose changed, 2 the chain itself changed (re-parented).
    int Compare(const Transform* t) const;
    // The hierarchy stamp the watch last saw the chain at (0: never captured).
    uint64_t stamp() const { return stamp_; }

private:
    // Moved on by a Compare that found the values as captured, so a transform set to the same
    // pose every frame is compared link by link once, not on every sync after.
    mutable uint64_t stamp_ = 0;
    struct Link {
        const Transform* transform;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    std::vector<Link> chain_;
};

enum class ObjectKind : int { None = 0, Collider = 1, Body = 2 };

struct BodyState;

struct ColliderState {
    Collider* collider = nullptr;
    PhysicsWorld::Impl* world = nullptr;
    int id = 0;
    int layer = 0;
    bool trigger = false;
    int excludeLayers = 0;

    ColliderShape shapeDesc;
    Vector3 scale = Vector3::one;
    ScaledGeometry geometry;
    std::unique_ptr<btCollisionShape> shape;
    // Standalone object (static collider or any trigger); null while a body's compound holds the shape.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
    // A static object waiting in the intake queue (at `intakeSlot`), its bounds kept for
    // queries and for the step's check against moving bodies.
    bool pending = false;
    size_t intakeSlot = 0;
    btVector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
    BodyState* body = nullptr;
    int childIndex = -1;
    btTransform bodyLocal = btTransform::getIdentity(); // pose relative to the body frame

    TransformWatch watch;
    bool dirty = true; // placement, shape or flags must be rebuilt
    bool warnedConcave = false;
    size_t watchSlot = 0; // its entry in the world's watch list
};

struct BodyState {
    Rigidbody* rigidbody = nullptr;
    PhysicsWorld::Impl* world = nullptr;
    int id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    // Kept out of Bullet's world while kinematic and detecting no collisions (with no joint
    // to a simulated body): it pairs with nothing, so it has no broadphase box to move, no
    // pair search and no solver rows. Queries find it through the world's parked list by
    // `parkedMin`/`parkedMax` (its box as the broadphase would keep it).
    bool parked = false;
    size_t parkedSlot = 0;
    btVector3 parkedMin{0, 0, 0}, parkedMax{0, 0, 0};
    std::vector<ColliderState*> members;  // every collider attached to the body
    std::vector<ColliderState*> solids;   // compound children, in child order
    Vector3 centerOfMass;                 // local to the body's transform
    TransformWatch watch;
    bool structureDirty = true;
    bool moveTarget = false; // a kinematic move is pending for this step
    Vector3 preStepVelocity;
    Vector3 preStepAngularVelocity;
    // The drags and step the body's damping was last set for (-1: not yet).
    struct Damped {
        float drag = -1, angularDrag = -1, dt = -1;
    } damped;
};

struct JointState {
    Joint* joint = nullptr;
    int id = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    // The joint frame in each body's transform frame (unscaled); the second in world space
    // when the joint holds on to the world.
    bool hasRest = false;
    int restConnectedId = 0;
    btTransform restA = btTransform::getIdentity();
    btTransform restB = btTransform::getIdentity();
    bool warned = false;
    bool broken = false;
    // Both ends are kinematic with a parked one among them: the joint holds nothing, so it
    // has no constraint until the parked end joins the simulation.
    bool idle = false;
};

// The collider a contact point names: the object's own, or the body's child by index.
ColliderState* ResolveCollider(const btCollisionObject* object, int childIndex);

} // namespace engine::physics

namespace engine::physics {
// The ray against one collider's shape at its current pose (PhysicsQueries.cpp).
bool RaycastCollider(const Collider& collider, const Ray& ray, float maxDistance, RaycastHit& hit);
// A shape for a collider that is not registered (or whose registered shape is stale).
std::unique_ptr<btCollisionShape> ShapeFor(const Collider& collider, ScaledGeometry& geometry);
} // namespace engine::physics
