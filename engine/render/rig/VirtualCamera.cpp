/*
 * Works out a camera's pose from its follow and look-at targets and hands it out as a camera
 * state. UpdateCameraState places the body first, aims from the place reached, writes the
 * transform, and then shakes only the state. The hasPrevious_ flag ties calls together: enabling
 * the camera or forcing a pose clears it, and the next update snaps instead of damping. Enabling
 * also takes a new stamp and joins the rig system, which disabling leaves.
 */
#include "engine/render/rig/VirtualCamera.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/World.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/CameraImpulse.h"
#include "engine/render/rig/CameraNoise.h"

#include <cmath>

namespace engine::render {

namespace {

// The share of the remaining way covered this frame: about 99% in `damping` seconds.
float DampShare(float damping, float dt) {
    // A negative step means snap. The negated comparison also sends a NaN damping down this path.
    if (dt < 0 || !(damping > 0)) return 1.0f;
    // Exponential decay makes the result independent of frame rate for a still goal: two half
    // steps cover as much as one whole step. With damping 1 and dt 0.1 the share is about 37%.
    return 1.0f - std::exp(-4.6f * dt / damping);
}

Quaternion YawOf(Quaternion q) {
    Vector3 f = q * Vector3::forward;
    f.y = 0;
    // A target looking straight up or down has no heading once flattened, so there is no direction
    // to build a rotation from.
    return f.sqrMagnitude() < 1e-10f ? Quaternion::identity : Quaternion::LookRotation(f, Vector3::up);
}

} // namespace

void VirtualCamera::Reflect(FieldVisitor& v) {
    v("priority", priority);
    v("follow", follow);
    v("lookAt", lookAt);
    v("lens", lens);
    v("body", body);
    v("bindingMode", bindingMode);
    v("followOffset", followOffset);
    v("damping", damping);
    v("shoulderOffset", shoulderOffset);
    v("cameraDistance", cameraDistance);
    v("aim", aim);
    v("trackedObjectOffset", trackedObjectOffset);
    v("aimDamping", aimDamping);
}

void VirtualCamera::OnEnable() {
    auto& rig = CameraRigSystem::Get(world());
    activationStamp_ = rig.NextStamp();
    hasPrevious_ = false;
    rig.Add(this);
}

void VirtualCamera::OnDisable() {
    // The lookup may find no rig system, in which case there is nothing to leave.
    if (auto* rig = world().GetSystem<CameraRigSystem>()) rig->Remove(this);
}

void VirtualCamera::MoveToTopOfPrioritySubqueue() { activationStamp_ = CameraRigSystem::Get(world()).NextStamp(); }

void VirtualCamera::ForceCameraPosition(Vector3 position, Quaternion rotation) {
    transform()->SetPositionAndRotation(position, rotation);
    hasPrevious_ = false;
}

const CameraState& VirtualCamera::UpdateCameraState(float deltaTime) {
    Transform* t = transform();
    // Without a previous pose the step becomes -1, which makes every damping share below 1.
    float dt = hasPrevious_ ? deltaTime : -1.0f;
    Vector3 position = t->position();
    Quaternion rotation = t->rotation();

    if (Transform* target = follow.Get()) {
        Vector3 goal = position;
        Quaternion frame = Quaternion::identity;
        switch (body) {
        case CameraBody::None: break;
        case CameraBody::Follow:
            if (bindingMode == FollowBinding::LockToTarget) frame = target->rotation();
            else if (bindingMode == FollowBinding::LockToTargetWithWorldUp) frame = YawOf(target->rotation());
            goal = target->position() + frame * followOffset;
            break;
        case CameraBody::ThirdPerson:
            frame = target->rotation();
            // Forward is +z, so the distance is negated to sit behind: the default values give an
            // offset of (0.5, 0, -2) in the target's space.
            goal = target->position() + frame * (shoulderOffset + Vector3(0, 0, -cameraDistance));
            rotation = frame;
            break;
        }
        if (body != CameraBody::None) {
            // Damped per axis in the binding's frame, so "behind" damps apart from "beside".
            Quaternion inv = Quaternion::Inverse(frame);
            // Both ends are turned into the frame's axes so that each axis can close its own
            // share. With damping (0, 0, 1), sideways and vertical motion is instant and only
            // depth lags.
            Vector3 from = inv * position, to = inv * goal;
            Vector3 share{DampShare(damping.x, dt), DampShare(damping.y, dt), DampShare(damping.z, dt)};
            position = frame * (from + Vector3::Scale(to - from, share));
        }
    }
    if (Transform* target = lookAt.Get(); target && aim != CameraAim::None) {
        Vector3 point = target->position() + target->rotation() * trackedObjectOffset;
        // Aims from the damped position, not the goal, so a hard look-at stays centred while the
        // body lags behind.
        Vector3 dir = point - position;
        // With the point practically on the camera there is no direction to face, so the rotation
        // is kept.
        if (dir.sqrMagnitude() > 1e-10f) {
            Quaternion look = Quaternion::LookRotation(dir, Vector3::up);
            rotation = aim == CameraAim::HardLookAt ? look : Quaternion::Slerp(rotation, look, DampShare(aimDamping, dt));
        }
    }
    if (body != CameraBody::None || aim != CameraAim::None) t->SetPositionAndRotation(position, rotation);

    state_.position = position;
    state_.rotation = rotation;
    state_.lens = lens;
    // A snap still applies the shake but does not advance its clock.
    float step = deltaTime < 0 ? 0 : deltaTime;
    // Shake goes into the state after the transform is written; in the transform it would feed
    // into the next frame's damping and build up.
    if (auto* noise = GetComponent<CameraNoise>()) noise->Apply(state_, step);
    if (auto* listener = GetComponent<ImpulseListener>()) listener->Apply(state_);
    hasPrevious_ = true;
    return state_;
}

} // namespace engine::render
