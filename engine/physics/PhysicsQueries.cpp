// Ray casts, shape casts, overlaps and contacts against one peer's physics world. The
// broadphase finds candidate colliders; boxes, spheres and capsules are then tested exactly
// (Analytic.h), meshes, hulls and box-shaped queries through Bullet's narrowphase.
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Analytic.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine::physics {


namespace {

// Also the least reach PairContacts asks Bullet for and a margin on ContactQuery's search box, so
// a query with distance 0 still gathers shapes that just rest against one another.
constexpr float kTouch = 1e-4f; // overlap tests count shapes this close as touching

// Poses hold a rotation and a position but no scale, which is already baked into the geometry. So
// a distance found in local space holds in the world too, and the transpose of the basis serves as
// its inverse.
Vector3 ToLocal(const btTransform& pose, Vector3 p) { return FromBt(pose.invXform(ToBt(p))); }
Vector3 DirToLocal(const btTransform& pose, Vector3 d) { return FromBt(pose.getBasis().transpose() * ToBt(d)); }
Vector3 ToWorld(const btTransform& pose, Vector3 p) { return FromBt(pose * ToBt(p)); }
Vector3 DirToWorld(const btTransform& pose, Vector3 d) { return FromBt(pose.getBasis() * ToBt(d)); }

// A ray that starts inside a convex shape does not hit it.
bool StartsInside(const ColliderState& c, const btTransform& pose, Vector3 origin) {
    if (!c.geometry.convex) return false;
    Vector3 local = ToLocal(pose, origin);
    // A point within the shape is its own closest point, so the gap is about zero. The limit is on
    // the squared length, 0.00001 in distance: an origin 0.000005 off the surface gives 2.5e-11
    // and still counts as inside.
    return (physics::ClosestPointLocal(c.geometry, local, c.shape.get()) - local).sqrMagnitude() < 1e-10f;
}

// Keeps the nearest hit; equal distances go to the lower instance id, so every peer picks the same.
void Offer(std::vector<physics::RaycastHit>& hits, bool all, physics::RaycastHit&& hit) {
    if (all || hits.empty()) {
        hits.push_back(std::move(hit));
        return;
    }
    physics::RaycastHit& best = hits.front();
    // The margin keeps rounding from deciding a tie. With a best hit at distance 2 and id 20, one
    // at 2.0000005 and id 10 replaces it, though slightly farther; one at 2.1 does not, whatever
    // its id.
    if (hit.distance < best.distance - 1e-6f ||
        (hit.distance <= best.distance + 1e-6f && hit.collider->GetInstanceID() < best.collider->GetInstanceID()))
        best = std::move(hit);
}

// Compares distances exactly, unlike Offer: with a tolerance, near-equal hits could form a chain
// whose ends differ, which is not the strict ordering std::sort needs.
void SortHits(std::vector<physics::RaycastHit>& hits) {
    std::sort(hits.begin(), hits.end(), [](const physics::RaycastHit& a, const physics::RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    });
}

struct RayCandidates final : btBroadphaseRayCallback {
    // Fills the fields the broadphase's tree walk reads: the inverse of the unit direction, its
    // signs, and the length as the far limit. A ray from the origin to (0, 0, -4) gives an inverse
    // of (large, large, -1), signs 0, 0, 1 and a limit of 4. The large number replaces a division
    // by zero on axes the ray does not move along.
    RayCandidates(btVector3 from, btVector3 to) {
        btVector3 dir = to - from;
        float len = dir.length();
        if (len > 0) dir /= len;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = len;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // Taken unfiltered, because a body's object stands for several colliders; AddAccepted
        // looks at those one by one.
        objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<btCollisionObject*> objects;
};

struct BoxCandidates final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<btCollisionObject*> objects;
};

// Bullet's narrowphase between one query object and one collider placed at its pose.
struct PairContacts final : btCollisionWorld::ContactResultCallback {
    PairContacts(const btCollisionObject* q, float maxDist) : query(q) { m_closestDistanceThreshold = std::max(maxDist, kTouch); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet may hand the pair over in either order, and its normal points from the second
        // object to the first. Turning it round when the query comes second makes it point from
        // the collider to the query shape, with the point lying on the collider.
        bool queryIs0 = w0->getCollisionObject() == query;
        if (!found || cp.getDistance() < distance) {
            found = true;
            distance = cp.getDistance();
            normal = queryIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            point = queryIs0 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
        }
        return 0;
    }
    const btCollisionObject* query;
    bool found = false;
    float distance = 0;
    btVector3 normal{0, 1, 0}, point{0, 0, 0};
};

struct SingleSweep final : btCollisionWorld::ConvexResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // The fraction starts at 1, the end of the sweep, and shrinks with each hit kept;
        // returning it lets Bullet skip what lies farther.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit = true;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal; // world space, despite the name
        return m_closestHitFraction;
    }
    bool hit = false;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
};

physics::QueryFilter Resolve(const physics::QueryFilter& f, bool hitTriggers) {
    physics::QueryFilter out = f;
    if (out.triggers == physics::QueryTriggerInteraction::UseGlobal)
        out.triggers = hitTriggers ? physics::QueryTriggerInteraction::Collide : physics::QueryTriggerInteraction::Ignore;
    return out;
}

bool Usable(Vector3 direction, float maxDistance) {
    // An infinite maxDistance passes, as RayLength cuts it to the size of the world. NaN needs its
    // own test, since `maxDistance <= 0` is false for it. A zero or non-finite direction cannot be
    // normalized and is refused.
    return direction.sqrMagnitude() > 0 && std::isfinite(direction.sqrMagnitude()) && !(maxDistance <= 0) &&
           !std::isnan(maxDistance);
}

// The core segment and radius of a sphere or capsule query.
bool SegmentOf(const physics::QueryShape& q, Vector3& a, Vector3& b, float& r) {
    // A box has no such core and leaves the outputs untouched. A sphere counts as a capsule whose
    // two ends coincide, which lets ContactQuery handle both with one segment distance.
    if (q.kind == physics::QueryShape::Kind::Box) return false;
    a = q.point0;
    b = q.kind == physics::QueryShape::Kind::Capsule ? q.point1 : q.point0;
    r = std::fabs(q.radius);
    return true;
}

} // namespace

// ---- Impl ----

bool physics::PhysicsWorld::Impl::Accept(const ColliderState& c, const physics::QueryFilter& f) const {
    if (!c.shape) return false;
    // Shift first, then mask: with layerMask 5 (layers 0 and 2), a collider on layer 2 gives 5 >>
    // 2 = 1 and passes; one on layer 1 gives 2, whose lowest bit is 0, and fails.
    if ((static_cast<unsigned>(f.layerMask) >> c.layer & 1u) == 0) return false;
    if (c.trigger ? f.triggers == physics::QueryTriggerInteraction::Ignore : f.triggersOnly) return false;
    if (f.ignoreDynamicBodies && c.body && !c.body->rigidbody->isKinematic()) return false;
    if (f.ignoreBodiesWithoutCollisions && c.body && !c.body->rigidbody->detectCollisions()) return false;
    if (f.queryLayer >= 0 && (static_cast<unsigned>(c.excludeLayers) >> (f.queryLayer & 31) & 1u)) return false;
    for (physics::Collider* ig : f.ignore)
        if (ig == c.collider) return false;
    return true;
}

btTransform physics::PhysicsWorld::Impl::CurrentPose(const ColliderState& c) const {
    // Reads the pose from Bullet where there is one, so the exact tests use the placement the
    // broadphase found the collider by. A body's solid has no object of its own and is placed
    // through the body's frame; the scene transform is the last resort.
    if (c.object) return c.object->getWorldTransform();
    if (c.body && c.body->body) return c.body->body->getWorldTransform() * c.bodyLocal;
    return ColliderPose(c);
}

// The cheap tests run first: parkedLayers holds the layers of the parked solids, so a mask that
// shares none avoids the sync below. Parked bodies have collision detection off, which is why
// ignoreBodiesWithoutCollisions rules them out.
bool physics::PhysicsWorld::Impl::FindsParked(const physics::QueryFilter& f) {
    // A parked body's colliders are solid (its triggers stay in the broadphase).
    if (parkedBodies.empty() || f.ignoreBodiesWithoutCollisions || f.triggersOnly ||
        (static_cast<uint32_t>(f.layerMask) & parkedLayers) == 0)
        return false;
    SyncParked();
    // The sync may have rebuilt bodies and put them back into the simulation, so the list is
    // looked at again. RayLength relies on this answer, as it reads the first parked body
    // unchecked.
    return !parkedBodies.empty();
}

float physics::PhysicsWorld::Impl::RayLength(Vector3 origin, Vector3, float maxDistance, bool withParked) {
    // A ray longer than the world gains nothing.
    btVector3 mn, mx;
    // The broadphase knows nothing of colliders in the intake queue or of parked bodies, so the
    // box is widened for both; otherwise the ray could be cut short of them.
    broadphase->getBroadphaseAabb(mn, mx);
    for (size_t i = intakeHead; pendingCount > 0 && i < intake.size(); ++i)
        if (const ColliderState* c = intake[i]) {
            mn.setMin(c->boundsMin);
            mx.setMax(c->boundsMax);
        }
    if (withParked) {
        if (parkedBoundsStale) {
            parkedBoundsStale = false;
            parkedUnionMin = parkedBodies.front()->parkedMin;
            parkedUnionMax = parkedBodies.front()->parkedMax;
            for (const BodyState* b : parkedBodies) {
                parkedUnionMin.setMin(b->parkedMin);
                parkedUnionMax.setMax(b->parkedMax);
            }
        }
        mn.setMin(parkedUnionMin);
        mx.setMax(parkedUnionMax);
    }
    float far = 0;
    // The bits of i choose the low or high side per axis, giving the corners. From the centre of a
    // world spanning -10 to 10 on each axis the farthest is 17.3 away, so an infinite maxDistance
    // becomes a finite ray of 18.3.
    for (int i = 0; i < 8; ++i) {
        btVector3 corner((i & 1) ? mx.x() : mn.x(), (i & 2) ? mx.y() : mn.y(), (i & 4) ? mx.z() : mn.z());
        far = std::max(far, (corner - ToBt(origin)).length());
    }
    return std::min(maxDistance, far + 1.0f);
}

namespace {
// Whether the segment from `a` along `d` (its whole length) touches the box.
bool SegmentTouchesBox(const btVector3& a, const btVector3& d, const btVector3& mn, const btVector3& mx) {
    // Narrows the part of the segment, from 0 to 1, that lies between the two faces of each axis.
    // For a = (0, 0, 0), d = (10, 0, 0) and a box from x 4 to 6 around that axis, enter becomes
    // 0.4 and leave 0.6: a touch.
    float enter = 0, leave = 1;
    for (int k = 0; k < 3; ++k) {
        // Dividing by so small a step would blow up. The segment is either between these two faces
        // for its whole length or misses the box.
        if (std::fabs(d[k]) < 1e-12f) {
            if (a[k] < mn[k] || a[k] > mx[k]) return false;
            continue;
        }
        float t0 = (mn[k] - a[k]) / d[k], t1 = (mx[k] - a[k]) / d[k];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

void AddAccepted(const physics::PhysicsWorld::Impl& w, btCollisionObject* o, const physics::QueryFilter& f, std::vector<ColliderState*>& out) {
    // The user index says what the user pointer is: a collider, or a body whose compound stands
    // for its solids. Each accepted solid of a body becomes a candidate, even if the ray or box
    // touches another part of it; the exact tests sort that out.
    switch (static_cast<ObjectKind>(o->getUserIndex())) {
    case ObjectKind::Collider: {
        auto* c = static_cast<ColliderState*>(o->getUserPointer());
        if (w.Accept(*c, f)) out.push_back(c);
        break;
    }
    case ObjectKind::Body:
        for (auto* c : static_cast<BodyState*>(o->getUserPointer())->solids)
            if (w.Accept(*c, f)) out.push_back(c);
        break;
    default: break;
    }
}
} // namespace

void physics::PhysicsWorld::Impl::CandidatesAlongRay(Vector3 from, Vector3 to, Vector3 grow, const physics::QueryFilter& filter,
                                            std::vector<ColliderState*>& out) {
    // Gathers from three places that hold separate objects: a collider leaves the intake queue
    // before it enters the broadphase, and a parked body is out of the world, so nothing is listed
    // twice. `grow` widens the boxes for a swept shape and is zero for a plain ray.
    out.clear();
    RayCandidates cb(ToBt(from), ToBt(to));
    broadphase->rayTest(ToBt(from), ToBt(to), cb, ToBt(-grow), ToBt(grow));
    for (auto* o : cb.objects) AddAccepted(*this, o, filter, out);
    const btVector3 a = ToBt(from), d = ToBt(to) - a, g = ToBt(grow);
    // Colliders still in the intake queue: the segment against their bounds grown by `grow`.
    for (size_t i = intakeHead; pendingCount > 0 && i < intake.size(); ++i) {
        ColliderState* c = intake[i];
        if (c && Accept(*c, filter) && SegmentTouchesBox(a, d, c->boundsMin - g, c->boundsMax + g)) out.push_back(c);
    }
    if (FindsParked(filter))
        for (BodyState* b : parkedBodies)
            if (SegmentTouchesBox(a, d, b->parkedMin - g, b->parkedMax + g))
                for (ColliderState* c : b->solids)
                    if (Accept(*c, filter)) out.push_back(c);
}

void physics::PhysicsWorld::Impl::CandidatesInBox(btVector3 min, btVector3 max, const physics::QueryFilter& filter,
                                         std::vector<ColliderState*>& out) {
    out.clear();
    BoxCandidates cb;
    broadphase->aabbTest(min, max, cb);
    for (auto* o : cb.objects) AddAccepted(*this, o, filter, out);
    for (size_t i = intakeHead; pendingCount > 0 && i < intake.size(); ++i) {
        ColliderState* c = intake[i];
        if (!c || !Accept(*c, filter)) continue;
        if (c->boundsMin.x() <= max.x() && min.x() <= c->boundsMax.x() && c->boundsMin.y() <= max.y() &&
            min.y() <= c->boundsMax.y() && c->boundsMin.z() <= max.z() && min.z() <= c->boundsMax.z())
            out.push_back(c);
    }
    if (FindsParked(filter))
        for (BodyState* b : parkedBodies)
            if (AabbsTouch(b->parkedMin, b->parkedMax, min, max))
                for (ColliderState* c : b->solids)
                    if (Accept(*c, filter)) out.push_back(c);
}

void physics::PhysicsWorld::Impl::RayQuery(Vector3 origin, Vector3 direction, float maxDistance, const physics::QueryFilter& filter,
                                  bool all, std::vector<physics::RaycastHit>& hits) {
    hits.clear();
    if (!Usable(direction, maxDistance) || colliders.empty()) return;
    // Must precede the candidate search, which reads the poses and bounds last given to Bullet.
    SyncIfStale();
    Vector3 dir = direction.normalized();
    float length = RayLength(origin, dir, maxDistance, FindsParked(filter));
    Vector3 end = origin + dir * length;
    std::vector<ColliderState*> candidates;
    CandidatesAlongRay(origin, end, Vector3::zero, filter, candidates);
    for (ColliderState* c : candidates) {
        btTransform pose = CurrentPose(*c);
        if (StartsInside(*c, pose, origin)) continue;
        physics::RaycastHit hit;
        hit.collider = c->collider;
        if (physics::IsPrimitive(c->geometry)) {
            float t;
            Vector3 n;
            // Solved in the collider's space with an inflation of 0. The direction keeps its unit
            // length there, so t is the world distance as well and just the normal has to be
            // turned back.
            if (!physics::InflatedRay(c->geometry, 0, ToLocal(pose, origin), DirToLocal(pose, dir), length, t, n)) continue;
            hit.distance = t;
            hit.normal = DirToWorld(pose, n);
        } else {
            // A temporary object lends Bullet the collider's shape and pose, since a body's solids
            // have no object and must be tested apart from their compound.
            btCollisionObject probe;
            probe.setCollisionShape(c->shape.get());
            probe.setWorldTransform(pose);
            btCollisionWorld::ClosestRayResultCallback cb(ToBt(origin), ToBt(end));
            cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), ToBt(origin)),
                                            btTransform(btQuaternion::getIdentity(), ToBt(end)), &probe, c->shape.get(),
                                            pose, cb);
            if (!cb.hasHit()) continue;
            // The fraction runs over the cut length, not maxDistance: 0.25 on a ray of 40 is a
            // distance of 10.
            hit.distance = cb.m_closestHitFraction * length;
            hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
        }
        hit.point = origin + dir * hit.distance;
        Offer(hits, all, std::move(hit));
    }
    if (all) SortHits(hits);
}

void physics::PhysicsWorld::Impl::ContactQuery(const physics::QueryShape& shape, float maxDistance, const physics::QueryFilter& filter,
                                      bool firstOnly, bool needDepth, std::vector<physics::ShapeContact>& contacts) {
    // Adds to `contacts` without clearing and expects the caller to have synced. Distances are
    // gaps between surfaces, negative for overlap, and normals point from the collider to the
    // query shape. `needDepth` demands a measured depth where a cheaper yes would do for overlap
    // tests.
    btTransform pose;
    auto queryShape = physics::BuildQueryShape(shape, pose);
    btCollisionObject query;
    query.setCollisionShape(queryShape.get());
    query.setWorldTransform(pose);
    btVector3 mn, mx;
    queryShape->getAabb(pose, mn, mx);
    btVector3 grow(maxDistance + kTouch, maxDistance + kTouch, maxDistance + kTouch);
    std::vector<ColliderState*> candidates;
    CandidatesInBox(mn - grow, mx + grow, filter, candidates);

    Vector3 a, b;
    float r = 0;
    bool segment = SegmentOf(shape, a, b, r);
    for (ColliderState* c : candidates) {
        btTransform cpose = CurrentPose(*c);
        if (segment && physics::IsPrimitive(c->geometry)) {
            Vector3 onShape, onSegment;
            // Spheres and capsules are measured from their core, and the radius is taken off
            // after. A sphere of radius 0.5 whose centre is 0.3 from a box face has a core
            // distance of 0.3 and a contact distance of -0.2.
            float core = physics::SegmentDistance(c->geometry, ToLocal(cpose, a), ToLocal(cpose, b), onShape, onSegment);
            if (core - r > maxDistance) continue;
            // With the core at or inside the surface, its distance gives neither depth nor
            // direction. If no depth is wanted the contact is still recorded, with the collider's
            // up axis as its normal.
            if (core > 1e-5f || !needDepth) {
                physics::ShapeContact sc;
                sc.collider = c->collider;
                sc.distance = core - r;
                sc.normal = core > 1e-5f ? DirToWorld(cpose, (onSegment - onShape) / core) : DirToWorld(cpose, Vector3::up);
                sc.point = ToWorld(cpose, onShape);
                contacts.push_back(sc);
                if (firstOnly) return;
                continue;
            }
            // The core itself reaches the shape: the penetration needs the general solver.
        } else if (segment && c->shape && c->shape->isConcave()) {
            // A mesh may add several contacts, one per triangle within reach, so callers that want
            // a collider once must drop the repeats.
            std::vector<physics::TriangleContact> tris;
            physics::MeshSegmentContacts(c->shape.get(), ToLocal(cpose, a), ToLocal(cpose, b), r + maxDistance + kTouch, tris);
            bool deep = false;
            // Marks where this collider's contacts begin, so they can be taken back if a later
            // triangle turns out to cross the core.
            size_t before = contacts.size();
            for (auto& t : tris) {
                if (t.distance <= 1e-5f && needDepth) {
                    deep = true;
                    break;
                }
                physics::ShapeContact sc;
                sc.collider = c->collider;
                sc.distance = t.distance - r;
                sc.normal = t.distance > 1e-5f ? DirToWorld(cpose, (t.onSegment - t.onTriangle) / t.distance)
                                               : DirToWorld(cpose, Vector3::up);
                sc.point = ToWorld(cpose, t.onTriangle);
                if (sc.distance > std::max(maxDistance, kTouch)) continue;
                contacts.push_back(sc);
                if (firstOnly) return;
            }
            if (!deep) continue;
            contacts.resize(before); // a triangle crosses the core: let the general solver measure it
        }
        // Reached by box queries, by hulls and by cores that touch the shape: Bullet measures the
        // pair as a whole and PairContacts keeps the deepest point.
        btCollisionObject probe;
        probe.setCollisionShape(c->shape.get());
        probe.setWorldTransform(cpose);
        PairContacts cb(&query, maxDistance);
        dynamics->contactPairTest(&query, &probe, cb);
        if (!cb.found || cb.distance > std::max(maxDistance, kTouch)) continue;
        physics::ShapeContact sc;
        sc.collider = c->collider;
        sc.distance = cb.distance;
        sc.normal = FromBt(cb.normal).normalized();
        sc.point = FromBt(cb.point);
        contacts.push_back(sc);
        if (firstOnly) return;
    }
}

void physics::PhysicsWorld::Impl::SweepQuery(const physics::QueryShape& qs, Vector3 direction, float maxDistance,
                                    const physics::QueryFilter& filter, bool all, std::vector<physics::RaycastHit>& hits) {
    hits.clear();
    if (colliders.empty()) return;
    SyncIfStale();
    Vector3 dir = direction.normalized();

    // Colliders the shape already overlaps are hit at distance 0, point zero.
    std::vector<physics::ShapeContact> overlaps;
    // Overlaps are looked for before the direction is checked, so a sweep of zero length still
    // reports what the shape already touches. Depth is not asked for, as such hits get distance 0
    // anyway.
    ContactQuery(qs, 0, filter, false, false, overlaps);
    std::unordered_set<const physics::Collider*> inside;
    // `insert().second` is false for a collider already seen, so several contacts with one mesh
    // become a single hit.
    for (auto& o : overlaps)
        if (o.distance <= kTouch && inside.insert(o.collider).second) {
            physics::RaycastHit h;
            h.collider = o.collider;
            h.normal = -dir;
            Offer(hits, all, std::move(h));
        }
    // In a single sweep nothing can be nearer than distance 0, so an overlap settles the answer.
    if (!Usable(direction, maxDistance) || (!all && !hits.empty())) return;

    btTransform from;
    auto shape = physics::BuildQueryShape(qs, from);
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    // RayLength measures from the shape's origin; the added length allows for its extent beyond
    // that, and maxDistance still caps the result.
    float length = std::min(maxDistance, RayLength(FromBt(from.getOrigin()), dir, maxDistance, FindsParked(filter)) + std::max(mx.length(), mn.length()));
    btTransform to = from;
    to.setOrigin(from.getOrigin() + ToBt(dir * length));
    Vector3 origin = FromBt(from.getOrigin());
    std::vector<ColliderState*> candidates;
    CandidatesAlongRay(origin, origin + dir * length, FromBt(mx), filter, candidates);
    bool sphere = qs.kind == physics::QueryShape::Kind::Sphere;
    float r = std::fabs(qs.radius);
    for (ColliderState* c : candidates) {
        if (inside.count(c->collider)) continue;
        btTransform pose = CurrentPose(*c);
        physics::RaycastHit hit;
        hit.collider = c->collider;
        if (sphere && physics::IsPrimitive(c->geometry)) {
            float t;
            Vector3 n;
            // A moving sphere against a shape is a ray from its centre against that shape grown by
            // the radius.
            if (!physics::InflatedRay(c->geometry, r, ToLocal(pose, origin), DirToLocal(pose, dir), length, t, n)) continue;
            hit.distance = t;
            hit.normal = DirToWorld(pose, n);
            // t is where the centre stops, so the touching point lies one radius further, against
            // the normal. With radius 0.5, t = 3 along x and normal (-1, 0, 0), that is 3 + 0.5 =
            // 3.5 along x.
            hit.point = origin + dir * t - hit.normal * r;
        } else {
            btCollisionObject probe;
            probe.setCollisionShape(c->shape.get());
            probe.setWorldTransform(pose);
            SingleSweep cb;
            btCollisionWorld::objectQuerySingle(shape.get(), from, to, &probe, c->shape.get(), pose, cb, 0);
            if (!cb.hit) continue;
            hit.distance = cb.m_closestHitFraction * length;
            hit.normal = FromBt(cb.normal).normalized();
            hit.point = FromBt(cb.point);
        }
        Offer(hits, all, std::move(hit));
    }
    if (all) SortHits(hits);
}

// ---- PhysicsWorld ----

bool physics::PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, const physics::QueryFilter& filter,
                           physics::RaycastHit* hit) {
    std::vector<physics::RaycastHit> hits;
    impl_->RayQuery(origin, direction, maxDistance, Resolve(filter, impl_->queriesHitTriggers), false, hits);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}

void physics::PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, const physics::QueryFilter& filter,
                              std::vector<physics::RaycastHit>& hits) {
    impl_->RayQuery(origin, direction, maxDistance, Resolve(filter, impl_->queriesHitTriggers), true, hits);
}

bool physics::PhysicsWorld::Sweep(const physics::QueryShape& shape, Vector3 direction, float maxDistance, const physics::QueryFilter& filter,
                         physics::RaycastHit* hit) {
    std::vector<physics::RaycastHit> hits;
    impl_->SweepQuery(shape, direction, maxDistance, Resolve(filter, impl_->queriesHitTriggers), false, hits);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}

void physics::PhysicsWorld::SweepAll(const physics::QueryShape& shape, Vector3 direction, float maxDistance, const physics::QueryFilter& filter,
                            std::vector<physics::RaycastHit>& hits) {
    impl_->SweepQuery(shape, direction, maxDistance, Resolve(filter, impl_->queriesHitTriggers), true, hits);
}

void physics::PhysicsWorld::Contacts(const physics::QueryShape& shape, float maxDistance, const physics::QueryFilter& filter,
                            std::vector<physics::ShapeContact>& contacts) {
    contacts.clear();
    if (impl_->colliders.empty()) return;
    impl_->SyncIfStale();
    impl_->ContactQuery(shape, std::max(0.0f, maxDistance), Resolve(filter, impl_->queriesHitTriggers), false, true, contacts);
    std::sort(contacts.begin(), contacts.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
}

void physics::PhysicsWorld::Overlap(const physics::QueryShape& shape, const physics::QueryFilter& filter, std::vector<physics::Collider*>& colliders) {
    colliders.clear();
    if (impl_->colliders.empty()) return;
    impl_->SyncIfStale();
    std::vector<physics::ShapeContact> contacts;
    impl_->ContactQuery(shape, 0, Resolve(filter, impl_->queriesHitTriggers), false, false, contacts);
    // A collider with several contacts is added once. Sorting by id afterwards makes the result
    // independent of the order in which the candidates were found.
    for (auto& c : contacts)
        if (c.distance <= kTouch && std::find(colliders.begin(), colliders.end(), c.collider) == colliders.end())
            colliders.push_back(c.collider);
    std::sort(colliders.begin(), colliders.end(), [](auto* a, auto* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

bool physics::PhysicsWorld::CheckOverlap(const physics::QueryShape& shape, const physics::QueryFilter& filter) {
    if (impl_->colliders.empty()) return false;
    impl_->SyncIfStale();
    std::vector<physics::ShapeContact> contacts;
    // Stops at the first contact. With a distance of 0, what ContactQuery records is at most
    // kTouch away, so no further test is needed.
    impl_->ContactQuery(shape, 0, Resolve(filter, impl_->queriesHitTriggers), true, false, contacts);
    return !contacts.empty();
}

namespace {
struct PenetrationCollector final : btCollisionWorld::ContactResultCallback {
    explicit PenetrationCollector(const btCollisionObject* a_) : a(a_) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Starting from 0 lets in real overlaps alone; shapes that touch or have a gap leave it
        // unchanged.
        if (cp.getDistance() < deepest) {
            deepest = cp.getDistance();
            // Points from b towards a whichever order Bullet used, so moving a along it separates
            // the two.
            normal = w0->getCollisionObject() == a ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
    const btCollisionObject* a;
    float deepest = 0;
    btVector3 normal{0, 0, 0};
};
} // namespace

bool physics::PhysicsWorld::ComputePenetration(const physics::Collider* a, Vector3 positionA, Quaternion rotationA, const physics::Collider* b,
                                      Vector3 positionB, Quaternion rotationB, Vector3& direction, float& distance) {
    direction = Vector3::zero;
    distance = 0;
    if (!a || !b) return false;
    // Builds fresh shapes and places them as told, so the colliders' own positions and their
    // membership of a world do not matter and no sync is needed.
    physics::ScaledGeometry ga, gb;
    auto sa = physics::ShapeFor(*a, ga);
    auto sb = physics::ShapeFor(*b, gb);
    if (!sa || !sb) return false;
    auto pose = [](const physics::Collider* c, Vector3 p, Quaternion q) {
        // The centre offset is scaled first and then turned: a centre of (1, 0, 0) under scale 2
        // and no rotation lies at p + (2, 0, 0).
        return physics::MakeTransform(p + q * Vector3::Scale(c->shape().center, c->transform()->lossyScale()), q);
    };
    btCollisionObject oa, ob;
    oa.setCollisionShape(sa.get());
    oa.setWorldTransform(pose(a, positionA, rotationA));
    ob.setCollisionShape(sb.get());
    ob.setWorldTransform(pose(b, positionB, rotationB));
    PenetrationCollector cb(&oa);
    impl_->dynamics->contactPairTest(&oa, &ob, cb);
    if (cb.deepest >= 0) return false;
    direction = FromBt(cb.normal).normalized();
    distance = -cb.deepest;
    return true;
}

// ---- Single collider ----


std::unique_ptr<btCollisionShape> ShapeFor(const Collider& collider, ScaledGeometry& geometry) {
    geometry = ScaleGeometry(collider.shape(), collider.transform()->lossyScale());
    return BuildShape(geometry, false);
}

bool RaycastCollider(const Collider& collider, const Ray& ray, float maxDistance, RaycastHit& hit) {
    if (!Usable(ray.direction, maxDistance)) return false;
    ScaledGeometry g;
    std::unique_ptr<btCollisionShape> temp;
    btCollisionShape* shape = nullptr;
    // The shape kept by the world is reused while its scale still matches; otherwise, or for a
    // collider in no world, one is built here. `temp` owns that one until the function returns,
    // while `shape` merely points.
    if (auto* s = collider.physicsState(); s && s->shape && s->scale == collider.transform()->lossyScale()) {
        g = s->geometry;
        shape = s->shape.get();
    } else {
        temp = ShapeFor(collider, g);
        shape = temp.get();
    }
    if (!shape) return false;
    btTransform pose = MakeTransform(collider.worldCenter(), collider.worldRotation());
    Vector3 dir = ray.direction.normalized();
    if (g.convex) {
        Vector3 local = ToLocal(pose, ray.origin);
        if ((ClosestPointLocal(g, local, shape) - local).sqrMagnitude() < 1e-10f) return false;
    }
    btVector3 mn, mx;
    shape->getAabb(pose, mn, mx);
    // Long enough to pass through the shape's box: for one 2 wide on each side with its centre 10
    // away, 10 + 3.46 + 1 = 14.46. An infinite maxDistance thus becomes a finite ray.
    float reach = (ToBt(ray.origin) - (mn + mx) * 0.5f).length() + (mx - mn).length() + 1.0f;
    float length = std::min(maxDistance, reach);
    if (IsPrimitive(g)) {
        float t;
        Vector3 n;
        if (!InflatedRay(g, 0, ToLocal(pose, ray.origin), DirToLocal(pose, dir), length, t, n)) return false;
        hit.distance = t;
        hit.normal = DirToWorld(pose, n);
    } else {
        btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);
        btCollisionObject object;
        object.setCollisionShape(shape);
        object.setWorldTransform(pose);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), &object, shape, pose, cb);
        if (!cb.hasHit()) return false;
        hit.distance = cb.m_closestHitFraction * length;
        hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    }
    hit.point = ray.origin + dir * hit.distance;
    hit.collider = const_cast<Collider*>(&collider);
    return true;
}

} // namespace engine::physics
