#pragma once
// Rotations as unit quaternions, left-handed and Y up: a positive angle about an axis turns
// clockwise as seen from the axis' tip (about up, forward turns towards right). Euler angles are degrees applied z first, then x,
// then y (rotation = Y * X * Z). A default-made quaternion is all zero, not the identity;
// rotating a vector by it leaves the vector as it is.
#include "engine/math/Vector3.h"

#include <string>
#include <string_view>

namespace engine {

struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    static constexpr float kEpsilon = 0.000001f;
    static const Quaternion identity;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    float operator[](int index) const;
    float& operator[](int index);
    constexpr void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
    // Euler angles of this rotation, each in [0, 360); x is taken in -90..90 (read as 270..360 / 0..90).
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 euler) { *this = Euler(euler); }

    // Identity when the axis is (nearly) zero.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    // Angle in degrees (0..360) and unit axis; the axis is (1, 0, 0) for no rotation.
    void ToAngleAxis(float& angle, Vector3& axis) const;
    // Rotation whose forward (+Z) is `forward` and whose up lies in the plane of forward and
    // `upwards`. Identity for a zero forward; with upwards parallel to forward, the shortest
    // turn from +Z.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up);
    // Shortest rotation turning `from` onto `to`; identity when either is zero.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    static Quaternion Inverse(Quaternion rotation);
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees (0..180) between two rotations.
    static float Angle(Quaternion a, Quaternion b);
    // Unit length, or the identity for a (nearly) zero quaternion.
    static Quaternion Normalize(Quaternion q);
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    // "(x.xxxxx, y.yyyyy, z.zzzzz, w.wwwww)".
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

    friend constexpr Quaternion operator*(Quaternion l, Quaternion r) {
        return {l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
                l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z};
    }
    Quaternion& operator*=(Quaternion r) { return *this = *this * r; }
    friend constexpr Vector3 operator*(Quaternion q, Vector3 p) {
        float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
        float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        return {(1 - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                (xy + wz) * p.x + (1 - (xx + zz)) * p.y + (yz - wx) * p.z,
                (xz - wy) * p.x + (yz + wx) * p.y + (1 - (xx + yy)) * p.z};
    }
    // Same rotation within float tolerance (q and -q are not equal here).
    friend constexpr bool operator==(Quaternion a, Quaternion b) { return Dot(a, b) > 1.0f - kEpsilon; }
};

inline constexpr Quaternion Quaternion::identity{0, 0, 0, 1};

} // namespace engine
