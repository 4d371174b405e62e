/*
 * Stateless float mappings and clamps, plus an integer wrap. The clamped mappings compute the
 * plain mapping first and pass the result through ReverseSafeClamp, so a target range that runs
 * downwards works as well.
 */
#include "game/utilities/MathUtils.h"

#include <cmath>

namespace Orvane::Utilities {

namespace {
float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
} // namespace

float MathUtils::MapToRange(float toMap, float fromA, float fromB, float toA, float toB) {
    return (toMap - fromA) / (fromB - fromA) * (toB - toA) + toA;
}

// Mapping 12 from 0..10 onto 5..1 gives 1.2 * -4 + 5 = 0.2, which the clamp lifts to 1.
float MathUtils::MapToRangeClamped(float toMap, float fromA, float fromB, float toA, float toB) {
    return ReverseSafeClamp(MapToRange(toMap, fromA, fromB, toA, toB), toA, toB);
}

float MathUtils::MapToRangePower(float toMap, float power, float fromA, float fromB, float toA, float toB) {
    // A value short of fromA makes this negative (for an ascending source range), and a fractional
    // power of it is not a number.
    float normalised = (toMap - fromA) / (fromB - fromA);
    float raised = static_cast<float>(std::pow(static_cast<double>(normalised), static_cast<double>(power)));
    return raised * (toB - toA) + toA;
}

float MathUtils::MapToRangePowerClamped(float toMap, float power, float fromA, float fromB, float toA, float toB) {
    return ReverseSafeClamp(MapToRangePower(toMap, power, fromA, fromB, toA, toB), toA, toB);
}

float MathUtils::ReverseSafeClamp(float x, float low, float high) {
    if (low < high) return Clamp(x, low, high);
    if (x < high) return high;
    if (x > low) return low;
    return x;
}

int MathUtils::Wrap(int k, int n) {
    if (n == 0) return 0;
    // k % -1 is 0, and computing it can overflow for the smallest int.
    if (n == -1) return 0;
    // The remainder takes the sign of k: -1 % 5 is -1, moved up to 4.
    int r = k % n;
    return r < 0 ? r + n : r;
}

float ExtensionFloat::Remap(float value, float from1, float to1, float from2, float to2) {
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

bool ExtensionFloat::FastApproximatelyTo(float a, float b, float threshold) { return std::fabs(a - b) <= threshold; }

float ExtensionFloat::Jiggle(float a) { return a + 1.0f; }

} // namespace Orvane::Utilities
