/*
 * Four floats with componentwise arithmetic, most of it constexpr and inline so that it works in
 * constant expressions. Dot is the base of the lengths, the distance, the projection and the
 * equality test, so a change to it reaches all of them. Smaller vectors convert in implicitly with
 * the absent components set to 0, and the conversion back to Vector3 drops w. Operations return
 * new vectors; Set, the compound assignments, the member Normalize and the mutable index operator
 * change the vector in place.
 */
#pragma once
// 4D float vector; == is approximate (squared distance below 1e-10).
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <string>
#include <string_view>

namespace engine {

struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    // Serves two purposes: the shortest length Normalize still divides by, and the distance below
    // which == holds. Changing it shifts both.
    static constexpr float kEpsilon = 0.00001f;
    // Only declared here, because a constexpr member of type Vector4 needs the complete type; the
    // values follow after the class.
    static const Vector4 zero, one, positiveInfinity, negativeInfinity;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0) {}
    constexpr Vector4(Vector3 v) : x(v.x), y(v.y), z(v.z), w(0) {}
    constexpr Vector4(Vector2 v) : x(v.x), y(v.y), z(0), w(0) {}
    // No direct conversion to Vector2: with one, Vector3(v4) would be ambiguous.
    constexpr operator Vector3() const { return {x, y, z}; }

    float operator[](int index) const;
    float& operator[](int index);
    constexpr void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

    float magnitude() const { return std::sqrt(Dot(*this, *this)); }
    // Avoids the square root, so it suits comparisons of lengths: compare it with the square of
    // the limit, as MoveTowards does.
    constexpr float sqrMagnitude() const { return Dot(*this, *this); }
    Vector4 normalized() const { return Normalize(*this); }
    static Vector4 Normalize(Vector4 value);
    // Overloads the static version, which returns a copy; this one overwrites the vector, with
    // zero when it is too short.
    void Normalize() { *this = Normalize(*this); }

    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
    // t is clamped first, so the result stays between a and b: from x 2 to 6, t = 1.5 gives 6,
    // where LerpUnclamped gives 8.
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta);
    // b need not have length 1, since the division by its squared length makes up for it, but it
    // must not be zero. With a = (2, 3, 0, 0) and b = (4, 0, 0, 0) the factor is 8 / 16 and the
    // result (2, 0, 0, 0).
    static Vector4 Project(Vector4 a, Vector4 b) { return b * (Dot(a, b) / Dot(b, b)); }
    static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    static constexpr Vector4 Min(Vector4 a, Vector4 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(Vector4 a, Vector4 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }

    // "(x.xx, y.yy, z.zz, w.ww)".
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

    friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    friend constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator*(float d, Vector4 a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
    constexpr Vector4& operator+=(Vector4 o) { return *this = *this + o; }
    constexpr Vector4& operator-=(Vector4 o) { return *this = *this - o; }
    constexpr Vector4& operator*=(float d) { return *this = *this * d; }
    constexpr Vector4& operator/=(float d) { return *this = *this / d; }
    // Not transitive: vectors at x 0, 0.000008 and 0.000016 are equal to their neighbours, but the
    // first and last differ. This makes it unsuitable as the equality of a hash key.
    friend constexpr bool operator==(Vector4 a, Vector4 b) {
        Vector4 d = a - b;
        return Dot(d, d) < kEpsilon * kEpsilon;
    }
};

// inline lets every source file that includes the header share one definition.
inline constexpr Vector4 Vector4::zero{0, 0, 0, 0};
inline constexpr Vector4 Vector4::one{1, 1, 1, 1};
inline constexpr Vector4 Vector4::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector4 Vector4::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                                   Mathf::NegativeInfinity, Mathf::NegativeInfinity};

} // namespace engine
