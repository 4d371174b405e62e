/*
 * Gives the engine its scalar maths as stateless functions. Conversions to int go through
 * TruncateToInt32, and the angle helpers rest on Repeat, which wraps a difference into one turn
 * before the shorter way round is chosen. The damping functions keep their progress in the
 * caller's velocity variable, so one variable must be passed back on each step of the same motion.
 */
#pragma once
// Single-precision scalar helpers with the engine's conventions: angles in degrees,
// Round halves to even, Sign(0) is 1.
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace engine {

// float/double to int as the hardware conversion does it: NaN and values outside the
// int range give INT_MIN instead of undefined behaviour.
constexpr int TruncateToInt32(double value) {
    // The limits lie one beyond the int range because truncation drops the fraction: 2147483647.5
    // still fits. The test is written negated so that NaN, which fails both comparisons, also ends
    // up here.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
    return static_cast<int>(value);
}

struct Mathf {
    static constexpr float PI = 3.14159274f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    // Multiplying degrees by this gives radians: 90 becomes about 1.5708.
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;
    // The smallest positive (subnormal) float.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    // The trigonometric wrappers take and return radians, unlike the angle helpers below, so
    // degrees need Deg2Rad first.
    static float Sin(float f) { return std::sin(f); }
    static float Cos(float f) { return std::cos(f); }
    static float Tan(float f) { return std::tan(f); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::fabs(f); }
    // INT_MIN stays INT_MIN (two's complement wrap) instead of overflowing.
    static int Abs(int value) {
        return value < 0 ? static_cast<int>(0u - static_cast<unsigned>(value)) : value;
    }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float power) { return std::exp(power); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float p) { return std::log(f) / std::log(p); }
    static float Log10(float f) { return std::log10(f); }

    // The second argument wins when the comparison is false, so with NaN the order matters:
    // Min(NaN, 1) is 1 but Min(1, NaN) is NaN. The float Max behaves the same way.
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    // An empty list gives 0.
    static constexpr float Min(std::initializer_list<float> values) {
        if (values.size() == 0) return 0;
        // Starting from the first element instead of 0 keeps {3, 5} from giving 0; the empty check
        // above makes this read valid.
        float m = *values.begin();
        for (float v : values) m = v < m ? v : m;
        return m;
    }
    static constexpr float Max(std::initializer_list<float> values) {
        if (values.size() == 0) return 0;
        float m = *values.begin();
        for (float v : values) m = v > m ? v : m;
        return m;
    }
    static constexpr int Min(std::initializer_list<int> values) {
        if (values.size() == 0) return 0;
        int m = *values.begin();
        for (int v : values) m = v < m ? v : m;
        return m;
    }
    static constexpr int Max(std::initializer_list<int> values) {
        if (values.size() == 0) return 0;
        int m = *values.begin();
        for (int v : values) m = v > m ? v : m;
        return m;
    }

    // Negative zero also gives 1, while NaN gives -1.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // NaN fails both comparisons and comes back unchanged.
    static constexpr float Clamp(float value, float min, float max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static constexpr int Clamp(int value, int min, int max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    // Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    static float Round(float f) {
        float r = std::round(f);
        // std::round moves halves away from zero, so exact halves are rounded again at half size
        // and doubled, which can only give an even number: 2.5 becomes 1.25, then 1, then 2, and
        // 3.5 becomes 1.75, then 2, then 4.
        if (std::fabs(f - std::trunc(f)) == 0.5f) r = 2.0f * std::round(f * 0.5f);
        return r;
    }
    static double Round(double d) {
        double r = std::round(d);
        if (std::fabs(d - std::trunc(d)) == 0.5) r = 2.0 * std::round(d * 0.5);
        return r;
    }
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    static int RoundToInt(float f) { return TruncateToInt32(Round(f)); }
    // Floors before converting, because the conversion alone cuts towards zero: -0.5 gives -1, not
    // 0.
    static int FloorToInt(float f) { return TruncateToInt32(std::floor(f)); }
    static int CeilToInt(float f) { return TruncateToInt32(std::ceil(f)); }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        // The equality test avoids dividing by zero. A reversed range works too: from 10 to 0, the
        // value 2.5 gives 0.75.
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    // Turns the shorter way round. From 350 to 10 the wrapped difference is 20, so t 0.5 gives
    // 360; the result is not wrapped back.
    static float LerpAngle(float a, float b, float t) {
        float delta = Repeat(b - a, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return a + delta * Clamp01(t);
    }
    static float MoveTowards(float current, float target, float maxDelta) {
        // Returning the target itself avoids overshoot and leftover rounding error. A negative
        // maxDelta steps away from the target.
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        float delta = DeltaAngle(current, target);
        // Within reach, the target is returned as given: from 350 to 10 a step of 30 gives 10, not
        // 370, while a step of 5 gives 355.
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        // The curve 3t² - 2t³ has zero slope at both ends, so motion starts and stops gently; t
        // 0.25 becomes 0.15625. Here t is the blend position, not a value between `from` and `to`.
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    // Critically damped spring towards target; never overshoots it. `currentVelocity`
    // carries the state between calls.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime) {
        // Moves the target to the equivalent angle nearest to current, so 350 heading for 10 aims
        // at 370 and does not swing back through 180. The result may therefore leave 0..360.
        target = current + DeltaAngle(current, target);
        return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
    }
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float deltaTime) {
        return SmoothDampAngle(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }

    // |a - b| < max(1e-6 * max(|a|, |b|), 8 * Epsilon).
    static bool Approximately(float a, float b) {
        // The relative part scales with large values: 1000000 and 1000000.5 count as equal. The
        // Epsilon part is needed at zero, where the strict comparison would otherwise find 0
        // unequal to 0.
        return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }
    // t wrapped into [0, length].
    static float Repeat(float t, float length) {
        // Floor, unlike truncation, wraps negatives upwards: -30 with length 360 gives 330. The
        // clamp absorbs rounding that would land just outside the range. `length` must not be 0,
        // which would give NaN.
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    static float PingPong(float t, float length) {
        // A full there-and-back trip takes twice the length: t 5 with length 3 stays 5 in 0..6,
        // and 3 - |5 - 3| gives 1.
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // Shortest difference from current to target, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        // From 10 to 350 the wrapped difference is 340, which becomes -20; exactly 180 stays
        // positive.
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }

    // Clearing the lowest set bit leaves 0 only for a single-bit value: 8 & 7 is 0, but 6 & 5 is
    // 4. The value > 0 test rules out 0 and INT_MIN.
    static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    static constexpr int NextPowerOfTwo(int value) {
        if (value <= 1) return 1;
        // Subtracting 1 first lets an exact power return itself. The shifts then fill the bits
        // below the highest one: 9 becomes 8, then 15, then 16, while 8 becomes 7 and returns to
        // 8. The result fits an int for values up to 1073741824.
        unsigned v = static_cast<unsigned>(value) - 1;
        v |= v >> 1; v |= v >> 2; v |= v >> 4; v |= v >> 8; v |= v >> 16;
        return static_cast<int>(v + 1);
    }
};

} // namespace engine
