/*
 * Pins the numeric conventions of the float and integer vector types: axis handedness, tolerant
 * equality, angle signs, clamping, rounding and text. Whole vectors compared with EXPECT_EQ go
 * through the types' own operator==, which accepts tiny differences. Where that would hide a
 * mistake, the tests read single components or use the per-axis helper below. The tests share no
 * state, while the stepping tests feed each result into the next call.
 */
#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
// Checks each axis on its own, so a failure names the axis that is off, which a whole-vector
// comparison would not.
void ExpectVectorNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(Vector3, AxesAreLeftHandedYUp) {
    // The three products follow the cycle y, z, x; swapping the operands of any of them would flip
    // the sign of the result.
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    EXPECT_EQ(-Vector3::forward, Vector3::back);
    EXPECT_EQ(-Vector3::right, Vector3::left);
}

TEST(Vector3, EqualityIsSquaredDistanceBelowThreshold) {
    Vector3 a(1, 2, 3);
    // The squared distance is 8.1e-11 here and 1.21e-10 on the next line, so the cutoff has to lie
    // between the two.
    EXPECT_TRUE(a == a + Vector3(9e-6f, 0, 0));
    EXPECT_FALSE(a == a + Vector3(1.1e-5f, 0, 0));
    EXPECT_TRUE(a != a + Vector3(0, 0, 1e-4f));
    EXPECT_TRUE(Vector2(1, 1) == Vector2(1, 1.000009f));
    EXPECT_FALSE(Vector4(0, 0, 0, 0) == Vector4(0, 0, 0, 2e-5f));
}

TEST(Vector3, AnglesAndSignedAnglesAboutAnAxis) {
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::right), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::back), 180.0f);
    // A zero vector has no direction; the answer is 0 and not the NaN that a division by its
    // length would give.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::right), 0.0f);
    // Clockwise seen from above (forward to right about up) is positive.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90.0f);
    // The sign depends on the axis: the same turn seen from the other side is negative.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::down), -90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::up, Vector3::forward, Vector3::right), 90.0f);
    // Parallel vectors: cross is zero, Sign(0) is +1.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::back, Vector3::up), 180.0f);

    // In 2D a counterclockwise turn is positive.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f);
}

TEST(Vector3, NormalizeGivesZeroBelowThreshold) {
    EXPECT_EQ(Vector3(0, 3, 4).normalized(), Vector3(0, 0.6f, 0.8f));
    // The component is read directly because operator== would also accept an unchanged 9e-6 vector
    // as zero.
    Vector3 tiny(9e-6f, 0, 0);
    EXPECT_EQ(tiny.normalized().x, 0.0f);
    // Just above the cutoff the vector is scaled to full length, so there is no gradual fade
    // between the two cases.
    Vector3 small(2e-5f, 0, 0);
    EXPECT_FLOAT_EQ(small.normalized().x, 1.0f);
    EXPECT_EQ(Vector2(0, 9e-6f).normalized().y, 0.0f);
}

TEST(Vector3, ProjectionsReflectAndClamp) {
    Vector3 v(3, 4, 5);
    // The direction need not have unit length: dot 8 over squared length 4 is 2, and 2 * (0, 2, 0)
    // = (0, 4, 0).
    ExpectVectorNear(Vector3::Project(v, Vector3(0, 2, 0)), {0, 4, 0});
    ExpectVectorNear(Vector3::ProjectOnPlane(v, Vector3::up), {3, 0, 5});
    // A zero direction projects to zero, which leaves the plane version returning its input
    // unchanged.
    ExpectVectorNear(Vector3::Project(v, Vector3::zero), Vector3::zero);
    ExpectVectorNear(Vector3::ProjectOnPlane(v, Vector3::zero), v);
    // The dot product with the normal is -1, so twice the normal is added: (1, -1, 0) becomes (1,
    // 1, 0).
    ExpectVectorNear(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), {1, 1, 0});
    ExpectVectorNear(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2), {0, 0, 2});
    ExpectVectorNear(Vector3::ClampMagnitude(Vector3(0, 0, 1), 2), {0, 0, 1});
    ExpectVectorNear(Vector3::Scale(v, Vector3(2, 0, -1)), {6, 0, -5});
    ExpectVectorNear(Vector3::Min(v, Vector3(4, 1, 9)), {3, 1, 5});
    // The factor 2 is limited to 1 here, but not by LerpUnclamped.
    ExpectVectorNear(Vector3::Lerp(Vector3::zero, v, 2), v);
    ExpectVectorNear(Vector3::LerpUnclamped(Vector3::zero, v, 2), v * 2);
}

TEST(Vector3, MoveTowardsStepsAndStopsOnTarget) {
    Vector3 p = Vector3::zero, target(0, 0, 10);
    p = Vector3::MoveTowards(p, target, 4);
    ExpectVectorNear(p, {0, 0, 4});
    p = Vector3::MoveTowards(p, target, 4);
    // The steps go 4, 8, 10: only 2 is left for the last one, which must land on the target
    // exactly.
    p = Vector3::MoveTowards(p, target, 4);
    EXPECT_EQ(p.z, 10.0f);
    // A negative step moves away.
    ExpectVectorNear(Vector3::MoveTowards(Vector3::zero, target, -1), {0, 0, -1});
    // With no distance and no step there is nothing to divide by; the position must come back as
    // it was.
    EXPECT_EQ(Vector2::MoveTowards(Vector2(1, 1), Vector2(1, 1), 0), Vector2(1, 1));
}

TEST(Vector3, SmoothDampConvergesWithoutOvershoot) {
    Vector3 p = Vector3::zero, velocity = Vector3::zero, target(3, -4, 12);
    float previous = (target - p).magnitude();
    for (int i = 0; i < 240; ++i) {
        // The velocity is kept outside the loop so that each step continues from the speed of the
        // one before.
        p = Vector3::SmoothDamp(p, target, velocity, 0.25f, 1.0f / 60.0f);
        float d = (target - p).magnitude();
        ASSERT_LE(d, previous + 1e-6f);
        // The start is the origin, so target is also the direction of travel; a negative dot
        // product would mean that p has passed it.
        ASSERT_GE(Vector3::Dot(target - p, target), -1e-4f) << "overshoot at frame " << i;
        previous = d;
    }
    ExpectVectorNear(p, target, 1e-3f);

    // Max speed limits the distance covered per second.
    Vector3 q = Vector3::zero, v = Vector3::zero;
    // The bound works out as 5 * 0.1 = 0.5, far short of the target 100 away.
    q = Vector3::SmoothDamp(q, Vector3(100, 0, 0), v, 0.1f, 5.0f, 0.5f);
    EXPECT_LE(q.x, 5.0f * 0.1f + 1e-4f);

    Vector2 r = Vector2::zero, rv = Vector2::zero;
    // This covers 4 seconds, twenty times the smoothing time of 0.2.
    for (int i = 0; i < 240; ++i) r = Vector2::SmoothDamp(r, Vector2(1, 1), rv, 0.2f, 1.0f / 60.0f);
    EXPECT_EQ(r, Vector2(1, 1));
}

TEST(Vector3, IndexingAndConversions) {
    Vector3 v(1, 2, 3);
    v[2] = 7;
    EXPECT_EQ(v[2], 7.0f);
    EXPECT_THROW(v[3], IndexOutOfRangeException);
    // Narrowing drops the extra components and widening fills them with 0, which is why wide ends
    // in 0 below.
    Vector2 flat = v;
    EXPECT_EQ(flat, Vector2(1, 2));
    Vector3 back = Vector2(4, 5);
    EXPECT_EQ(back, Vector3(4, 5, 0));
    Vector4 wide = v;
    EXPECT_EQ(wide, Vector4(1, 2, 7, 0));
    Vector3 narrowed(wide);
    EXPECT_EQ(narrowed, v);
    Vector2 fromInt = Vector2Int(3, -4);
    EXPECT_EQ(fromInt, Vector2(3, -4));
    // Ties go to the even integer: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(Vector3Int::RoundToInt(Vector3(2.5f, 3.5f, -0.6f)), Vector3Int(2, 4, -1));
    // Floor moves toward negative infinity, so -0.5 gives -1 where truncation would give 0.
    EXPECT_EQ(Vector2Int::FloorToInt(Vector2(-0.5f, 1.9f)), Vector2Int(-1, 1));
    EXPECT_FLOAT_EQ(Vector3Int(2, 3, 6).magnitude(), 7.0f);
}

TEST(Vector3, TextFormUsesTwoDecimalsAndInvariantCulture) {
    // 0.125 is an exact tie and goes to the even digit, giving 0.12.
    EXPECT_EQ(Vector3(1, -2.004f, 0.125f).ToString(), "(1.00, -2.00, 0.12)");
    // A negative value that rounds to zero is printed without its minus sign.
    EXPECT_EQ(Vector3(0.375f, -0.375f, 2.5f).ToString("F0"), "(0, 0, 2)");
    EXPECT_EQ(Vector3(-0.001f, 0, 1234.5f).ToString(), "(0.00, 0.00, 1234.50)");
    EXPECT_EQ(Vector3(1.5f, 2, 3).ToString("F0"), "(2, 2, 3)");
    EXPECT_EQ(Vector2(0.5f, 10).ToString(), "(0.50, 10.00)");
    EXPECT_EQ(Vector4(1, 2, 3, 4).ToString(), "(1.00, 2.00, 3.00, 4.00)");
    EXPECT_EQ(Vector2Int(-3, 12).ToString(), "(-3, 12)");
    // D2 pads integers with leading zeros to two digits.
    EXPECT_EQ(Vector3Int(1, 2, 3).ToString("D2"), "(01, 02, 03)");
}
