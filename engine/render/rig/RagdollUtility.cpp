/*
 * Switches a bone hierarchy between animation and physics by toggling the animator and its bodies
 * together, with `ragdoll_` holding the current mode. Gathering fills the body, collider and
 * rest-pose lists that the later steps walk. While animated, fixed updates record body positions,
 * which the switch to physics turns into starting velocities. The switch back captures the bones'
 * local poses, and late updates fade them out over the animated pose.
 */
#include "engine/render/rig/RagdollUtility.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

#include <functional>

namespace engine::render {

void RagdollUtility::Reflect(FieldVisitor& v) {
    v("root", root);
    v("animator", animator);
    v("blendToAnimationTime", blendToAnimationTime);
    v("startAsRagdoll", startAsRagdoll);
}

Transform* RagdollUtility::Root() const {
    Transform* r = root.Get();
    return r ? r : transform();
}

void RagdollUtility::Gather() {
    Transform* r = Root();
    bodies_ = r->GetComponentsInChildren<physics::Rigidbody>(true);
    colliders_ = r->GetComponentsInChildren<physics::Collider>(true);
    joints_ = r->GetComponentsInChildren<physics::Joint>(true);
    // `bodyRefs_` and `lastPositions_` are matched by index, so a body that has gone keeps its
    // slot and is skipped on use.
    bodyRefs_.assign(bodies_.begin(), bodies_.end());
    colliderRefs_.assign(colliders_.begin(), colliders_.end());
    rest_.clear();
    std::function<void(Transform*)> record = [&](Transform* t) {
        rest_.push_back({Ref<Transform>(t), t->localPosition(), t->localRotation()});
        for (int i = 0; i < t->childCount(); ++i) record(t->GetChild(i));
    };
    record(r);
    // Old positions may not match the new body list; while the sizes differ, `EnableRagdoll` sets
    // no velocities.
    lastPositions_.clear();
}

void RagdollUtility::Awake() { Gather(); }

void RagdollUtility::Start() {
    // Nothing is assumed about how the bodies were authored: the first switch always applies.
    ragdoll_ = !startAsRagdoll;
    SetRagdoll(startAsRagdoll);
    // Starting animated goes through `DisableRagdoll`, which begins a blend; clearing it shows the
    // animated pose from the first frame.
    blendRemaining_ = 0;
}

void RagdollUtility::SetBodies(bool simulated) {
    for (size_t i = 0; i < bodyRefs_.size(); ++i) {
        physics::Rigidbody* rb = bodyRefs_[i].Get();
        if (!rb) continue;
        rb->SetIsKinematic(!simulated);
        rb->SetDetectCollisions(simulated);
    }
    // Colliders are enabled in both modes; collision is switched on the bodies above.
    for (auto& ref : colliderRefs_)
        if (physics::Collider* c = ref.Get()) c->SetEnabled(true);
}

void RagdollUtility::EnableRagdoll() {
    if (ragdoll_) return;
    ragdoll_ = true;
    blendRemaining_ = 0;
    if (Behaviour* a = animator.Get()) a->SetEnabled(false);
    SetBodies(true);
    // Hand the animated motion over to the simulation.
    if (lastStep_ > 0 && lastPositions_.size() == bodyRefs_.size()) {
        // Distance since the recorded position over the step: 0.1 units in 0.02 s gives 5 units
        // per second.
        for (size_t i = 0; i < bodyRefs_.size(); ++i)
            if (physics::Rigidbody* rb = bodyRefs_[i].Get()) rb->SetVelocity((rb->position() - lastPositions_[i]) / lastStep_);
    }
}

void RagdollUtility::DisableRagdoll() {
    if (!ragdoll_) return;
    ragdoll_ = false;
    SetBodies(false);
    blendFrom_.clear();
    // The pose is captured before the animator is enabled again and can overwrite it.
    for (auto& p : rest_)
        if (Transform* t = p.bone.Get()) blendFrom_.push_back({p.bone, t->localPosition(), t->localRotation()});
    blendRemaining_ = blendToAnimationTime > 0 ? blendToAnimationTime : 0;
    if (Behaviour* a = animator.Get()) a->SetEnabled(true);
    lastPositions_.clear();
}

void RagdollUtility::ResetTransforms() {
    for (auto& p : rest_)
        if (Transform* t = p.bone.Get()) t->SetLocalPositionAndRotation(p.localPosition, p.localRotation);
    for (auto& ref : bodyRefs_)
        if (physics::Rigidbody* rb = ref.Get(); rb && !rb->isKinematic()) {
            rb->SetVelocity(Vector3::zero);
            rb->SetAngularVelocity(Vector3::zero);
        }
    // A blend still running would pull the bones back towards the captured ragdoll pose.
    blendRemaining_ = 0;
}

void RagdollUtility::RecordPositions() {
    lastPositions_.resize(bodyRefs_.size());
    for (size_t i = 0; i < bodyRefs_.size(); ++i)
        if (physics::Rigidbody* rb = bodyRefs_[i].Get()) lastPositions_[i] = rb->transform()->position();
    lastStep_ = world().time().fixedDeltaTime;
}

void RagdollUtility::SetHandOverRecording(bool on) {
    if (on == recordHandOver_) return;
    recordHandOver_ = on;
    if (!on) {
        lastPositions_.clear();
        // A zero step also keeps `EnableRagdoll` from dividing by it.
        lastStep_ = 0;
    } else if (!ragdoll_) {
        RecordPositions();
    }
}

void RagdollUtility::FixedUpdate() {
    if (ragdoll_ || !recordHandOver_) return;
    RecordPositions();
}

void RagdollUtility::LateUpdate() {
    if (ragdoll_ || blendRemaining_ <= 0) return;
    // Time is taken off before the weight is worked out: with a 0.2 s blend and 0.15 s left, `w`
    // is 0.75, and the last pass uses 0, leaving the animated pose.
    blendRemaining_ -= world().time().deltaTime;
    // Weight of the simulated pose left: eases from 1 to 0 over the blend.
    float w = blendRemaining_ > 0 ? Mathf::Clamp01(blendRemaining_ / blendToAnimationTime) : 0.0f;
    for (auto& p : blendFrom_) {
        Transform* t = p.bone.Get();
        if (!t) continue;
        t->SetLocalPositionAndRotation(Vector3::Lerp(t->localPosition(), p.localPosition, w),
                                       Quaternion::Slerp(t->localRotation(), p.localRotation, w));
    }
}

} // namespace engine::render
