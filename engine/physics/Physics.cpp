/*
 * Static entry points to the physics of the current world. Shape queries build a QueryShape and go
 * through a few local helpers, which look up the world, pack the layer mask and trigger choice
 * into a filter and run the search; ray queries for a single hit call the world directly.
 * Overloads taking a Ray unpack it and forward, and those filling a caller's span run the list
 * version and copy. Settings and ignore rules are passed on to the world, which holds them, so
 * this code keeps no state of its own.
 */
#include "engine/physics/Physics.h"

#include "engine/base/Exceptions.h"
#include "engine/core/World.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/Collider.h"

#include <algorithm>

namespace engine::physics {
namespace {

// Queries in a world that never had physics find nothing (and create nothing).
PhysicsWorld* QueryWorld() { return PhysicsWorld::Find(World::Require()); }

QueryFilter Filter(int layerMask, QueryTriggerInteraction q) {
    QueryFilter f;
    f.layerMask = layerMask;
    f.triggers = q;
    return f;
}

// Returns the number copied, not the number found: five hits and a span of three give 3. Entries
// past that count keep their old contents, so callers must read only up to it.
int Fill(const std::vector<RaycastHit>& hits, std::span<RaycastHit> results) {
    size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return static_cast<int>(n);
}

int Fill(const std::vector<Collider*>& found, std::span<Collider*> results) {
    size_t n = std::min(found.size(), results.size());
    std::copy_n(found.begin(), n, results.begin());
    return static_cast<int>(n);
}

// A null shape means a plain ray. With a shape, `origin` is unused, since the shape carries its
// own position. A world without physics gives an empty list.
std::vector<RaycastHit> CastAll(const QueryShape* shape, Vector3 origin, Vector3 direction, float maxDistance, int mask,
                                QueryTriggerInteraction q) {
    std::vector<RaycastHit> hits;
    if (auto* w = QueryWorld()) {
        if (shape) w->SweepAll(*shape, direction, maxDistance, Filter(mask, q), hits);
        else w->RaycastAll(origin, direction, maxDistance, Filter(mask, q), hits);
    }
    return hits;
}

// When the world has no physics this returns false and leaves `hit` untouched, so callers should
// read it only after true.
bool Cast(const QueryShape& shape, Vector3 direction, RaycastHit& hit, float maxDistance, int mask, QueryTriggerInteraction q) {
    auto* w = QueryWorld();
    return w && w->Sweep(shape, direction, maxDistance, Filter(mask, q), &hit);
}

std::vector<Collider*> OverlapAll(const QueryShape& shape, int mask, QueryTriggerInteraction q) {
    std::vector<Collider*> found;
    if (auto* w = QueryWorld()) w->Overlap(shape, Filter(mask, q), found);
    return found;
}

// Answers yes or no without collecting colliders, which suits callers that don't need to know what
// was touched.
bool Check(const QueryShape& shape, int mask, QueryTriggerInteraction q) {
    auto* w = QueryWorld();
    return w && w->CheckOverlap(shape, Filter(mask, q));
}

} // namespace

// The settings go through Current(), which is used without a null test, while the queries use
// QueryWorld() and accept that there may be no physics yet.
Vector3 Physics::gravity() { return PhysicsWorld::Current().gravity(); }
void Physics::SetGravity(Vector3 value) { PhysicsWorld::Current().SetGravity(value); }
bool Physics::queriesHitTriggers() { return PhysicsWorld::Current().queriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool value) { PhysicsWorld::Current().SetQueriesHitTriggers(value); }
bool Physics::autoSyncTransforms() { return PhysicsWorld::Current().autoSyncTransforms(); }
void Physics::SetAutoSyncTransforms(bool value) { PhysicsWorld::Current().SetAutoSyncTransforms(value); }
void Physics::SyncTransforms() {
    // Without a physics world there are no bodies or colliders to bring up to date.
    if (auto* w = QueryWorld()) w->SyncTransforms();
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QTI q) {
    auto* w = QueryWorld();
    // The null pointer tells the world that no hit details are wanted.
    return w && w->Raycast(origin, direction, maxDistance, Filter(layerMask, q), nullptr);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int layerMask, QTI q) {
    auto* w = QueryWorld();
    return w && w->Raycast(origin, direction, maxDistance, Filter(layerMask, q), &hitInfo);
}
bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QTI q) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, q);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask, QTI q) {
    return Raycast(ray.origin, ray.direction, hitInfo, maxDistance, layerMask, q);
}
std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QTI q) {
    // The null shape selects the ray branch of CastAll.
    return CastAll(nullptr, origin, direction, maxDistance, layerMask, q);
}
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QTI q) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, q);
}
// Gathers all hits in a temporary vector first; the span limits what is copied out, not what is
// searched for. The other NonAlloc methods work the same way.
int Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results, float maxDistance,
                             int layerMask, QTI q) {
    return Fill(RaycastAll(origin, direction, maxDistance, layerMask, q), results);
}
int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask, QTI q) {
    return RaycastNonAlloc(ray.origin, ray.direction, results, maxDistance, layerMask, q);
}
// The segment becomes a ray whose direction is not normalised here, with its length passed
// separately as the reach: from (0,0,0) to (0,3,4) the direction is (0,3,4) and the distance 5.
// Colliders beyond `end` are therefore out of range.
bool Physics::Linecast(Vector3 start, Vector3 end, int layerMask, QTI q) {
    return Raycast(start, end - start, (end - start).magnitude(), layerMask, q);
}
bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hitInfo, int layerMask, QTI q) {
    return Raycast(start, end - start, hitInfo, (end - start).magnitude(), layerMask, q);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                         int layerMask, QTI q) {
    return Cast(QueryShape::Sphere(origin, radius), direction, hitInfo, maxDistance, layerMask, q);
}
bool Physics::SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask, QTI q) {
    // The sweep helper needs somewhere to write its hit; this overload throws it away.
    RaycastHit hit;
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, q);
}
bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance, int layerMask, QTI q) {
    return SphereCast(ray.origin, radius, ray.direction, hitInfo, maxDistance, layerMask, q);
}
std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                               int layerMask, QTI q) {
    // A named local, because CastAll takes a pointer in order to tell a sweep from a ray; it only
    // has to live through the call.
    auto shape = QueryShape::Sphere(origin, radius);
    return CastAll(&shape, origin, direction, maxDistance, layerMask, q);
}
int Physics::SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                float maxDistance, int layerMask, QTI q) {
    return Fill(SphereCastAll(origin, radius, direction, maxDistance, layerMask, q), results);
}
// The two points and the radius go to QueryShape::Capsule as they are, and the sweep moves that
// whole shape along `direction`.
bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hitInfo,
                          float maxDistance, int layerMask, QTI q) {
    return Cast(QueryShape::Capsule(point1, point2, radius), direction, hitInfo, maxDistance, layerMask, q);
}
std::vector<RaycastHit> Physics::CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                float maxDistance, int layerMask, QTI q) {
    auto shape = QueryShape::Capsule(point1, point2, radius);
    // `point1` only fills the origin parameter; the sweep starts from the shape's own position.
    return CastAll(&shape, point1, direction, maxDistance, layerMask, q);
}
int Physics::CapsuleCastNonAlloc(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                 std::span<RaycastHit> results, float maxDistance, int layerMask, QTI q) {
    return Fill(CapsuleCastAll(point1, point2, radius, direction, maxDistance, layerMask, q), results);
}
// Sizes are half extents, so (0.5,0.5,0.5) sweeps a cube one unit wide. Note that `orientation`
// comes after the hit here but before the distance.
bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hitInfo, Quaternion orientation,
                      float maxDistance, int layerMask, QTI q) {
    return Cast(QueryShape::Box(center, halfExtents, orientation), direction, hitInfo, maxDistance, layerMask, q);
}

bool Physics::CheckSphere(Vector3 position, float radius, int layerMask, QTI q) {
    return Check(QueryShape::Sphere(position, radius), layerMask, q);
}
bool Physics::CheckCapsule(Vector3 start, Vector3 end, float radius, int layerMask, QTI q) {
    return Check(QueryShape::Capsule(start, end, radius), layerMask, q);
}
bool Physics::CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask, QTI q) {
    return Check(QueryShape::Box(center, halfExtents, orientation), layerMask, q);
}
std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask, QTI q) {
    return OverlapAll(QueryShape::Sphere(position, radius), layerMask, q);
}
int Physics::OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Collider*> results, int layerMask, QTI q) {
    // The span version reuses the list version, so both apply the same filter and give the
    // colliders in the same order.
    return Fill(OverlapSphere(position, radius, layerMask, q), results);
}
std::vector<Collider*> Physics::OverlapCapsule(Vector3 point0, Vector3 point1, float radius, int layerMask, QTI q) {
    return OverlapAll(QueryShape::Capsule(point0, point1, radius), layerMask, q);
}
int Physics::OverlapCapsuleNonAlloc(Vector3 point0, Vector3 point1, float radius, std::span<Collider*> results,
                                    int layerMask, QTI q) {
    return Fill(OverlapCapsule(point0, point1, radius, layerMask, q), results);
}
std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                                           QTI q) {
    return OverlapAll(QueryShape::Box(center, halfExtents, orientation), layerMask, q);
}
int Physics::OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Collider*> results,
                                Quaternion orientation, int layerMask, QTI q) {
    // The argument order differs between the two: OverlapBox takes the orientation right after the
    // extents, while this method has the results in between.
    return Fill(OverlapBox(center, halfExtents, orientation, layerMask, q), results);
}

// Tests the colliders at the poses given, not at those of their transforms, so a move can be tried
// out before it is made.
bool Physics::ComputePenetration(Collider* a, Vector3 positionA, Quaternion rotationA, Collider* b, Vector3 positionB,
                                 Quaternion rotationB, Vector3& direction, float& distance) {
    // `a` is tested first, so when both are null the exception names colliderA.
    if (!a || !b) throw ArgumentNullException("ComputePenetration needs two colliders.", a ? "colliderB" : "colliderA");
    return PhysicsWorld::Current().ComputePenetration(a, positionA, rotationA, b, positionB, rotationB, direction, distance);
}

// Works from the collider's geometry alone and asks no physics world, at the pose passed in. Only
// the scale is still taken from the collider's transform.
Vector3 Physics::ClosestPoint(Vector3 point, Collider* collider, Vector3 position, Quaternion rotation) {
    if (!collider) throw ArgumentNullException("ClosestPoint needs a collider.", "collider");
    ScaledGeometry g;
    // ShapeFor also fills `g`, and the shape it returns must stay alive until ClosestPointLocal
    // has used it.
    auto shape = ShapeFor(*collider, g);
    // The centre offset is scaled before it is rotated, in the collider's own axes. A centre of
    // (0,1,0) at scale 2, position (5,0,0) and no rotation lands at (5,2,0).
    Vector3 center = position + rotation * Vector3::Scale(collider->shape().center, collider->transform()->lossyScale());
    // Only translation and rotation are undone, so `local` is still in world units, measured from
    // the shape's centre. The return line applies the same two steps in reverse.
    Vector3 local = Quaternion::Inverse(rotation) * (point - center);
    return center + rotation * ClosestPointLocal(g, local, shape.get());
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) { PhysicsWorld::Current().IgnoreCollision(a, b, ignore); }
bool Physics::GetIgnoreCollision(Collider* a, Collider* b) { return PhysicsWorld::Current().GetIgnoreCollision(a, b); }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Current().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return PhysicsWorld::Current().GetIgnoreLayerCollision(a, b); }
// Builds the mask bit by bit from the ignore table, a set bit meaning that the layers do collide.
// If only layer 8 is ignored, every bit but the eighth is set and the result is -257 as an int.
int Physics::GetLayerCollisionMask(int layer) {
    int mask = 0;
    // The shift is unsigned because layer 31 lands on the sign bit of an int.
    for (int other = 0; other < 32; ++other)
        if (!GetIgnoreLayerCollision(layer, other)) mask |= static_cast<int>(1u << other);
    return mask;
}

} // namespace engine::physics
