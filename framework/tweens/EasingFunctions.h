#pragma once
// Maps a fraction of elapsed time to the eased fraction of the change. The argument is
// not clamped. Every InOut curve sends exactly 0.5 to its second half.
//
// Unset answers 1 for every t (a tween whose ease was never set jumps to its end value
// at once); a value outside the enumeration answers 0. Expo and Elastic have no special
// cases at the ends (OutExpo(1) is 0.9990234375, OutElastic(1) 1.00048828125); InOutBack
// uses the plain overshoot on both halves and InOutElastic is InElastic on each half.
// The Flash curves pulse eight times and end where they started.
#include "framework/tweens/Ease.h"

namespace KestrumGames::Tweens {

class EasingFunctions {
public:
    static float Evaluate(float t, Ease ease);

    static float Linear(float t);
    static float InSine(float t);
    static float OutSine(float t);
    static float InOutSine(float t);
    static float InQuad(float t);
    static float OutQuad(float t);
    static float InOutQuad(float t);
    static float InCubic(float t);
    static float OutCubic(float t);
    static float InOutCubic(float t);
    static float InQuart(float t);
    static float OutQuart(float t);
    static float InOutQuart(float t);
    static float InQuint(float t);
    static float OutQuint(float t);
    static float InOutQuint(float t);
    static float InExpo(float t);
    static float OutExpo(float t);
    static float InOutExpo(float t);
    static float InCirc(float t);
    static float OutCirc(float t);
    static float InOutCirc(float t);
    static float InElastic(float t);
    static float OutElastic(float t);
    static float InOutElastic(float t);
    static float InBack(float t);
    static float OutBack(float t);
    static float InOutBack(float t);
    static float InBounce(float t);
    static float OutBounce(float t);
    static float InOutBounce(float t);
    static float Flash(float t);
    static float InFlash(float t);
    static float OutFlash(float t);
    static float InOutFlash(float t);
};

} // namespace KestrumGames::Tweens
