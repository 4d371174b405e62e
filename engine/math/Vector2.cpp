/*
 * Implements the indexed, square-root and text operations of the 2D vectors. Lengths are tested
 * before they serve as divisors, so zero-length input takes a defined path instead of producing
 * NaN. Nothing is remembered between calls: the smoothing velocity belongs to the caller and is
 * updated through a reference.
 */
#include "engine/math/Vector2.h"

#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"

namespace engine {

float Vector2::operator[](int index) const {
    if (index == 0) return x;
    if (index == 1) return y;
    throw IndexOutOfRangeException("Invalid Vector2 index!");
}
float& Vector2::operator[](int index) {
    if (index == 0) return x;
    if (index == 1) return y;
    throw IndexOutOfRangeException("Invalid Vector2 index!");
}

Vector2 Vector2::normalized() const {
    float mag = magnitude();
    return mag > kEpsilon ? *this / mag : zero;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kEpsilonNormalSqrt) return 0.0f;
    // Rounding can push the ratio slightly past 1 or -1, where acos returns NaN.
    float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    // The sign comes from the 2D cross product: (1,0) to (0,1) gives 1*1 - 0*0 = 1, hence +90.
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    Vector2 toVector = target - current;
    float sqDist = toVector.sqrMagnitude();
    // The zero test also keeps the division below from being 0/0. A negative delta never snaps; it
    // moves away from the target.
    if (sqDist == 0 || (maxDistanceDelta >= 0 && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
    float dist = std::sqrt(sqDist);
    // From (0,0) to (3,4) with delta 2: dist is 5, so the result is (1.2, 1.6).
    return current + toVector / dist * maxDistanceDelta;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vector2 change = current - target;
    Vector2 originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    float sqrMag = change.sqrMagnitude();
    if (sqrMag > maxChange * maxChange) change = change / std::sqrt(sqrMag) * maxChange;
    // Aims at a point no farther than maxChange away; originalTo keeps the real goal for the
    // overshoot test.
    target = current - change;

    // Needs the old velocity, so it must be computed before the next line overwrites it.
    Vector2 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    Vector2 output = target + (change + temp) * exp;

    // Passed the target: stop on it.
    if (Dot(originalTo - current, output - originalTo) > 0) {
        output = originalTo;
        currentVelocity = zero;
    }
    return output;
}

Vector2 Vector2::ClampMagnitude(Vector2 vector, float maxLength) {
    float sqrMag = vector.sqrMagnitude();
    // Comparing squares leaves the square root to vectors that are too long.
    if (sqrMag > maxLength * maxLength) return vector / std::sqrt(sqrMag) * maxLength;
    return vector;
}

std::string Vector2::ToString() const { return ToString("F2"); }
std::string Vector2::ToString(std::string_view format) const {
    if (format.empty()) format = "F2";
    const auto& info = NumberFormatInfo::InvariantInfo();
    return "(" + engine::ToString(x, format, info) + ", " + engine::ToString(y, format, info) + ")";
}

int Vector2Int::operator[](int index) const {
    if (index == 0) return x;
    if (index == 1) return y;
    throw IndexOutOfRangeException("Invalid Vector2Int index addressed: " + engine::ToString(index) + "!");
}
int& Vector2Int::operator[](int index) {
    if (index == 0) return x;
    if (index == 1) return y;
    throw IndexOutOfRangeException("Invalid Vector2Int index addressed: " + engine::ToString(index) + "!");
}

std::string Vector2Int::ToString() const { return ToString(""); }
std::string Vector2Int::ToString(std::string_view format) const {
    const auto& info = NumberFormatInfo::InvariantInfo();
    return "(" + engine::ToString(x, format, info) + ", " + engine::ToString(y, format, info) + ")";
}

} // namespace engine
