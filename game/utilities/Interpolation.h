#pragma once
// Eased steps for scripted animations: a normalised step in 0..1 in, the eased step
// out, for one of the 47 curves of ZRT::Ease. Assets store the curve by its number.
// All arithmetic is single precision, except the flash curves (double, see below).
#include <cstdint>

namespace Vellora::ZRT {

enum class Ease : std::int32_t {
    Linear = 0,
    InSine = 1,
    OutSine = 2,
    InOutSine = 3,
    InQuad = 4,
    OutQuad = 5,
    InOutQuad = 6,
    InCubic = 7,
    OutCubic = 8,
    InOutCubic = 9,
    InQuart = 10,
    OutQuart = 11,
    InOutQuart = 12,
    InQuint = 13,
    OutQuint = 14,
    InOutQuint = 15,
    InExpo = 16,
    OutExpo = 17,
    InOutExpo = 18,
    InCirc = 19,
    OutCirc = 20,
    InOutCirc = 21,
    InBack = 22,
    OutBack = 23,
    InOutBack = 24,
    InElastic = 25,
    OutElastic = 26,
    InOutElastic = 27,
    InBounce = 28,
    OutBounce = 29,
    InOutBounce = 30,
    InOutSineInverse = 31,
    InOutSineInverseSmooth = 32,
    InOutQuadInverse = 33,
    InOutCubicInverse = 34,
    InOutQuartInverse = 35,
    InOutQuintInverse = 36,
    InOutExpoInverse = 37,
    InOutCircInverse = 38,
    InOutBackInverse = 39,
    InOutElasticInverse = 40,
    InOutBounceInverse = 41,
    InOutSineUpsidedown = 42,
    InOutSineInverseBoomerang = 43,
    InOutQuadInverseBoomerang = 44,
    SmoothStep = 45,
    SmootherStep = 46,
};

class Interpolation {
public:
    using EaseFunction = float (*)(float);

    // The eased value of `step`. A step outside 0..1 is warned about and clamped; an
    // unknown curve is warned about and answers the (clamped) step.
    static float GetStep(float step, Ease ease);

    // The curves themselves: no range test, no clamping (SmoothStep and SmootherStep
    // clamp their argument).
    static float Linear(float t);
    static float SmoothStep(float t);
    static float SmootherStep(float t);
    static float EaseInSine(float t);
    static float EaseOutSine(float t);
    static float EaseInOutSine(float t);
    static float EaseInQuad(float t);
    static float EaseOutQuad(float t);
    static float EaseInOutQuad(float t);
    static float EaseInCubic(float t);
    static float EaseOutCubic(float t);
    static float EaseInOutCubic(float t);
    static float EaseInQuart(float t);
    static float EaseOutQuart(float t);
    static float EaseInOutQuart(float t);
    static float EaseInQuint(float t);
    static float EaseOutQuint(float t);
    static float EaseInOutQuint(float t);
    static float EaseInExpo(float t);
    static float EaseOutExpo(float t);
    static float EaseInOutExpo(float t);
    static float EaseInCirc(float t);
    static float EaseOutCirc(float t);
    static float EaseInOutCirc(float t);
    static float EaseInBack(float t);
    static float EaseOutBack(float t);
    static float EaseInOutBack(float t);
    static float EaseInElastic(float t);
    static float EaseOutElastic(float t);
    static float EaseInOutElastic(float t);
    static float EaseInBounce(float t);
    static float EaseOutBounce(float t);
    static float EaseInOutBounce(float t);
    static float EaseInOutSineInverse(float t);
    static float EaseInOutSineInverseSmooth(float t);
    static float EaseInOutQuadInverse(float t);
    static float EaseInOutCubicInverse(float t);
    static float EaseInOutQuartInverse(float t);
    static float EaseInOutQuintInverse(float t);
    static float EaseInOutExpoInverse(float t);
    static float EaseInOutCircInverse(float t);
    static float EaseInOutBackInverse(float t);
    static float EaseInOutElasticInverse(float t);
    static float EaseInOutBounceInverse(float t);
    static float EaseInOutSineUpsidedown(float t);
    static float EaseInOutSineInverseBoomerang(float t);
    static float EaseInOutQuadInverseBoomerang(float t);

    // Plays an InOut curve outwards from its middle: 0.5 at t = 0.5.
    static float InvertEase(EaseFunction easeFunction, float t);

    // Eight flashes over 0..1; not reachable through GetStep. Trigonometry in double.
    static float Flash(float t);
    static float InFlash(float t);
    static float OutFlash(float t);
    static float InOutFlash(float t);
};

} // namespace Vellora::ZRT
