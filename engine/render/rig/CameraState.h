#pragma once
// What a virtual camera asks of the real one: a pose and a lens. The brain blends two of
// these and writes the result to its Camera.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class FieldVisitor;
}

namespace engine::render {

struct LensSettings {
    // Vertical, degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.1f;
    float farClipPlane = 5000.0f;
    // Roll about the view direction, degrees.
    float dutch = 0.0f;
    void Reflect(FieldVisitor& v);
    static LensSettings Lerp(const LensSettings& a, const LensSettings& b, float t);
};

struct CameraState {
    Vector3 position;
    // Before the lens' dutch.
    Quaternion rotation = Quaternion::identity;
    LensSettings lens;
    // The rotation with the dutch applied: what the camera's transform takes.
    Quaternion finalRotation() const;
    static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

} // namespace engine::render
