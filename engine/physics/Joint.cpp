// Joint components and the constraints the physics world builds for them.
#include "engine/physics/Joint.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

namespace engine::physics {

// ---- Components ----

Joint::~Joint() {
    // Unregister clears both pointers, so after a disable or destroy this does nothing.
    if (state_ && physicsWorld_) physicsWorld_->Unregister(this);
}

// Only the record is made here; the constraint itself waits for BuildJoints.
void Joint::OnEnable() { PhysicsWorld::Get(world()).Register(this); }

void Joint::OnDisable() {
    if (physicsWorld_) physicsWorld_->Unregister(this);
}

void Joint::DestroyNow() {
    if (physicsWorld_) physicsWorld_->Unregister(this);
}

void Joint::Rebuild() {
    // Passing false keeps the stored rest frames, so the next build reads limits, springs and
    // break force afresh around the same rest pose.
    if (physicsWorld_) physicsWorld_->JointChanged(this, false);
}

void Joint::ResetRestPose() {
    // Passing true also clears hasRest, which makes BuildJoint read anchor and axes again at the
    // current poses.
    if (physicsWorld_) physicsWorld_->JointChanged(this, true);
}

void Joint::Reflect(FieldVisitor& v) {
    v("connectedBody", connectedBody);
    v("anchor", anchor);
    v("axis", axis);
    v("secondaryAxis", secondaryAxis);
    v("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor);
    v("connectedAnchor", connectedAnchor);
    v("breakForce", breakForce);
    v("enableCollision", enableCollision);
}

void JointSpring::Reflect(FieldVisitor& v) {
    v("spring", spring);
    v("damper", damper);
}

void ConfigurableJoint::Reflect(FieldVisitor& v) {
    Joint::Reflect(v);
    v("xMotion", xMotion);
    v("yMotion", yMotion);
    v("zMotion", zMotion);
    v("angularXMotion", angularXMotion);
    v("angularYMotion", angularYMotion);
    v("angularZMotion", angularZMotion);
    v("linearLimit", linearLimit);
    v("lowAngularXLimit", lowAngularXLimit);
    v("highAngularXLimit", highAngularXLimit);
    v("angularYLimit", angularYLimit);
    v("angularZLimit", angularZLimit);
    v("linearSpring", linearSpring);
    v("angularSpring", angularSpring);
}

void CharacterJoint::Reflect(FieldVisitor& v) {
    Joint::Reflect(v);
    v("lowTwistLimit", lowTwistLimit);
    v("highTwistLimit", highTwistLimit);
    v("swing1Limit", swing1Limit);
    v("swing2Limit", swing2Limit);
}

void HingeJoint::Reflect(FieldVisitor& v) {
    Joint::Reflect(v);
    v("useLimits", useLimits);
    v("minLimit", minLimit);
    v("maxLimit", maxLimit);
}

// ---- Constraints ----

namespace {

float Rad(float degrees) { return degrees * Mathf::Deg2Rad; }

// The joint's axes in its object's space: first along `axis`, second along `secondaryAxis`
// made square to it.
Quaternion JointBasis(const Joint& joint) {
    // An axis shorter than about 1e-6 can't be normalised, so it counts as right.
    Vector3 x = joint.axis.sqrMagnitude() > 1e-12f ? joint.axis.normalized() : Vector3::right;
    Vector3 y = Vector3::ProjectOnPlane(joint.secondaryAxis, x);
    // A secondary axis parallel to the first projects to nothing. Up replaces it unless the first
    // axis is itself nearly vertical: axis (0,1,0) has |x.y| = 1, so forward is projected instead
    // and y becomes (0,0,1).
    if (y.sqrMagnitude() < 1e-12f) y = Vector3::ProjectOnPlane(std::fabs(x.y) < 0.9f ? Vector3::up : Vector3::forward, x);
    y = y.normalized();
    // With z = x cross y as forward and y as up, the frame's own X falls on `axis`. The default
    // axes, right and up, give the identity rotation.
    return Quaternion::LookRotation(Vector3::Cross(x, y), y);
}

// Lower above upper leaves an axis of the 6-DoF constraint free.
void Range(ConfigurableJointMotion motion, float low, float high, float& lo, float& hi) {
    // Limited sorts its two ends, since a reversed pair would read as free: 30 and -10 become
    // -10..30. Equal ends hold the axis as Locked does.
    switch (motion) {
    case ConfigurableJointMotion::Locked: lo = hi = 0; break;
    case ConfigurableJointMotion::Limited: lo = std::min(low, high); hi = std::max(low, high); break;
    case ConfigurableJointMotion::Free: lo = 1; hi = -1; break;
    }
}

// Entries 0 to 2 of each array are the linear axes x, y, z in metres, 3 to 5 the angular ones in
// radians. `springs` is null or points to two entries, linear first and angular second.
std::unique_ptr<btTypedConstraint> SixDof(btRigidBody& a, btRigidBody& b, const btTransform& fa, const btTransform& fb,
                                          const ConfigurableJointMotion (&motion)[6], const float (&low)[6],
                                          const float (&high)[6], const JointSpring* springs) {
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, fa, fb, RO_XYZ);
    btVector3 lo, hi;
    for (int i = 0; i < 3; ++i) Range(motion[i], low[i], high[i], lo[i], hi[i]);
    c->setLinearLowerLimit(lo);
    c->setLinearUpperLimit(hi);
    for (int i = 0; i < 3; ++i) Range(motion[i + 3], low[i + 3], high[i + 3], lo[i], hi[i]);
    c->setAngularLowerLimit(lo);
    c->setAngularUpperLimit(hi);
    if (springs) {
        for (int i = 0; i < 6; ++i) {
            const JointSpring& s = springs[i < 3 ? 0 : 1];
            // A locked axis has no travel for a spring to act on. A damper takes effect only
            // together with a positive spring.
            if (motion[i] == ConfigurableJointMotion::Locked || s.spring <= 0) continue;
            c->enableSpring(i, true);
            c->setStiffness(i, s.spring);
            c->setDamping(i, s.damper);
            // Both frames coincide at the rest pose, so offset 0 is where the spring pulls to.
            c->setEquilibriumPoint(i, 0);
        }
    }
    return c;
}

// Chooses the constraint by the joint's dynamic type; a type not tested for, FixedJoint among
// them, reaches the end and gets all six axes locked. The frames come by value because the
// character branch turns its copy of `fa`, which must not alter the stored rest frame.
std::unique_ptr<btTypedConstraint> MakeConstraint(Joint& joint, btRigidBody& a, btRigidBody& b, btTransform fa,
                                                  btTransform fb) {
    using M = ConfigurableJointMotion;
    if (auto* j = dynamic_cast<ConfigurableJoint*>(&joint)) {
        float l = std::max(0.0f, j->linearLimit);
        // Y is the middle angle of the XYZ order, which is unambiguous only within ±90 degrees, so
        // the limit stops just short: 120 becomes 89.9, about 1.569 radians. Signs are dropped
        // because these limits are half-ranges.
        float y = std::min(std::fabs(j->angularYLimit), 89.9f), z = std::fabs(j->angularZLimit);
        const M motion[6] = {j->xMotion, j->yMotion, j->zMotion, j->angularXMotion, j->angularYMotion, j->angularZMotion};
        const float low[6] = {-l, -l, -l, Rad(j->lowAngularXLimit), Rad(-y), Rad(-z)};
        const float high[6] = {l, l, l, Rad(j->highAngularXLimit), Rad(y), Rad(z)};
        const JointSpring springs[2] = {j->linearSpring, j->angularSpring};
        return SixDof(a, b, fa, fb, motion, low, high, springs);
    }
    if (auto* j = dynamic_cast<CharacterJoint*>(&joint)) {
        // The cone-twist limit is symmetric: turn the first frame to the middle of the twist range.
        float low = std::min(j->lowTwistLimit, j->highTwistLimit), high = std::max(j->lowTwistLimit, j->highTwistLimit);
        // The default range -20..70 has its middle at 25 and a half-width of 45, so the frame
        // turns by 25 degrees and the limit below becomes ±45. Multiplying on the right turns it
        // about its own X axis, the twist axis.
        fa.setRotation(fa.getRotation() * btQuaternion(btVector3(1, 0, 0), Rad((low + high) * 0.5f)));
        auto c = std::make_unique<btConeTwistConstraint>(a, b, fa, fb);
        c->setLimit(Rad(std::clamp(j->swing1Limit, 0.0f, 177.0f)), Rad(std::clamp(j->swing2Limit, 0.0f, 177.0f)),
                    Rad((high - low) * 0.5f));
        return c;
    }
    if (auto* j = dynamic_cast<HingeJoint*>(&joint)) {
        // A hinge is five locked axes and one about X. The two limits are ignored while that axis
        // is free; with useLimits set and both left at 0 it can't turn.
        const M motion[6] = {M::Locked, M::Locked, M::Locked, j->useLimits ? M::Limited : M::Free, M::Locked, M::Locked};
        const float low[6] = {0, 0, 0, Rad(j->minLimit), 0, 0};
        const float high[6] = {0, 0, 0, Rad(j->maxLimit), 0, 0};
        return SixDof(a, b, fa, fb, motion, low, high, nullptr);
    }
    const M motion[6] = {M::Locked, M::Locked, M::Locked, M::Locked, M::Locked, M::Locked};
    const float none[6] = {};
    return SixDof(a, b, fa, fb, motion, none, none, nullptr);
}

// From a transform frame (unscaled) to the body frame, whose origin is the centre of mass.
btTransform ToBodyFrame(const btTransform& t, const BodyState& b) {
    // Only the origin shifts, as the body keeps the transform's axes. An anchor at (0,1,0) with
    // the centre of mass at (0,0.25,0) lies at (0,0.75,0) in the body frame.
    return btTransform(t.getRotation(), t.getOrigin() - ToBt(b.centerOfMass));
}

} // namespace

// Returns true once the joint has a constraint or is marked idle. False leaves it without either,
// so each later BuildJoints pass tries again until the bodies are ready.
bool PhysicsWorld::Impl::BuildJoint(JointState& j) {
    Joint* joint = j.joint;
    auto* ra = joint->GetComponent<Rigidbody>();
    if (!ra) {
        // Because failed builds are repeated, `warned` keeps the message to one; JointChanged
        // clears it.
        if (!j.warned) Debug::LogError("The joint on '" + joint->gameObject()->name() + "' needs a Rigidbody on its object.", joint);
        j.warned = true;
        return false;
    }
    BodyState* a = ra->physicsState();
    // A body not yet in this world's simulation, nor parked by it, is no error: the joint waits
    // without a message.
    if (!a || a->world != this || !(a->inWorld || a->parked)) return false;
    Rigidbody* rb = joint->connectedBody.Get();
    BodyState* b = nullptr;
    if (rb) {
        if (rb == ra) {
            if (!j.warned) Debug::LogError("The joint on '" + joint->gameObject()->name() + "' is connected to its own body.", joint);
            j.warned = true;
            return false;
        }
        b = rb->physicsState();
        if (!b || b->world != this || !(b->inWorld || b->parked)) return false;
    }
    // Id 0 stands for a joint tied to the world.
    int connectedId = rb ? rb->GetInstanceID() : 0;
    // The rest frames are taken once per connected body and reused by later builds. Taking them
    // afresh each time would turn whatever stretch or sag the bodies have at a rebuild into the
    // new rest pose.
    if (!j.hasRest || j.restConnectedId != connectedId) {
        Transform* ta = ra->transform();
        Quaternion qa = ta->rotation();
        Quaternion local = JointBasis(*joint);
        Vector3 world = ta->TransformPoint(joint->anchor);
        Quaternion frame = qa * local;
        // TransformPoint has applied the scale and only position and rotation are undone here, so
        // the frame is in world units: an anchor of (0,0.5,0) on an object scaled by 2 gives
        // (0,1,0).
        j.restA = MakeTransform(Quaternion::Inverse(qa) * (world - ta->position()), local);
        Vector3 other = world;
        if (rb) {
            Transform* tb = rb->transform();
            // The automatic case writes the result back to the public field, in the connected
            // object's scaled space.
            if (joint->autoConfigureConnectedAnchor) joint->connectedAnchor = tb->InverseTransformPoint(world);
            else other = tb->TransformPoint(joint->connectedAnchor);
            Quaternion qb = Quaternion::Inverse(tb->rotation());
            // The same world rotation expressed in the second body's space, so the angles between
            // the two frames start at zero.
            j.restB = MakeTransform(qb * (other - tb->position()), qb * frame);
        } else {
            if (joint->autoConfigureConnectedAnchor) joint->connectedAnchor = world;
            else other = joint->connectedAnchor;
            // With no connected body the second frame stays in world space.
            j.restB = MakeTransform(other, frame);
        }
        j.hasRest = true;
        j.restConnectedId = connectedId;
    }
    if (a->parked || (b && b->parked)) {
        // Two kinematic ends hold each other to nothing. One that is simulated now (it became
        // dynamic after the other was parked) takes the parked end into the simulation.
        const bool simulatedA = !ra->isKinematic(), simulatedB = rb && !rb->isKinematic();
        // An idle joint still records its bodies, so DropJointsOf can find it and release it for a
        // new build when one of them changes.
        if (!simulatedA && !simulatedB) {
            j.a = a;
            j.b = b;
            j.idle = true;
            return true;
        }
        for (BodyState* end : {a, b})
            if (end && end->parked) RebuildBody(*end);
        // Rebuilding may not have brought both ends into the simulation; a constraint needs both,
        // so the joint then waits for another pass.
        if (!a->inWorld || (b && !b->inWorld)) return false;
    }
    // Bullet's shared fixed body is the world's end. It sits at the origin with no centre of mass
    // offset, hence restB goes in unconverted below.
    btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
    j.constraint = MakeConstraint(*joint, *a->body, bodyB, ToBodyFrame(j.restA, *a), b ? ToBodyFrame(j.restB, *b) : j.restB);
    // An infinite break force, the default, leaves Bullet's own unlimited threshold in place.
    if (std::isfinite(joint->breakForce)) {
        World* w = World::Current();
        float dt = w ? w->time().fixedDeltaTime : 0.02f;
        // Bullet compares the impulse of one step, so newtons are multiplied by the step's length:
        // 500 N at 0.02 s gives 10 N·s. Negative forces count as 0.
        j.constraint->setBreakingImpulseThreshold(std::max(0.0f, joint->breakForce) * dt);
    }
    // Bullet's flag means "disable collisions between the linked bodies", the opposite of
    // enableCollision.
    dynamics->addConstraint(j.constraint.get(), !joint->enableCollision);
    j.a = a;
    j.b = b;
    // A sleeping body would not respond to the new constraint until something else woke it.
    if (!ra->isKinematic()) a->body->activate(true);
    if (b && !rb->isKinematic()) b->body->activate(true);
    return true;
}

// Brings the constraints in line with the components. Built and idle joints are left alone unless
// their connected body changed; the rest, including those dropped since the last pass, are built.
// Broken ones are passed over, as they are only waiting to be destroyed.
void PhysicsWorld::Impl::BuildJoints() {
    for (auto& [id, j] : joints) {
        if (j->broken) continue;
        if (j->constraint || j->idle) {
            // A new connected body takes effect at once, with a rest pose of its own.
            Rigidbody* rb = j->joint->connectedBody.Get();
            if ((rb ? rb->GetInstanceID() : 0) == j->restConnectedId) continue;
            DropJoint(*j);
        }
        BuildJoint(*j);
    }
}

void PhysicsWorld::Impl::DropJoint(JointState& j) {
    // The dynamics world holds a bare pointer, so the constraint must leave it before being freed.
    // The rest frames and the `warned` and `broken` flags survive the drop.
    if (j.constraint) dynamics->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
    j.idle = false;
}

// A constraint refers directly to its two Bullet bodies, so it must be gone before either is
// replaced or freed. The records stay, and BuildJoints can join the bodies again with the same
// rest pose.
void PhysicsWorld::Impl::DropJointsOf(const BodyState& b) {
    for (auto& [id, j] : joints)
        if (j->a == &b || j->b == &b) DropJoint(*j);
}

void PhysicsWorld::Impl::RemoveAllJoints() {
    for (auto& [id, j] : joints) {
        DropJoint(*j);
        // Live joints lose their pointers before the records are freed by clear(), so a later
        // disable or destructor doesn't reach into this world.
        if (j->joint && j->joint->IsAlive()) j->joint->SetPhysicsState(nullptr, nullptr);
    }
    joints.clear();
}

// Bullet disables a constraint that exceeds its threshold, which is how a break shows here. Joints
// are collected first and receivers called afterwards, because a receiver may add or remove joints
// and so change the map being walked.
void PhysicsWorld::Impl::BreakJoints() {
    std::vector<Joint*> broken;
    for (auto& [id, j] : joints) {
        if (!j->constraint || j->constraint->isEnabled()) continue;
        DropJoint(*j);
        // Keeps BuildJoints from making the constraint again before the component is destroyed.
        j->broken = true;
        broken.push_back(j->joint);
    }
    for (Joint* joint : broken) {
        // Receivers are told the joint's configured limit, not the force that was measured.
        float force = joint->breakForce;
        for (auto* receiver : joint->GetComponents<IJointBreakReceiver>()) {
            try {
                receiver->OnJointBreak(force);
            } catch (const std::exception& e) {
                // One receiver's exception must not keep the others from being told or the joint
                // from being destroyed.
                Debug::LogException(e);
            }
        }
        Object::Destroy(joint);
    }
}

// ---- Registration ----

void PhysicsWorld::Register(Joint* joint) {
    // A joint that already has a record is left as it is, so registering twice is harmless.
    if (!joint || joint->physicsState()) return;
    auto state = std::make_unique<JointState>();
    state->joint = joint;
    state->id = joint->GetInstanceID();
    // The record lives on the heap, so this reference and the pointer given to the joint stay
    // valid when the map takes ownership or grows.
    JointState& j = *state;
    impl_->joints[j.id] = std::move(state);
    joint->SetPhysicsState(&j, this);
    // Built at the next sync, so values set right after adding the component count.
}

void PhysicsWorld::Unregister(Joint* joint) {
    if (!joint) return;
    auto it = impl_->joints.find(joint->GetInstanceID());
    if (it == impl_->joints.end()) return;
    impl_->DropJoint(*it->second);
    impl_->joints.erase(it);
    impl_->parkCheckDue = true; // the bodies it held to a simulated one may park
    joint->SetPhysicsState(nullptr, nullptr);
}

// Drops the constraint at once and leaves the building to the next BuildJoints pass. Clearing
// `warned` lets a setup that is still wrong be reported again.
void PhysicsWorld::JointChanged(Joint* joint, bool resetRest) {
    auto* j = joint ? joint->physicsState() : nullptr;
    if (!j || impl_->joints.count(j->id) == 0) return;
    impl_->DropJoint(*j);
    if (resetRest) j->hasRest = false;
    j->warned = false;
}

} // namespace engine::physics
