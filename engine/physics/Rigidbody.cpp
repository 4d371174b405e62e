/*
 * Carries a rigid body's settings, velocities, forces and poses to whichever place holds its
 * state. While `state_` is set that is the Bullet body; without it, velocities, impulses and the
 * sleep flag go to `detached_`. Settings that shape the Bullet body are stored in a field first
 * and then announced through Changed(), which lets the physics world update the body. Pose setters
 * write the transform first and copy it to the body at once, while the Move calls leave a pending
 * target for the step.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/FieldCodecs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <cmath>

namespace engine::physics {

namespace {
// Also rejects NaN, which fails isfinite. Setters call it before they write, so a throw leaves the
// old value in place. Zero passes for drag but not for mass.
void CheckFinite(float v, const char* name, bool allowZero = true) {
    if (!std::isfinite(v) || v < 0 || (!allowZero && v == 0))
        throw ArgumentOutOfRangeException(std::string("The ") + name + " must be finite and " +
                                              (allowZero ? "not negative." : "positive."),
                                          name);
}
} // namespace

// The visitor gets the fields themselves, so whatever it writes goes past the setters' range
// checks and past Changed().
void Rigidbody::Reflect(FieldVisitor& v) {
    v("mass", mass_);
    v("drag", drag_);
    v("angularDrag", angularDrag_);
    v("maxAngularVelocity", maxAngularVelocity_);
    v("useGravity", useGravity_);
    v("isKinematic", isKinematic_);
    v("detectCollisions", detectCollisions_);
    v("constraints", constraints_);
    v("collisionDetectionMode", collisionDetectionMode_);
    v("centerOfMass", centerOfMass_);
}

// A body that still holds simulation state leaves the physics world here, so the world keeps no
// pointer to a freed component.
Rigidbody::~Rigidbody() {
    if (state_ && physicsWorld_) physicsWorld_->Unregister(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get(world()).Register(this); }

void Rigidbody::OnDisable() {
    if (physicsWorld_) physicsWorld_->Unregister(this);
}

void Rigidbody::DestroyNow() {
    if (physicsWorld_) physicsWorld_->Unregister(this);
}

// Without a physics world there is nobody to tell, and the new value just waits in its field.
void Rigidbody::Changed() {
    if (physicsWorld_) physicsWorld_->BodyChanged(this);
}

void Rigidbody::SetMass(float value) {
    CheckFinite(value, "mass", false);
    mass_ = value;
    Changed();
}
void Rigidbody::SetDrag(float value) {
    CheckFinite(value, "drag");
    drag_ = value;
}
void Rigidbody::SetAngularDrag(float value) {
    CheckFinite(value, "angularDrag");
    angularDrag_ = value;
}
void Rigidbody::SetMaxAngularVelocity(float value) {
    CheckFinite(value, "maxAngularVelocity");
    maxAngularVelocity_ = value;
}
void Rigidbody::SetUseGravity(bool value) {
    if (useGravity_ == value) return;
    useGravity_ = value;
    if (!state_) return;
    btRigidBody& body = *state_->body;
    if (value) {
        // The flag only stops Bullet's world from handing its gravity to the body; the gravity the
        // body already holds has to be set as well, here and in the branch below. Waking it
        // matters because a sleeping body would go on hanging where it is.
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(state_->world->dynamics->getGravity());
        body.activate(true);
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}
void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    Changed();
    // A body turned dynamic starts from rest, whatever velocity its kinematic moves gave it, and
    // awake so that forces act on it.
    if (state_ && !value) {
        state_->body->setLinearVelocity(btVector3(0, 0, 0));
        state_->body->setAngularVelocity(btVector3(0, 0, 0));
        state_->body->activate(true);
    }
}
void Rigidbody::SetDetectCollisions(bool value) {
    if (detectCollisions_ == value) return;
    detectCollisions_ = value;
    Changed();
}
void Rigidbody::SetConstraints(RigidbodyConstraints value) {
    constraints_ = value;
    Changed();
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode value) {
    collisionDetectionMode_ = value;
    Changed();
}

Vector3 Rigidbody::velocity() const { return state_ ? FromBt(state_->body->getLinearVelocity()) : detached_.velocity; }

void Rigidbody::SetVelocity(Vector3 value) {
    if (!state_) {
        detached_.velocity = value;
        return;
    }
    state_->body->setLinearVelocity(ToBt(value));
    if (!isKinematic_) state_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return state_ ? FromBt(state_->body->getAngularVelocity()) : detached_.angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 value) {
    if (!state_) {
        detached_.angularVelocity = value;
        return;
    }
    float len = value.magnitude();
    // Shortens the vector to the limit and keeps its axis: with a limit of 7, (0, 14, 0) is scaled
    // by 0.5 to (0, 7, 0).
    if (len > maxAngularVelocity_ && len > 0) value = value * (maxAngularVelocity_ / len);
    state_->body->setAngularVelocity(ToBt(value));
    if (!isKinematic_) state_->body->activate(true);
}

// Bullet's linear velocity is that of the centre of mass, so the lever arm starts there and not at
// the transform's position. With no linear velocity and a spin of (0, 2, 0), a point 3 along x
// from the centre moves at (0, 0, -6).
Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

namespace {
// Expects the transform to hold the new pose already. Bullet places a body by its centre of mass,
// hence the rotated offset. The interpolation pose is set too, or a kinematic body's jump would be
// taken for motion and give it a velocity.
void Teleport(BodyState* s, Transform* t) {
    if (!s) return;
    Quaternion q = t->rotation();
    btTransform frame = MakeTransform(t->position() + q * s->centerOfMass, q);
    s->body->setWorldTransform(frame);
    s->body->setInterpolationWorldTransform(frame);
    s->world->BodyMoved(*s);
    if (!s->rigidbody->isKinematic()) s->body->activate(true);
    s->watch.Capture(t);
    for (auto* c : s->members) {
        // Members with a Bullet object of their own must be moved one by one; the others are part
        // of the body's compound and follow it.
        if (c->object) s->world->UpdateStandalonePose(*c);
        c->watch.Capture(c->collider->transform());
    }
}
} // namespace

// Drops a pending MovePosition target, which would otherwise pull the body away again; a pending
// rotation stays.
void Rigidbody::SetPosition(Vector3 value) {
    transform()->SetPosition(value);
    pendingPosition.reset();
    Teleport(state_, transform());
}

void Rigidbody::SetRotation(Quaternion value) {
    transform()->SetRotation(value);
    pendingRotation.reset();
    Teleport(state_, transform());
}

namespace {
// A kinematic body is at its target for queries at once; the step still sees where it came
// from (the interpolation pose) and gives the move its velocity.
void PlaceAtTarget(Rigidbody& rb, BodyState* s) {
    if (!s || !rb.isKinematic() || !(s->inWorld || s->parked)) return;
    const btTransform& now = s->body->getWorldTransform();
    Quaternion q = rb.pendingRotation.value_or(FromBt(now.getRotation()).normalized());
    // Without a pending position the transform's position is worked back from the body's pose, so
    // a rotation turns about the transform's origin. With the centre at (0, 1, 0) and the body at
    // (5, 1, 0), unrotated, p is (5, 0, 0); a quarter turn about z then puts the body at (4, 0,
    // 0).
    Vector3 p = rb.pendingPosition.value_or(FromBt(now.getOrigin()) - FromBt(now.getRotation()) * s->centerOfMass);
    s->body->setWorldTransform(MakeTransform(p + q * s->centerOfMass, q));
    s->world->BodyMoved(*s);
}
} // namespace

// With a simulated body the transform is not touched here. A kinematic body is placed at the
// target for queries; for a dynamic one the target only stays pending.
void Rigidbody::MovePosition(Vector3 value) {
    if (!state_) {
        transform()->SetPosition(value);
        return;
    }
    pendingPosition = value;
    PlaceAtTarget(*this, state_);
}

void Rigidbody::MoveRotation(Quaternion value) {
    if (!state_) {
        transform()->SetRotation(value);
        return;
    }
    pendingRotation = value.normalized();
    PlaceAtTarget(*this, state_);
}

Vector3 Rigidbody::centerOfMass() const {
    if (state_) return state_->centerOfMass;
    return centerOfMass_.value_or(Vector3::zero);
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
    centerOfMass_ = local;
    Changed();
}

void Rigidbody::ResetCenterOfMass() {
    centerOfMass_.reset();
    Changed();
}

// Uses the transform's pose, so a kinematic move still pending does not show in it.
Vector3 Rigidbody::worldCenterOfMass() const { return transform()->position() + transform()->rotation() * centerOfMass(); }

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    // Impulses and velocity changes are kept for a body without state; Force and Acceleration act
    // over a step, so here they leave nothing behind. Kinematic bodies ignore all modes, with or
    // without state.
    if (!state_ && !isKinematic_) {
        if (mode == ForceMode::Impulse) detached_.impulse += force;
        if (mode == ForceMode::VelocityChange) detached_.velocity += force;
        return;
    }
    if (!state_ || isKinematic_) return;
    btRigidBody& b = *state_->body;
    b.activate(true);
    // For a body of mass 2 and a value of 10, Force accelerates it by 5 and Acceleration by 10,
    // while Impulse adds a velocity of 5 and VelocityChange one of 10. Setting the velocity
    // directly skips Bullet's linear factor, so VelocityChange applies it by hand to keep locked
    // axes still.
    switch (mode) {
    case ForceMode::Force: b.applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b.applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(force) * b.getLinearFactor()); break;
    }
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(rotation() * force, mode); }

// Unlike AddForce, this keeps nothing for a body without state.
void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (!state_ || isKinematic_) return;
    btRigidBody& b = *state_->body;
    b.activate(true);
    // Bullet takes the point as a world-space offset from the centre of mass; a force off that
    // centre also turns the body.
    btVector3 rel = ToBt(position - worldCenterOfMass());
    switch (mode) {
    case ForceMode::Force: b.applyForce(ToBt(force), rel); break;
    case ForceMode::Acceleration: b.applyForce(ToBt(force * mass_), rel); break;
    case ForceMode::Impulse: b.applyImpulse(ToBt(force), rel); break;
    case ForceMode::VelocityChange: b.applyImpulse(ToBt(force * mass_), rel); break;
    }
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!state_ && !isKinematic_) {
        if (mode == ForceMode::Impulse) detached_.torqueImpulse += torque;
        if (mode == ForceMode::VelocityChange) detached_.angularVelocity += torque;
        return;
    }
    if (!state_ || isKinematic_) return;
    btRigidBody& b = *state_->body;
    b.activate(true);
    // Needed by Acceleration only: a torque of 50 at a fixed delta of 0.02 adds 1 to the angular
    // velocity per call.
    float dt = world().time().fixedDeltaTime;
    switch (mode) {
    case ForceMode::Force: b.applyTorque(ToBt(torque)); break;
    // Mass-independent modes change the angular velocity directly: over one step, or at once.
    case ForceMode::Acceleration: b.setAngularVelocity(b.getAngularVelocity() + ToBt(torque * dt) * b.getAngularFactor()); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + ToBt(torque) * b.getAngularFactor()); break;
    }
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

bool Rigidbody::IsSleeping() const {
    if (!state_) return detached_.sleeping;
    // A body that merely wants to deactivate still counts as awake.
    return state_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (!state_) {
        detached_.sleeping = true;
        return;
    }
    if (isKinematic_) return;
    // Velocities are cleared first, so a later wake does not resume the old motion.
    state_->body->setLinearVelocity(btVector3(0, 0, 0));
    state_->body->setAngularVelocity(btVector3(0, 0, 0));
    state_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (!state_) {
        detached_.sleeping = false;
        return;
    }
    if (!isKinematic_) state_->body->activate(true);
}

} // namespace engine::physics
