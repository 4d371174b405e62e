/*
 * Maps a step to an eased step through closed formulas that keep no state. GetStep is the guarded
 * entry: it brings the step into 0..1, then dispatches on the curve number to one function. Most
 * In, Out and InOut families share one shape, where Out is In mirrored about the centre and InOut
 * joins two half-size copies at 0.5. The later Inverse curves are either solved directly or built
 * by InvertEase from an InOut curve. Results are not clamped, so the back and elastic curves leave
 * 0..1 on purpose.
 */
#include "game/utilities/Interpolation.h"

#include "engine/log/Log.h"
#include "framework/tweens/EasingFunctions.h"

#include <cmath>

namespace Vellora::ZRT {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float c1 = 1.70158f;
// Equals c1 + 1, which makes EaseInBack end on exactly c3 - c1 = 1. Change the two together.
constexpr float c3 = 2.70158f;
constexpr float c2 = 2.5949094f;
constexpr float c2p1 = 3.5949094f;
constexpr float c2p1x2 = 7.189819f;
// 2 pi / 3: one sine period per 3 units of 10t, or 0.3 of the step.
constexpr float c4 = 2.0943952f;
// 2 pi / 4.5: one sine period per 4.5 units of 20t, or 0.225 of the step.
constexpr float c5 = 1.3962635f;

// 2.75 squared, so the first arc, kBounce * t * t, reaches 1 just at t = 1 / 2.75. T1 to T3 are
// where the arcs meet; O1 to O3 are the lowest points of the later arcs, midway between their
// ends.
constexpr float kBounce = 7.5625f;
constexpr float kBounceT1 = 1.0f / 2.75f;
constexpr float kBounceT2 = 2.0f / 2.75f;
constexpr float kBounceT3 = 2.5f / 2.75f;
constexpr float kBounceO1 = 1.5f / 2.75f;
constexpr float kBounceO2 = 2.25f / 2.75f;
constexpr float kBounceO3 = 2.625f / 2.75f;

// Single-precision maths the way the curves were tuned: evaluated in double and
// rounded once to float.
float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float Acos(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
float Sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }
float Pow(float x, float p) { return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(p))); }
// A value that is not a number fails both tests and is returned as it is.
float Clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

} // namespace

float Interpolation::GetStep(float step, Ease ease) {
    // Not-a-number steps fail both comparisons, so they reach the curve without a warning.
    if (step < 0.0f || step > 1.0f) {
        engine::Debug::LogWarning("Step is not in 0\u20131 range");
        step = Clamp(step, 0.0f, 1.0f);
    }
    const float t = step;
    // There is no default case: a stored number that matches no enumerator drops out of the switch
    // to the warning below it. A new enumerator needs its own case here, or it acts as linear.
    switch (ease) {
    case Ease::Linear: return Linear(t);
    case Ease::InSine: return EaseInSine(t);
    case Ease::OutSine: return EaseOutSine(t);
    case Ease::InOutSine: return EaseInOutSine(t);
    case Ease::InQuad: return EaseInQuad(t);
    case Ease::OutQuad: return EaseOutQuad(t);
    case Ease::InOutQuad: return EaseInOutQuad(t);
    case Ease::InCubic: return EaseInCubic(t);
    case Ease::OutCubic: return EaseOutCubic(t);
    case Ease::InOutCubic: return EaseInOutCubic(t);
    case Ease::InQuart: return EaseInQuart(t);
    case Ease::OutQuart: return EaseOutQuart(t);
    case Ease::InOutQuart: return EaseInOutQuart(t);
    case Ease::InQuint: return EaseInQuint(t);
    case Ease::OutQuint: return EaseOutQuint(t);
    case Ease::InOutQuint: return EaseInOutQuint(t);
    case Ease::InExpo: return EaseInExpo(t);
    case Ease::OutExpo: return EaseOutExpo(t);
    case Ease::InOutExpo: return EaseInOutExpo(t);
    case Ease::InCirc: return EaseInCirc(t);
    case Ease::OutCirc: return EaseOutCirc(t);
    case Ease::InOutCirc: return EaseInOutCirc(t);
    case Ease::InBack: return EaseInBack(t);
    case Ease::OutBack: return EaseOutBack(t);
    case Ease::InOutBack: return EaseInOutBack(t);
    case Ease::InElastic: return EaseInElastic(t);
    case Ease::OutElastic: return EaseOutElastic(t);
    case Ease::InOutElastic: return EaseInOutElastic(t);
    case Ease::InBounce: return EaseInBounce(t);
    case Ease::OutBounce: return EaseOutBounce(t);
    case Ease::InOutBounce: return EaseInOutBounce(t);
    case Ease::InOutSineInverse: return EaseInOutSineInverse(t);
    case Ease::InOutSineInverseSmooth: return EaseInOutSineInverseSmooth(t);
    case Ease::InOutQuadInverse: return EaseInOutQuadInverse(t);
    case Ease::InOutCubicInverse: return EaseInOutCubicInverse(t);
    case Ease::InOutQuartInverse: return EaseInOutQuartInverse(t);
    case Ease::InOutQuintInverse: return EaseInOutQuintInverse(t);
    case Ease::InOutExpoInverse: return EaseInOutExpoInverse(t);
    case Ease::InOutCircInverse: return EaseInOutCircInverse(t);
    case Ease::InOutBackInverse: return EaseInOutBackInverse(t);
    case Ease::InOutElasticInverse: return EaseInOutElasticInverse(t);
    case Ease::InOutBounceInverse: return EaseInOutBounceInverse(t);
    case Ease::InOutSineUpsidedown: return EaseInOutSineUpsidedown(t);
    case Ease::InOutSineInverseBoomerang: return EaseInOutSineInverseBoomerang(t);
    case Ease::InOutQuadInverseBoomerang: return EaseInOutQuadInverseBoomerang(t);
    case Ease::SmoothStep: return SmoothStep(t);
    case Ease::SmootherStep: return SmootherStep(t);
    }
    engine::Debug::LogWarning("Interpolation type not implemented");
    return t;
}

float Interpolation::Linear(float t) { return t; }

float Interpolation::SmoothStep(float t) {
    float c = Clamp(t, 0.0f, 1.0f);
    // Slope is 0 at both ends: 0.25 gives 0.0625 * 2.5 = 0.15625.
    return c * c * (3.0f - 2.0f * c);
}

float Interpolation::SmootherStep(float t) {
    float c = Clamp(t, 0.0f, 1.0f);
    // Both slope and curvature are 0 at the ends, so it starts more gently than SmoothStep: 0.25
    // gives about 0.1035.
    return c * c * c * (c * (6.0f * c - 15.0f) + 10.0f);
}

float Interpolation::EaseInSine(float t) { return 1.0f - Cos(t * kHalfPi); }
float Interpolation::EaseOutSine(float t) { return Sin(t * kHalfPi); }
// The cosine runs from 1 to -1, so the bracket runs from 0 to -2 and the factor turns that into 0
// to 1.
float Interpolation::EaseInOutSine(float t) { return (Cos(kPi * t) - 1.0f) * -0.5f; }

float Interpolation::EaseInQuad(float t) { return t * t; }
float Interpolation::EaseOutQuad(float t) {
    // The square is taken of the distance left to the end, which mirrors EaseInQuad: 0.25 gives 1
    // - 0.5625 = 0.4375.
    float u = 1.0f - t;
    return 1.0f - u * u;
}
// The first half is EaseInQuad at double speed and half height; the second is its mirror, measured
// back from the end. 0.25 gives 0.125, 0.75 gives 0.875, and both formulas give 0.5 in the middle.
// The cubic, quartic and quintic versions differ only in the power.
float Interpolation::EaseInOutQuad(float t) {
    if (t < 0.5f) {
        float a = 2.0f * t;
        return a * a * 0.5f;
    }
    float a = 2.0f * (1.0f - t);
    return 1.0f - a * a * 0.5f;
}

float Interpolation::EaseInCubic(float t) { return t * t * t; }
float Interpolation::EaseOutCubic(float t) {
    float u = 1.0f - t;
    return 1.0f - u * u * u;
}
float Interpolation::EaseInOutCubic(float t) {
    if (t < 0.5f) {
        float a = 2.0f * t;
        return a * a * a * 0.5f;
    }
    float a = 2.0f * (1.0f - t);
    return 1.0f - a * a * a * 0.5f;
}

float Interpolation::EaseInQuart(float t) { return t * t * t * t; }
float Interpolation::EaseOutQuart(float t) {
    float u = 1.0f - t;
    return 1.0f - u * u * u * u;
}
float Interpolation::EaseInOutQuart(float t) {
    if (t < 0.5f) {
        float a = 2.0f * t;
        return a * a * a * a * 0.5f;
    }
    float a = 2.0f * (1.0f - t);
    return 1.0f - a * a * a * a * 0.5f;
}

float Interpolation::EaseInQuint(float t) { return t * t * t * t * t; }
float Interpolation::EaseOutQuint(float t) {
    float u = 1.0f - t;
    return 1.0f - u * u * u * u * u;
}
float Interpolation::EaseInOutQuint(float t) {
    if (t < 0.5f) {
        float a = 2.0f * t;
        return a * a * a * a * a * 0.5f;
    }
    float a = 2.0f * (1.0f - t);
    return 1.0f - a * a * a * a * a * 0.5f;
}

// The power alone would give 1/1024 at t = 0, so the start is pinned to 0.
float Interpolation::EaseInExpo(float t) { return t == 0.0f ? 0.0f : Pow(2.0f, 10.0f * (t - 1.0f)); }
float Interpolation::EaseOutExpo(float t) {
    float u = 1.0f - t;
    // Without this test the curve would end at 1 - 1/1024 instead of 1.
    if (t == 1.0f || u == 0.0f) return 1.0f;
    return 1.0f - Pow(2.0f, 10.0f * (u - 1.0f));
}
float Interpolation::EaseInOutExpo(float t) {
    if (t < 0.5f) {
        float a = 2.0f * t;
        // Pins the start as EaseInExpo does; the unpinned value would be 1/2048. The test on u
        // below does the same for the end.
        if (a == 0.0f) return 0.0f;
        return Pow(2.0f, 10.0f * (a - 1.0f)) * 0.5f;
    }
    float u = 2.0f * (1.0f - t);
    if (u == 0.0f) return 1.0f;
    return 1.0f - Pow(2.0f, 10.0f * (u - 1.0f)) * 0.5f;
}

// A quarter circle: 0.6 gives 1 - 0.8 = 0.2. Called directly with t beyond 1, the root's argument
// turns negative and the result is not a number.
float Interpolation::EaseInCirc(float t) { return 1.0f - Sqrt(1.0f - t * t); }
float Interpolation::EaseOutCirc(float t) {
    float u = t - 1.0f;
    return Sqrt(1.0f - u * u);
}
float Interpolation::EaseInOutCirc(float t) {
    if (t < 0.5f) {
        float a = 2.0f * t;
        return (1.0f - Sqrt(1.0f - a * a)) * 0.5f;
    }
    float a = 2.0f - 2.0f * t;
    return (Sqrt(1.0f - a * a) + 1.0f) * 0.5f;
}

// Dips below 0 before rising: 0.5 gives about -0.088. EaseOutBack mirrors this and passes 1 by as
// much, so callers must accept values outside 0..1.
float Interpolation::EaseInBack(float t) { return c3 * t * t * t - c1 * t * t; }
float Interpolation::EaseOutBack(float t) {
    float u = t - 1.0f;
    return c1 * u * u + (c3 * u * u * u + 1.0f);
}
float Interpolation::EaseInOutBack(float t) {
    if (t < 0.5f) {
        // With a = 2t, c2p1x2 * t is c2p1 * a, the same cubic as in the second half. At t = 0.5 it
        // comes to (c2p1 - c2) * 0.5 = 0.5.
        float a = 2.0f * t;
        return a * a * (c2p1x2 * t - c2) * 0.5f;
    }
    float a = 2.0f * t - 2.0f;
    return (a * a * (c2p1 * a + c2) + 2.0f) * 0.5f;
}

float Interpolation::EaseInElastic(float t) {
    // The formula would start at about -0.0005, so the start is pinned. EaseOutElastic likewise
    // needs its test at 1, where it would end at about 1.0005.
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    return Sin((10.0f * t - 10.75f) * -c4) * Pow(2.0f, 10.0f * t - 10.0f);
}
float Interpolation::EaseOutElastic(float t) {
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    return Pow(2.0f, -10.0f * t) * Sin((10.0f * t - 0.75f) * c4) + 1.0f;
}
float Interpolation::EaseInOutElastic(float t) {
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    float a = 20.0f * t;
    // The offset 11.125 puts the sine at -1 when t = 0.5 (a = 10), so the two halves both give 0.5
    // there and join without a jump.
    float s = Sin((a - 11.125f) * c5);
    if (t < 0.5f) return Pow(2.0f, a - 10.0f) * s * -0.5f;
    return Pow(2.0f, 10.0f - a) * s * 0.5f + 1.0f;
}

// Four parabolas of equal steepness, each shifted to its own low point and raised so that it meets
// its neighbour at 1. The second is 0.5 / 2.75 wide on either side of its low point, which adds
// 0.25 to 0.75; the next ones add 0.0625 and 0.015625.
float Interpolation::EaseOutBounce(float t) {
    if (t < kBounceT1) return kBounce * t * t;
    if (t < kBounceT2) {
        float u = t - kBounceO1;
        return kBounce * u * u + 0.75f;
    }
    if (t < kBounceT3) {
        float u = t - kBounceO2;
        return kBounce * u * u + 0.9375f;
    }
    float u = t - kBounceO3;
    return kBounce * u * u + 0.984375f;
}
float Interpolation::EaseInBounce(float t) { return 1.0f - EaseOutBounce(1.0f - t); }
float Interpolation::EaseInOutBounce(float t) {
    // EaseInBounce squeezed into the lower half, then EaseOutBounce in the upper half.
    if (t < 0.5f) return (1.0f - EaseOutBounce(1.0f - 2.0f * t)) * 0.5f;
    return (EaseOutBounce(2.0f * t - 1.0f) + 1.0f) * 0.5f;
}

// Solves EaseInOutSine for its argument: 0.25 gives acos(0.5) / pi = 1/3. The clamp keeps acos
// inside its domain, beyond which it returns not a number.
float Interpolation::EaseInOutSineInverse(float t) { return Acos(Clamp(1.0f - 2.0f * t, -1.0f, 1.0f)) / kPi; }
// Since sin(x - pi/2) is -cos(x), this traces the same S curve as EaseInOutSine, up to rounding.
float Interpolation::EaseInOutSineInverseSmooth(float t) { return Sin((t - 0.5f) * kPi) * 0.5f + 0.5f; }
float Interpolation::EaseInOutQuadInverse(float t) {
    // Solves 2t * t for t, so it undoes EaseInOutQuad: 0.125 gives 0.25. The cubic and quartic
    // versions below solve 4t^3 and 8t^4 the same way.
    if (t < 0.5f) return Sqrt(t * 0.5f);
    return 1.0f - Sqrt((1.0f - t) * 0.5f);
}
float Interpolation::EaseInOutCubicInverse(float t) {
    if (t < 0.5f) return Pow(t * 0.25f, 0.33333334f);
    return 1.0f - Pow((1.0f - t) * 0.25f, 0.33333334f);
}
float Interpolation::EaseInOutQuartInverse(float t) {
    if (t < 0.5f) return Pow(t * 0.125f, 0.25f);
    return 1.0f - Pow((1.0f - t) * 0.125f, 0.25f);
}
// From here on InvertEase rearranges the curve instead of solving it, so feeding in a result of
// EaseInOutQuint does not give back its t.
float Interpolation::EaseInOutQuintInverse(float t) { return InvertEase(&EaseInOutQuint, t); }
float Interpolation::EaseInOutExpoInverse(float t) { return InvertEase(&EaseInOutExpo, t); }
float Interpolation::EaseInOutCircInverse(float t) { return InvertEase(&EaseInOutCirc, t); }
float Interpolation::EaseInOutBackInverse(float t) { return InvertEase(&EaseInOutBack, t); }
float Interpolation::EaseInOutElasticInverse(float t) { return InvertEase(&EaseInOutElastic, t); }
float Interpolation::EaseInOutBounceInverse(float t) { return InvertEase(&EaseInOutBounce, t); }

// Falls from 1 at t = 0 to 0 at t = 1.
float Interpolation::EaseInOutSineUpsidedown(float t) { return Sin((t - 0.5f) * -kPi) * 0.5f + 0.5f; }
// Starts at 0.5, peaks at 1 in the middle and returns to 0.5, so the end of an animation is not at
// 1. The quadratic version below has the same ends and peak.
float Interpolation::EaseInOutSineInverseBoomerang(float t) { return (Sin(t * kPi) + 1.0f) * 0.5f; }
float Interpolation::EaseInOutQuadInverseBoomerang(float t) {
    float d = t < 0.5f ? 0.5f - t : t - 0.5f;
    return 1.0f - 2.0f * d * d;
}

// Each half runs the whole curve at half height, the lower one backwards from the middle. With
// EaseInOutQuad, 0.4 gives 0.5 - 0.08 * 0.5 = 0.46. The curve passed in must give 0 at 0 and 1 at
// 1, or the halves will not meet at 0.5 and end on 0 and 1.
float Interpolation::InvertEase(EaseFunction easeFunction, float t) {
    if (t < 0.5f) return 0.5f - easeFunction(1.0f - 2.0f * t) * 0.5f;
    return easeFunction((t - 0.5f) * 2.0f) * 0.5f + 0.5f;
}

// The same eight flashes as the tween engine's curves.
float Interpolation::Flash(float t) { return KestrumGames::Tweens::EasingFunctions::Flash(t); }
float Interpolation::InFlash(float t) { return KestrumGames::Tweens::EasingFunctions::InFlash(t); }
float Interpolation::OutFlash(float t) { return KestrumGames::Tweens::EasingFunctions::OutFlash(t); }
float Interpolation::InOutFlash(float t) { return KestrumGames::Tweens::EasingFunctions::InOutFlash(t); }

} // namespace Vellora::ZRT
