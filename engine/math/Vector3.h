/*
 * Provides value types for 3D positions, directions and integer cells, built on the 2D types so
 * the two can be exchanged. Simple arithmetic is constexpr and inline, while operations with
 * thresholds, roots or formatting are defined out of line. Interpolation and smoothing share a
 * pattern: a convenience overload clamps t or fills in an infinite speed, then forwards to the
 * general one. Int vectors widen implicitly to float ones, but coming back takes an explicit
 * choice of rounding. A hash specialisation makes them usable as container keys.
 */
#pragma once
// 3D vectors (float and int). Left-handed, Y up, Z forward; angles in degrees; == is
// approximate (squared distance below 1e-10) for the float vector and exact for the int one.
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Plain value with three floats; a default-constructed one is the zero vector. Fields are public
// and unchecked, so a direction stays unit length only if its users keep it so.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    // Used as a length in Normalize and squared in ==, so changing it shifts both what counts as
    // zero and what counts as equal.
    static constexpr float kEpsilon = 0.00001f;
    static constexpr float kEpsilonNormalSqrt = 1e-15f;
    static const Vector3 zero, one, up, down, left, right, forward, back, positiveInfinity, negativeInfinity;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Leaves z at 0, placing the point in the XY plane.
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0) {}
    // 2D <-> 3D convert implicitly; z is dropped or 0.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    // Because conversion works both ways, Vector3 + Vector2 is ambiguous: either operand could
    // convert. Cast one side to state whether z should survive.
    constexpr operator Vector2() const { return {x, y}; }

    float operator[](int index) const;
    float& operator[](int index);
    // Replaces all components, including z.
    constexpr void Set(float newX, float newY, float newZ) { x = newX; y = newY; z = newZ; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Cheaper than magnitude() for comparisons: test against the square of the distance, for
    // example 25 for a range of 5.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Unit vector, or zero when shorter than kEpsilon.
    Vector3 normalized() const { return Normalize(*this); }
    static Vector3 Normalize(Vector3 value);
    // Overwrites this vector, and sets it to zero when it is too short; the static overload leaves
    // its argument untouched.
    void Normalize() { *this = Normalize(*this); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The result is perpendicular to both inputs, and swapping them flips its sign. right x up
    // gives z = 1*1 - 0*0 = 1, which is forward. Parallel inputs give zero.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static float Magnitude(Vector3 v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(Vector3 v) { return v.sqrMagnitude(); }
    // Unsigned angle in degrees, 0..180; 0 when either vector is (nearly) zero.
    static float Angle(Vector3 from, Vector3 to);
    // Angle signed by the side of `axis` the cross product lies on: seen from the tip of
    // `axis`, clockwise is positive (forward to right about up is +90).
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    // Clamping t holds the result between a and b, so a t of 1.2 gives the same point as 1.
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // At t = 1 the result is a + (b - a), which rounding can leave slightly off b.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // maxDistanceDelta is a distance for this call, not a speed; multiply a speed by the elapsed
    // time first.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    // Critically damped spring; never overshoots the target.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float deltaTime) {
        // Removes the speed cap; the caller's velocity is still read and written through the
        // reference.
        return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
    }
    // Zero when onNormal is (nearly) zero.
    static Vector3 Project(Vector3 vector, Vector3 onNormal);
    // `vector` itself when planeNormal is (nearly) zero.
    static Vector3 ProjectOnPlane(Vector3 vector, Vector3 planeNormal);
    // Flips the part of inDirection along inNormal and keeps the rest. The normal must be unit
    // length: (1,-2,0) against (0,1,0) has factor 4 and gives (1,2,0), but a normal of length 2
    // would give (1,14,0).
    static constexpr Vector3 Reflect(Vector3 inDirection, Vector3 inNormal) {
        float factor = -2.0f * Dot(inNormal, inDirection);
        return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y,
                factor * inNormal.z + inDirection.z};
    }
    static Vector3 ClampMagnitude(Vector3 vector, float maxLength);
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // In-place form of the product above; a zero in s flattens that axis for good.
    constexpr void Scale(Vector3 s) { x *= s.x; y *= s.y; z *= s.z; }
    // Works per axis, so the result may be neither input: (1,5,0) and (3,2,0) give (1,2,0). With
    // Max this yields the corners of a bounding box.
    static constexpr Vector3 Min(Vector3 a, Vector3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }

    // "(x.xx, y.yy, z.zz)"; with a format, each component in that number format.
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    // There is no operator for vector times vector here; use Dot, Cross or Scale to say which
    // product is meant.
    friend constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
    // A divisor of 0 gives infinities or NaN rather than an exception.
    friend constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float d) { return *this = *this * d; }
    constexpr Vector3& operator/=(float d) { return *this = *this / d; }
    friend constexpr bool operator==(Vector3 a, Vector3 b) {
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        // The limit applies to the combined distance, not each axis: an offset of 0.000006 on all
        // three sums to 1.08e-10 and counts as different, though on one axis alone it would be
        // equal.
        return dx * dx + dy * dy + dz * dz < kEpsilon * kEpsilon;
    }
};

// The definitions sit outside the struct because a constexpr member needs the completed type.
inline constexpr Vector3 Vector3::zero{0, 0, 0};
inline constexpr Vector3 Vector3::one{1, 1, 1};
inline constexpr Vector3 Vector3::up{0, 1, 0};
inline constexpr Vector3 Vector3::down{0, -1, 0};
inline constexpr Vector3 Vector3::left{-1, 0, 0};
inline constexpr Vector3 Vector3::right{1, 0, 0};
inline constexpr Vector3 Vector3::forward{0, 0, 1};
inline constexpr Vector3 Vector3::back{0, 0, -1};
// Suits the start of a running minimum, as any finite point replaces it; the negative one suits a
// running maximum.
inline constexpr Vector3 Vector3::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector3 Vector3::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                                   Mathf::NegativeInfinity};

// Integer cell or offset with exact equality, which its use as a hash key depends on.
struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;

    static const Vector3Int zero, one, up, down, left, right, forward, back;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3Int(int x_, int y_) : x(x_), y(y_), z(0) {}

    int operator[](int index) const;
    int& operator[](int index);
    constexpr void Set(int newX, int newY, int newZ) { x = newX; y = newY; z = newZ; }

    // Double precision keeps the squares from overflowing; the root is narrowed to float only at
    // the end.
    float magnitude() const { return float(std::sqrt(double(x) * x + double(y) * y + double(z) * z)); }
    // The sum must fit in int: three components of up to 26754 in size do. Use magnitude() for
    // larger vectors.
    constexpr int sqrMagnitude() const { return x * x + y * y + z * z; }

    // Subtracts in int first, so the difference on each axis must be representable.
    static float Distance(Vector3Int a, Vector3Int b) { return (a - b).magnitude(); }
    static constexpr Vector3Int Min(Vector3Int a, Vector3Int b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3Int Max(Vector3Int a, Vector3Int b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static constexpr Vector3Int Scale(Vector3Int a, Vector3Int b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Expects min not to exceed max on each axis; the bounds themselves are allowed values.
    constexpr void Clamp(Vector3Int min, Vector3Int max) {
        x = Mathf::Clamp(x, min.x, max.x);
        y = Mathf::Clamp(y, min.y, max.y);
        z = Mathf::Clamp(z, min.z, max.z);
    }
    static Vector3Int FloorToInt(Vector3 v) {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
    }
    static Vector3Int CeilToInt(Vector3 v) {
        return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
    }
    static Vector3Int RoundToInt(Vector3 v) {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
    }

    // Lets int vectors go straight into float functions; beyond 16777216 in size a coordinate may
    // lose its last digits.
    constexpr operator Vector3() const { return {float(x), float(y), float(z)}; }
    // Explicit because z is discarded, and cells that differ only in z would become the same 2D
    // cell.
    constexpr explicit operator Vector2Int() const { return {x, y}; }

    // "(x, y, z)".
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

    friend constexpr Vector3Int operator+(Vector3Int a, Vector3Int b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3Int operator-(Vector3Int a, Vector3Int b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3Int operator*(Vector3Int a, Vector3Int b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    friend constexpr Vector3Int operator-(Vector3Int a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3Int operator*(Vector3Int a, int d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3Int operator*(int d, Vector3Int a) { return {a.x * d, a.y * d, a.z * d}; }
    // Truncates towards zero, so cells -1 and 1 both divide by 2 to 0. A d of 0 is not allowed.
    friend constexpr Vector3Int operator/(Vector3Int a, int d) { return {a.x / d, a.y / d, a.z / d}; }
    constexpr Vector3Int& operator+=(Vector3Int o) { return *this = *this + o; }
    constexpr Vector3Int& operator-=(Vector3Int o) { return *this = *this - o; }
    friend constexpr bool operator==(Vector3Int a, Vector3Int b) = default;
};

inline constexpr Vector3Int Vector3Int::zero{0, 0, 0};
inline constexpr Vector3Int Vector3Int::one{1, 1, 1};
inline constexpr Vector3Int Vector3Int::up{0, 1, 0};
inline constexpr Vector3Int Vector3Int::down{0, -1, 0};
inline constexpr Vector3Int Vector3Int::left{-1, 0, 0};
inline constexpr Vector3Int Vector3Int::right{1, 0, 0};
inline constexpr Vector3Int Vector3Int::forward{0, 0, 1};
inline constexpr Vector3Int Vector3Int::back{0, 0, -1};

} // namespace engine

template <>
struct std::hash<engine::Vector3Int> {
    std::size_t operator()(const engine::Vector3Int& v) const noexcept {
        // Three ints do not fit in one 64-bit value, so different cells can share a hash and the
        // container's == settles it.
        std::size_t h = std::hash<int>()(v.x);
        // Multiplication binds tighter than ^, so the running hash is scaled before each new
        // component is mixed in. This makes the order of the components matter, so permuted
        // coordinates tend to hash differently.
        h = h * 1000003u ^ std::hash<int>()(v.y);
        return h * 1000003u ^ std::hash<int>()(v.z);
    }
};
