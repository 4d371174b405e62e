#pragma once
// How the brain moves from one virtual camera to the next: a curve over a duration. The
// curves are weights of the incoming camera at t = elapsed / time in 0..1: Linear t,
// EaseInOut 3t² - 2t³, EaseIn t², EaseOut 1 - (1 - t)², HardIn t³, HardOut 1 - (1 - t)³, and
// Custom the authored curve (clamped to 0..1). Cut, or a time of 0, switches at once.
#include "engine/assets/Asset.h"
#include "engine/core/AnimationCurve.h"

#include <string>
#include <vector>

namespace engine::render {

enum class CameraBlendStyle { Cut, EaseInOut, EaseIn, EaseOut, HardIn, HardOut, Linear, Custom };

struct CameraBlendDefinition {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    // Seconds.
    float time = 2.0f;
    AnimationCurve customCurve;
    void Reflect(FieldVisitor& v);

    bool IsCut() const { return style == CameraBlendStyle::Cut || !(time > 0); }
    // The incoming camera's weight at `t` (clamped to 0..1).
    float Evaluate(float t) const;
};

// One authored pair: camera names as their objects are named, "*" for any camera.
struct CustomCameraBlend {
    std::string from;
    std::string to;
    CameraBlendDefinition blend;
    void Reflect(FieldVisitor& v);
};

// Blends per pair of cameras. The most specific entry wins: from and to both named, then
// from named and to "*", then from "*" and to named, then "*" to "*".
class CameraBlendSettings final : public Asset {
    ENGINE_ASSET(CameraBlendSettings)
public:
    std::vector<CustomCameraBlend> customBlends;
    void Reflect(FieldVisitor& v) override;
    // The entry for the pair, or null when none applies.
    const CameraBlendDefinition* Find(const std::string& from, const std::string& to) const;
};

} // namespace engine::render
