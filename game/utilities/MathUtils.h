#pragma once
namespace Orvane::Utilities {

// Range mappings, clamps and wraps on single-precision floats.
class MathUtils {
public:
    // Linear mapping of fromA..fromB onto toA..toB; extrapolates outside.
    static float MapToRange(float toMap, float fromA, float fromB, float toA, float toB);
    // The same, clamped into the target range whichever bound is larger.
    static float MapToRangeClamped(float toMap, float fromA, float fromB, float toA, float toB);
    // The normalised position raised to `power` before mapping.
    static float MapToRangePower(float toMap, float power, float fromA, float fromB, float toA, float toB);
    static float MapToRangePowerClamped(float toMap, float power, float fromA, float fromB, float toA, float toB);
    // Clamps into low..high, or into high..low when low is not below high (or a bound is
    // not a number).
    static float ReverseSafeClamp(float x, float low, float high);
    // k modulo n in 0..n-1 for positive n; 0 when n is 0.
    static int Wrap(int k, int n);
};

class ExtensionFloat {
public:
    // (value - from1) / (to1 - from1) * (to2 - from2) + from2.
    static float Remap(float value, float from1, float to1, float from2, float to2);
    // |a - b| <= threshold; false when any operand is not a number.
    static bool FastApproximatelyTo(float a, float b, float threshold);
    static float Jiggle(float a);
};

} // namespace Orvane::Utilities
