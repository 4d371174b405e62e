/*
 * Converts rotations to and from Euler angles, axis and angle, and directions, and blends between
 * them. Angles are degrees at the interface and radians inside, and much of the trigonometry runs
 * in double before narrowing to float. Normalize is the common last step of the blends and turns a
 * nearly zero quaternion into the identity. LookRotation builds three axes for FromMatrix and
 * falls back on FromToRotation when they are undefined, while RotateTowards turns an Angle into a
 * SlerpUnclamped fraction.
 */
#include "engine/math/Quaternion.h"

#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"

#include <cmath>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rotation matrix with columns = images of the x, y and z axes.
Quaternion FromMatrix(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                      double m21, double m22) {
    double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    // For a rotation matrix the trace is 4w² - 1, so here w is large enough to divide by and s =
    // 4w. The identity has trace 3, giving s = 4 and w = 1.
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        // The largest diagonal cell picks the component to solve first, which keeps s away from
        // zero. A half turn about x has the diagonal 1, -1, -1, so s = 4 and qx = 1.
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    // Removes the rounding left by axes that are not exactly orthonormal.
    double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    return {float(qx / n), float(qy / n), float(qz / n), float(qw / n)};
}

// Degrees folded into [0, 360).
float Wrap360(double degrees) {
    // fmod keeps the sign, so -30 stays -30 and becomes 330 below.
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    float f = float(a);
    // A tiny negative angle plus 360 can round up to 360.0f in float, which would break the
    // half-open range.
    return f >= 360.0f ? 0.0f : f;
}

} // namespace

float Quaternion::operator[](int index) const {
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw IndexOutOfRangeException("Invalid Quaternion index!");
    }
}
float& Quaternion::operator[](int index) {
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw IndexOutOfRangeException("Invalid Quaternion index!");
    }
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    // Converts to radians and halves in one step. A y angle of 90 gives hy = pi/4 and the result
    // (0, 0.7071, 0, 0.7071).
    const double toHalfRad = kPi / 360.0;
    double hx = xDegrees * toHalfRad, hy = yDegrees * toHalfRad, hz = zDegrees * toHalfRad;
    double sx = std::sin(hx), cx = std::cos(hx);
    double sy = std::sin(hy), cy = std::cos(hy);
    double sz = std::sin(hz), cz = std::cos(hz);
    // (Y * X) * Z written out.
    return {float(cy * sx * cz + sy * cx * sz), float(sy * cx * cz - cy * sx * sz),
            float(cy * cx * sz - sy * sx * cz), float(cy * cx * cz + sy * sx * sz)};
}

Vector3 Quaternion::eulerAngles() const {
    double qx = x, qy = y, qz = z, qw = w;
    double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    // Any other length is divided out, so the quaternion need not be unit.
    if (n == 0) return Vector3::zero;
    qx /= n; qy /= n; qz /= n; qw /= n;
    double m00 = 1 - 2 * (qy * qy + qz * qz);
    double m02 = 2 * (qx * qz + qw * qy);
    double m10 = 2 * (qx * qy + qw * qz);
    double m11 = 1 - 2 * (qx * qx + qz * qz);
    double m12 = 2 * (qy * qz - qw * qx);
    double m20 = 2 * (qx * qz - qw * qy);
    double m22 = 1 - 2 * (qx * qx + qy * qy);

    // R = Ry * Rx * Rz gives m12 = -sin x, (m10, m11) = cos x * (sin z, cos z),
    // (m02, m22) = cos x * (sin y, cos y).
    double cosX = std::hypot(m10, m11);
    double ex, ey, ez;
    // Near vertical, both atan2 pairs for y and z shrink towards 0/0. The limit is reached about
    // 0.006 degrees from straight up or down.
    if (cosX > 1e-4) {
        ex = std::atan2(-m12, cosX);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: only y - z (or y + z) is defined; put it all in y.
        ex = m12 < 0 ? kPi / 2 : -kPi / 2;
        // With z fixed at 0 the first matrix column is (cos y, 0, -sin y), which still determines
        // y.
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    const double toDeg = 180.0 / kPi;
    return {Wrap360(ex * toDeg), Wrap360(ey * toDeg), Wrap360(ez * toDeg)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    double ax = axis.x, ay = axis.y, az = axis.z;
    double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len < Vector3::kEpsilon) return identity;
    double half = angle * (kPi / 360.0);
    // Dividing by len here normalises the axis: (0, 2, 0) at 180 degrees gives s = 0.5 and y = 1.
    double s = std::sin(half) / len;
    return {float(ax * s), float(ay * s), float(az * s), float(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    // Rounding can push w just past 1, where acos would return NaN.
    double qw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    angle = float(2.0 * std::acos(qw) * 180.0 / kPi);
    // This is the sine of the half angle, the factor that scales the stored axis. For w = 0.5 the
    // angle is 120 and s is 0.866.
    double s = std::sqrt(1.0 - qw * qw);
    if (s < 1e-6) axis = Vector3::right;
    else axis = Vector3(float(q.x / s), float(q.y / s), float(q.z / s));
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    Vector3 f = Vector3::Normalize(forward);
    if (f == Vector3::zero) return identity;
    Vector3 r = Vector3::Cross(upwards, f);
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward, f);
    r = r.normalized();
    // Keeps a zero right axis from reaching FromMatrix as a degenerate frame.
    if (r == Vector3::zero) return FromToRotation(Vector3::forward, f);
    Vector3 u = Vector3::Cross(f, r);
    return FromMatrix(r.x, u.x, f.x, r.y, u.y, f.y, r.z, u.z, f.z);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 f = Vector3::Normalize(from), t = Vector3::Normalize(to);
    if (f == Vector3::zero || t == Vector3::zero) return identity;
    float d = Vector3::Dot(f, t);
    if (d >= 1.0f - kEpsilon) return identity;
    // Must be handled before the general case, whose divisor s approaches zero as d nears -1.
    if (d <= -1.0f + kEpsilon) {
        // Opposite: half a turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(Vector3::right, f);
        // The first cross product vanishes when f lies along the x axis, so up serves instead.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up, f);
        axis = axis.normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    Vector3 c = Vector3::Cross(f, t);
    // s is twice the cosine of the half angle, and c has length sin(angle), so c / s has the sine
    // of the half angle as its length. At 90 degrees d = 0, s = 1.414 and w = 0.707.
    float s = std::sqrt((1.0f + d) * 2.0f);
    return Normalize({c.x / s, c.y / s, c.z / s, s * 0.5f});
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    a = Normalize(a);
    b = Normalize(b);
    double cosTheta = Dot(a, b);
    // q and -q are the same rotation; flipping one makes the blend take the shorter way.
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    double wa, wb;
    // sinTheta is close to zero here, so plain linear weights replace the division and the final
    // Normalize restores the length.
    if (cosTheta > 0.9995) {
        wa = 1.0 - t;
        wb = t;
    } else {
        double theta = std::acos(std::min(cosTheta, 1.0));
        double sinTheta = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Normalize({float(a.x * wa + b.x * wb), float(a.y * wa + b.y * wb), float(a.z * wa + b.z * wb),
                      float(a.w * wa + b.w * wb)});
}

// Blends along the chord rather than the arc, so the turning speed varies with t. The inputs are
// not normalised first.
Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    float s = 1.0f - t;
    return Normalize({a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Avoids dividing by zero. Otherwise 90 degrees apart with a step of 30 gives t = 1/3, and a
    // negative step turns away from the target.
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

// Dividing the conjugate by the squared length also inverts non-unit quaternions; a zero one is
// returned unchanged.
Quaternion Quaternion::Inverse(Quaternion q) {
    float n = Dot(q, q);
    if (n == 0.0f) return q;
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// The absolute value makes q and -q count as equal. Unit rotations less than about 0.16 degrees
// apart report exactly 0, which makes RotateTowards finish on its target.
float Quaternion::Angle(Quaternion a, Quaternion b) {
    float dot = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
    return dot > 1.0f - kEpsilon ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(Quaternion q) {
    float mag = std::sqrt(Dot(q, q));
    if (mag < Mathf::Epsilon) return identity;
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

std::string Quaternion::ToString() const { return ToString("F5"); }
std::string Quaternion::ToString(std::string_view format) const {
    if (format.empty()) format = "F5";
    const auto& info = NumberFormatInfo::InvariantInfo();
    return "(" + engine::ToString(x, format, info) + ", " + engine::ToString(y, format, info) + ", " +
           engine::ToString(z, format, info) + ", " + engine::ToString(w, format, info) + ")";
}

} // namespace engine
