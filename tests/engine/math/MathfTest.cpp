/*
 * Pins down the scalar math helpers at the places where implementations tend to differ: negative
 * input, wrap-around, ties, overflow and empty ranges. Most tests run a table of inputs and
 * expected results through one or two functions. The smoothing test instead feeds each result back
 * in as the next frame's input and checks the whole path, not just its end.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

using namespace engine;

TEST(Mathf, ConstantsAreSinglePrecision) {
    EXPECT_EQ(Mathf::PI, 3.1415927f);
    EXPECT_FLOAT_EQ(Mathf::Rad2Deg, 57.29578f);
    EXPECT_FLOAT_EQ(Mathf::Deg2Rad * 180.0f, Mathf::PI);
    // Epsilon is the smallest subnormal float, not the machine epsilon, so the check against zero
    // would fail if the processor flushed subnormals to zero.
    EXPECT_EQ(Mathf::Epsilon, std::numeric_limits<float>::denorm_min());
    EXPECT_GT(Mathf::Epsilon, 0.0f);
}

TEST(Mathf, RepeatPingPongDeltaAngle) {
    struct Case { float t, length, repeat, pingPong; };
    // Repeat wraps upwards for negative input: -1 with length 3 gives 2. PingPong folds a period
    // of twice the length: 7.5 wraps to 1.5 in a period of 6, and -1 wraps to 5, which folds back
    // to 1.
    const Case cases[] = {
        {0.0f, 3.0f, 0.0f, 0.0f},   {1.0f, 3.0f, 1.0f, 1.0f},    {4.0f, 3.0f, 1.0f, 2.0f},
        {7.5f, 3.0f, 1.5f, 1.5f},   {-1.0f, 3.0f, 2.0f, 1.0f},   {-4.0f, 3.0f, 2.0f, 2.0f},
        {3.0f, 3.0f, 0.0f, 3.0f},   {6.0f, 3.0f, 0.0f, 0.0f},    {-0.5f, 1.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat) << "Repeat(" << c.t << ")";
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong) << "PingPong(" << c.t << ")";
    }

    struct Angle { float current, target, delta; };
    // Differences lie above -180 and up to 180 inclusive, so both 180 and -180 read as 180. From
    // -30 to -400 is -370, which wraps to -10.
    const Angle angles[] = {
        {0, 90, 90},     {0, 270, -90},   {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
        {0, -180, 180},  {-90, 90, 180},  {720, 45, 45},  {0, -190, 170}, {-30, -400, -10},
    };
    for (const Angle& a : angles)
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(a.current, a.target), a.delta) << a.current << " -> " << a.target;

    // The result is not wrapped: 350 plus half of the 20 degree difference is 360, not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f);
    // A step larger than the remaining 20 degrees returns the target as it was given, 10 and not
    // 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 50), 10.0f);
}

// The tolerance is the larger of 1e-6 times the bigger magnitude and 8 times Epsilon. Against zero
// the relative part shrinks with the other value, so even 1e-30 counts as different.
TEST(Mathf, ApproximatelyUsesRelativeAndAbsoluteFloors) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0f + 2e-6f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));   // relative: 1e-6 * 1e6 = 1
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon * 7));
    EXPECT_FALSE(Mathf::Approximately(0.0f, Mathf::Epsilon * 8)); // strict <
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_FALSE(Mathf::Approximately(-1.0f, 1.0f));
}

TEST(Mathf, RoundingHalvesToEvenAndSaturatingIntConversions) {
    struct Case { float in, out; };
    // At 8388609, just above 2^23, floats have no fraction bits left; adding 0.5 and taking the
    // floor would give 8388610. The integer -0 is plain 0, so the sign of a zero result is not
    // checked.
    const Case cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, -0}, {-1.5f, -2},
                          {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {8388609.0f, 8388609.0f}};
    for (const Case& c : cases) EXPECT_EQ(Mathf::Round(c.in), c.out) << c.in;
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(-3.5f), -4);
    EXPECT_EQ(Mathf::FloorToInt(-0.1f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.9f), 0);
    // Infinity, NaN and values too large for an int all give INT_MIN, even on the positive side.
    // 2147483647.9 still fits because the fraction is dropped first.
    EXPECT_EQ(Mathf::FloorToInt(Mathf::Infinity), INT_MIN);
    EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), INT_MIN);
    EXPECT_EQ(TruncateToInt32(2147483647.9), 2147483647);
    EXPECT_EQ(TruncateToInt32(2147483648.0), INT_MIN);
    EXPECT_EQ(TruncateToInt32(-2147483648.5), INT_MIN);
    EXPECT_EQ(TruncateToInt32(-7.9), -7);
}

TEST(Mathf, ScalarHelpers) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp01(-1.0f), 0.0f);
    EXPECT_EQ(Mathf::Lerp(0, 10, 2), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20.0f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    // An empty range gives 0 instead of dividing by zero. In the reversed range below, (25 - 20) /
    // (10 - 20) is -0.5, which clamps to 0.
    EXPECT_EQ(Mathf::InverseLerp(10, 10, 15), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(20, 10, 25), 0.0f);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3.0f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 2.0f), 10.0f);
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
    EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
    // The positive counterpart of INT_MIN does not fit in an int, so the value comes back
    // unchanged and still negative.
    EXPECT_EQ(Mathf::Abs(INT_MIN), INT_MIN);
    EXPECT_EQ(Mathf::NextPowerOfTwo(33), 64);
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
}

TEST(Mathf, SmoothDampConvergesWithoutOvershootAndHonoursMaxSpeed) {
    for (float target : {10.0f, -10.0f}) {
        float value = 0, velocity = 0;
        float previousDistance = std::abs(target);
        for (int frame = 0; frame < 300; ++frame) {
            value = Mathf::SmoothDamp(value, target, velocity, 0.3f, 1.0f / 60.0f);
            float distance = std::abs(target - value);
            ASSERT_LE(distance, previousDistance) << "frame " << frame;
            // Multiplying by the target's sign lets one comparison catch overshoot in both
            // directions.
            ASSERT_LE(value * Mathf::Sign(target), std::abs(target)) << "overshoot at frame " << frame;
            previousDistance = distance;
        }
        EXPECT_NEAR(value, target, 1e-3f);
    }

    float value = 0, velocity = 0;
    for (int i = 0; i < 10; ++i) {
        float before = value;
        // With six arguments the fifth is the speed limit and the last the time step; the shorter
        // call above passes the time step fifth. No step may exceed 2.0 * 0.1 = 0.2, plus
        // rounding.
        value = Mathf::SmoothDamp(value, 100, velocity, 0.1f, 2.0f, 0.1f);
        EXPECT_LE(value - before, 2.0f * 0.1f + 1e-4f);
    }

    // A zero step at rest on the target keeps a finite velocity.
    velocity = 0;
    EXPECT_EQ(Mathf::SmoothDamp(5, 5, velocity, 0.2f, 0.0f), 5.0f);
    EXPECT_EQ(velocity, 0.0f);

    // The angle form takes the short way round.
    float angle = 350, angularVelocity = 0;
    for (int i = 0; i < 200; ++i) angle = Mathf::SmoothDampAngle(angle, 10, angularVelocity, 0.2f, 1.0f / 60.0f);
    EXPECT_NEAR(Mathf::DeltaAngle(angle, 10), 0.0f, 1e-2f);
    // The angle climbs through 360 towards 370 rather than falling to 10, which is why the line
    // above compares on the circle.
    EXPECT_GT(angle, 350.0f);
}
