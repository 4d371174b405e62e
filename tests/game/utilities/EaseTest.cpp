/*
 * Compares the easing functions with reference values and pins down their behaviour at the ends,
 * at one half and outside the range from 0 to 1. GetStep is the checked way in: it limits the
 * step, warns when it had to, and then picks the curve by its enum value. The functions for single
 * curves can also be called directly and then skip that check. Warnings are read from a log
 * capture, which has to exist before the calls it observes.
 */
#include "game/utilities/Interpolation.h"

#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Vellora::ZRT::Ease;
using Vellora::ZRT::Interpolation;

namespace {

// One curve with its expected results. The order of the values has to match the `ts` array in the
// test, because they are paired by index.
struct CurveRow {
    Ease ease;
    std::vector<float> values; // at t = 0, 0.2, 0.5, 0.7, 1
};

// Reference values from the published double-precision forms of the curves.
const std::vector<CurveRow> kCurves = {
    {Ease::Linear, {0.0f, 0.2f, 0.5f, 0.7f, 1.0f}},
    {Ease::InSine, {0.0f, 0.04894348f, 0.2928932f, 0.5460095f, 1.0f}},
    {Ease::OutSine, {0.0f, 0.309017f, 0.7071068f, 0.8910065f, 1.0f}},
    {Ease::InOutSine, {0.0f, 0.0954915f, 0.5f, 0.7938926f, 1.0f}},
    {Ease::InQuad, {0.0f, 0.04f, 0.25f, 0.49f, 1.0f}},
    {Ease::OutQuad, {0.0f, 0.36f, 0.75f, 0.91f, 1.0f}},
    {Ease::InOutQuad, {0.0f, 0.08f, 0.5f, 0.82f, 1.0f}},
    {Ease::InCubic, {0.0f, 0.008f, 0.125f, 0.343f, 1.0f}},
    {Ease::OutCubic, {0.0f, 0.488f, 0.875f, 0.973f, 1.0f}},
    {Ease::InOutCubic, {0.0f, 0.032f, 0.5f, 0.892f, 1.0f}},
    {Ease::InQuart, {0.0f, 0.0016f, 0.0625f, 0.2401f, 1.0f}},
    {Ease::OutQuart, {0.0f, 0.5904f, 0.9375f, 0.9919f, 1.0f}},
    {Ease::InOutQuart, {0.0f, 0.0128f, 0.5f, 0.9352f, 1.0f}},
    {Ease::InQuint, {0.0f, 0.00032f, 0.03125f, 0.16807f, 1.0f}},
    {Ease::OutQuint, {0.0f, 0.67232f, 0.96875f, 0.99757f, 1.0f}},
    {Ease::InOutQuint, {0.0f, 0.00512f, 0.5f, 0.96112f, 1.0f}},
    {Ease::InExpo, {0.0f, 0.00390625f, 0.03125f, 0.125f, 1.0f}},
    {Ease::OutExpo, {0.0f, 0.75f, 0.96875f, 0.9921875f, 1.0f}},
    {Ease::InOutExpo, {0.0f, 0.0078125f, 0.5f, 0.96875f, 1.0f}},
    {Ease::InCirc, {0.0f, 0.0202041f, 0.1339746f, 0.2858572f, 1.0f}},
    {Ease::OutCirc, {0.0f, 0.6f, 0.8660254f, 0.9539392f, 1.0f}},
    {Ease::InOutCirc, {0.0f, 0.04174243f, 0.5f, 0.9f, 1.0f}},
    {Ease::InBack, {0.0f, -0.04645056f, -0.0876975f, 0.09286774f, 1.0f}},
    {Ease::OutBack, {0.0f, 0.7058022f, 1.087697f, 1.0802f, 1.0f}},
    {Ease::InOutBack, {0.0f, -0.09255566f, 0.5f, 1.078833f, 1.0f}},
    {Ease::InElastic, {0.0f, -0.001953125f, -0.015625f, 0.125f, 1.0f}},
    {Ease::OutElastic, {0.0f, 1.125f, 1.015625f, 1.003906f, 1.0f}},
    {Ease::InOutElastic, {0.0f, -0.00390625f, 0.5f, 0.9760611f, 1.0f}},
    {Ease::InBounce, {0.0f, 0.06f, 0.234375f, 0.319375f, 1.0f}},
    {Ease::OutBounce, {0.0f, 0.3025f, 0.765625f, 0.930625f, 1.0f}},
    {Ease::InOutBounce, {0.0f, 0.11375f, 0.5f, 0.955f, 1.0f}},
    {Ease::InOutSineInverse, {0.0f, 0.2951672f, 0.5f, 0.6309899f, 1.0f}},
    {Ease::InOutSineInverseSmooth, {0.0f, 0.0954915f, 0.5f, 0.7938926f, 1.0f}},
    {Ease::InOutQuadInverse, {0.0f, 0.3162278f, 0.5f, 0.6127017f, 1.0f}},
    {Ease::InOutCubicInverse, {0.0f, 0.3684031f, 0.5f, 0.5782837f, 1.0f}},
    {Ease::InOutQuartInverse, {0.0f, 0.3976354f, 0.5f, 0.5599441f, 1.0f}},
    {Ease::InOutQuintInverse, {0.0f, 0.08192f, 0.5f, 0.58192f, 1.0f}},
    {Ease::InOutExpoInverse, {0.0f, 0.0625f, 0.5f, 0.5625f, 1.0f}},
    {Ease::InOutCircInverse, {0.0f, 0.1f, 0.5f, 0.6f, 1.0f}},
    {Ease::InOutBackInverse, {0.0f, 0.0449629f, 0.5f, 0.5449629f, 1.0f}},
    {Ease::InOutElasticInverse, {0.0f, -0.05873079f, 0.5f, 0.4412692f, 1.0f}},
    {Ease::InOutBounceInverse, {0.0f, 0.174375f, 0.5f, 0.674375f, 1.0f}},
    {Ease::InOutSineUpsidedown, {1.0f, 0.9045085f, 0.5f, 0.2061074f, 0.0f}},
    {Ease::InOutSineInverseBoomerang, {0.5f, 0.7938926f, 1.0f, 0.9045085f, 0.5f}},
    {Ease::InOutQuadInverseBoomerang, {0.5f, 0.82f, 1.0f, 0.92f, 0.5f}},
    {Ease::SmoothStep, {0.0f, 0.104f, 0.5f, 0.784f, 1.0f}},
    {Ease::SmootherStep, {0.0f, 0.05792f, 0.5f, 0.83692f, 1.0f}},
};

} // namespace

TEST(EaseCurves, EveryCurveMatchesItsReferenceValues) {
    engine::LogCapture log;
    // 0.2 and 0.7 lie on either side of one half, so both branches of the in-out curves are
    // covered, and 0.5 is where they meet.
    const float ts[] = {0.0f, 0.2f, 0.5f, 0.7f, 1.0f};
    // Has to be changed together with the table when a curve is added, and asserts that no row was
    // lost.
    ASSERT_EQ(kCurves.size(), 47u);
    for (const auto& row : kCurves)
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(Interpolation::GetStep(ts[i], row.ease), row.values[i], 2e-6f)
                << "curve " << static_cast<int>(row.ease) << " at t = " << ts[i];
    // Every step is in range and every curve is known, so a warning here would mean a curve that
    // falls through to the fallback.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0u);
}

TEST(EaseCurves, ExactEndsAndTheSecondBranchAtOneHalf) {
    // Compared exactly, without a tolerance. The formula 2^(10t - 10), which fits the table's
    // inner values, would give about 0.00098 at 0, so the ends need cases of their own.
    EXPECT_EQ(Interpolation::GetStep(0.0f, Ease::InExpo), 0.0f);
    EXPECT_EQ(Interpolation::GetStep(1.0f, Ease::OutExpo), 1.0f);
    EXPECT_EQ(Interpolation::GetStep(0.5f, Ease::InOutExpo), 0.5f);
    EXPECT_EQ(Interpolation::GetStep(0.5f, Ease::InOutQuad), 0.5f);
    EXPECT_EQ(Interpolation::GetStep(0.0f, Ease::InElastic), 0.0f);
    EXPECT_EQ(Interpolation::GetStep(1.0f, Ease::InOutElastic), 1.0f);
    // For these curves the second half repeats the first, raised by 0.5: InOutCircInverse gives
    // 0.1 at 0.2 and 0.6 at 0.7. At exactly 0.5 the second branch has to apply and start from 0.5.
    for (Ease e : {Ease::InOutQuintInverse, Ease::InOutExpoInverse, Ease::InOutCircInverse, Ease::InOutBackInverse,
                   Ease::InOutElasticInverse, Ease::InOutBounceInverse})
        EXPECT_FLOAT_EQ(Interpolation::GetStep(0.5f, e), 0.5f) << static_cast<int>(e);
}

TEST(EaseCurves, OvershootingCurvesAreNotClamped) {
    // GetStep limits the step that goes in, not the result, so callers have to cope with values
    // below 0 or above 1. OutBack gives about 1.08 at 0.7 and InBack about -0.046 at 0.2.
    EXPECT_GT(Interpolation::GetStep(0.7f, Ease::OutBack), 1.0f);
    EXPECT_LT(Interpolation::GetStep(0.2f, Ease::InBack), 0.0f);
    EXPECT_GT(Interpolation::GetStep(0.2f, Ease::OutElastic), 1.0f);
    // The per-curve functions skip the range test; only the smooth steps clamp.
    EXPECT_FLOAT_EQ(Interpolation::EaseInQuad(2.0f), 4.0f);
    // Here the input is limited first: 2 is treated as 1 and, below, -1 as 0.
    EXPECT_FLOAT_EQ(Interpolation::SmoothStep(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(Interpolation::SmootherStep(-1.0f), 0.0f);
}

TEST(EaseCurves, OutOfRangeStepsAndUnknownCurvesWarnOnEveryCall) {
    engine::LogCapture log;
    // The step is pulled to the nearer end before the curve is applied, so 1.2 gives the curve's
    // value at 1. The two equal messages show that repeated warnings are not merged.
    EXPECT_EQ(Interpolation::GetStep(1.2f, Ease::Linear), 1.0f);
    EXPECT_EQ(Interpolation::GetStep(-0.1f, Ease::OutQuad), 0.0f);
    EXPECT_EQ(log.Messages(engine::LogType::Warning),
              (std::vector<std::string>{"Step is not in 0\u20131 range", "Step is not in 0\u20131 range"}));
    log.Clear();
    // The table's 47 curves have the values 0 to 46, so 47 is the first unknown one. An unknown
    // curve returns the step itself, as Linear would.
    EXPECT_FLOAT_EQ(Interpolation::GetStep(0.3f, static_cast<Ease>(47)), 0.3f);
    // Both faults at once: the range is checked first, so 1.5 becomes 1 before the unknown curve
    // hands it back, and the warnings come in that order.
    EXPECT_EQ(Interpolation::GetStep(1.5f, static_cast<Ease>(-1)), 1.0f);
    EXPECT_EQ(log.Messages(engine::LogType::Warning),
              (std::vector<std::string>{"Interpolation type not implemented", "Step is not in 0\u20131 range",
                                        "Interpolation type not implemented"}));
}

TEST(EaseCurves, FlashCurvesRiseAndFallEightTimes) {
    struct Row {
        float t, flash, inFlash, outFlash, inOutFlash;
    };
    // The range is split into 16 segments of 1/16, rising and falling in turn, with peaks at odd
    // sixteenths: 1/16 is the first and 15/16 the eighth. 1/32 and 3/32 are the middles of the
    // first rise and fall, so they share the same values: 0.5 for the straight form, 1 - cos(45°),
    // about 0.293, for the in form, and sin(45°), about 0.707, for the out form.
    const Row rows[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f / 32.0f, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f), 0.70710677f, 0.5f},
        {1.0f / 16.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {3.0f / 32.0f, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f), 0.70710677f, 0.5f},
        {0.125f, 0.0f, 0.0f, 0.0f, 0.0f},
        {15.0f / 16.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& r : rows) {
        // The flash functions are called directly, since they are not among the curves of the
        // table above.
        EXPECT_NEAR(Interpolation::Flash(r.t), r.flash, 1e-5f) << r.t;
        EXPECT_NEAR(Interpolation::InFlash(r.t), r.inFlash, 1e-5f) << r.t;
        EXPECT_NEAR(Interpolation::OutFlash(r.t), r.outFlash, 1e-5f) << r.t;
        EXPECT_NEAR(Interpolation::InOutFlash(r.t), r.inOutFlash, 1e-5f) << r.t;
    }
    // Past the end the last falling segment goes on.
    EXPECT_NEAR(Interpolation::Flash(1.0625f), -1.0f, 1e-5f);
}
