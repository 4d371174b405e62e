// Ray casts, shape casts, overlaps and contacts against one peer's physics world.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace engine {

using physics::BodyState;
using physics::ColliderState;
using physics::FromBt;
using physics::ObjectKind;
using physics::ToBt;

namespace {

bool IsBody(const btCollisionObject* o) { return static_cast<ObjectKind>(o->getUserIndex()) == ObjectKind::Body; }

// A ray that starts inside a convex shape does not hit it.
bool StartsInside(const ColliderState& c, const btTransform& pose, Vector3 origin) {
    if (!c.geometry.convex) return false;
    Vector3 local = FromBt(pose.invXform(ToBt(origin)));
    return (physics::ClosestPointLocal(c.geometry, local, c.shape.get()) - local).sqrMagnitude() < 1e-10f;
}

// Equal distances go to the lower instance id, so every peer picks the same hit.
bool Nearer(btScalar fraction, int id, btScalar best, const std::vector<RaycastHit>& current) {
    if (current.empty()) return fraction <= best;
    if (fraction < best - 1e-7f) return true;
    return fraction <= best + 1e-7f && id < current.front().collider->GetInstanceID();
}

void KeepNearestPerCollider(std::vector<RaycastHit>& hits) {
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    });
    std::unordered_set<const Collider*> seen;
    std::vector<RaycastHit> out;
    for (auto& h : hits)
        if (seen.insert(h.collider.Get()).second) out.push_back(std::move(h));
    hits = std::move(out);
}

struct RayCollector final : btCollisionWorld::RayResultCallback {
    RayCollector(const PhysicsWorld::Impl& w, const QueryFilter& f, bool all_, Vector3 o, Vector3 d, float len,
                 std::vector<RaycastHit>& out)
        : world(w), filter(f), all(all_), origin(o), dir(d), length(len), hits(out) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world.ObjectAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        int child = IsBody(o) && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = physics::ResolveCollider(o, child);
        if (!c || !world.Accept(*c, filter)) return m_closestHitFraction;
        btTransform pose = world.CurrentPose(*c);
        if (StartsInside(*c, pose, origin)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.distance = r.m_hitFraction * length;
        hit.normal = FromBt(n).normalized();
        float exact;
        Vector3 localNormal;
        if (physics::AnalyticRay(c->geometry, FromBt(pose.invXform(ToBt(origin))), FromBt(pose.getBasis().transpose() * ToBt(dir)),
                                 exact, localNormal)) {
            if (exact > length) return m_closestHitFraction;
            hit.distance = exact;
            hit.normal = FromBt(pose.getBasis() * ToBt(localNormal));
        }
        btScalar fraction = hit.distance / length;
        hit.point = origin + dir * hit.distance;
        hit.collider = c->collider;
        m_collisionObject = o;
        if (all) {
            hits.push_back(hit);
            return m_closestHitFraction;
        }
        if (Nearer(fraction, c->id, best, hits)) {
            best = fraction;
            hits.assign(1, hit);
            // Bullet prunes beyond this: leave room for a tie.
            m_closestHitFraction = std::min<btScalar>(1, best + 1e-5f);
        }
        return m_closestHitFraction;
    }
    const PhysicsWorld::Impl& world;
    const QueryFilter& filter;
    bool all;
    Vector3 origin, dir;
    float length;
    std::vector<RaycastHit>& hits;
    btScalar best = 1;
};

struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    SweepCollector(const PhysicsWorld::Impl& w, const QueryFilter& f, bool all_, float len,
                   const std::unordered_set<const ColliderState*>& skip_, std::vector<RaycastHit>& out)
        : world(w), filter(f), all(all_), length(len), skip(skip_), hits(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world.ObjectAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_hitCollisionObject;
        int child = IsBody(o) && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = physics::ResolveCollider(o, child);
        if (!c || !world.Accept(*c, filter) || skip.count(c)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.distance = r.m_hitFraction * length;
        hit.point = FromBt(r.m_hitPointLocal); // world space, despite the name
        hit.normal = FromBt(n).normalized();
        hit.collider = c->collider;
        if (all) {
            hits.push_back(hit);
            return m_closestHitFraction;
        }
        if (Nearer(r.m_hitFraction, c->id, best, hits)) {
            best = r.m_hitFraction;
            hits.assign(1, hit);
            m_closestHitFraction = std::min<btScalar>(1, best + 1e-5f);
        }
        return m_closestHitFraction;
    }
    const PhysicsWorld::Impl& world;
    const QueryFilter& filter;
    bool all;
    float length;
    const std::unordered_set<const ColliderState*>& skip;
    std::vector<RaycastHit>& hits;
    btScalar best = 1;
};

struct ContactCollector final : btCollisionWorld::ContactResultCallback {
    ContactCollector(const PhysicsWorld::Impl& w, const QueryFilter& f, const btCollisionObject* q, float maxDist,
                     std::vector<ShapeContact>& out)
        : world(w), filter(f), query(q), maxDistance(maxDist), contacts(out) {
        m_closestDistanceThreshold = std::max(maxDist, 1e-4f);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        bool queryIs0 = w0->getCollisionObject() == query;
        const btCollisionObjectWrapper* other = queryIs0 ? w1 : w0;
        ColliderState* c = physics::ResolveCollider(other);
        if (!c || !world.Accept(*c, filter)) return 0;
        if (cp.getDistance() > maxDistance) return 0;
        ShapeContact sc;
        sc.collider = c->collider;
        sc.distance = cp.getDistance();
        sc.normal = FromBt(queryIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        sc.point = FromBt(queryIs0 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
        contacts.push_back(sc);
        return 0;
    }
    const PhysicsWorld::Impl& world;
    const QueryFilter& filter;
    const btCollisionObject* query;
    float maxDistance;
    std::vector<ShapeContact>& contacts;
};

struct ObjectGather final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<btCollisionObject*> objects;
};

QueryFilter Resolve(const QueryFilter& f, bool hitTriggers) {
    QueryFilter out = f;
    if (out.triggers == QueryTriggerInteraction::UseGlobal)
        out.triggers = hitTriggers ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
    return out;
}

bool Usable(Vector3 direction, float maxDistance) {
    return direction.sqrMagnitude() > 0 && std::isfinite(direction.sqrMagnitude()) && !(maxDistance <= 0) &&
           !std::isnan(maxDistance);
}

} // namespace

// ---- Impl ----

bool PhysicsWorld::Impl::Accept(const ColliderState& c, const QueryFilter& f) const {
    if (!c.shape) return false;
    if ((static_cast<unsigned>(f.layerMask) >> c.layer & 1u) == 0) return false;
    if (c.trigger && f.triggers == QueryTriggerInteraction::Ignore) return false;
    if (f.ignoreDynamicBodies && c.body && !c.body->rigidbody->isKinematic()) return false;
    for (Collider* ig : f.ignore)
        if (ig == c.collider) return false;
    return true;
}

bool PhysicsWorld::Impl::ObjectAccept(const btCollisionObject* o, const QueryFilter& f) const {
    switch (static_cast<ObjectKind>(o->getUserIndex())) {
    case ObjectKind::Collider: return Accept(*static_cast<const ColliderState*>(o->getUserPointer()), f);
    case ObjectKind::Body:
        for (auto* c : static_cast<const BodyState*>(o->getUserPointer())->solids)
            if (Accept(*c, f)) return true;
        return false;
    default: return false;
    }
}

btTransform PhysicsWorld::Impl::CurrentPose(const ColliderState& c) const {
    if (c.object) return c.object->getWorldTransform();
    if (c.body && c.body->body) return c.body->body->getWorldTransform() * c.bodyLocal;
    return ColliderPose(c);
}

float PhysicsWorld::Impl::RayLength(Vector3 origin, Vector3, float maxDistance) const {
    // A ray longer than the world gains nothing and loses precision along its length.
    btVector3 mn, mx;
    broadphase->getBroadphaseAabb(mn, mx);
    float far = 0;
    for (int i = 0; i < 8; ++i) {
        btVector3 corner((i & 1) ? mx.x() : mn.x(), (i & 2) ? mx.y() : mn.y(), (i & 4) ? mx.z() : mn.z());
        far = std::max(far, (corner - ToBt(origin)).length());
    }
    return std::min(maxDistance, far + 1.0f);
}

void PhysicsWorld::Impl::RayQuery(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                                  bool all, std::vector<RaycastHit>& hits) {
    hits.clear();
    if (!Usable(direction, maxDistance) || colliders.empty()) return;
    SyncIfStale();
    Vector3 dir = direction.normalized();
    float length = RayLength(origin, dir, maxDistance);
    RayCollector cb(*this, filter, all, origin, dir, length, hits);
    dynamics->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    if (all) KeepNearestPerCollider(hits);
}

void PhysicsWorld::Impl::ContactQuery(btCollisionObject& query, float maxDistance, const QueryFilter& filter,
                                      bool firstOnly, std::vector<ShapeContact>& contacts) {
    btVector3 mn, mx;
    query.getCollisionShape()->getAabb(query.getWorldTransform(), mn, mx);
    btVector3 grow(maxDistance, maxDistance, maxDistance);
    ObjectGather gather;
    broadphase->aabbTest(mn - grow, mx + grow, gather);
    ContactCollector cb(*this, filter, &query, maxDistance, contacts);
    for (btCollisionObject* o : gather.objects) {
        if (!ObjectAccept(o, filter)) continue;
        dynamics->contactPairTest(&query, o, cb);
        if (firstOnly && !contacts.empty()) return;
    }
}

void PhysicsWorld::Impl::SweepQuery(const QueryShape& qs, Vector3 direction, float maxDistance,
                                    const QueryFilter& filter, bool all, std::vector<RaycastHit>& hits) {
    hits.clear();
    if (colliders.empty()) return;
    SyncIfStale();
    btTransform from;
    auto shape = physics::BuildQueryShape(qs, from);
    Vector3 dir = direction.normalized();

    // Colliders the shape already overlaps are hit at distance 0, point zero.
    btCollisionObject start;
    start.setCollisionShape(shape.get());
    start.setWorldTransform(from);
    std::vector<ShapeContact> overlaps;
    ContactQuery(start, 0, filter, false, overlaps);
    std::unordered_set<const ColliderState*> inside;
    for (auto& o : overlaps)
        if (o.distance <= 1e-4f && inside.insert(o.collider->physicsState()).second) {
            RaycastHit h;
            h.collider = o.collider;
            h.normal = -dir;
            hits.push_back(h);
        }
    if (!all && !hits.empty()) {
        std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.collider->GetInstanceID() < b.collider->GetInstanceID(); });
        hits.resize(1);
        return;
    }
    if (!Usable(direction, maxDistance)) return;

    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    float length = RayLength(FromBt(from.getOrigin()), dir, maxDistance) + std::max(mx.length(), mn.length());
    length = std::min(length, maxDistance);
    btTransform to = from;
    to.setOrigin(from.getOrigin() + ToBt(dir * length));
    std::vector<RaycastHit> swept;
    SweepCollector cb(*this, filter, all, length, inside, swept);
    dynamics->convexSweepTest(shape.get(), from, to, cb, 0);
    if (all) {
        KeepNearestPerCollider(swept);
        hits.insert(hits.end(), swept.begin(), swept.end());
    } else {
        hits = std::move(swept);
    }
}

// ---- PhysicsWorld ----

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                           RaycastHit* hit) {
    std::vector<RaycastHit> hits;
    impl_->RayQuery(origin, direction, maxDistance, Resolve(filter, impl_->queriesHitTriggers), false, hits);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}

void PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                              std::vector<RaycastHit>& hits) {
    impl_->RayQuery(origin, direction, maxDistance, Resolve(filter, impl_->queriesHitTriggers), true, hits);
}

bool PhysicsWorld::Sweep(const QueryShape& shape, Vector3 direction, float maxDistance, const QueryFilter& filter,
                         RaycastHit* hit) {
    std::vector<RaycastHit> hits;
    impl_->SweepQuery(shape, direction, maxDistance, Resolve(filter, impl_->queriesHitTriggers), false, hits);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}

void PhysicsWorld::SweepAll(const QueryShape& shape, Vector3 direction, float maxDistance, const QueryFilter& filter,
                            std::vector<RaycastHit>& hits) {
    impl_->SweepQuery(shape, direction, maxDistance, Resolve(filter, impl_->queriesHitTriggers), true, hits);
}

void PhysicsWorld::Contacts(const QueryShape& shape, float maxDistance, const QueryFilter& filter,
                            std::vector<ShapeContact>& contacts) {
    contacts.clear();
    if (impl_->colliders.empty()) return;
    impl_->SyncIfStale();
    btTransform pose;
    auto s = physics::BuildQueryShape(shape, pose);
    btCollisionObject query;
    query.setCollisionShape(s.get());
    query.setWorldTransform(pose);
    impl_->ContactQuery(query, std::max(0.0f, maxDistance), Resolve(filter, impl_->queriesHitTriggers), false, contacts);
    std::sort(contacts.begin(), contacts.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
}

void PhysicsWorld::Overlap(const QueryShape& shape, const QueryFilter& filter, std::vector<Collider*>& colliders) {
    colliders.clear();
    std::vector<ShapeContact> contacts;
    Contacts(shape, 1e-4f, filter, contacts);
    for (auto& c : contacts)
        if (std::find(colliders.begin(), colliders.end(), c.collider) == colliders.end()) colliders.push_back(c.collider);
    std::sort(colliders.begin(), colliders.end(), [](auto* a, auto* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

bool PhysicsWorld::CheckOverlap(const QueryShape& shape, const QueryFilter& filter) {
    if (impl_->colliders.empty()) return false;
    impl_->SyncIfStale();
    btTransform pose;
    auto s = physics::BuildQueryShape(shape, pose);
    btCollisionObject query;
    query.setCollisionShape(s.get());
    query.setWorldTransform(pose);
    std::vector<ShapeContact> contacts;
    impl_->ContactQuery(query, 1e-4f, Resolve(filter, impl_->queriesHitTriggers), true, contacts);
    return !contacts.empty();
}

namespace {
struct PenetrationCollector final : btCollisionWorld::ContactResultCallback {
    explicit PenetrationCollector(const btCollisionObject* a_) : a(a_) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() < deepest) {
            deepest = cp.getDistance();
            normal = w0->getCollisionObject() == a ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
    const btCollisionObject* a;
    float deepest = 0;
    btVector3 normal{0, 0, 0};
};
} // namespace

bool PhysicsWorld::ComputePenetration(const Collider* a, Vector3 positionA, Quaternion rotationA, const Collider* b,
                                      Vector3 positionB, Quaternion rotationB, Vector3& direction, float& distance) {
    direction = Vector3::zero;
    distance = 0;
    if (!a || !b) return false;
    physics::ScaledGeometry ga, gb;
    auto sa = physics::ShapeFor(*a, ga);
    auto sb = physics::ShapeFor(*b, gb);
    if (!sa || !sb) return false;
    auto pose = [](const Collider* c, Vector3 p, Quaternion q) {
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

namespace physics {

std::unique_ptr<btCollisionShape> ShapeFor(const Collider& collider, ScaledGeometry& geometry) {
    geometry = ScaleGeometry(collider.shape(), collider.transform()->lossyScale());
    return BuildShape(geometry, false);
}

bool RaycastCollider(const Collider& collider, const Ray& ray, float maxDistance, RaycastHit& hit) {
    if (!Usable(ray.direction, maxDistance)) return false;
    ScaledGeometry g;
    std::unique_ptr<btCollisionShape> temp;
    btCollisionShape* shape = nullptr;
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
        Vector3 local = FromBt(pose.invXform(ToBt(ray.origin)));
        if ((ClosestPointLocal(g, local, shape) - local).sqrMagnitude() < 1e-10f) return false;
    }
    btVector3 mn, mx;
    shape->getAabb(pose, mn, mx);
    float reach = (ToBt(ray.origin) - (mn + mx) * 0.5f).length() + (mx - mn).length() + 1.0f;
    float length = std::min(maxDistance, reach);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);
    btCollisionObject object;
    object.setCollisionShape(shape);
    object.setWorldTransform(pose);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                    &object, shape, pose, cb);
    if (!cb.hasHit()) return false;
    hit.distance = cb.m_closestHitFraction * length;
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    float exact;
    Vector3 localNormal;
    if (AnalyticRay(g, FromBt(pose.invXform(from)), FromBt(pose.getBasis().transpose() * ToBt(dir)), exact, localNormal)) {
        if (exact > length) return false;
        hit.distance = exact;
        hit.normal = FromBt(pose.getBasis() * ToBt(localNormal));
    }
    hit.point = ray.origin + dir * hit.distance;
    hit.collider = const_cast<Collider*>(&collider);
    return true;
}

} // namespace physics
} // namespace engine
