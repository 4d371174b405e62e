/*
 * Bends limbs towards their goals on top of the animated pose and takes the bend back before the
 * next pose is written. An enabled body enters its world's system, which calls RestorePose in
 * EarlyUpdate and Solve in PostLateUpdate. The two share saved_: Solve records local rotations
 * before turning bones, RestorePose writes them back and empties the list. Restoring after the
 * animation instead would overwrite the new pose.
 */
#include "engine/render/rig/BodyIK.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine::render {

void IKLimb::Reflect(FieldVisitor& v) {
    v("upper", upper);
    v("middle", middle);
    v("end", end);
    v("bendGoal", bendGoal);
}

void BodyIK::Reflect(FieldVisitor& v) {
    v("leftFoot", leftFoot);
    v("rightFoot", rightFoot);
    v("leftHand", leftHand);
    v("rightHand", rightHand);
}

// The index order has to match IKEffectorType and effectors_, because GetEffector casts the type
// to this index.
IKLimb& BodyIK::Limb(int index) {
    switch (index) {
    case 0: return leftFoot;
    case 1: return rightFoot;
    case 2: return leftHand;
    default: return rightHand;
    }
}

void BodyIK::Awake() {
    for (int i = 0; i < 4; ++i) effectors_[i].bone_ = Limb(i).end;
}

void BodyIK::OnEnable() { BodyIKSystem::Get(world()).Add(this); }

// Restores here because EarlyUpdate no longer reaches a removed body; GetSystem, unlike Get, does
// not create a system just to leave it.
void BodyIK::OnDisable() {
    RestorePose();
    if (auto* system = world().GetSystem<BodyIKSystem>()) system->Remove(this);
}

void BodyIK::RestorePose() {
    // Last saved first: a bone saved twice gets its earliest rotation.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        if (Transform* bone = it->bone.Get()) bone->SetLocalRotation(it->localRotation);
    saved_.clear();
}

IKEffector& BodyIK::GetEffector(IKEffectorType type) {
    auto& e = effectors_[static_cast<int>(type)];
    e.bone_ = Limb(static_cast<int>(type)).end;
    return e;
}

std::array<IKEffector, 4>& BodyIK::effectors() {
    for (int i = 0; i < 4; ++i) effectors_[i].bone_ = Limb(i).end;
    return effectors_;
}

void BodyIK::SolveTwoBone(Transform& upper, Transform& middle, Transform& end, Vector3 goal, const Vector3* bendHint) {
    Vector3 a = upper.position(), b = middle.position(), c = end.position();
    float lenA = (b - a).magnitude(), lenB = (c - b).magnitude();
    // A zero length would divide by zero below and could put the clamp's lower bound above its
    // upper one.
    if (lenA < 1e-5f || lenB < 1e-5f) return;
    Vector3 toGoal = goal - a;
    float d = toGoal.magnitude();
    Vector3 dir = d > 1e-6f ? toGoal / d : (c - a).normalized();
    if (dir.sqrMagnitude() < 0.5f) return;
    // Out of reach: fully stretched; too near: folded as far as the bones allow.
    d = std::clamp(d, std::fabs(lenA - lenB) + 1e-5f, lenA + lenB);
    // Law of cosines for the angle at the upper joint. With lengths 3 and 4 and d 5 the cosine is
    // (9 + 25 - 16) / 30 = 0.6 and the sine 0.8, so the middle lands 1.8 along dir and 2.4
    // sideways, 4 away from the reach point.
    float cosAngle = std::clamp((lenA * lenA + d * d - lenB * lenB) / (2 * lenA * d), -1.0f, 1.0f);
    float sinAngle = std::sqrt(std::max(0.0f, 1 - cosAngle * cosAngle));

    Vector3 hint = bendHint ? *bendHint - a : b - a;
    // Keeps the part of the hint square to dir; a hint on the line leaves nothing and needs the
    // fallbacks.
    Vector3 bend = hint - dir * Vector3::Dot(hint, dir);
    if (bend.sqrMagnitude() < 1e-10f) {
        // Straight or no hint: bend the way the middle bone points off the line, else any way.
        bend = Vector3::ProjectOnPlane(middle.rotation() * Vector3::forward, dir);
        if (bend.sqrMagnitude() < 1e-10f) bend = Vector3::ProjectOnPlane(Vector3::up, dir);
        if (bend.sqrMagnitude() < 1e-10f) bend = Vector3::ProjectOnPlane(Vector3::forward, dir);
    }
    bend = bend.normalized();
    Vector3 newB = a + dir * (lenA * cosAngle) + bend * (lenA * sinAngle);
    upper.SetRotation(Quaternion::FromToRotation(b - a, newB - a) * upper.rotation());
    Vector3 reach = a + dir * d;
    // Turning the upper bone carries the chain below it along, so both positions are read afresh.
    Vector3 midNow = middle.position();
    middle.SetRotation(Quaternion::FromToRotation(end.position() - midNow, reach - midNow) * middle.rotation());
}

void BodyIK::Solve() {
    // Keeps a second solve in one frame from stacking on the first.
    RestorePose();
    for (int i = 0; i < 4; ++i) {
        IKLimb& limb = Limb(i);
        IKEffector& e = effectors_[i];
        e.bone_ = limb.end;
        Transform *upper = limb.upper.Get(), *middle = limb.middle.Get(), *end = limb.end.Get();
        if (!upper || !middle || !end) continue;
        float pw = Mathf::Clamp01(e.positionWeight), rw = Mathf::Clamp01(e.rotationWeight);
        if (pw <= 0 && rw <= 0) continue;
        for (Transform* bone : {upper, middle, end}) saved_.push_back({bone, bone->localRotation()});
        Transform* target = e.target.Get();
        Vector3 goal = target ? target->position() : e.position;
        Quaternion goalRotation = target ? target->rotation() : e.rotation;
        if (pw > 0) {
            Vector3 hint;
            Transform* bendGoal = limb.bendGoal.Get();
            if (bendGoal) hint = bendGoal->position();
            // The weight shifts the goal, not the rotations: an end at 0 with a goal at 4 and
            // weight 0.25 aims for 1.
            SolveTwoBone(*upper, *middle, *end, Vector3::Lerp(end->position(), goal, pw), bendGoal ? &hint : nullptr);
        }
        // Comes after the position solve, whose turns would otherwise carry the end off this
        // rotation.
        if (rw > 0) end->SetRotation(Quaternion::Slerp(end->rotation(), goalRotation, rw));
    }
}

BodyIKSystem& BodyIKSystem::Get(World& world) {
    if (auto* s = world.GetSystem<BodyIKSystem>()) return *s;
    return world.AddSystem<BodyIKSystem>();
}

void BodyIKSystem::Add(BodyIK* body) {
    for (auto& b : bodies_)
        if (b.Get() == body) return;
    bodies_.emplace_back(body);
}

void BodyIKSystem::Remove(BodyIK* body) {
    std::erase_if(bodies_, [body](const Ref<BodyIK>& b) { return !b || b.Get() == body; });
}

void BodyIKSystem::EarlyUpdate() {
    for (auto& ref : bodies_)
        if (BodyIK* body = ref.Get()) body->RestorePose();
}

void BodyIKSystem::PostLateUpdate() {
    // Iterates a copy, so bodies_ may change while a body solves.
    auto bodies = bodies_;
    for (auto& ref : bodies) {
        BodyIK* body = ref.Get();
        if (!body || !body->isActiveAndEnabled()) continue;
        try {
            body->Solve();
        } catch (const std::exception& e) {
            Debug::LogException(e, body);
        }
    }
    std::erase_if(bodies_, [](const Ref<BodyIK>& b) { return !b; });
}

} // namespace engine::render
