/*
 * Answers spline queries in world space by evaluating the first spline locally and then applying
 * the transform. The normalized t therefore still runs evenly by local length, and only
 * CalculateLength measures in world units.
 */
#include "engine/render/timeline/SplineContainer.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"

namespace engine::render {

void SplineContainer::Reflect(FieldVisitor& v) { v("Splines", Splines); }

// The reference points into Splines, so growing that vector can invalidate it.
render::Spline& SplineContainer::Spline() {
    if (Splines.empty()) Splines.emplace_back();
    return Splines.front();
}

Vector3 SplineContainer::EvaluatePosition(float t) const {
    const auto* s = FirstSpline();
    return transform()->TransformPoint(s ? s->EvaluatePosition(t) : Vector3::zero);
}

Vector3 SplineContainer::EvaluateTangent(float t) const {
    const auto* s = FirstSpline();
    return s ? transform()->localToWorldMatrix().MultiplyVector(s->EvaluateTangent(t)) : Vector3::zero;
}

Vector3 SplineContainer::EvaluateUpVector(float t) const {
    const auto* s = FirstSpline();
    return transform()->TransformDirection(s ? s->EvaluateUpVector(t) : Vector3::up);
}

// The three outputs are filled even when the result is false, which means there is no curve to
// follow.
bool SplineContainer::Evaluate(float t, Vector3& position, Vector3& tangent, Vector3& up) const {
    position = EvaluatePosition(t);
    tangent = EvaluateTangent(t);
    up = EvaluateUpVector(t);
    return FirstSpline() != nullptr && FirstSpline()->GetCurveCount() > 0;
}

float SplineContainer::CalculateLength() const {
    const auto* s = FirstSpline();
    if (!s) return 0.0f;
    // The world length is the length of the transformed curves: sample them.
    const int steps = s->GetCurveCount() * 64;
    if (steps == 0) return 0.0f;
    float length = 0;
    Vector3 last = EvaluatePosition(0);
    for (int i = 1; i <= steps; ++i) {
        // Each curve gets 64 steps: i 64 is the end of curve 0, and i 65 is curve 1 at 1/64.
        // Curves are sampled by their own parameter, which skips the lookup by length.
        Vector3 p = transform()->TransformPoint(s->GetCurve((i - 1) / 64).Evaluate(static_cast<float>((i - 1) % 64 + 1) / 64));
        length += Vector3::Distance(last, p);
        last = p;
    }
    return length;
}

} // namespace engine::render
