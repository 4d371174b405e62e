/*
 * Computes the easing curves as stateless functions, with Evaluate choosing one by its enumerator.
 * The power, Expo, Circ and Back families hold a formula only in their In curve, and the templates
 * Out and InOut mirror it into the other two. Elastic and Bounce go the other way: Out holds the
 * formula and In mirrors it. Sine and the Flash curves each have formulas of their own.
 */
#include "framework/tweens/EasingFunctions.h"

#include <cmath>

namespace KestrumGames::Tweens {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// The two differ by exactly 1, which is what makes InBack(1) come out as 1.
constexpr float kBackC1 = 1.70158f;
constexpr float kBackC3 = 2.70158f;
// The elastic period, a float widened to double.
constexpr double kElasticPeriod = static_cast<double>(0.3f);

// Plays In at double speed and half height, then the same curve turned by 180 degrees. For InQuad,
// 0.25 gives 0.25 / 2 = 0.125 and 0.75 gives 1 - 0.125 = 0.875.
template <float (*In)(float)>
float InOut(float t) {
    if (t < 0.5f) return In(2.0f * t) / 2.0f;
    return 1.0f - In(2.0f * (1.0f - t)) / 2.0f;
}

template <float (*In)(float)>
float Out(float t) {
    return 1.0f - In(1.0f - t);
}

// Plain repeated multiplication; n must be at least 1, as the result starts at t.
float Power(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}

} // namespace

// There is no default label: an enumerator without a case here falls out of the switch to 0, the
// start of the change.
float EasingFunctions::Evaluate(float t, Ease ease) {
    switch (ease) {
    case Ease::Unset: return 1.0f;
    case Ease::Linear: return Linear(t);
    case Ease::InSine: return InSine(t);
    case Ease::OutSine: return OutSine(t);
    case Ease::InOutSine: return InOutSine(t);
    case Ease::InQuad: return InQuad(t);
    case Ease::OutQuad: return OutQuad(t);
    case Ease::InOutQuad: return InOutQuad(t);
    case Ease::InCubic: return InCubic(t);
    case Ease::OutCubic: return OutCubic(t);
    case Ease::InOutCubic: return InOutCubic(t);
    case Ease::InQuart: return InQuart(t);
    case Ease::OutQuart: return OutQuart(t);
    case Ease::InOutQuart: return InOutQuart(t);
    case Ease::InQuint: return InQuint(t);
    case Ease::OutQuint: return OutQuint(t);
    case Ease::InOutQuint: return InOutQuint(t);
    case Ease::InExpo: return InExpo(t);
    case Ease::OutExpo: return OutExpo(t);
    case Ease::InOutExpo: return InOutExpo(t);
    case Ease::InCirc: return InCirc(t);
    case Ease::OutCirc: return OutCirc(t);
    case Ease::InOutCirc: return InOutCirc(t);
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return InOutElastic(t);
    case Ease::InBack: return InBack(t);
    case Ease::OutBack: return OutBack(t);
    case Ease::InOutBack: return InOutBack(t);
    case Ease::InBounce: return InBounce(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOutBounce(t);
    case Ease::Flash: return Flash(t);
    case Ease::InFlash: return InFlash(t);
    case Ease::OutFlash: return OutFlash(t);
    case Ease::InOutFlash: return InOutFlash(t);
    }
    return 0.0f;
}

float EasingFunctions::Linear(float t) { return t; }

float EasingFunctions::InSine(float t) { return static_cast<float>(1.0 - std::cos(t * kPi / 2.0)); }
float EasingFunctions::OutSine(float t) { return static_cast<float>(std::sin(t * kPi / 2.0)); }
float EasingFunctions::InOutSine(float t) { return static_cast<float>(-(std::cos(kPi * t) - 1.0) / 2.0); }

float EasingFunctions::InQuad(float t) { return Power(t, 2); }
float EasingFunctions::OutQuad(float t) { return Out<InQuad>(t); }
float EasingFunctions::InOutQuad(float t) { return InOut<InQuad>(t); }
float EasingFunctions::InCubic(float t) { return Power(t, 3); }
float EasingFunctions::OutCubic(float t) { return Out<InCubic>(t); }
float EasingFunctions::InOutCubic(float t) { return InOut<InCubic>(t); }
float EasingFunctions::InQuart(float t) { return Power(t, 4); }
float EasingFunctions::OutQuart(float t) { return Out<InQuart>(t); }
float EasingFunctions::InOutQuart(float t) { return InOut<InQuart>(t); }
float EasingFunctions::InQuint(float t) { return Power(t, 5); }
float EasingFunctions::OutQuint(float t) { return Out<InQuint>(t); }
float EasingFunctions::InOutQuint(float t) { return InOut<InQuint>(t); }

// Starts at 2^-10, about 0.001, rather than 0, and reaches exactly 1 at t = 1.
float EasingFunctions::InExpo(float t) { return static_cast<float>(std::pow(2.0, 10.0 * (static_cast<double>(t) - 1.0))); }
float EasingFunctions::OutExpo(float t) { return Out<InExpo>(t); }
float EasingFunctions::InOutExpo(float t) { return InOut<InExpo>(t); }

// Needs t between -1 and 1; beyond that the root is of a negative number and the result is NaN.
float EasingFunctions::InCirc(float t) { return 1.0f - std::sqrt(1.0f - t * t); }
float EasingFunctions::OutCirc(float t) { return Out<InCirc>(t); }
float EasingFunctions::InOutCirc(float t) { return InOut<InCirc>(t); }

// A sine that dies away around 1. The quarter-period shift puts the sine at -1 when t is 0, so the
// curve starts at 0.
float EasingFunctions::OutElastic(float t) {
    const double td = t;
    return static_cast<float>(std::pow(2.0, -10.0 * td) * std::sin((td - kElasticPeriod / 4.0) * kTwoPi / kElasticPeriod) +
                              1.0);
}
float EasingFunctions::InElastic(float t) { return 1.0f - OutElastic(1.0f - t); }
float EasingFunctions::InOutElastic(float t) { return InOut<InElastic>(t); }

float EasingFunctions::InBack(float t) { return t * t * (kBackC3 * t - kBackC1); }
float EasingFunctions::OutBack(float t) { return Out<InBack>(t); }
float EasingFunctions::InOutBack(float t) { return InOut<InBack>(t); }

// Four parabolas of equal steepness that meet at height 1, where t is 1, 2 and 2.5 parts of 2.75.
// Each u is the distance from the low point of its arc, and the added constant is the height
// there. For t = 0.5, u is about -0.045 and the result 0.765625.
float EasingFunctions::OutBounce(float t) {
    constexpr float k = 7.5625f;
    if (t < 1.0f / 2.75f) return k * t * t;
    if (t < 2.0f / 2.75f) {
        float u = t - 1.5f / 2.75f;
        return k * u * u + 0.75f;
    }
    if (static_cast<double>(t) < 2.5 / 2.75) {
        float u = t - 2.25f / 2.75f;
        return k * u * u + 0.9375f;
    }
    float u = t - 2.625f / 2.75f;
    return k * u * u + 0.984375f;
}
float EasingFunctions::InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }
float EasingFunctions::InOutBounce(float t) { return InOut<InBounce>(t); }

// A triangle wave of 16 straight pieces, rising on even k and falling on odd k. The cap at 15
// makes t = 1 the end of the last fall, giving 0, instead of the start of a new piece.
float EasingFunctions::Flash(float t) {
    float k = std::floor(16.0f * t);
    if (k > 15.0f) k = 15.0f;
    float rise = 16.0f * t - k;
    return static_cast<long long>(k) % 2 == 0 ? rise : 1.0f - rise;
}

// The first sixteenth climbs from 0 to 1. After that each piece starts at a peak c, dips to 0
// halfway and returns to 1 an eighth later. At t = 1, m is 7 and c is 0.9375, so the curve stops
// in the middle of a dip, at 0.
float EasingFunctions::InFlash(float t) {
    const double td = t;
    if (td < 1.0 / 16.0) return static_cast<float>(std::cos(kPi * (8.0 * td + 1.0)) + 1.0);
    double m = std::floor((td - 1.0 / 16.0) * 8.0);
    if (m > 7.0) m = 7.0;
    const double c = 1.0 / 16.0 + m / 8.0;
    return static_cast<float>(std::cos(kPi * (8.0 * (td - c) + 0.5)) + 1.0);
}

// One half-sine arch per eighth, m being the arch number: t = 0.1875 falls in the middle of arch 1
// and gives 1.
float EasingFunctions::OutFlash(float t) {
    const double td = t;
    double m = std::floor(td * 8.0);
    if (m > 7.0) m = 7.0;
    if (m < 0.0) m = 0.0;
    return static_cast<float>(std::sin(8.0 * kPi * (td - m / 8.0)));
}

// A smooth wave with eight full periods, at 1 on odd sixteenths and at 0 on even ones.
float EasingFunctions::InOutFlash(float t) {
    return static_cast<float>(0.5 - 0.5 * std::cos(16.0 * kPi * static_cast<double>(t)));
}

} // namespace KestrumGames::Tweens
