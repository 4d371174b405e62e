#pragma once
// A component holding splines in its transform's space, answering in world space.
// Authored as {"Splines": [{spline}, ...]}; the first is `Spline()`.
#include "engine/core/Behaviour.h"
#include "engine/render/timeline/Spline.h"

#include <vector>

namespace engine::render {

class SplineContainer : public Behaviour {
    ENGINE_COMPONENT(SplineContainer)
public:
    void Reflect(FieldVisitor& v) override;

    std::vector<render::Spline> Splines;
    // The first spline (one is added when there is none).
    render::Spline& Spline();
    const render::Spline* FirstSpline() const { return Splines.empty() ? nullptr : &Splines.front(); }

    // World space, on the first spline (the origin and no tangent without one).
    Vector3 EvaluatePosition(float t) const;
    Vector3 EvaluateTangent(float t) const;
    Vector3 EvaluateUpVector(float t) const;
    bool Evaluate(float t, Vector3& position, Vector3& tangent, Vector3& up) const;
    // World length (the transform's scale applied).
    float CalculateLength() const;
};

} // namespace engine::render
