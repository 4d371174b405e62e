#pragma once
// Splines: knots with a position, a rotation and in and out tangents (in the knot's own
// frame), joined by cubic Bezier curves; open or closed. A knot's tangent mode decides
// where its tangents come from: Bezier uses the authored ones, Linear none (straight
// segments), AutoSmooth derives them from the neighbours. Positions along the spline are
// asked by a normalized t in 0..1 that runs evenly by length (an arc-length table made on
// first use after a change), or by distance. Authored as
//     {"closed": false, "knots": [{"position": [0, 0, 0], "tangentOut": [0, 0, 1],
//      "tangentIn": [0, 0, -1], "rotation": [0, 0, 0, 1], "mode": "Bezier"}, ...]}
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine {
class FieldVisitor;
}

namespace engine::render {

enum class TangentMode { AutoSmooth = 0, Linear = 1, Bezier = 2 };

struct BezierKnot {
    Vector3 position;
    Vector3 tangentIn;
    Vector3 tangentOut;
    Quaternion rotation = Quaternion::identity;
    TangentMode mode = TangentMode::Bezier;

    BezierKnot() = default;
    explicit BezierKnot(Vector3 p, TangentMode m = TangentMode::AutoSmooth) : position(p), mode(m) {}
    BezierKnot(Vector3 p, Vector3 in, Vector3 out) : position(p), tangentIn(in), tangentOut(out) {}

    void Reflect(FieldVisitor& v);
};

// One curve between two knots, its four control points in the spline's space.
struct BezierCurve {
    Vector3 p0, p1, p2, p3;
    Vector3 Evaluate(float t) const;
    Vector3 Tangent(float t) const; // the derivative
};

class Spline {
public:
    Spline() = default;
    explicit Spline(std::vector<BezierKnot> knots, bool closed = false);

    const std::vector<BezierKnot>& knots() const { return knots_; }
    int Count() const { return static_cast<int>(knots_.size()); }
    // ArgumentOutOfRangeException outside 0..Count-1.
    const BezierKnot& GetKnot(int index) const;
    void SetKnot(int index, const BezierKnot& knot);
    void Add(const BezierKnot& knot);
    void Insert(int index, const BezierKnot& knot);
    void RemoveAt(int index);
    void Clear();
    bool closed() const { return closed_; }
    void SetClosed(bool value);

    // Open: Count-1 curves, closed: Count (the last joins back to the first); none below 2 knots.
    int GetCurveCount() const;
    BezierCurve GetCurve(int index) const;
    float GetCurveLength(int index) const;
    float GetLength() const;

    // t is clamped to 0..1 (a closed spline wraps instead). A spline without curves answers
    // its only knot's position (or zero) and a zero tangent.
    Vector3 EvaluatePosition(float t) const;
    // The direction of travel, scaled by the curve's speed; normalize for a heading.
    Vector3 EvaluateTangent(float t) const;
    // The knots' rotations blended along the curve, applied to up.
    Vector3 EvaluateUpVector(float t) const;
    Vector3 EvaluatePositionAtDistance(float distance) const;

    // The curve index plus the position within that curve (2.25: a quarter into curve 2).
    float SplineToCurveT(float t) const;
    // The inverse: a curve index plus position to the normalized t.
    float CurveToSplineT(float curveT) const;

    // The closest point of the spline to `point`: answers the distance and sets the point and its t.
    float GetNearestPoint(Vector3 point, Vector3& nearest, float& t) const;

    void Reflect(FieldVisitor& v);
    void OnAfterDeserialize() { dirty_ = true; }

private:
    static constexpr int kSamplesPerCurve = 32;
    // The tangents a knot contributes to its curves, in the spline's space.
    Vector3 OutTangent(int knot) const;
    Vector3 InTangent(int knot) const;
    void BuildTable() const;
    // The curve and the parameter within it at a normalized t.
    void Locate(float t, int& curve, float& curveT) const;

    std::vector<BezierKnot> knots_;
    bool closed_ = false;

    mutable bool dirty_ = true;
    // Per curve: cumulative lengths at kSamplesPerCurve+1 even parameter steps.
    mutable std::vector<std::vector<float>> table_;
    mutable std::vector<float> curveStart_; // distance at which each curve begins
    mutable float length_ = 0.0f;
};

} // namespace engine::render
