/*
 * Each late update puts the listener on the line from camera to target and gives it the camera's
 * rotation.
 */
#include "game/audio/ThirdPersonListenerPositionSetter.h"

#include "engine/core/FieldCodecs.h"

#include <algorithm>

namespace Orvane::Audio {

void ThirdPersonListenerPositionSetter::Reflect(engine::FieldVisitor& v) {
    v("cameraTransform", cameraTransform);
    v("listener", listener);
    v("t", t);
}

void ThirdPersonListenerPositionSetter::LateUpdate() {
    auto* camera = cameraTransform.Get();
    auto* managed = listener.Get();
    if (!camera || !managed) return;
    const engine::Vector3 from = camera->position();
    auto* target = managed->listenerTarget.Get();
    // Clamping t keeps the point on the segment: camera at x 0, target at x 4 and t 0.5 give x 2.
    // Without a target it is the camera's position.
    const engine::Vector3 at = target ? from + (target->position() - from) * std::clamp(t, 0.0f, 1.0f) : from;
    managed->transform()->SetPositionAndRotation(at, camera->rotation());
}

} // namespace Orvane::Audio
