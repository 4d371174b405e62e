// The physics world: Bullet set-up, membership of colliders and bodies, transform sync and the step.
#include "engine/physics/PhysicsWorld.h"

#include "engine/assets/LayerSettings.h"
#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/StepTimes.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine::physics {

namespace {

// Compound children are filtered one by one: a body's colliders may sit on different layers.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    // Place stores the ColliderState as the shape's user pointer. A shape without one, such as a
    // query's, or a pair from two worlds has no rule to apply and is let through.
    auto* a = static_cast<const ColliderState*>(s0->getUserPointer());
    auto* b = static_cast<const ColliderState*>(s1->getUserPointer());
    if (!a || !b || a->world != b->world) return true;
    return a->world->CanCollide(*a, *b);
}

// Bullet asks this when the bounds of two objects begin to overlap and keeps the pair while they
// do, so a rule changed later needs RefreshObject to take effect.
struct PairFilter final : btOverlapFilterCallback {
    explicit PairFilter(PhysicsWorld::Impl& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Two colliders without a body never pair (as CanCollide says): answered before the
        // member lists, since a ship's static parts overlap their neighbours by the thousand.
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        auto bodiless = [](const btCollisionObject* o) {
            return static_cast<ObjectKind>(o->getUserIndex()) == ObjectKind::Collider &&
                   !static_cast<const ColliderState*>(o->getUserPointer())->body;
        };
        if (bodiless(a) && bodiless(b)) return false;
        return world.ObjectsMayCollide(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                       static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
    PhysicsWorld::Impl& world;
};

// Bounds as the broadphase keeps them: the shape's box grown by the contact threshold.
void ObjectBounds(const btCollisionObject& o, btVector3& min, btVector3& max) {
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
    const btVector3 grow(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    min -= grow;
    max += grow;
}

bool Differs(const btTransform& a, const btTransform& b) {
    // The first limit is squared, so it stands for a shift of 0.000001. The inner fabs is there
    // because q and -q are the same rotation, with a dot product of -1.
    return (a.getOrigin() - b.getOrigin()).length2() > 1e-12f ||
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) > 1e-7f;
}

} // namespace

// ---- Impl ----

PhysicsWorld::Impl::Impl() {
    // Bullet's hooks are process-wide; the filter finds each pair's world through its shapes.
    static std::once_flag hooks;
    std::call_once(hooks, [] {
        gCompoundChildShapePairCallback = ChildPairAllowed;
        gCompoundCompoundChildShapePairCallback = ChildPairAllowed;
    });
    // A set bit means the two layers collide, so at first they all do; the PhysicsWorld
    // constructor then clears the project's ignored pairs.
    layerCollides.fill(0xFFFFFFFFu);
    // Built in order of need, since the later Bullet objects keep plain pointers to the earlier
    // ones. The pair filter goes in while the world is still empty, so pairs formed from now on
    // pass through it.
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    InstallTriggerPairs();
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                         configuration.get());
    filter = std::make_unique<PairFilter>(*this);
    dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
    // Static colliders are many: only moved ones get their bounds refreshed.
    dynamics->setForceUpdateAllAabbs(false);
    dynamics->setGravity(ToBt(gravity));
}

PhysicsWorld::Impl::~Impl() {
    // Joints go before the bodies they tie. The components are then told that they have no state,
    // or they would keep pointers into the maps cleared below.
    RemoveAllJoints();
    for (auto& [id, c] : colliders) {
        if (c->object && c->objectInWorld) dynamics->removeCollisionObject(c->object.get());
        c->objectInWorld = false;
        if (c->collider && c->collider->IsAlive()) c->collider->SetPhysicsState(nullptr, nullptr);
    }
    for (auto& [id, b] : bodies) {
        RemoveBodyFromWorld(*b);
        if (b->rigidbody && b->rigidbody->IsAlive()) b->rigidbody->SetPhysicsState(nullptr, nullptr);
    }
    // Bodies hold compounds that point at collider shapes: free bodies first.
    bodies.clear();
    colliders.clear();
}

// The one rule for whether two colliders may meet, used by the broadphase filter, by the compound
// children and by the public CanCollide. It gives the same answer with a and b exchanged.
bool PhysicsWorld::Impl::CanCollide(const ColliderState& a, const ColliderState& b) const {
    if (&a == &b || !a.shape || !b.shape) return false;
    if (a.body && a.body == b.body) return false;
    if (!a.body && !b.body) return false;
    if (a.body && !a.body->rigidbody->detectCollisions()) return false;
    if (b.body && !b.body->rigidbody->detectCollisions()) return false;
    if (!LayersCollide(a.layer, b.layer)) return false;
    // One side's exclusion is enough to part the pair.
    if ((static_cast<unsigned>(a.excludeLayers) >> b.layer & 1u) || (static_cast<unsigned>(b.excludeLayers) >> a.layer & 1u))
        return false;
    // Pairs are stored with the lower id first, so ids 12 and 7 are looked up as (7, 12) in either
    // order.
    if (!ignoredPairs.empty() && ignoredPairs.count({std::min(a.id, b.id), std::max(a.id, b.id)})) return false;
    // Two solids need at least one dynamic body, since neither a static nor a kinematic one gives
    // way. A trigger just reports, so for it a kinematic body on either side is enough.
    if (!a.trigger && !b.trigger) {
        bool dynamicA = a.body && !a.body->rigidbody->isKinematic();
        bool dynamicB = b.body && !b.body->rigidbody->isKinematic();
        return dynamicA || dynamicB;
    }
    return true;
}

bool PhysicsWorld::Impl::ObjectsMayCollide(const btCollisionObject* a, const btCollisionObject* b) const {
    // Gives a lone collider through `single` or a body's solids as a list. One pair that may
    // collide is enough to keep the two objects paired; ChildPairAllowed then filters the children
    // of compounds singly.
    auto members = [](const btCollisionObject* o, const ColliderState*& single) -> const std::vector<ColliderState*>* {
        single = nullptr;
        switch (static_cast<ObjectKind>(o->getUserIndex())) {
        case ObjectKind::Collider: single = static_cast<const ColliderState*>(o->getUserPointer()); return nullptr;
        case ObjectKind::Body: return &static_cast<const BodyState*>(o->getUserPointer())->solids;
        default: return nullptr;
        }
    };
    const ColliderState *sa, *sb;
    auto* la = members(a, sa);
    auto* lb = members(b, sb);
    auto test = [&](const ColliderState* x) {
        if (sb) return CanCollide(*x, *sb);
        if (lb)
            for (auto* y : *lb)
                if (CanCollide(*x, *y)) return true;
        return false;
    };
    if (sa) return test(sa);
    if (la)
        for (auto* x : *la)
            if (test(x)) return true;
    return false;
}

btTransform PhysicsWorld::Impl::ColliderPose(const ColliderState& c) const {
    return MakeTransform(c.collider->worldCenter(), c.collider->worldRotation());
}

// Bullet puts a body's origin at its centre of mass, while the transform has its own. A body at
// (0, 1, 0), not rotated, with its centre of mass at (0, 0.5, 0) gets a frame at (0, 1.5, 0).
// WriteBack undoes this.
btTransform PhysicsWorld::Impl::BodyFrame(const BodyState& b) const {
    Transform* t = b.rigidbody->transform();
    Quaternion q = t->rotation();
    return MakeTransform(t->position() + q * b.centerOfMass, q);
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyState& b) {
    // Joints go first, because a Bullet constraint refers to the bodies it ties. The rest can be
    // called for a body that is parked, in the world or in neither.
    DropJointsOf(b);
    if (b.inWorld && b.body) dynamics->removeRigidBody(b.body.get());
    b.inWorld = false;
    Unpark(b);
}

bool PhysicsWorld::Impl::ShouldPark(const BodyState& b) const {
    const Rigidbody* rb = b.rigidbody;
    // A kinematic body without collision detection is moved by code alone and touches nothing, so
    // keeping it in the simulation would gain nothing.
    if (!rb->isKinematic() || rb->detectCollisions()) return false;
    // A joint to a simulated body holds that body: both ends stay in the simulation.
    for (auto& [id, j] : joints) {
        Joint* joint = j->joint;
        if (!joint || !joint->IsAlive() || j->broken) continue;
        const Rigidbody* own = joint->GetComponent<Rigidbody>();
        const Rigidbody* other = joint->connectedBody.Get();
        if ((own == rb && other && !other->isKinematic()) || (other == rb && own && !own->isKinematic())) return false;
    }
    return true;
}

void PhysicsWorld::Impl::Park(BodyState& b) {
    if (b.parked) return;
    b.parked = true;
    b.parkedSlot = parkedBodies.size();
    parkedBodies.push_back(&b);
    // Needs b.body with its shape and pose already set, which is why RebuildBody parks near its
    // end. Queries test these bounds in place of the broadphase's.
    ObjectBounds(*b.body, b.parkedMin, b.parkedMax);
    parkedBoundsStale = true;
    RefreshParkedLayers();
}

void PhysicsWorld::Impl::Unpark(BodyState& b) {
    if (!b.parked) return;
    b.parked = false;
    // Fills the gap with the last entry, so removal takes no search: unparking A from [A, B, C]
    // leaves [C, B] and gives C slot 0. If b is itself the last one, it is written over itself and
    // then popped.
    BodyState*& slot = parkedBodies[b.parkedSlot];
    slot = parkedBodies.back();
    slot->parkedSlot = b.parkedSlot;
    parkedBodies.pop_back();
    parkedBoundsStale = true;
    RefreshParkedLayers();
}

void PhysicsWorld::Impl::RefreshParkedLayers() {
    // Built anew, since a bit cannot be cleared for one body while another may still have solids
    // on that layer.
    parkedLayers = 0;
    for (const BodyState* p : parkedBodies)
        for (const ColliderState* c : p->solids) parkedLayers |= 1u << (c->layer & 31);
}

// Moving a body does not refresh its bounds by itself, as the world does not update all of them. A
// parked body has its bounds in BodyState instead; one that is neither gets them when it is added.
void PhysicsWorld::Impl::BodyMoved(BodyState& b) {
    if (b.inWorld) {
        dynamics->updateSingleAabb(b.body.get());
    } else if (b.parked) {
        ObjectBounds(*b.body, b.parkedMin, b.parkedMax);
        parkedBoundsStale = true;
    }
}

void PhysicsWorld::Impl::Detach(ColliderState& c) {
    // Takes the collider out of wherever it is before its shape is freed. The object may be in the
    // world or waiting in the intake queue, and Bullet and the queue hold plain pointers to what
    // they list, so both let go before the object is reset.
    if (c.object) {
        if (c.objectInWorld) dynamics->removeCollisionObject(c.object.get());
        Withdraw(c);
        c.objectInWorld = false;
        c.object.reset();
    }
    if (BodyState* b = c.body) {
        auto& m = b->members;
        m.erase(std::remove(m.begin(), m.end(), &c), m.end());
        // Asked before the rebuild, which fills `solids` anew. A trigger is no part of the
        // compound, so losing one needs no rebuild.
        bool wasSolid = std::find(b->solids.begin(), b->solids.end(), &c) != b->solids.end();
        c.body = nullptr;
        c.childIndex = -1;
        // The compound points at the shape: rebuild before the shape goes.
        if (wasSolid) RebuildBody(*b);
    }
    c.shape.reset();
}

void PhysicsWorld::Impl::Place(ColliderState& c) {
    // Starts from nothing and reads the component again, so one path serves a new collider, a
    // changed one and one that gains or loses its body.
    Detach(c);
    Collider* col = c.collider;
    Transform* t = col->transform();
    c.layer = col->gameObject()->layer & 31;
    c.trigger = col->isTrigger();
    c.excludeLayers = col->excludeLayers();
    c.shapeDesc = col->shape();
    c.scale = t->lossyScale();
    c.geometry = ScaleGeometry(c.shapeDesc, c.scale);

    BodyState* body = nullptr;
    bool bodyAbove = false;
    // A walk up the parents against the set of transforms that own a body is cheaper than a
    // component search, which then runs just when it will find something. With no bodies in the
    // world the loop is not entered at all.
    for (const Transform* up = t; up && !bodyAbove && !bodyOwners.empty(); up = up->parent())
        bodyAbove = bodyOwners.count(up) > 0;
    if (bodyAbove)
        if (Rigidbody* rb = col->GetComponentInParent<Rigidbody>())
            if (rb->physicsState() && rb->physicsState()->world == this) body = rb->physicsState();

    bool forceConvex = false;
    if (body && !c.trigger && !body->rigidbody->isKinematic() && !c.geometry.convex && !c.geometry.empty) {
        // Bullet's triangle meshes are meant for objects that do not move dynamically, so here the
        // hull is built instead. A kinematic body or a trigger keeps the mesh; BodyChanged places
        // the collider again when that flag changes.
        forceConvex = true;
        if (!c.warnedConcave) {
            c.warnedConcave = true;
            Debug::LogWarning("A concave MeshCollider on a dynamic Rigidbody is simulated as its convex hull.", col);
        }
    }
    c.shape = BuildShape(c.geometry, forceConvex);
    if (c.shape) c.shape->setUserPointer(&c);
    c.body = body;
    if (body) body->members.push_back(&c);

    // A solid of a body gets no object, as it lives in the body's compound. A trigger of a body
    // has its own kinematic object that follows along, and a collider without a body has a static
    // one.
    if (c.shape && (!body || c.trigger)) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setUserPointer(&c);
        c.object->setUserIndex(static_cast<int>(ObjectKind::Collider));
        int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        // ColliderPose's sums on the rotation, centre and scale read above: the same pose
        // without walking the parent chain three more times.
        const Quaternion q = t->rotation();
        c.object->setWorldTransform(MakeTransform(t->position() + q * Vector3::Scale(c.shapeDesc.center, c.scale), q));
        if (body) {
            // Bullet's own groups are left wide open, because the decision belongs to PairFilter.
            dynamics->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            // Bullet refreshes the bounds of active objects alone here, so a trigger that moves
            // with a body must not fall asleep.
            c.object->forceActivationState(DISABLE_DEACTIVATION);
            c.objectInWorld = true;
        } else {
            // Static colliders can arrive in great numbers, so they wait in a queue and enter the
            // broadphase by budget. Queries look through the queue as well, so they are found
            // meanwhile.
            Enqueue(c);
        }
    }
    c.watch.Capture(t);
    c.dirty = false;
    // Comes last, when the new shape and the membership are in place for the compound to pick up.
    if (body && !c.trigger) RebuildBody(*body);
    if (c.pending) TakeInWithinBudget();
}

void PhysicsWorld::Impl::Enqueue(ColliderState& c) {
    c.pending = true;
    c.intakeSlot = intake.size();
    intake.push_back(&c);
    ++pendingCount;
    ObjectBounds(*c.object, c.boundsMin, c.boundsMax);
}

void PhysicsWorld::Impl::Withdraw(ColliderState& c) {
    if (!c.pending) return;
    // The slot is emptied, not erased, so the intakeSlot of the others stays right. Once nothing
    // is pending the list is cleared and the head goes back to 0, which drops the empty slots.
    intake[c.intakeSlot] = nullptr;
    c.pending = false;
    if (--pendingCount == 0) {
        intake.clear();
        intakeHead = 0;
    }
}

void PhysicsWorld::Impl::TakeIn(ColliderState& c) {
    // Leaves the queue first, so that a query cannot find the collider twice. It enters asleep
    // because it does not move, which spares it the bounds refresh of active objects.
    Withdraw(c);
    dynamics->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.object->forceActivationState(ISLAND_SLEEPING);
    c.objectInWorld = true;
    ++rebalanceOwed;
}

void PhysicsWorld::Impl::TakeInAll() {
    while (pendingCount > 0) {
        while (!intake[intakeHead]) ++intakeHead;
        // The head moves on before TakeIn runs, since taking the last one sets it back to 0.
        TakeIn(*intake[intakeHead++]);
    }
}

void PhysicsWorld::Impl::TakeInWithinBudget() {
    if (pendingCount == 0) return;
    World* w = World::Current();
    // A budget of 0 means no limit, and without a current world there is no frame to count by.
    if (intakeBudget <= 0 || !w) {
        TakeInAll();
        return;
    }
    // The allowance is shared by the calls of one frame. With a budget of 200 and 500 colliders
    // waiting, three frames take 200, 200 and 100.
    if (w->time().frameCount != intakeFrame) {
        intakeFrame = w->time().frameCount;
        intakeLeft = intakeBudget;
    }
    for (; intakeLeft > 0 && pendingCount > 0; --intakeLeft) {
        while (!intake[intakeHead]) ++intakeHead;
        TakeIn(*intake[intakeHead++]);
    }
}

void PhysicsWorld::Impl::TakeInNearMovers(float dt) {
    if (pendingCount == 0) return;
    // Where each moving object may reach in this step, rotation included; static objects pair
    // with nothing but these, so the rest can wait.
    std::vector<std::pair<btVector3, btVector3>> reach;
    auto add = [&](const btCollisionObject& o, const btRigidBody& motion) {
        btVector3 min, max;
        ObjectBounds(o, min, max);
        // Drops inverted boxes and those with NaN, for which the comparisons are false.
        if (!(min.x() <= max.x() && min.y() <= max.y() && min.z() <= max.z())) return;
        const float halfDiagonal = 0.5f * (max - min).length();
        const float spin = std::min(1.0f, motion.getAngularVelocity().length() * dt);
        // A turning body stays within its half diagonal of its centre, so spin is capped at 1. At
        // speed 10, half diagonal 1 and angular speed 5, a step of 0.02 gives 0.2 + 0.1 + 0.05
        // plus the contact threshold.
        const float g = motion.getLinearVelocity().length() * dt + halfDiagonal * spin + gContactBreakingThreshold + 0.05f;
        const btVector3 grow(g, g, g);
        reach.emplace_back(min - grow, max + grow);
    };
    for (size_t i = 0; i < bodyList.size(); ++i) {
        BodyState& b = *bodyList[i];
        if (!b.inWorld || !b.body) continue;
        if (!b.solids.empty()) add(*b.body, *b.body);
        // A body's triggers have objects of their own and move with its velocity, so they need
        // boxes too.
        for (auto* c : b.members)
            if (c->object && c->objectInWorld) add(*c->object, *b.body);
    }
    if (reach.empty()) return;
    // Leaves the head alone, as entries are taken from the middle; the emptied slots are skipped
    // later. The size is read again each round because TakeIn may clear the list.
    for (size_t i = intakeHead; i < intake.size() && pendingCount > 0; ++i) {
        ColliderState* c = intake[i];
        if (!c) continue;
        for (auto& [min, max] : reach)
            if (AabbsTouch(c->boundsMin, c->boundsMax, min, max)) {
                TakeIn(*c);
                break;
            }
    }
}

void PhysicsWorld::Impl::Rebalance() {
    // Trees grown one insertion at a time answer queries slowly; each addition owes a few
    // re-insertion passes, paid a bounded number a sync instead of one rebuild at once.
    if (rebalanceOwed <= 0) return;
    // A debt of 3000 is paid as 1024, 1024 and 952 over three syncs. The debt is shared, but a
    // tree gets no more passes than it has leaves.
    const int passes = std::min(rebalanceOwed, 1024);
    rebalanceOwed -= passes;
    for (auto& set : broadphase->m_sets)
        if (set.m_leaves > 1) set.optimizeIncremental(std::min(passes, set.m_leaves));
}

void PhysicsWorld::Impl::RebuildBody(BodyState& b) {
    Rigidbody* rb = b.rigidbody;
    // Out of the world before mass, flags or shape change, since Bullet sorts a body and its pairs
    // by these when it is added. The btRigidBody itself is kept, and with it the velocity.
    RemoveBodyFromWorld(b);

    b.solids.clear();
    for (auto* c : b.members)
        if (!c->trigger && c->shape) b.solids.push_back(c);
    // Children go in by id, so the compound and the sums below come out the same whatever order
    // the colliders joined in.
    std::sort(b.solids.begin(), b.solids.end(), [](auto* x, auto* y) { return x->id < y->id; });

    Transform* t = rb->transform();
    Quaternion q = t->rotation();
    Quaternion qi = Quaternion::Inverse(q);
    Vector3 p = t->position();
    std::vector<float> volumes;
    float totalVolume = 0;
    for (auto* c : b.solids) {
        volumes.push_back(Volume(c->geometry));
        totalVolume += volumes.back();
    }
    Vector3 com;
    if (rb->customCenterOfMass()) {
        com = *rb->customCenterOfMass();
    } else if (!b.solids.empty()) {
        for (size_t i = 0; i < b.solids.size(); ++i) {
            // Solids count by volume: volumes 3 and 1 weigh 0.75 and 0.25. If the volumes add up
            // to 0 they share equally, which avoids a division by zero.
            float w = totalVolume > 0 ? volumes[i] / totalVolume : 1.0f / static_cast<float>(b.solids.size());
            com += (qi * (b.solids[i]->collider->worldCenter() - p)) * w;
        }
    }
    b.centerOfMass = com;
    // Needs centerOfMass from the line above, as the frame sits there and the children are placed
    // relative to it.
    btTransform frame = BodyFrame(b);
    btTransform frameInverse = frame.inverse();

    // With more than eight children the compound keeps a tree of them, so that a contact need not
    // test them one by one.
    auto compound = std::make_unique<btCompoundShape>(b.solids.size() > 8);
    btVector3 inertia(0, 0, 0);
    float mass = rb->mass();
    for (size_t i = 0; i < b.solids.size(); ++i) {
        ColliderState* c = b.solids[i];
        c->bodyLocal = frameInverse * ColliderPose(*c);
        c->childIndex = static_cast<int>(i);
        compound->addChildShape(c->bodyLocal, c->shape.get());
        float share = totalVolume > 0 ? volumes[i] / totalVolume : 1.0f / static_cast<float>(b.solids.size());
        btVector3 local;
        c->shape->calculateLocalInertia(mass * share, local);
        btVector3 d = c->bodyLocal.getOrigin();
        btVector3 d2 = d * d;
        float dd = d2.x() + d2.y() + d2.z();
        // Moves the child's inertia to the body's centre by the parallel axis rule. A share of 2
        // at offset (3, 0, 0) has squares (9, 0, 0), so it adds (0, 18, 18): nothing about x, the
        // axis it lies on.
        inertia += local + btVector3(dd - d2.x(), dd - d2.y(), dd - d2.z()) * (mass * share);
    }
    if (b.solids.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass); // a solid ball of radius 0.5

    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(static_cast<int>(ObjectKind::Body));
    } else {
        // The body turns to the new compound while the old one still exists; the move below frees
        // the old one.
        b.body->setCollisionShape(compound.get());
    }
    b.compound = std::move(compound);
    btRigidBody& body = *b.body;

    bool kinematic = rb->isKinematic();
    if (kinematic) {
        // A mass of 0 makes Bullet mark the body static, so the flags are set after it: static
        // off, kinematic on.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                             btCollisionObject::CF_STATIC_OBJECT));
        body.setMassProps(mass, inertia);
    }
    if (!rb->detectCollisions())
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    else
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    body.updateInertiaTensor();

    auto constraints = rb->constraints();
    body.setLinearFactor(btVector3(HasFlag(constraints, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                   HasFlag(constraints, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                   HasFlag(constraints, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3(HasFlag(constraints, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                    HasFlag(constraints, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                    HasFlag(constraints, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
    if (rb->collisionDetectionMode() != CollisionDetectionMode::Discrete && !b.solids.empty()) {
        btVector3 center;
        btScalar radius;
        // The limits follow the size: with a bounding radius of 1, a step that moves the body more
        // than 0.5 is swept with a sphere of radius 0.4. A threshold of 0 turns this off.
        b.compound->getBoundingSphere(center, radius);
        body.setCcdMotionThreshold(radius * 0.5f);
        body.setCcdSweptSphereRadius(radius * 0.4f);
    } else {
        body.setCcdMotionThreshold(0);
    }
    if (rb->useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        // Must be set before addRigidBody, which gives the world's gravity to dynamic bodies
        // without this flag.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setSleepingThresholds(0.1f, 0.1f);
    body.setWorldTransform(frame);
    // Bullet derives a kinematic body's velocity from the difference of the two poses, so setting
    // both makes this a placement without speed.
    body.setInterpolationWorldTransform(frame);
    if (kinematic) parkCheckDue = true;
    if (ShouldPark(b)) {
        Park(b);
    } else {
        dynamics->addRigidBody(&body);
        b.inWorld = true;
    }
    // A kinematic body stays awake so that its moves are seen. One that has become dynamic again
    // gets the normal state back, or it could not fall asleep.
    if (kinematic) body.forceActivationState(DISABLE_DEACTIVATION);
    else if (body.getActivationState() == DISABLE_DEACTIVATION || body.getActivationState() == DISABLE_SIMULATION)
        body.forceActivationState(ACTIVE_TAG);
    b.watch.Capture(t);
    b.structureDirty = false;
}

void PhysicsWorld::Impl::UpdateStandalonePose(ColliderState& c) {
    if (!c.object) return;
    c.object->setWorldTransform(ColliderPose(c));
    // A collider still in the queue has its bounds in its own state, where queries and
    // TakeInNearMovers read them.
    if (c.objectInWorld) dynamics->updateSingleAabb(c.object.get());
    else if (c.pending) ObjectBounds(*c.object, c.boundsMin, c.boundsMax);
}

void PhysicsWorld::Impl::RefreshObject(ColliderState& c) {
    // Pairs are filtered when they form: take the object out and back in so they form again.
    if (c.object && c.objectInWorld) {
        dynamics->removeCollisionObject(c.object.get());
        dynamics->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    } else if (c.body) {
        // A body's solid has no object to take out, so the whole body goes through a rebuild,
        // which does the same. A collider in the queue needs nothing: its pairs form on entry.
        RebuildBody(*c.body);
    }
}

void PhysicsWorld::Impl::Sync() {
    if (World* w = World::Current()) {
        // Noted for SyncIfStale, which can then skip further syncs within the same frame and fixed
        // step.
        syncedFrame = w->time().frameCount;
        syncedFixedTime = w->time().fixedTime;
    }
    if (parkCheckDue) {
        // Cleared first, because RebuildBody sets it again for a kinematic body. The next sync
        // then looks once more, and the flag stays off when no body is left to park.
        parkCheckDue = false;
        for (BodyState* b : bodyList)
            if (b->inWorld && !b->structureDirty && ShouldPark(*b)) RebuildBody(*b);
    }
    for (size_t i = 0; i < bodyList.size(); ++i) {
        BodyState& b = *bodyList[i];
        // A parked body matters only to queries that may find it: they bring it up to date.
        if (b.parked && !b.structureDirty && !b.rigidbody->pendingPosition && !b.rigidbody->pendingRotation) {
            parkedPosesStale = true;
            continue;
        }
        SyncBody(b);
    }
    // Most colliders are scenery that has not moved since the last sync: a run down the flat
    // list finds the few whose chain took a stamp or whose layer changed.
    std::vector<ColliderState*> due = std::move(syncScratch);
    due.clear();
    // Collects first and syncs after. A moved collider inside a parked compound is left for
    // SyncParked, but a changed layer is taken at once, as parkedLayers depends on it.
    for (const Watched& e : watched)
        if (e.transform->hierarchyStamp() != e.stamp || (e.object->layer & 31) != e.layer) {
            if (InParkedCompound(*e.state) && (e.object->layer & 31) == e.layer) {
                parkedPosesStale = true;
                continue;
            }
            due.push_back(e.state);
        }
    // The watch list loses its order through removals, so ids restore a fixed one.
    std::sort(due.begin(), due.end(), [](const ColliderState* a, const ColliderState* b) { return a->id < b->id; });
    for (ColliderState* c : due) SyncWatched(*c);
    due.clear();
    syncScratch = std::move(due);
    TakeInWithinBudget();
    Rebalance();
    // Joints come last, since a rebuild earlier in this sync drops those of its body.
    BuildJoints();
}

void PhysicsWorld::Impl::SyncWatched(ColliderState& c) {
    SyncCollider(c);
    Watched& entry = watched[c.watchSlot];
    // A collider that is still dirty gets stamp 0, the value Watch starts with, in place of its
    // current one.
    entry.stamp = c.dirty ? 0 : c.watch.stamp();
    entry.layer = c.layer;
}

void PhysicsWorld::Impl::SyncParked() {
    if (!parkedPosesStale) return;
    // Cleared before the work, so the flag tells of changes since this pass.
    parkedPosesStale = false;
    // A collider's sync may rebuild its body, which changes the lists walked here.
    std::vector<BodyState*> list = std::move(parkedScratch);
    list.assign(parkedBodies.begin(), parkedBodies.end());
    std::vector<ColliderState*> members;
    for (BodyState* b : list) {
        // Syncing an earlier body or collider may have put this one back into the simulation.
        if (!b->parked) continue;
        SyncBody(*b);
        members.assign(b->members.begin(), b->members.end());
        for (ColliderState* c : members) {
            const Watched& e = watched[c->watchSlot];
            // Colliders with an object of their own are triggers, which Sync already handled; the
            // solids are what it skipped.
            if (!c->object && (e.transform->hierarchyStamp() != e.stamp || (e.object->layer & 31) != e.layer)) SyncWatched(*c);
        }
    }
    list.clear();
    parkedScratch = std::move(list);
}

// One body's pose: rebuilt, carried over from its transform, or set to its pending move.
void PhysicsWorld::Impl::SyncBody(BodyState& b) {
    Rigidbody* rb = b.rigidbody;
    Transform* t = rb->transform();
    // A transform already placed where MovePosition heads counts as that move, not a teleport.
    bool atMoveTarget = (rb->pendingPosition || rb->pendingRotation) &&
                        (!rb->pendingPosition || (t->position() - *rb->pendingPosition).sqrMagnitude() < 1e-12f) &&
                        (!rb->pendingRotation || t->rotation() == *rb->pendingRotation);
    if (b.structureDirty) {
        RebuildBody(b);
    } else if (!atMoveTarget && b.watch.Compare(t) != 0) {
        btTransform frame = BodyFrame(b);
        // The transform was set from outside, which counts as a teleport: both poses jump, so no
        // velocity comes of it. A dynamic body is woken, as it may now hang in the air.
        b.body->setWorldTransform(frame);
        b.body->setInterpolationWorldTransform(frame);
        if (!rb->isKinematic()) b.body->activate(true);
        BodyMoved(b);
        b.watch.Capture(t);
    }
    if (rb->pendingPosition || rb->pendingRotation) {
        // A part that was not asked for keeps its present value, so moving alone does not turn the
        // body.
        Vector3 p = rb->pendingPosition.value_or(t->position());
        Quaternion q = rb->pendingRotation.value_or(t->rotation()).normalized();
        rb->pendingPosition.reset();
        rb->pendingRotation.reset();
        btTransform frame = MakeTransform(p + q * b.centerOfMass, q);
        b.body->setWorldTransform(frame);
        if (rb->isKinematic()) {
            b.moveTarget = true; // the interpolation pose stays: the step derives the move's velocity
        } else {
            b.body->setInterpolationWorldTransform(frame);
            b.body->activate(true);
        }
        BodyMoved(b);
    }
}

// One collider the sync found moved, re-layered or dirty: rebuilt, or its pose carried over.
void PhysicsWorld::Impl::SyncCollider(ColliderState& c) {
    Collider* col = c.collider;
    Transform* t = col->transform();
    if (c.dirty) {
        Place(c);
        return;
    }
    // 0 means nothing to carry over and 2 asks for a full Place; other changes go on to the
    // cheaper updates below. The layer is checked before the return at 0, since it can change
    // without a move.
    int change = c.watch.Compare(t);
    if (change == 2) {
        Place(c);
        return;
    }
    if ((col->gameObject()->layer & 31) != c.layer) {
        c.layer = col->gameObject()->layer & 31;
        RefreshObject(c);
    }
    if (change == 0) return;
    // The scale is baked into the shape, so a new one needs a new shape.
    if (t->lossyScale() != c.scale) {
        Place(c);
        return;
    }
    if (c.object) {
        UpdateStandalonePose(c);
    } else if (c.body && c.childIndex >= 0 && c.body->compound) {
        btTransform local = BodyFrame(*c.body).inverse() * ColliderPose(c);
        // When a body moves with its colliders, their poses within it stay the same up to
        // rounding. The test keeps that noise from costing a compound update.
        if (Differs(local, c.bodyLocal)) {
            c.bodyLocal = local;
            c.body->compound->updateChildTransform(c.childIndex, local, true);
            BodyMoved(*c.body);
        }
    }
    c.watch.Capture(t);
}

void PhysicsWorld::Impl::Watch(ColliderState& c) {
    c.watchSlot = watched.size();
    // Starts with stamp 0, as Place does not write this entry; SyncWatched fills it when a sync
    // finds the collider.
    watched.push_back({&c, c.collider->transform(), c.collider->gameObject(), 0, 0});
}

void PhysicsWorld::Impl::Unwatch(ColliderState& c) {
    Watched& gone = watched[c.watchSlot];
    // Moves the last entry into the gap and tells its collider the new slot. Must run while the
    // ColliderState still exists, so Unregister calls it before erasing.
    gone = watched.back();
    gone.state->watchSlot = c.watchSlot;
    watched.pop_back();
}

void PhysicsWorld::Impl::SyncIfStale() {
    World* w = World::Current();
    // Without autoSyncTransforms, a transform moved after a sync stays unseen by queries until the
    // next frame or fixed step, unless SyncTransforms is called. Without a world there is no
    // clock, so it syncs on each call.
    if (autoSyncTransforms || !w || w->time().frameCount != syncedFrame || w->time().fixedTime != syncedFixedTime)
        Sync();
}

void PhysicsWorld::Impl::WriteBack() {
    for (size_t i = 0; i < bodyList.size(); ++i) {
        BodyState& b = *bodyList[i];
        if (!b.inWorld && !b.parked) continue;
        Rigidbody* rb = b.rigidbody;
        bool moved = false;
        if (rb->isKinematic()) {
            // A kinematic body has moved just if a MovePosition or MoveRotation was pending;
            // otherwise its transform is already the source of its pose.
            moved = b.moveTarget;
            b.moveTarget = false;
        } else {
            moved = b.body->isActive();
            float maxW = rb->maxAngularVelocity();
            btVector3 w = b.body->getAngularVelocity();
            // Keeps the axis and cuts the speed: with a limit of 7, a spin of 14 is scaled by 0.5.
            if (w.length2() > maxW * maxW) b.body->setAngularVelocity(w * (maxW / w.length()));
        }
        if (!moved) continue;
        const btTransform& frame = b.body->getWorldTransform();
        Quaternion q = FromBt(frame.getRotation()).normalized();
        // Undoes BodyFrame: from the centre of mass back to the transform's own position.
        Vector3 p = FromBt(frame.getOrigin()) - q * b.centerOfMass;
        Transform* t = rb->transform();
        t->SetPositionAndRotation(p, q);
        // Noted at once, or the next sync would take the solver's own result for a teleport.
        b.watch.Capture(t);
        for (auto* c : b.members) {
            // Triggers have to be carried along by hand; solids move with the compound.
            if (c->object) UpdateStandalonePose(*c);
            c->watch.Capture(c->collider->transform());
        }
    }
}

void PhysicsWorld::Impl::Step(float dt) {
    if (dt <= 0 || shuttingDown) return;
    StepTimeScope timed(ProcessStepTimes().physicsStep);
    inStep = true;
    std::vector<PreSimulationHandler> run = std::move(preSimulationRun);
    run.clear();
    // Copies the list, so a handler may add or remove handlers while it runs. The shared pointer
    // keeps a removed one alive to the end of this round. The vector is moved out and back to
    // reuse its memory.
    for (auto& [hid, fn] : preSimulation) run.push_back(fn);
    for (auto& fn : run) {
        try {
            (*fn)(dt);
        } catch (const std::exception& e) {
            // One failing handler is logged and the others and the step still go on.
            Debug::LogException(e);
        }
    }
    run.clear();
    preSimulationRun = std::move(run);
    // After the handlers, so that what they moved takes part in this step. Near colliders are then
    // taken in from the queue, so a body cannot fall through ground still waiting there.
    Sync();
    TakeInNearMovers(dt);
    for (size_t i = 0; i < bodyList.size(); ++i) {
        BodyState& b = *bodyList[i];
        if (!b.inWorld) continue;
        Rigidbody* rb = b.rigidbody;
        // The damping factors change only with the drags and the step: two powers a body a
        // step add up over a crew of ragdoll bones.
        if (rb->drag() != b.damped.drag || rb->angularDrag() != b.damped.angularDrag || dt != b.damped.dt) {
            auto damping = [dt](float drag) {
                // Bullet multiplies the velocity by (1 - damping) to the power dt, and this form
                // turns that into 1 / (1 + drag * dt). With drag 1 and dt 0.02, damping is 0.629
                // and a step leaves 0.98 of the speed.
                return drag <= 0 ? 0.0f : std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
            };
            b.damped = {rb->drag(), rb->angularDrag(), dt};
            b.body->setDamping(damping(rb->drag()), damping(rb->angularDrag()));
        }
        // Kept because the solver overwrites the velocity in this step.
        b.preStepVelocity = FromBt(b.body->getLinearVelocity());
        b.preStepAngularVelocity = FromBt(b.body->getAngularVelocity());
    }
    // What the step does for a kinematic body: its velocity from the move since the last step.
    // A parked body that was only placed (no move, no velocity left) would get zero again.
    for (BodyState* b : parkedBodies)
        if (b->moveTarget || !b->body->getLinearVelocity().isZero() || !b->body->getAngularVelocity().isZero())
            b->body->saveKinematicState(dt);
    // With 0 substeps Bullet takes exactly one step of the given length and leaves no remainder
    // for later.
    dynamics->stepSimulation(dt, 0, dt);
    WriteBack();
    BreakJoints();
    ++steps;
    // Messages go out when the step is over and the transforms are written, so receivers see the
    // final poses.
    inStep = false;
    DeliverMessages();
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    order = 1000;
    // The project's collision matrix; code may change it from here on.
    LayerSettings project = LayerSettings::Project();
    for (size_t i = 0; i < 32; ++i) impl_->layerCollides[i] &= ~project.ignored[i];
}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get(World& world) {
    // Makes the system on first use; Find gives null instead.
    if (auto* p = world.GetSystem<PhysicsWorld>()) return *p;
    return world.AddSystem<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Find(World& world) { return world.GetSystem<PhysicsWorld>(); }

PhysicsWorld& PhysicsWorld::Current() { return Get(World::Require()); }

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }
bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool value) { impl_->queriesHitTriggers = value; }
bool PhysicsWorld::autoSyncTransforms() const { return impl_->autoSyncTransforms; }
void PhysicsWorld::SetAutoSyncTransforms(bool value) { impl_->autoSyncTransforms = value; }

void PhysicsWorld::SetGravity(Vector3 value) {
    impl_->gravity = value;
    impl_->dynamics->setGravity(ToBt(value));
    // A sleeping body is not moved by the solver, so those that feel gravity are woken to answer
    // the new one.
    for (auto& [id, b] : impl_->bodies)
        if (b->inWorld && !b->rigidbody->isKinematic() && b->rigidbody->useGravity()) b->body->activate(true);
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
        throw ArgumentOutOfRangeException("Layer numbers must be between 0 and 31.");
    auto set = [&](int a, int b) {
        if (ignore) impl_->layerCollides[a] &= ~(1u << b);
        else impl_->layerCollides[a] |= 1u << b;
    };
    // The matrix is kept symmetric by setting both halves. Refreshing re-forms the pairs of each
    // collider on the two layers, so it is skipped when nothing changed.
    bool before = impl_->LayersCollide(layer1, layer2);
    set(layer1, layer2);
    set(layer2, layer1);
    if (before == impl_->LayersCollide(layer1, layer2)) return;
    for (auto& [id, c] : impl_->colliders)
        if (c->layer == layer1 || c->layer == layer2) impl_->RefreshObject(*c);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
        throw ArgumentOutOfRangeException("Layer numbers must be between 0 and 31.");
    return !impl_->LayersCollide(layer1, layer2);
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b) throw ArgumentNullException("IgnoreCollision needs two colliders.", a ? "collider2" : "collider1");
    std::pair key{std::min(a->GetInstanceID(), b->GetInstanceID()), std::max(a->GetInstanceID(), b->GetInstanceID())};
    // Both calls tell whether the set changed, so asking twice for the same thing costs no
    // refresh. The key is in the order CanCollide looks it up by.
    bool changed = ignore ? impl_->ignoredPairs.insert(key).second : impl_->ignoredPairs.erase(key) > 0;
    if (!changed) return;
    for (Collider* c : {a, b})
        if (auto* s = c->physicsState(); s && s->world == impl_.get()) impl_->RefreshObject(*s);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider* a, const Collider* b) const {
    if (!a || !b) return false;
    return impl_->ignoredPairs.count({std::min(a->GetInstanceID(), b->GetInstanceID()),
                                      std::max(a->GetInstanceID(), b->GetInstanceID())}) > 0;
}

bool PhysicsWorld::CanCollide(const Collider* a, const Collider* b) const {
    if (!a || !b) return false;
    auto* sa = a->physicsState();
    auto* sb = b->physicsState();
    return sa && sb && sa->world == impl_.get() && sb->world == impl_.get() && impl_->CanCollide(*sa, *sb);
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }
void PhysicsWorld::Simulate(float dt) { impl_->Step(dt); }
int PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::SetIntakeBudget(int collidersPerFrame) {
    // Negative values become 0, no limit. A lower budget also cuts what is left for the current
    // frame.
    impl_->intakeBudget = std::max(0, collidersPerFrame);
    impl_->intakeLeft = std::min(impl_->intakeLeft, impl_->intakeBudget);
    impl_->TakeInWithinBudget();
}
int PhysicsWorld::intakeBudget() const { return impl_->intakeBudget; }
int PhysicsWorld::pendingIntake() const { return static_cast<int>(impl_->pendingCount); }

int PhysicsWorld::AddPreSimulationHandler(std::function<void(float)> handler) {
    int id = ++impl_->nextHandlerId;
    // Held by a shared pointer so that Step can run its copy of the list even if the handler is
    // removed meanwhile.
    impl_->preSimulation.emplace_back(id, std::make_shared<const std::function<void(float)>>(std::move(handler)));
    return id;
}

void PhysicsWorld::RemovePreSimulationHandler(int id) {
    auto& v = impl_->preSimulation;
    v.erase(std::remove_if(v.begin(), v.end(), [id](auto& e) { return e.first == id; }), v.end());
}

void PhysicsWorld::Register(Collider* collider) {
    if (!collider || collider->physicsState()) return;
    auto state = std::make_unique<ColliderState>();
    state->collider = collider;
    state->world = impl_.get();
    state->id = collider->GetInstanceID();
    ColliderState& c = *state;
    // Ids rise as objects are made, so a scene's colliders mostly go in at the end.
    impl_->colliders.insert_or_assign(impl_->colliders.end(), c.id, std::move(state));
    collider->SetPhysicsState(&c, this);
    // Gives the collider its watch slot before Place, as later syncs index the list by it.
    impl_->Watch(c);
    impl_->Place(c);
}

void PhysicsWorld::Unregister(Collider* collider, bool sendExits) {
    if (!collider) return;
    auto it = impl_->colliders.find(collider->GetInstanceID());
    if (it == impl_->colliders.end()) return;
    // Exits go out while the state still exists. Then the shape leaves the world and the slot is
    // given up, and last the state is freed and the component's pointer cleared.
    if (sendExits) impl_->SendExitsFor(collider);
    impl_->Detach(*it->second);
    impl_->Unwatch(*it->second);
    impl_->colliders.erase(it);
    collider->SetPhysicsState(nullptr, nullptr);
}

void PhysicsWorld::ColliderChanged(Collider* collider) {
    if (auto* s = collider ? collider->physicsState() : nullptr; s && s->world == impl_.get()) impl_->Place(*s);
}

void PhysicsWorld::Register(Rigidbody* rb) {
    if (!rb || rb->physicsState()) return;
    auto state = std::make_unique<BodyState>();
    state->rigidbody = rb;
    state->world = impl_.get();
    state->id = rb->GetInstanceID();
    BodyState& b = *state;
    impl_->bodies[b.id] = std::move(state);
    auto& list = impl_->bodyList;
    // The list stays sorted by id, so bodies are stepped and written back in the same order
    // however they were registered.
    list.insert(std::upper_bound(list.begin(), list.end(), b.id, [](int id, const BodyState* x) { return id < x->id; }), &b);
    ++impl_->bodyOwners[rb->transform()];
    rb->SetPhysicsState(&b, this);
    impl_->RebuildBody(b);
    auto& d = rb->detached();
    // The btRigidBody does not exist before RebuildBody. Later rebuilds keep it, so these
    // velocities last through the placements below.
    b.body->setLinearVelocity(ToBt(d.velocity));
    b.body->setAngularVelocity(ToBt(d.angularVelocity));
    // Colliders below the body that were static until now join it.
    for (Collider* col : rb->gameObject()->GetComponentsInChildren<Collider>())
        if (auto* s = col->physicsState(); s && s->world == impl_.get() && s->body != &b) impl_->Place(*s);
    // Pushes given while it was out of the world, now that its shape and mass are known.
    if (d.impulse != Vector3::zero || d.torqueImpulse != Vector3::zero) {
        b.body->applyCentralImpulse(ToBt(d.impulse));
        b.body->applyTorqueImpulse(ToBt(d.torqueImpulse));
        b.body->activate(true);
        d.impulse = d.torqueImpulse = Vector3::zero;
    }
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
    if (!rb) return;
    auto it = impl_->bodies.find(rb->GetInstanceID());
    if (it == impl_->bodies.end()) return;
    BodyState& b = *it->second;
    auto& d = rb->detached();
    // Saved on the component, from where a later Register gives them back.
    d.velocity = FromBt(b.body->getLinearVelocity());
    d.angularVelocity = FromBt(b.body->getAngularVelocity());
    impl_->RemoveBodyFromWorld(b);
    // A copy, since the body state that holds the list is freed before the colliders are placed
    // again.
    auto members = b.members;
    if (auto owner = impl_->bodyOwners.find(rb->transform()); owner != impl_->bodyOwners.end() && --owner->second <= 0)
        impl_->bodyOwners.erase(owner);
    auto& list = impl_->bodyList;
    list.erase(std::find(list.begin(), list.end(), &b));
    // Frees the compound while the shapes it points to still exist; those are reset in the loop
    // below.
    impl_->bodies.erase(it);
    rb->SetPhysicsState(nullptr, nullptr);
    // Its colliders become static (or join a body further up) once the body is gone.
    for (auto* c : members) {
        if (c->object) {
            if (c->objectInWorld) impl_->dynamics->removeCollisionObject(c->object.get());
            c->objectInWorld = false;
            c->object.reset();
        }
        // Cleared for all of them before the first Place, whose Detach would otherwise follow the
        // pointer to the freed body.
        c->body = nullptr;
        c->childIndex = -1;
        c->shape.reset();
    }
    for (auto* c : members) impl_->Place(*c);
}

void PhysicsWorld::BodyChanged(Rigidbody* rb) {
    if (auto* s = rb ? rb->physicsState() : nullptr; s && s->world == impl_.get()) {
        // Concave meshes switch between tree and hull with the kinematic flag.
        bool reshape = false;
        for (auto* c : s->members)
            if (!c->geometry.convex) reshape = true;
        if (reshape) {
            // A copy, because Place takes each collider out of the member list and adds it again.
            auto members = s->members;
            for (auto* c : members) impl_->Place(*c);
        }
        // Also needed without concave meshes: mass, constraints, drag-free flags such as gravity
        // and collision detection are read there.
        impl_->RebuildBody(*s);
    }
}

void PhysicsWorld::FixedStep() {
    World* w = World::Current();
    impl_->Step(w ? w->time().fixedDeltaTime : Time::fixedDeltaTime());
}

void PhysicsWorld::EndOfFrame() {
    // Uses what is left of the frame's budget, so the queue also drains in frames that had no
    // sync.
    if (!impl_->shuttingDown) impl_->TakeInWithinBudget();
}

// Stops stepping and the end-of-frame intake. Bodies and colliders stay until the destructor takes
// them out.
void PhysicsWorld::Shutdown() { impl_->shuttingDown = true; }

} // namespace engine::physics
