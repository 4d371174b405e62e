/*
 * Checks Spline, and the SplineContainer component that places one in the world, against shapes
 * whose lengths can be worked out by hand. Places are given either as a fraction of the whole
 * length or as a curve index plus a fraction, and the cases convert between the two. Knots are
 * edited between length queries so that stale measurements would show. The container cases scale
 * and move an object, then read a spline from JSON.
 */
#include "engine/base/Exceptions.h"
#include "engine/core/FieldJson.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/render/timeline/SplineContainer.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace engine;
using namespace engine::render;

void ExpectNear(Vector3 a, Vector3 b, float tolerance, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// An L of two straight legs: 10 along x, then 10 along z.
Spline Ell(bool closed = false) {
    return Spline({BezierKnot({0, 0, 0}, TangentMode::Linear), BezierKnot({10, 0, 0}, TangentMode::Linear),
                   BezierKnot({10, 0, 10}, TangentMode::Linear)},
                  closed);
}

TEST(SplineTest, StraightLegsAreEvaluatedEvenlyByLengthAndByCurve) {
    Spline s = Ell();
    EXPECT_EQ(s.GetCurveCount(), 2);
    EXPECT_NEAR(s.GetLength(), 20.0f, 1e-3f);
    // t is a fraction of the 20 units of length, curveT a curve index plus the fraction within
    // that curve. At t 0.75 the distance is 15, which is 5 into the second leg, so curveT is 1.5.
    // The last two rows lie outside 0 to 1 and clamp, as the spline is open.
    struct At {
        float t;
        Vector3 position;
        float curveT;
    };
    for (At at : {At{0.0f, {0, 0, 0}, 0.0f}, At{0.25f, {5, 0, 0}, 0.5f}, At{0.5f, {10, 0, 0}, 1.0f},
                  At{0.75f, {10, 0, 5}, 1.5f}, At{1.0f, {10, 0, 10}, 2.0f}, At{1.5f, {10, 0, 10}, 2.0f},
                  At{-1.0f, {0, 0, 0}, 0.0f}}) {
        SCOPED_TRACE(at.t);
        ExpectNear(s.EvaluatePosition(at.t), at.position, 1e-3f);
        EXPECT_NEAR(s.SplineToCurveT(at.t), at.curveT, 1e-3f);
    }
    EXPECT_NEAR(s.CurveToSplineT(1.5f), 0.75f, 1e-4f);
    ExpectNear(s.EvaluatePositionAtDistance(15.0f), {10, 0, 5}, 1e-3f);
    ExpectNear(Vector3::Normalize(s.EvaluateTangent(0.25f)), {1, 0, 0}, 1e-4f, "heading along x");
    ExpectNear(Vector3::Normalize(s.EvaluateTangent(0.75f)), {0, 0, 1}, 1e-4f, "then along z");

    // Closing adds the diagonal back to the start; t wraps round.
    s.SetClosed(true);
    EXPECT_EQ(s.GetCurveCount(), 3);
    float length = 20.0f + 10.0f * std::sqrt(2.0f);
    EXPECT_NEAR(s.GetLength(), length, 1e-3f);
    ExpectNear(s.EvaluatePosition(1.25f), s.EvaluatePosition(0.25f), 1e-4f);
}

TEST(SplineTest, BezierQuartersMakeACircleAndAutoSmoothPassesThroughItsKnots) {
    // The usual four-arc circle of radius 5: tangents 0.5523 of the radius.
    const float r = 5.0f, k = 0.5523f * r;
    // Each knot holds its position, then the tangents in and out as offsets from it. The two are
    // opposite, so the heading does not break at a knot, and the first leaves along +z.
    Spline circle({BezierKnot({r, 0, 0}, {0, 0, -k}, {0, 0, k}), BezierKnot({0, 0, r}, {k, 0, 0}, {-k, 0, 0}),
                   BezierKnot({-r, 0, 0}, {0, 0, k}, {0, 0, -k}), BezierKnot({0, 0, -r}, {-k, 0, 0}, {k, 0, 0})},
                  true);
    EXPECT_NEAR(circle.GetLength(), 2.0f * Mathf::PI * r, 0.01f);
    for (int i = 0; i < 10; ++i) {
        float t = static_cast<float>(i) / 10.0f;
        Vector3 p = circle.EvaluatePosition(t);
        EXPECT_NEAR(p.magnitude(), r, 0.02f) << t;
        EXPECT_NEAR(Vector3::Dot(Vector3::Normalize(circle.EvaluateTangent(t)), p / p.magnitude()), 0.0f, 0.01f)
            << "a circle's heading is square to its radius";
        // Even by length: the angle travelled grows with t.
        float angle = std::atan2(p.z, p.x);
        // atan2 answers between -pi and pi, so the second half of the circle comes back negative
        // and is moved up by a full turn. The small margin keeps a rounding error at the start
        // from becoming nearly 2 pi.
        if (angle < -1e-3f) angle += 2.0f * Mathf::PI;
        EXPECT_NEAR(angle, t * 2.0f * Mathf::PI, 0.01f) << t;
    }

    Spline smooth({BezierKnot({0, 0, 0}), BezierKnot({4, 2, 0}), BezierKnot({8, 0, 3}), BezierKnot({12, 1, 3})});
    for (int i = 0; i < smooth.Count(); ++i)
        ExpectNear(smooth.EvaluatePosition(smooth.CurveToSplineT(static_cast<float>(i))), smooth.GetKnot(i).position,
                   1e-3f, "through every knot");
    ExpectNear(smooth.GetKnot(1).position, smooth.GetCurve(0).p3, 0.0f);
    EXPECT_GT(Vector3::Distance(smooth.GetCurve(0).p2, smooth.GetKnot(1).position), 0.1f) << "tangents were derived";
}

TEST(SplineTest, NearestPointFallsSquareOntoTheSpline) {
    Spline s = Ell();
    Vector3 nearest;
    float t = -1;
    // The nearest point is (4, 0, 0) on the first leg. That leaves 3 in y and 2 in z, so the
    // distance is sqrt(9 + 4), and t is 4 of 20.
    EXPECT_NEAR(s.GetNearestPoint({4, 3, -2}, nearest, t), std::sqrt(13.0f), 1e-3f);
    ExpectNear(nearest, {4, 0, 0}, 1e-3f);
    EXPECT_NEAR(t, 0.2f, 1e-4f);
    s.GetNearestPoint({20, 0, 20}, nearest, t);
    EXPECT_NEAR(t, 1.0f, 1e-4f) << "beyond the end: the end";
}

TEST(SplineTest, EdgeCasesAndEditsKeepTheLengthTableCurrent) {
    Spline empty;
    EXPECT_EQ(empty.GetCurveCount(), 0);
    EXPECT_EQ(empty.GetLength(), 0.0f);
    ExpectNear(empty.EvaluatePosition(0.5f), {0, 0, 0}, 0.0f);
    // One knot is a place but not yet a curve: the position is known, while the tangent stays zero
    // and curve 0 is out of range.
    empty.Add(BezierKnot({1, 2, 3}));
    ExpectNear(empty.EvaluatePosition(0.5f), {1, 2, 3}, 0.0f, "a single knot is where the spline is");
    ExpectNear(empty.EvaluateTangent(0.5f), {0, 0, 0}, 0.0f);
    EXPECT_THROW(empty.GetKnot(1), ArgumentOutOfRangeException);
    EXPECT_THROW(empty.GetCurve(0), ArgumentOutOfRangeException);
    ExpectNear(Ell().EvaluatePosition(std::numeric_limits<float>::quiet_NaN()), {0, 0, 0}, 0.0f, "no place: the start");
    EXPECT_EQ(Ell().CurveToSplineT(std::numeric_limits<float>::infinity()), 0.0f);

    // The length is read before the first edit and after each one, so an earlier measurement must
    // not survive. Moving the last knot gives 10 + 20, removing it leaves 10, and the new first
    // knot adds 5.
    Spline s = Ell();
    EXPECT_NEAR(s.GetLength(), 20.0f, 1e-3f);
    s.SetKnot(2, BezierKnot({10, 0, 20}, TangentMode::Linear));
    EXPECT_NEAR(s.GetLength(), 30.0f, 1e-3f);
    s.RemoveAt(2);
    EXPECT_NEAR(s.GetLength(), 10.0f, 1e-3f);
    s.Insert(0, BezierKnot({-5, 0, 0}, TangentMode::Linear));
    EXPECT_NEAR(s.GetLength(), 15.0f, 1e-3f);
    ExpectNear(s.EvaluatePosition(0.0f), {-5, 0, 0}, 1e-4f);
}

class SplineContainerTest : public testkit::WorldFixture {};

TEST_F(SplineContainerTest, AnswersInWorldSpaceAndReadsFromContent) {
    auto* go = GameObject::Create("Path");
    go->transform()->SetPosition({0, 5, 0});
    go->transform()->SetLocalScale({2, 2, 2});
    auto* container = go->AddComponent<SplineContainer>();
    container->Spline() = Ell();
    // Scale applies before the move: t 0.25 is (5, 0, 0) locally, doubled to (10, 0, 0), then
    // raised to y 5.
    ExpectNear(container->EvaluatePosition(0.25f), {10, 5, 0}, 1e-3f);
    EXPECT_NEAR(container->CalculateLength(), 40.0f, 1e-2f);
    Vector3 p, tangent, up;
    EXPECT_TRUE(container->Evaluate(0.75f, p, tangent, up));
    ExpectNear(p, {20, 5, 10}, 1e-3f);
    ExpectNear(up, {0, 1, 0}, 1e-4f);

    ReadContext ctx("Path.prefab.json");
    // Sides of 4 and 3 plus the closing 5 make 12; if "closed" were lost on reading, the length
    // would be 7.
    auto json = nlohmann::json::parse(R"({"Splines": [{"closed": true, "knots": [
        {"position": [0, 0, 0], "mode": "Linear"}, {"position": [4, 0, 0], "mode": "Linear"},
        {"position": [4, 0, 3], "mode": "Linear"}]}]})");
    auto* loaded = GameObject::Create("Loaded")->AddComponent<SplineContainer>();
    ASSERT_TRUE(FieldsFromJson(ReflectedOf(*loaded), json, ctx));
    ASSERT_EQ(loaded->Splines.size(), 1u);
    EXPECT_TRUE(loaded->Spline().closed());
    EXPECT_NEAR(loaded->Spline().GetLength(), 12.0f, 1e-3f);
}

} // namespace
