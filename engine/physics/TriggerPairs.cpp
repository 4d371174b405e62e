// Pairs with a trigger in them: a trigger only needs to know whether the shapes overlap, so
// these pairs skip Bullet's contact manifolds (compound child algorithms, the penetration
// solver, point refreshing) and keep the list of overlapping collider pairs instead.
// Overlap follows Bullet's own contact geometry: sharp boxes against boxes and spheres,
// margins (rounded edges) where Bullet runs its general convex test.
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {

bool IsTriggerObject(const btCollisionObject* o) {
    return static_cast<ObjectKind>(o->getUserIndex()) == ObjectKind::Collider &&
           static_cast<const ColliderState*>(o->getUserPointer())->trigger;
}

// The collider shapes an object carries: its own, or its compound's children.
template <class Fn>
void ForEachPart(const btCollisionObject* o, const btTransform& pose, Fn&& fn) {
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            fn(compound->getChildShape(i), pose * compound->getChildTransform(i));
    } else {
        fn(shape, pose);
    }
}

bool AllConvex(const btCollisionObject* o) {
    bool convex = true;
    ForEachPart(o, o->getWorldTransform(), [&](const btCollisionShape* s, const btTransform&) {
        convex = convex && s->isConvex();
    });
    return convex;
}

// Distance from a point (box frame) to a sharp box: 0 inside.
float PointBoxDistance(const btVector3& p, const btVector3& half) {
    btVector3 outside(std::max(std::fabs(p.x()) - half.x(), 0.0f), std::max(std::fabs(p.y()) - half.y(), 0.0f),
                      std::max(std::fabs(p.z()) - half.z(), 0.0f));
    return outside.length();
}

// Separating axis test of two sharp boxes.
bool BoxesOverlap(const btVector3& ha, const btTransform& ta, const btVector3& hb, const btTransform& tb) {
    const btMatrix3x3& ra = ta.getBasis();
    const btMatrix3x3& rb = tb.getBasis();
    const btMatrix3x3 r = ra.transposeTimes(rb); // b's axes in a's frame
    const btVector3 t = ra.transpose() * (tb.getOrigin() - ta.getOrigin());
    btMatrix3x3 ar;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ar[i][j] = std::fabs(r[i][j]) + 1e-6f;
    for (int i = 0; i < 3; ++i) {
        const float extent = hb.x() * ar[i][0] + hb.y() * ar[i][1] + hb.z() * ar[i][2];
        if (std::fabs(t[i]) > ha[i] + extent) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float extent = ha.x() * ar[0][j] + ha.y() * ar[1][j] + ha.z() * ar[2][j];
        if (std::fabs(t.x() * r[0][j] + t.y() * r[1][j] + t.z() * r[2][j]) > hb[j] + extent) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ea = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
            const float eb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ea + eb) return false;
        }
    }
    return true;
}

bool ConvexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb) {
    const int ka = a->getShapeType(), kb = b->getShapeType();
    if (ka == SPHERE_SHAPE_PROXYTYPE && kb == SPHERE_SHAPE_PROXYTYPE) {
        const float r = static_cast<const btSphereShape*>(a)->getRadius() + static_cast<const btSphereShape*>(b)->getRadius();
        return (ta.getOrigin() - tb.getOrigin()).length2() <= r * r;
    }
    if (ka == BOX_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE)
        return BoxesOverlap(static_cast<const btBoxShape*>(a)->getHalfExtentsWithMargin(), ta,
                            static_cast<const btBoxShape*>(b)->getHalfExtentsWithMargin(), tb);
    if ((ka == SPHERE_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE) || (ka == BOX_SHAPE_PROXYTYPE && kb == SPHERE_SHAPE_PROXYTYPE)) {
        const bool boxFirst = ka == BOX_SHAPE_PROXYTYPE;
        auto* box = static_cast<const btBoxShape*>(boxFirst ? a : b);
        auto* sphere = static_cast<const btSphereShape*>(boxFirst ? b : a);
        const btTransform& boxPose = boxFirst ? ta : tb;
        const btVector3 centre = boxPose.invXform((boxFirst ? tb : ta).getOrigin());
        return PointBoxDistance(centre, box->getHalfExtentsWithMargin()) <= sphere->getRadius();
    }
    // The general test on the shapes' cores, their margins added back.
    btGjkEpaSolver2::sResults result;
    if (!btGjkEpaSolver2::Distance(a, ta, b, tb, tb.getOrigin() - ta.getOrigin(), result))
        return result.status == btGjkEpaSolver2::sResults::Penetrating;
    return result.distance <= a->getMargin() + b->getMargin();
}

// The narrow phase of one trigger pair: which of its collider pairs overlap, recorded until
// the pair is processed again (a pair whose objects both sleep keeps its last answer, as a
// manifold keeps its points).
struct TriggerOverlap final : btCollisionAlgorithm {
    TriggerOverlap(const btCollisionAlgorithmConstructionInfo& info, PhysicsWorld::Impl& w, const btCollisionObject* o0,
                   const btCollisionObject* o1)
        : btCollisionAlgorithm(info), world(w) {
        pair.obj0 = o0;
        pair.obj1 = o1;
        pair.slot = world.triggerOverlaps.size();
        world.triggerOverlaps.push_back(&pair);
    }
    ~TriggerOverlap() override {
        auto& list = world.triggerOverlaps;
        list[pair.slot] = list.back();
        list[pair.slot]->slot = pair.slot;
        list.pop_back();
    }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btDispatcherInfo&,
                          btManifoldResult*) override {
        pair.overlaps.clear();
        const btCollisionObject* o0 = w0->getCollisionObject();
        const btCollisionObject* o1 = w1->getCollisionObject();
        ForEachPart(o0, w0->getWorldTransform(), [&](const btCollisionShape* s0, const btTransform& t0) {
            auto* c0 = static_cast<ColliderState*>(s0->getUserPointer());
            btVector3 min0, max0;
            s0->getAabb(t0, min0, max0);
            ForEachPart(o1, w1->getWorldTransform(), [&](const btCollisionShape* s1, const btTransform& t1) {
                auto* c1 = static_cast<ColliderState*>(s1->getUserPointer());
                if (!c0 || !c1 || c0 == c1 || !world.CanCollide(*c0, *c1)) return;
                btVector3 min1, max1;
                s1->getAabb(t1, min1, max1);
                if (!AabbsTouch(min0, max0, min1, max1)) return;
                if (ConvexOverlap(static_cast<const btConvexShape*>(s0), t0, static_cast<const btConvexShape*>(s1), t1))
                    pair.overlaps.emplace_back(c0, c1);
            });
        });
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}

    PhysicsWorld::Impl& world;
    PhysicsWorld::Impl::TriggerPair pair;
};

// Bullet's own choice for a pair of shape kinds, except for a simulation pair (whole objects,
// not a compound's children) with a trigger in it and nothing concave.
struct TriggerAwareCreate final : btCollisionAlgorithmCreateFunc {
    TriggerAwareCreate(btCollisionAlgorithmCreateFunc* original, PhysicsWorld::Impl& w) : bullet(original), world(w) {}

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
        const btCollisionObject* o0 = w0->getCollisionObject();
        const btCollisionObject* o1 = w1->getCollisionObject();
        if (!w0->m_parent && !w1->m_parent && w0->getCollisionShape() == o0->getCollisionShape() &&
            w1->getCollisionShape() == o1->getCollisionShape() && (IsTriggerObject(o0) || IsTriggerObject(o1)) &&
            AllConvex(o0) && AllConvex(o1)) {
            void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerOverlap));
            return new (memory) TriggerOverlap(info, world, o0, o1);
        }
        return bullet->CreateCollisionAlgorithm(info, w0, w1);
    }

    btCollisionAlgorithmCreateFunc* bullet;
    PhysicsWorld::Impl& world;
};

} // namespace

void PhysicsWorld::Impl::InstallTriggerPairs() {
    for (int i = 0; i < MAX_BROADPHASE_COLLISION_TYPES; ++i)
        for (int j = 0; j < MAX_BROADPHASE_COLLISION_TYPES; ++j) {
            btCollisionAlgorithmCreateFunc* original = configuration->getCollisionAlgorithmCreateFunc(i, j);
            if (!original) continue;
            auto& wrapped = triggerCreateFuncs.emplace_back(std::make_unique<TriggerAwareCreate>(original, *this));
            dispatcher->registerCollisionCreateFunc(i, j, wrapped.get());
        }
}

} // namespace engine::physics
