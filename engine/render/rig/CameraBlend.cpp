/*
 * Turns blend progress into the incoming camera's weight and picks the authored blend for a pair
 * of camera names. Find returns a pointer into customBlends, so it must not be kept across changes
 * to that list.
 */
#include "engine/render/rig/CameraBlend.h"

#include "engine/core/FieldCodecs.h"
#include "engine/math/Mathf.h"

namespace engine::render {

void CameraBlendDefinition::Reflect(FieldVisitor& v) {
    v("style", style);
    v("time", time);
    v("customCurve", customCurve);
}

float CameraBlendDefinition::Evaluate(float t) const {
    if (IsCut()) return 1.0f;
    t = Mathf::Clamp01(t);
    float r = 1.0f - t;
    switch (style) {
    case CameraBlendStyle::Cut: return 1.0f;
    case CameraBlendStyle::EaseInOut: return t * t * (3.0f - 2.0f * t);
    case CameraBlendStyle::EaseIn: return t * t;
    case CameraBlendStyle::EaseOut: return 1.0f - r * r;
    case CameraBlendStyle::HardIn: return t * t * t;
    case CameraBlendStyle::HardOut: return 1.0f - r * r * r;
    case CameraBlendStyle::Linear: return t;
    // A custom style without keys acts as linear.
    case CameraBlendStyle::Custom: return customCurve.length() > 0 ? Mathf::Clamp01(customCurve.Evaluate(t)) : t;
    }
    return t;
}

void CustomCameraBlend::Reflect(FieldVisitor& v) {
    v("from", from);
    v("to", to);
    v("blend", blend);
}

void CameraBlendSettings::Reflect(FieldVisitor& v) { v("customBlends", customBlends); }

const CameraBlendDefinition* CameraBlendSettings::Find(const std::string& from, const std::string& to) const {
    const CameraBlendDefinition* best = nullptr;
    int bestRank = 0;
    for (auto& b : customBlends) {
        bool anyFrom = b.from == "*", anyTo = b.to == "*";
        if ((!anyFrom && b.from != from) || (!anyTo && b.to != to)) continue;
        // For A to B, an entry "A" to "*" ranks 3 and beats "*" to "B" at 2, whatever their order
        // in the list.
        int rank = anyFrom ? (anyTo ? 1 : 2) : (anyTo ? 3 : 4);
        // Strictly greater, so the first of several equally specific entries wins.
        if (rank > bestRank) {
            best = &b.blend;
            bestRank = rank;
        }
    }
    return best;
}

} // namespace engine::render
