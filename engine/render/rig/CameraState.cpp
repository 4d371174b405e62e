/*
 * Blends camera poses and lenses member by member, linearly except for the rotation, which is
 * slerped, and adds the lens roll to a rotation on request.
 */
#include "engine/render/rig/CameraState.h"

#include "engine/core/FieldCodecs.h"
#include "engine/math/Mathf.h"

namespace engine::render {

void LensSettings::Reflect(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("dutch", dutch);
}

LensSettings LensSettings::Lerp(const LensSettings& a, const LensSettings& b, float t) {
    // These values are matched by position, so their order must follow the member order of
    // LensSettings.
    return {Mathf::Lerp(a.fieldOfView, b.fieldOfView, t), Mathf::Lerp(a.nearClipPlane, b.nearClipPlane, t),
            Mathf::Lerp(a.farClipPlane, b.farClipPlane, t), Mathf::Lerp(a.dutch, b.dutch, t)};
}

Quaternion CameraState::finalRotation() const {
    // Multiplying on the right rolls about the camera's own forward axis, not the world's.
    return lens.dutch == 0 ? rotation : rotation * Quaternion::AngleAxis(lens.dutch, Vector3::forward);
}

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
    return {Vector3::Lerp(a.position, b.position, t), Quaternion::Slerp(a.rotation, b.rotation, t),
            LensSettings::Lerp(a.lens, b.lens, t)};
}

} // namespace engine::render
