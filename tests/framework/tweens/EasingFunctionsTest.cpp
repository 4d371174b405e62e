/*
 * Pins the easing curves to known values, then checks their overshoot and their behaviour at the
 * ends and the middle. Evaluate takes a time and an Ease value, and for each listed curve it must
 * return exactly what the named static function returns. The tests need no setup or order, since
 * each result depends on its arguments alone. The flash curves are the exception to the usual
 * shape: they pulse and come back to 0 at the end.
 */
#include "framework/tweens/EasingFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using KestrumGames::Tweens::Ease;
using KestrumGames::Tweens::EasingFunctions;

namespace {

struct Case {
    Ease ease;
    float t;
    float expected;
    // Largest allowed difference; 0 demands the exact float and is used where the arithmetic is
    // expected to leave no rounding error.
    float tolerance;
};

// Builds Ease values from bare numbers, here 36 and -1, to reach the fallback for values without a
// curve. That fallback gives 0, whereas Unset gives 1 even at time 0.
Ease E(int value) { return static_cast<Ease>(value); }

} // namespace

// Some values can be checked by hand. InOutCubic at 0.25 is 4 * 0.015625 = 0.0625, and OutQuart at
// 0.5 is 1 - 0.0625 = 0.9375. InOutBack at 0.25 is half of InBack at 0.5, about -0.0438, so its
// first half is the In curve at half size.
TEST(EasingFunctions, SettledValues) {
    // The exponential curves stop just short of their ends: InExpo starts at 2^-10 and OutExpo
    // finishes at 1 - 2^-10, while InOutExpo halves that gap to 2^-11. Snapping the ends to 0 or 1
    // would break these rows. Flash repeats every 1/8, so 15/16 is the top of the eighth and last
    // pulse.
    const std::vector<Case> cases = {
        {Ease::Unset, 0.3f, 1.0f, 0},
        {Ease::Unset, 0.0f, 1.0f, 0},
        {Ease::Linear, 0.3f, 0.3f, 0},
        {E(36), 0.3f, 0.0f, 0},
        {E(-1), 0.3f, 0.0f, 0},
        {Ease::InOutQuad, 0.5f, 0.5f, 0},
        {Ease::InOutCubic, 0.25f, 0.0625f, 1e-7f},
        {Ease::OutQuart, 0.5f, 0.9375f, 1e-7f},
        {Ease::InQuint, 0.5f, 0.03125f, 0},
        {Ease::InSine, 1.0f, 1.0f, 1e-7f},
        {Ease::InOutSine, 0.5f, 0.5f, 1e-7f},
        {Ease::OutBounce, 0.5f, 0.765625f, 1e-6f},
        {Ease::OutBounce, 1.0f, 1.0f, 1e-6f},
        {Ease::InBounce, 0.0f, 0.0f, 1e-6f},
        {Ease::InOutBack, 0.25f, -0.0438f, 1e-4f},
        {Ease::InBack, 0.5f, -0.0876975f, 1e-6f},
        {Ease::InCirc, 1.0f, 1.0f, 0},
        {Ease::OutCirc, 0.0f, 0.0f, 0},
        // No special cases at the ends.
        {Ease::InExpo, 0.0f, 0.0009765625f, 0},
        {Ease::OutExpo, 1.0f, 0.9990234375f, 0},
        {Ease::InOutExpo, 0.0f, 0.00048828125f, 0},
        {Ease::InOutExpo, 1.0f, 0.99951171875f, 0},
        {Ease::InOutExpo, 0.5f, 0.5f, 0},
        {Ease::OutElastic, 1.0f, 1.00048828125f, 1e-7f},
        {Ease::InElastic, 0.0f, -0.00048828125f, 1e-7f},
        // Flash pulses: 1 at each 1/16 + m/8, 0 at the block edges and at both ends.
        {Ease::Flash, 1.0f / 32.0f, 0.5f, 0},
        {Ease::Flash, 1.0f / 16.0f, 1.0f, 0},
        {Ease::Flash, 0.5f, 0.0f, 0},
        {Ease::Flash, 1.0f, 0.0f, 0},
        {Ease::Flash, 15.0f / 16.0f, 1.0f, 0},
        {Ease::InOutFlash, 1.0f / 16.0f, 1.0f, 1e-7f},
        {Ease::InOutFlash, 0.0f, 0.0f, 0},
        {Ease::InFlash, 0.0f, 0.0f, 1e-7f},
        {Ease::InFlash, 3.0f / 16.0f, 1.0f, 1e-7f},
        {Ease::InFlash, 1.0f, 0.0f, 1e-6f},
        {Ease::OutFlash, 1.0f / 16.0f, 1.0f, 1e-7f},
        {Ease::OutFlash, 0.25f, 0.0f, 1e-6f},
        {Ease::OutFlash, 1.0f, 0.0f, 1e-6f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EasingFunctions::Evaluate(c.t, c.ease), c.expected, c.tolerance)
            << "ease " << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(EasingFunctions, OvershootingCurvesLeaveTheRange) {
    float peak = 0.0f;
    // Samples at steps of 0.01 can miss the true maximum slightly, which the tolerance below
    // allows for. Dividing by a float keeps the index from being truncated to 0.
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, EasingFunctions::OutBack(i / 100.0f));
    EXPECT_NEAR(peak, 1.1f, 0.005f);
    EXPECT_LT(EasingFunctions::InBack(0.3f), 0.0f);
    EXPECT_GT(EasingFunctions::OutElastic(0.1f), 1.0f);
}

// Every curve that returns to its start or reaches its end does so, and the named
// functions agree with Evaluate.
TEST(EasingFunctions, NamedCurvesMatchEvaluateAndReachTheirEnds) {
    using Fn = float (*)(float);
    // Plain function pointers work because the curves are static members. A new curve needs a row
    // here and a higher count below; nothing else in this test would notice that it is missing.
    const std::vector<std::pair<Ease, Fn>> curves = {
        {Ease::Linear, &EasingFunctions::Linear},       {Ease::InSine, &EasingFunctions::InSine},
        {Ease::OutSine, &EasingFunctions::OutSine},     {Ease::InOutSine, &EasingFunctions::InOutSine},
        {Ease::InQuad, &EasingFunctions::InQuad},       {Ease::OutQuad, &EasingFunctions::OutQuad},
        {Ease::InOutQuad, &EasingFunctions::InOutQuad}, {Ease::InCubic, &EasingFunctions::InCubic},
        {Ease::OutCubic, &EasingFunctions::OutCubic},   {Ease::InOutCubic, &EasingFunctions::InOutCubic},
        {Ease::InQuart, &EasingFunctions::InQuart},     {Ease::OutQuart, &EasingFunctions::OutQuart},
        {Ease::InOutQuart, &EasingFunctions::InOutQuart}, {Ease::InQuint, &EasingFunctions::InQuint},
        {Ease::OutQuint, &EasingFunctions::OutQuint},   {Ease::InOutQuint, &EasingFunctions::InOutQuint},
        {Ease::InExpo, &EasingFunctions::InExpo},       {Ease::OutExpo, &EasingFunctions::OutExpo},
        {Ease::InOutExpo, &EasingFunctions::InOutExpo}, {Ease::InCirc, &EasingFunctions::InCirc},
        {Ease::OutCirc, &EasingFunctions::OutCirc},     {Ease::InOutCirc, &EasingFunctions::InOutCirc},
        {Ease::InElastic, &EasingFunctions::InElastic}, {Ease::OutElastic, &EasingFunctions::OutElastic},
        {Ease::InOutElastic, &EasingFunctions::InOutElastic}, {Ease::InBack, &EasingFunctions::InBack},
        {Ease::OutBack, &EasingFunctions::OutBack},     {Ease::InOutBack, &EasingFunctions::InOutBack},
        {Ease::InBounce, &EasingFunctions::InBounce},   {Ease::OutBounce, &EasingFunctions::OutBounce},
        {Ease::InOutBounce, &EasingFunctions::InOutBounce}, {Ease::Flash, &EasingFunctions::Flash},
        {Ease::InFlash, &EasingFunctions::InFlash},     {Ease::OutFlash, &EasingFunctions::OutFlash},
        {Ease::InOutFlash, &EasingFunctions::InOutFlash},
    };
    // Catches a row lost from the table, which the loop itself would pass over silently.
    ASSERT_EQ(curves.size(), 35u);
    for (auto [ease, fn] : curves) {
        const int value = static_cast<int>(ease);
        for (int i = 0; i <= 20; ++i) {
            const float t = i / 20.0f;
            // Compared without tolerance, so Evaluate may not use a slightly different formula
            // from the named function.
            EXPECT_EQ(EasingFunctions::Evaluate(t, ease), fn(t)) << value << " at " << t;
        }
        // Relies on the flash curves holding the highest enum values. A curve of another kind
        // numbered after them would be expected to end at 0.
        const bool isFlash = value >= static_cast<int>(Ease::Flash);
        // The tolerance can hardly be tighter: InExpo starts at 0.0009765625, just below 0.001.
        EXPECT_NEAR(fn(0.0f), 0.0f, 1e-3f) << value;
        EXPECT_NEAR(fn(1.0f), isFlash ? 0.0f : 1.0f, 1e-3f) << value;
        // Every InOut curve is half way at 0.5 (flashes are at a block edge there).
        const std::string name = std::to_string(value);
        // The list is written out by hand, so a new InOut curve is checked at its midpoint only
        // once it is added here.
        if (ease == Ease::InOutSine || ease == Ease::InOutQuad || ease == Ease::InOutCubic ||
            ease == Ease::InOutQuart || ease == Ease::InOutQuint || ease == Ease::InOutExpo ||
            ease == Ease::InOutCirc || ease == Ease::InOutBack || ease == Ease::InOutBounce ||
            ease == Ease::InOutElastic) {
            EXPECT_NEAR(fn(0.5f), 0.5f, 1e-3f) << name;
        }
    }
}
