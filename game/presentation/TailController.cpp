/*
 * Moves a chain of tail bones from root to tip, each one trailing a goal set by its parent. Awake
 * makes a probe sphere for collisions, and Start measures the chain and saves its pose; LateUpdate
 * does nothing until Start has succeeded. After that each frame either simulates the tail or holds
 * the default pose. The previous world positions carry the motion from frame to frame, so code
 * that poses the bones directly must refresh them as well.
 */
#include "game/presentation/TailController.h"

#include "engine/assets/LayerMask.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Presentation {

using engine::Quaternion;
using engine::Vector3;

void TailController::Reflect(engine::FieldVisitor& v) {
    v("tailBones", tailBones);
    v("jointOrientation", jointOrientation);
    v("curl", curl);
    v("damping", damping);
    v("waveInfluence", waveInfluence);
    v("waveFrequency", waveFrequency);
    v("waveSpeed", waveSpeed);
    v("maxStretchRatio", maxStretchRatio);
    v("limitAngleBetweenBones", limitAngleBetweenBones);
    v("backpackCollider", backpackCollider);
    v("jointRadius", jointRadius);
    v("collisionCheckNodes", collisionCheckNodes);
    v("collisionSkipNodes", collisionSkipNodes);
    v("skin", skin);
    v("tailAnimationEnabled", tailAnimationEnabled);
    v("defaultPoseRotations", defaultPoseRotations);
    v("previewDefaultPose", previewDefaultPose);
}

std::vector<Vector3> TailController::DefaultPoseEulers(const std::vector<Vector3>& entries, size_t bones) {
    std::vector<Vector3> out;
    if (entries.empty()) return out;
    const Vector3 last = entries.back();
    // Bones past the list carry on from its last entry, 15 degrees more in y and 10 in z each.
    // With two entries, the last (0, 10, 0), bones 2 and 3 get (0, 25, 10) and (0, 40, 20).
    // Surplus entries are ignored.
    for (size_t i = 0; i < bones; ++i) {
        if (i < entries.size()) {
            out.push_back(entries[i]);
        } else {
            const float n = float(i - entries.size() + 1);
            out.emplace_back(last.x, last.y + 15 * n, last.z + 10 * n);
        }
    }
    return out;
}

int TailController::LastCheck(int checkNodes, int boneCount) {
    // A count of zero or less, or one reaching the tip, means the last bone. With 8 bones, 4 stays
    // 4, while 0 and 9 both give 7.
    return checkNodes > 0 && checkNodes < boneCount - 1 ? checkNodes : boneCount - 1;
}

float TailController::FollowFactor(float deltaTime, float damp, float stretch) {
    // A larger `damp` follows faster, and a stretched bone faster still: 0.01 * (10 + 0.05 * 700)
    // = 0.45. A compressed bone has negative stretch and can bring the factor down to 0; the cap
    // of 1 prevents overshooting the goal.
    return std::clamp(deltaTime * (damp + stretch * 700), 0.0f, 1.0f);
}

Vector3 TailController::ClampBend(Vector3 euler, float limit) {
    auto one = [limit](float a) {
        // Brings the angle into -180..180 before limiting it, because 350 means a bend of -10.
        // With a limit of 30, 350 becomes -10 and 200 becomes -160, then -30. The limit must not
        // be negative, as clamp needs its bounds in order.
        a = std::fmod(a, 360.0f);
        if (a > 180) a -= 360;
        if (a < -180) a += 360;
        return std::clamp(a, -limit, limit);
    };
    return Vector3(one(euler.x), one(euler.y), one(euler.z));
}

Vector3 TailController::ClampStretch(Vector3 parent, Vector3 child, float maxLength) {
    const Vector3 d = child - parent;
    const float length = d.magnitude();
    // Only pulls in, never pushes out. The zero test keeps the division below from running on
    // coinciding points.
    if (length <= maxLength || length <= 0) return child;
    return parent + d / length * maxLength;
}

void TailController::Awake() {
    auto* go = engine::GameObject::Create("TailProbe_" + gameObject()->name());
    go->hideFlags = engine::HideFlags::HideAndDontSave;
    go->layer = engine::LayerMask::NameToLayer("Ignore Raycast");
    auto* sphere = go->AddComponent<engine::physics::SphereCollider>();
    // As a trigger the probe pushes nothing itself; it only lends its shape to the penetration
    // test in Simulate.
    sphere->SetIsTrigger(true);
    sphere->SetRadius(std::max(jointRadius, 0.0f));
    probeObject = go;
    probeCollider = sphere;
}

engine::GameObject* TailController::probe() const { return probeObject.Get(); }

void TailController::OnDestroy() {
    // The probe is an object of its own, not a child of the tail, so it has to be destroyed
    // explicitly.
    if (auto* go = probeObject.Get()) engine::Object::Destroy(go);
}

bool TailController::BonesAlive() const {
    // An empty list passes, so callers must check the count before touching the root.
    return std::all_of(tailBones.begin(), tailBones.end(), [](const auto& b) { return b.IsAlive(); });
}

void TailController::Start() {
    if (!BonesAlive()) {
        engine::Debug::LogWarning("TailController '" + gameObject()->name() + "': a tail bone is missing; the tail stays still.", this);
        return;
    }
    const size_t n = tailBones.size();
    startLocalPos.assign(n, Vector3());
    prevPos.assign(n, Vector3());
    restLen.assign(n, 0);
    maxLen.assign(n, 0);
    if (n > 0) startingRotation = tailBones[0]->localRotation();
    // Has to run while the bones still stand as authored, since it saves their current local pose
    // as the starting one.
    BuildDefaultPose();
    // Bone 0 has no parent in the chain, so its entries stay zero and the loops over lengths begin
    // at 1.
    for (size_t i = 1; i < n; ++i) {
        startLocalPos[i] = tailBones[i]->localPosition();
        prevPos[i] = tailBones[i]->position();
        restLen[i] = Vector3::Distance(tailBones[i]->position(), tailBones[i - 1]->position());
        // A rest length of 0.2 with a ratio of 1.5 allows 0.3.
        maxLen[i] = restLen[i] * maxStretchRatio;
    }
    started = true;
}

void TailController::BuildDefaultPose() {
    const size_t n = tailBones.size();
    startingPoseQuaternions.clear();
    startingPosePositions.clear();
    defaultPoseQuaternions.clear();
    for (size_t i = 0; i < n; ++i) {
        startingPoseQuaternions.push_back(tailBones[i]->localRotation());
        startingPosePositions.push_back(tailBones[i]->localPosition());
    }
    const auto eulers = DefaultPoseEulers(defaultPoseRotations, n);
    if (eulers.empty() && n > 0) {
        // Nothing to build it from: the default pose is the starting one.
        engine::Debug::LogWarning("TailController '" + gameObject()->name() +
                                      "': defaultPoseRotations is empty; the default pose is the starting pose.",
                                  this);
        defaultPoseQuaternions = startingPoseQuaternions;
        return;
    }
    for (const Vector3& e : eulers) defaultPoseQuaternions.push_back(Quaternion::Euler(e));
}

void TailController::RestoreStartingPose() {
    for (size_t i = 0; i < tailBones.size() && i < startingPoseQuaternions.size(); ++i) {
        tailBones[i]->SetLocalPositionAndRotation(startingPosePositions[i], startingPoseQuaternions[i]);
    }
    // World positions depend on the bones above, so they are read after the whole pose is set.
    // Without this the next simulated frame would pull the tail from where it was before.
    for (size_t i = 0; i < tailBones.size() && i < prevPos.size(); ++i) prevPos[i] = tailBones[i]->position();
}

void TailController::ApplyDefaultPose() {
    if (tailBones.empty()) return;
    // The root takes its starting rotation; the first entry of the default pose is not applied.
    tailBones[0]->SetLocalRotation(startingRotation);
    for (size_t i = 1; i < tailBones.size(); ++i) {
        engine::Transform* parent = tailBones[i - 1].Get();
        // Works from root to tip because each position is taken from the parent as just posed.
        if (i < startLocalPos.size()) tailBones[i]->SetPosition(parent->TransformPoint(startLocalPos[i]));
        if (i < defaultPoseQuaternions.size()) tailBones[i]->SetLocalRotation(defaultPoseQuaternions[i]);
        if (i < prevPos.size()) prevPos[i] = tailBones[i]->position();
    }
}

void TailController::SetTailAnimationEnabled(bool enabled) {
    if (enabled == tailAnimationEnabled) return;
    tailAnimationEnabled = enabled;
    // Before Start has succeeded only the flag is stored, and LateUpdate acts on it later.
    if (!started || !BonesAlive()) return;
    if (enabled) RestoreStartingPose();
    else ApplyDefaultPose();
}

void TailController::LateUpdate() {
    if (!started || !BonesAlive() || !avatar.valid || avatar.frozen) return;
    // Runs once at each change, both into and out of an interaction. While the avatar is frozen
    // the change waits, since `wasInteracting` is updated only here.
    if (avatar.interacting != wasInteracting) {
        RestoreStartingPose();
        wasInteracting = avatar.interacting;
    }
    if (!tailAnimationEnabled) {
        ApplyDefaultPose();
        return;
    }
    Simulate();
}

void TailController::Simulate() {
    const int count = int(tailBones.size());
    if (count < 2) return;
    const int lastCheck = LastCheck(collisionCheckNodes, count);
    // LookRotation aims the z axis; this quarter turn makes the bone's x axis take that direction
    // instead, so x points back along the chain.
    const Quaternion quarter = Quaternion::Euler(0, -90, 0);
    engine::Transform* root = tailBones[0].Get();
    if (avatar.overheadClimbing) {
        root->SetLocalRotation(startingRotation);
    } else {
        // Uses the place bone 1 was left in, as it is moved only later in this step.
        const Vector3 along = root->position() - tailBones[1]->position();
        root->SetRotation(Quaternion::LookRotation(along.normalized(), jointOrientation) * quarter);
    }
    const float dt = engine::Time::deltaTime();
    const float time = engine::Time::time();
    engine::physics::Collider* backpack = backpackCollider.Get();
    for (int c = 1; c < count; ++c) {
        engine::Transform* parent = tailBones[size_t(c - 1)].Get();
        engine::Transform* child = tailBones[size_t(c)].Get();
        // Each bone is `waveFrequency` radians ahead of its parent, so the wave travels along the
        // tail instead of swinging it as one piece.
        const float wave = std::sin(waveFrequency * float(c) + time * waveSpeed);
        const Vector3 goal = parent->TransformPoint(startLocalPos[size_t(c)] + Vector3(0, curl, waveInfluence * wave));
        const float stretch = Vector3::Distance(child->position(), parent->position()) - restLen[size_t(c)];
        const float t = FollowFactor(dt, damping, stretch);
        // Starting from last frame's world position, not the bone's present one, is what makes the
        // tail lag behind the body.
        Vector3 at = prevPos[size_t(c)] + (goal - prevPos[size_t(c)]) * t;
        // Limits the length after the follow step, so a sudden jump of the body does not leave the
        // bone far behind its parent.
        at = ClampStretch(parent->position(), at, maxLen[size_t(c)]);
        child->SetPosition(at);
        if (backpack && probeCollider.IsAlive() && TestsCollision(c, collisionSkipNodes, lastCheck)) {
            probeCollider->transform()->SetPosition(at);
            Vector3 direction;
            float distance = 0;
            // On overlap the bone moves out along the returned direction by the depth plus `skin`:
            // 0.03 deep with a skin of 0.01 moves it 0.04.
            if (engine::physics::Physics::ComputePenetration(probeCollider.Get(), at, Quaternion::identity, backpack,
                                                    backpack->transform()->position(), backpack->transform()->rotation(),
                                                    direction, distance))
                child->SetPosition(at + direction * (distance + skin));
        }
        // Recomputed from the final position, since the collision may have moved the bone.
        Vector3 d = child->position() - parent->position();
        d = d.magnitude() > 0.00001f ? d.normalized() : Vector3();
        const Quaternion wanted = Quaternion::LookRotation(-d, Vector3::up) * quarter;
        // The bend is limited relative to the parent, whose own rotation is already final for this
        // frame. Only the rotation is limited; the position stays as set.
        const Quaternion local = Quaternion::Inverse(parent->rotation()) * wanted;
        const Vector3 bend = ClampBend(local.eulerAngles(), limitAngleBetweenBones);
        child->SetRotation(parent->rotation() * Quaternion::Euler(bend));
        // Saves the position after the push out of the backpack, so the next frame starts from
        // there.
        prevPos[size_t(c)] = child->position();
    }
}

} // namespace Orvane::Presentation
