/*
 * Fixes the conventions of the rotation type: turning direction, Euler order, angle ranges and
 * what degenerate input yields. Most checks rotate a known axis and look where it lands, or
 * compare two rotations while ignoring the overall sign. Comparing components directly would
 * reject correct results, since a quaternion and its negation describe the same rotation.
 */
#include "engine/math/Quaternion.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

using namespace engine;
using testkit::ExpectNear;

namespace {
// For unit quaternions the dot product is 1 when they are equal and -1 when one is the negation of
// the other; both are the same rotation, hence the absolute value.
void ExpectSameRotation(Quaternion a, Quaternion b) {
    EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, 1e-5f) << a.ToString() << " vs " << b.ToString();
}
} // namespace

TEST(Quaternion, PositiveAnglesTurnClockwiseSeenFromTheAxisTip) {
    ExpectNear(Quaternion::AngleAxis(90, Vector3::up) * Vector3::forward, Vector3::right);
    ExpectNear(Quaternion::AngleAxis(90, Vector3::right) * Vector3::up, Vector3::forward);
    ExpectNear(Quaternion::AngleAxis(90, Vector3::forward) * Vector3::right, Vector3::up);
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right);
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down);
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up);
    // A zero axis is no rotation.
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero), Quaternion::identity);
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    Vector3 euler(30, 40, 50);
    // The rightmost factor acts on a vector first, so this product turns about z, then x, then y.
    // Swapping factors gives another rotation for these angles.
    Quaternion composed = Quaternion::AngleAxis(euler.y, Vector3::up) * Quaternion::AngleAxis(euler.x, Vector3::right) *
                          Quaternion::AngleAxis(euler.z, Vector3::forward);
    ExpectSameRotation(Quaternion::Euler(euler), composed);
}

TEST(Quaternion, EulerAnglesRoundTripAndReadInZeroTo360) {
    struct Case { Vector3 in, out; };
    // Negative angles read back with 360 added, as -10 gives 350, and full turns are dropped, as
    // 370 gives 10.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},          {{10, 20, 30}, {10, 20, 30}},    {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},       {{0, 0, -45}, {0, 0, 315}},      {{45, 370, 0}, {45, 10, 0}},
        {{-30, -60, -120}, {330, 300, 240}}, {{89, 10, 20}, {89, 10, 20}}, {{0, 180, 0}, {0, 180, 0}},
        {{360, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 read = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(read[i], 0.0f);
            EXPECT_LT(read[i], 360.0f);
        }
        // 0 and 360 are the same reading; compare on the circle.
        Vector3 diff(Mathf::DeltaAngle(read.x, c.out.x), Mathf::DeltaAngle(read.y, c.out.y),
                     Mathf::DeltaAngle(read.z, c.out.z));
        ExpectNear(diff, Vector3::zero, 2e-3f);
    }
    // x beyond 90 reads back as another triple for the same rotation.
    Quaternion q = Quaternion::Euler(120, 0, 0);
    ExpectNear(q.eulerAngles(), {60, 180, 180}, 2e-3f);
    ExpectSameRotation(Quaternion::Euler(q.eulerAngles()), q);
    // Straight up: gimbal lock still gives the same rotation.
    Quaternion up = Quaternion::Euler(90, 30, 20);
    ExpectSameRotation(Quaternion::Euler(up.eulerAngles()), up);
    EXPECT_EQ(Quaternion().eulerAngles(), Vector3::zero);
}

TEST(Quaternion, LookRotationPointsForwardWithUpInPlane) {
    struct Case { Vector3 forward, up, expectRight; };
    // The expected right is the cross product of up and forward: for forward (1, 0, 0) and up (0,
    // 1, 0) it is (0, 0, -1), which is back.
    const Case cases[] = {
        {Vector3::forward, Vector3::up, Vector3::right},
        {Vector3::right, Vector3::up, Vector3::back},
        {Vector3::back, Vector3::up, Vector3::left},
        {Vector3::up, Vector3::back, Vector3::right},
        {Vector3::forward, Vector3::right, Vector3::down},
    };
    for (const Case& c : cases) {
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        ExpectNear(q * Vector3::forward, c.forward);
        ExpectNear(q * Vector3::right, c.expectRight);
    }
    // Up is not perpendicular to this direction, so the rotated up must lean; the check asks only
    // that it still points upwards.
    Quaternion slanted = Quaternion::LookRotation(Vector3(1, 1, 0), Vector3::up);
    ExpectNear(slanted * Vector3::forward, Vector3(1, 1, 0).normalized());
    EXPECT_GT((slanted * Vector3::up).y, 0.0f);
    // Degenerate inputs.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    // With up parallel to forward the roll is undetermined, so only the forward direction is
    // checked.
    ExpectNear(Quaternion::LookRotation(Vector3::up, Vector3::up) * Vector3::forward, Vector3::up);
}

TEST(Quaternion, FromToRotationTurnsOneDirectionOntoTheOther) {
    // The pairs include vectors that are not unit length, which must not affect the result, and
    // exact opposites. Opposites have a zero cross product and so no unique axis; any
    // perpendicular one will do, and the test checks only the landing point and unit length.
    const Vector3 pairs[][2] = {
        {Vector3::forward, Vector3::right}, {Vector3::up, Vector3(1, 1, 1)}, {Vector3(2, 0, 0), Vector3(0, 0, -5)},
        {Vector3::forward, Vector3::back},  {Vector3::right, Vector3::left}, {Vector3::up, Vector3::up},
    };
    for (const auto& p : pairs) {
        Quaternion q = Quaternion::FromToRotation(p[0], p[1]);
        ExpectNear(q * p[0].normalized(), p[1].normalized());
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    EXPECT_FLOAT_EQ(Quaternion::Angle(Quaternion::identity, Quaternion::FromToRotation(Vector3::up, Vector3::right)),
                    90.0f);
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(Quaternion, SlerpLerpAndRotateTowards) {
    Quaternion a = Quaternion::identity, b = Quaternion::Euler(0, 90, 0);
    ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    // Slerp clamps the fraction to 1 and stops at b, while the unclamped form carries on to 180
    // degrees and also accepts negative fractions.
    ExpectSameRotation(Quaternion::Slerp(a, b, 2.0f), b);
    ExpectSameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0));
    ExpectSameRotation(Quaternion::SlerpUnclamped(a, b, -0.5f), Quaternion::Euler(0, -45, 0));
    // Halfway between unit quaternions, normalised linear and spherical interpolation agree by
    // symmetry; at other fractions, such as 0.25, they differ.
    ExpectSameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    // Takes the short way even when b is given with the opposite sign.
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    ExpectSameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0));
    // A quarter of 170 degrees is 42.5, which shows that the angle grows evenly with the fraction.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Slerp(a, Quaternion::Euler(0, 170, 0), 0.25f), a), 42.5f, 1e-3f);

    Quaternion step = Quaternion::RotateTowards(a, b, 30);
    EXPECT_NEAR(Quaternion::Angle(a, step), 30.0f, 1e-3f);
    // The limit of 200 degrees exceeds the 90 that remain, so the turn ends on b instead of
    // passing it.
    ExpectSameRotation(Quaternion::RotateTowards(a, b, 200), b);
}

TEST(Quaternion, InverseAngleDotAndEquality) {
    Quaternion q = Quaternion::Euler(10, 20, 30);
    ExpectSameRotation(q * Quaternion::Inverse(q), Quaternion::identity);
    ExpectNear(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 70, 0)), 60.0f);
    EXPECT_EQ(Quaternion::Angle(q, q), 0.0f);
    EXPECT_TRUE(q == q);
    // Equality looks at the sign, unlike the helper above, so a negated quaternion is unequal
    // although it rotates the same way.
    EXPECT_FALSE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));
    // The all-zero default rotates nothing and multiplies to zero.
    Quaternion zero;
    EXPECT_EQ(zero * Vector3(1, 2, 3), Vector3(1, 2, 3));
    EXPECT_EQ(Quaternion::Dot(zero * q, zero * q), 0.0f);
    EXPECT_EQ(Quaternion::Normalize(zero), Quaternion::identity);
    EXPECT_EQ(Quaternion::identity.ToString(), "(0.00000, 0.00000, 0.00000, 1.00000)");

    float angle;
    Vector3 axis;
    // The axis has length 2; it must be normalised without scaling the angle, and reads back as a
    // unit vector.
    Quaternion::AngleAxis(75, Vector3(0, 0, -2)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 75.0f, 1e-3f);
    ExpectNear(axis, Vector3::back);
}
