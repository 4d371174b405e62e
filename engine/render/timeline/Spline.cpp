/*
 * Evaluates chains of cubic Bezier curves by arc length. Edits to the knots or to the closed flag
 * only mark the length table stale; the next query that needs lengths rebuilds it in BuildTable.
 * Locate then uses the table to turn a normalized t into a curve index and a parameter within that
 * curve, and the Evaluate methods build that curve afresh from its two knots. Since const queries
 * may write this cache, the first query after an edit must not run at the same time as another
 * one.
 */
#include "engine/render/timeline/Spline.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace engine::render {

void BezierKnot::Reflect(FieldVisitor& v) {
    v("position", position);
    v("tangentIn", tangentIn);
    v("tangentOut", tangentOut);
    v("rotation", rotation);
    v("mode", mode);
}

Vector3 BezierCurve::Evaluate(float t) const {
    float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// At t 0 this is 3 * (p1 - p0), so a control point lying on its knot makes the derivative vanish
// there.
Vector3 BezierCurve::Tangent(float t) const {
    float u = 1.0f - t;
    return (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
}

Spline::Spline(std::vector<BezierKnot> knots, bool closed) : knots_(std::move(knots)), closed_(closed) {}

namespace {
// Inserting also accepts index == count, which appends; for access that index is already out of
// range.
void CheckIndex(int index, int count, bool insert = false) {
    if (index < 0 || index > count || (!insert && index == count))
        throw ArgumentOutOfRangeException("knot " + std::to_string(index) + " of " + std::to_string(count));
}
} // namespace

// The reference points into knots_, so it must not be kept across an Add, Insert, RemoveAt or
// Clear.
const BezierKnot& Spline::GetKnot(int index) const {
    CheckIndex(index, Count());
    return knots_[static_cast<size_t>(index)];
}
void Spline::SetKnot(int index, const BezierKnot& knot) {
    CheckIndex(index, Count());
    knots_[static_cast<size_t>(index)] = knot;
    dirty_ = true;
}
void Spline::Add(const BezierKnot& knot) {
    knots_.push_back(knot);
    dirty_ = true;
}
void Spline::Insert(int index, const BezierKnot& knot) {
    CheckIndex(index, Count(), true);
    knots_.insert(knots_.begin() + index, knot);
    dirty_ = true;
}
void Spline::RemoveAt(int index) {
    CheckIndex(index, Count());
    knots_.erase(knots_.begin() + index);
    dirty_ = true;
}
void Spline::Clear() {
    knots_.clear();
    dirty_ = true;
}
// Closing adds a curve and also gives AutoSmooth end knots a second neighbour, so existing lengths
// can change too.
void Spline::SetClosed(bool value) {
    closed_ = value;
    dirty_ = true;
}

int Spline::GetCurveCount() const {
    int n = Count();
    if (n < 2) return 0;
    return closed_ ? n : n - 1;
}

// The result is an offset from the knot, not a point. Only authored tangents are turned by the
// knot's rotation; AutoSmooth works on positions already in the spline's space.
Vector3 Spline::OutTangent(int i) const {
    const auto& k = knots_[static_cast<size_t>(i)];
    int n = Count();
    switch (k.mode) {
    case TangentMode::Linear: return Vector3::zero;
    case TangentMode::Bezier: return k.rotation * k.tangentOut;
    case TangentMode::AutoSmooth: {
        // The neighbours' chord over six: the Bezier form of a centripetal-free Catmull-Rom.
        int prev = i > 0 ? i - 1 : (closed_ ? n - 1 : i);
        // An open end has itself as the missing neighbour, which shortens the chord. With knots at
        // x 0, 6 and 12 the middle tangent is 12 / 6 = 2, the first one 6 / 6 = 1.
        int next = i < n - 1 ? i + 1 : (closed_ ? 0 : i);
        return (knots_[static_cast<size_t>(next)].position - knots_[static_cast<size_t>(prev)].position) / 6.0f;
    }
    }
    // Reached only when mode holds a value outside the enum.
    return Vector3::zero;
}

// Outside Bezier mode the in tangent mirrors the out tangent, so an AutoSmooth knot is passed
// without a kink.
Vector3 Spline::InTangent(int i) const {
    const auto& k = knots_[static_cast<size_t>(i)];
    if (k.mode == TangentMode::Bezier) return k.rotation * k.tangentIn;
    return -OutTangent(i);
}

BezierCurve Spline::GetCurve(int index) const {
    int count = GetCurveCount();
    if (index < 0 || index >= count)
        throw ArgumentOutOfRangeException("curve " + std::to_string(index) + " of " + std::to_string(count));
    // The modulo matters only for the closing curve: with 4 knots, curve 3 runs from knot 3 back
    // to knot 0.
    int a = index, b = (index + 1) % Count();
    BezierCurve c;
    c.p0 = knots_[static_cast<size_t>(a)].position;
    c.p3 = knots_[static_cast<size_t>(b)].position;
    c.p1 = c.p0 + OutTangent(a);
    c.p2 = c.p3 + InTangent(b);
    return c;
}

// Each row holds the running length of the chords between samples, so row[s] is the distance from
// the curve's start to parameter s / kSamplesPerCurve. Chords cut corners, so bent curves measure
// slightly short.
void Spline::BuildTable() const {
    if (!dirty_) return;
    int curves = GetCurveCount();
    table_.assign(static_cast<size_t>(curves), {});
    curveStart_.assign(static_cast<size_t>(curves), 0.0f);
    length_ = 0.0f;
    for (int c = 0; c < curves; ++c) {
        BezierCurve curve = GetCurve(c);
        auto& row = table_[static_cast<size_t>(c)];
        row.resize(kSamplesPerCurve + 1);
        row[0] = 0.0f;
        Vector3 last = curve.p0;
        for (int s = 1; s <= kSamplesPerCurve; ++s) {
            Vector3 p = curve.Evaluate(static_cast<float>(s) / kSamplesPerCurve);
            row[static_cast<size_t>(s)] = row[static_cast<size_t>(s - 1)] + Vector3::Distance(last, p);
            last = p;
        }
        // Stored before this curve's length is added: curves of length 3 and 5 start at 0 and 3,
        // and length_ ends at 8.
        curveStart_[static_cast<size_t>(c)] = length_;
        length_ += row.back();
    }
    dirty_ = false;
}

float Spline::GetLength() const {
    BuildTable();
    return length_;
}

float Spline::GetCurveLength(int index) const {
    BuildTable();
    if (index < 0 || index >= GetCurveCount())
        throw ArgumentOutOfRangeException("curve " + std::to_string(index) + " of " + std::to_string(GetCurveCount()));
    return table_[static_cast<size_t>(index)].back();
}

void Spline::Locate(float t, int& curve, float& curveT) const {
    BuildTable();
    int curves = GetCurveCount();
    curve = 0;
    curveT = 0.0f;
    if (curves == 0) return;
    if (!std::isfinite(t)) t = 0.0f; // not a place on the spline: its start
    if (closed_) {
        // Wraps in both directions: 1.25 becomes 0.25 and -0.25 becomes 0.75. Exactly 1 becomes 0,
        // the same place on a closed spline.
        t -= std::floor(t);
    } else {
        t = Mathf::Clamp01(t);
    }
    if (!(length_ > 0.0f)) {
        // Every knot at one place: spread t evenly over the curves instead.
        float scaled = t * static_cast<float>(curves);
        // At t 1 scaled equals the curve count; the min keeps the last curve, with curveT 1.
        curve = std::min(curves - 1, static_cast<int>(scaled));
        curveT = scaled - static_cast<float>(curve);
        return;
    }
    float distance = t * length_;
    // Finds the last curve starting at or before the distance. With lengths 3 and 5, t 0.5 is
    // distance 4, which is curve 1 at 1 unit in; a distance of exactly 3 is the start of curve 1.
    auto it = std::upper_bound(curveStart_.begin(), curveStart_.end(), distance);
    curve = std::max(0, static_cast<int>(it - curveStart_.begin()) - 1);
    const auto& row = table_[static_cast<size_t>(curve)];
    float within = std::clamp(distance - curveStart_[static_cast<size_t>(curve)], 0.0f, row.back());
    auto at = std::lower_bound(row.begin(), row.end(), within);
    // A distance of 0 finds entry 0; raising s to 1 keeps s - 1 inside the row.
    int s = std::clamp(static_cast<int>(at - row.begin()), 1, kSamplesPerCurve);
    float lo = row[static_cast<size_t>(s - 1)], hi = row[static_cast<size_t>(s)];
    // Interpolates within the sample step, and avoids dividing by zero where neighbouring samples
    // coincide. With s 9 and f 0.5, curveT becomes 8.5 / 32.
    float f = hi > lo ? (within - lo) / (hi - lo) : 0.0f;
    curveT = (static_cast<float>(s - 1) + f) / kSamplesPerCurve;
}

// The early return is needed: without curves Locate still answers curve 0, for which GetCurve
// throws.
Vector3 Spline::EvaluatePosition(float t) const {
    if (GetCurveCount() == 0) return knots_.empty() ? Vector3::zero : knots_[0].position;
    int curve;
    float u;
    Locate(t, curve, u);
    return GetCurve(curve).Evaluate(u);
}

// Between two Linear knots the derivative is 1.5 times the chord at the middle and zero at both
// ends, where the fallback takes over.
Vector3 Spline::EvaluateTangent(float t) const {
    if (GetCurveCount() == 0) return Vector3::zero;
    int curve;
    float u;
    Locate(t, curve, u);
    BezierCurve c = GetCurve(curve);
    Vector3 d = c.Tangent(u);
    // A Linear knot gives a zero derivative at its end; the chord still points the way.
    if (d.sqrMagnitude() < 1e-12f) d = c.p3 - c.p0;
    return d;
}

Vector3 Spline::EvaluateUpVector(float t) const {
    if (GetCurveCount() == 0) return knots_.empty() ? Vector3::up : knots_[0].rotation * Vector3::up;
    int curve;
    float u;
    Locate(t, curve, u);
    const auto& a = knots_[static_cast<size_t>(curve)];
    const auto& b = knots_[static_cast<size_t>((curve + 1) % Count())];
    // The blend follows the curve's own parameter, and uses the rotations whatever the knots'
    // tangent modes are.
    return Quaternion::Slerp(a.rotation, b.rotation, u) * Vector3::up;
}

// Distances past the end follow the rule for t: on a length of 10, distance 12 is distance 2 when
// closed and the end when open.
Vector3 Spline::EvaluatePositionAtDistance(float distance) const {
    float length = GetLength();
    return EvaluatePosition(length > 0.0f ? distance / length : 0.0f);
}

float Spline::SplineToCurveT(float t) const {
    if (GetCurveCount() == 0) return 0.0f;
    int curve;
    float u;
    Locate(t, curve, u);
    return static_cast<float>(curve) + u;
}

float Spline::CurveToSplineT(float curveT) const {
    BuildTable();
    int curves = GetCurveCount();
    if (curves == 0) return 0.0f;
    if (!std::isfinite(curveT)) curveT = 0.0f;
    curveT = std::clamp(curveT, 0.0f, static_cast<float>(curves));
    // The largest curveT belongs to the end of the last curve, not to a curve after it; the sample
    // index below is capped for the same reason.
    int curve = std::min(curves - 1, static_cast<int>(curveT));
    float u = curveT - static_cast<float>(curve);
    if (!(length_ > 0.0f)) return curveT / static_cast<float>(curves);
    const auto& row = table_[static_cast<size_t>(curve)];
    float scaled = u * kSamplesPerCurve;
    int s = std::min(kSamplesPerCurve - 1, static_cast<int>(scaled));
    float within = row[static_cast<size_t>(s)] +
                   (row[static_cast<size_t>(s + 1)] - row[static_cast<size_t>(s)]) * (scaled - static_cast<float>(s));
    // With lengths 3 and 5, a curveT whose point lies 2.5 units into curve 1 gives (3 + 2.5) / 8 =
    // 0.6875.
    return (curveStart_[static_cast<size_t>(curve)] + within) / length_;
}

float Spline::GetNearestPoint(Vector3 point, Vector3& nearest, float& t) const {
    if (GetCurveCount() == 0) {
        nearest = EvaluatePosition(0);
        t = 0;
        return Vector3::Distance(point, nearest);
    }
    // Coarse samples find the neighbourhood, a few halvings refine it.
    const int samples = GetCurveCount() * kSamplesPerCurve;
    float bestT = 0, best = std::numeric_limits<float>::infinity();
    for (int i = 0; i <= samples; ++i) {
        float ti = static_cast<float>(i) / samples;
        float d = (EvaluatePosition(ti) - point).sqrMagnitude();
        if (d < best) best = d, bestT = ti;
    }
    float step = 1.0f / samples;
    for (int pass = 0; pass < 20; ++pass) {
        step *= 0.5f;
        // Both candidates are computed before the loop body runs, so the second does not shift
        // when the first one wins.
        for (float candidate : {bestT - step, bestT + step}) {
            // A closed spline may search across its seam, since Locate wraps t; the winner is
            // brought back into range after the loop.
            if (!closed_ && (candidate < 0.0f || candidate > 1.0f)) continue;
            float d = (EvaluatePosition(candidate) - point).sqrMagnitude();
            if (d < best) best = d, bestT = candidate;
        }
    }
    if (closed_) bestT -= std::floor(bestT);
    t = bestT;
    nearest = EvaluatePosition(bestT);
    return std::sqrt(best);
}

// Reading knots through here does not mark the table stale; OnAfterDeserialize does, so it has to
// follow.
void Spline::Reflect(FieldVisitor& v) {
    v("knots", knots_);
    v("closed", closed_);
}

} // namespace engine::render
