/*
 * Provides small value types for 2D positions, directions and grid cells. Arithmetic returns new
 * values, while Set, the in-place overloads and the compound operators change the object itself.
 * Float vectors carry the geometric work such as angles, interpolation and smoothing; int vectors
 * stay exact, convert implicitly to float ones, and return through an explicit floor, ceil or
 * round. A hash specialisation at the end lets int vectors key unordered containers.
 */
#pragma once
// 2D vectors (float and int). Y up; angles in degrees; == is approximate (squared
// distance below 1e-10) for the float vector and exact for the int one.
#include "engine/math/Mathf.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct Vector2 {
    float x = 0;
    float y = 0;

    // Serves two tests: the shortest length normalized() will divide by, and, squared, the limit
    // used by ==.
    static constexpr float kEpsilon = 0.00001f;
    // Lower limit for the product of two lengths in Angle, far smaller than kEpsilon so that short
    // vectors still yield an angle.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;
    // Only declared here because Vector2 is incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Vector2 zero, one, up, down, left, right, positiveInfinity, negativeInfinity;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    // 0 is x, 1 is y; any other index raises IndexOutOfRangeException.
    float operator[](int index) const;
    // Returns a reference into the vector, valid only as long as the vector lives.
    float& operator[](int index);
    constexpr void Set(float newX, float newY) { x = newX; y = newY; }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root; enough for comparing lengths, provided the other side is squared
    // too.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // Unit vector, or zero when shorter than kEpsilon.
    Vector2 normalized() const;
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    // Unsigned angle in degrees, 0..180; 0 when either vector is (nearly) zero.
    static float Angle(Vector2 from, Vector2 to);
    // Positive counter-clockwise (from x towards y).
    static float SignedAngle(Vector2 from, Vector2 to);
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // t outside 0..1 extrapolates: from 0 to 10, t = 1.5 gives 15.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    // currentVelocity is the state of the motion: keep one variable per smoothed value and pass it
    // back unchanged on the next call. A deltaTime of 0 returns current and leaves the velocity as
    // it was.
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float deltaTime) {
        // An infinite speed makes the distance limit infinite, so the change is never shortened.
        return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
    }
    // inNormal must have unit length, as the factor is not divided by its square. (1,-1) against
    // (0,1): the dot product is -1, the factor 2, the result (1,1).
    static constexpr Vector2 Reflect(Vector2 inDirection, Vector2 inNormal) {
        float factor = -2.0f * Dot(inNormal, inDirection);
        return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y};
    }
    // Quarter turn counter-clockwise, same length: (1,0) becomes (0,1).
    static constexpr Vector2 Perpendicular(Vector2 d) { return {-d.y, d.x}; }
    static Vector2 ClampMagnitude(Vector2 vector, float maxLength);
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Changes this vector, unlike the static overload, which returns the product.
    constexpr void Scale(Vector2 s) { x *= s.x; y *= s.y; }
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }

    // "(x.xx, y.yy)"; with a format, each component in that number format.
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    // Component by component, not a dot product.
    friend constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // A zero component in b gives infinity or NaN in that component, not an exception.
    friend constexpr Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }
    friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
    constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    constexpr Vector2& operator*=(float d) { return *this = *this * d; }
    constexpr Vector2& operator/=(float d) { return *this = *this / d; }
    // Not transitive: a can equal b and b equal c while a and c differ. An offset of 0.000005
    // squares to 2.5e-11 and counts as equal; 0.00002 squares to 4e-10 and does not.
    friend constexpr bool operator==(Vector2 a, Vector2 b) {
        float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy < kEpsilon * kEpsilon;
    }
};

// Inline definitions let every including source file share one constant without duplicate symbols.
inline constexpr Vector2 Vector2::zero{0, 0};
inline constexpr Vector2 Vector2::one{1, 1};
inline constexpr Vector2 Vector2::up{0, 1};
inline constexpr Vector2 Vector2::down{0, -1};
inline constexpr Vector2 Vector2::left{-1, 0};
inline constexpr Vector2 Vector2::right{1, 0};
inline constexpr Vector2 Vector2::positiveInfinity{Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector2 Vector2::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity};

// Integer counterpart for grid work. Sums, products and differences are computed in int, so
// results must stay within its range.
struct Vector2Int {
    int x = 0;
    int y = 0;

    static const Vector2Int zero, one, up, down, left, right;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}

    int operator[](int index) const;
    int& operator[](int index);
    constexpr void Set(int newX, int newY) { x = newX; y = newY; }

    // Widens to double before multiplying, so large components do not overflow: 50000 squared is
    // 2.5e9, already beyond int.
    float magnitude() const { return float(std::sqrt(double(x) * x + double(y) * y)); }
    // Stays in int, so the sum of squares must fit: two components of up to 32767 in size do, two
    // of 32768 do not.
    constexpr int sqrMagnitude() const { return x * x + y * y; }

    // The subtraction runs in int before magnitude() widens, so each difference must fit.
    static float Distance(Vector2Int a, Vector2Int b) { return (a - b).magnitude(); }
    static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    static constexpr Vector2Int Scale(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
    // Modifies this cell in place, each axis against its own bounds.
    constexpr void Clamp(Vector2Int min, Vector2Int max) {
        x = Mathf::Clamp(x, min.x, max.x);
        y = Mathf::Clamp(y, min.y, max.y);
    }
    static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
    static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
    static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }

    // Float holds every integer exactly only up to 16777216 in size; larger coordinates may be
    // rounded.
    constexpr operator Vector2() const { return {float(x), float(y)}; }

    // "(x, y)".
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

    friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2Int operator*(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
    friend constexpr Vector2Int operator-(Vector2Int a) { return {-a.x, -a.y}; }
    friend constexpr Vector2Int operator*(Vector2Int a, int d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2Int operator*(int d, Vector2Int a) { return {a.x * d, a.y * d}; }
    // Integer division truncates towards zero, so -3 / 2 is -1, not -2. d must not be 0.
    friend constexpr Vector2Int operator/(Vector2Int a, int d) { return {a.x / d, a.y / d}; }
    constexpr Vector2Int& operator+=(Vector2Int o) { return *this = *this + o; }
    constexpr Vector2Int& operator-=(Vector2Int o) { return *this = *this - o; }
    friend constexpr bool operator==(Vector2Int a, Vector2Int b) = default;
};

inline constexpr Vector2Int Vector2Int::zero{0, 0};
inline constexpr Vector2Int Vector2Int::one{1, 1};
inline constexpr Vector2Int Vector2Int::up{0, 1};
inline constexpr Vector2Int Vector2Int::down{0, -1};
inline constexpr Vector2Int Vector2Int::left{-1, 0};
inline constexpr Vector2Int Vector2Int::right{1, 0};

} // namespace engine

// Int vectors serve as grid-cell keys.
template <>
struct std::hash<engine::Vector2Int> {
    std::size_t operator()(const engine::Vector2Int& v) const noexcept {
        // Puts x in the upper 32 bits and y in the lower, so different cells give different 64-bit
        // keys. The unsigned cast stops a negative y from sign-extending over the bits of x.
        return std::hash<long long>()((static_cast<long long>(v.x) << 32) ^ static_cast<unsigned>(v.y));
    }
};
