/*
 * Implements the indexed, square-root, projection and text operations of the 3D vectors. Most
 * geometry works from dot products and squared lengths, taking a root only where a real distance
 * is needed. Degenerate vectors are caught before division and lead to a fixed fallback, which
 * differs by method: zero, the unchanged input or the target.
 */
#include "engine/math/Vector3.h"

#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"

namespace engine {

float Vector3::operator[](int index) const {
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: throw IndexOutOfRangeException("Invalid Vector3 index!");
    }
}
float& Vector3::operator[](int index) {
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: throw IndexOutOfRangeException("Invalid Vector3 index!");
    }
}

Vector3 Vector3::Normalize(Vector3 value) {
    float mag = value.magnitude();
    // Below the threshold the direction would be mostly rounding noise, so callers get zero and
    // must allow for a result that is not unit length.
    return mag > kEpsilon ? value / mag : zero;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    // One root of the product replaces two separate roots: lengths 2 and 3 give sqrt(4 * 9) = 6.
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kEpsilonNormalSqrt) return 0.0f;
    // Keeps acos inside its domain when rounding lifts the ratio of parallel vectors just above 1.
    float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float unsignedAngle = Angle(from, to);
    // Only the side of the axis matters, not its length. Forward to right gives the cross product
    // (0,1,0); its dot with up is 1, so the angle stays positive.
    return unsignedAngle * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 toVector = target - current;
    float sqDist = toVector.sqrMagnitude();
    // Snapping within one step prevents jitter around the target; the zero case avoids dividing by
    // a zero distance.
    if (sqDist == 0 || (maxDistanceDelta >= 0 && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
    float dist = std::sqrt(sqDist);
    // A negative delta backs away: from the origin with target (0,0,10) and delta -2, the result
    // is (0,0,-2).
    return current + toVector / dist * maxDistanceDelta;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vector3 change = current - target;
    Vector3 originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    float sqrMag = change.sqrMagnitude();
    // Limits the gap rather than the velocity: maxSpeed 10 with smoothTime 0.5 treats the target
    // as at most 5 units away.
    if (sqrMag > maxChange * maxChange) change = change / std::sqrt(sqrMag) * maxChange;
    target = current - change;

    // Uses the shortened gap and the velocity of the previous call; the velocity update below
    // depends on this value.
    Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    Vector3 output = target + (change + temp) * exp;

    // Passed the target: stop on it.
    if (Dot(originalTo - current, output - originalTo) > 0) {
        output = originalTo;
        // Without this reset the leftover speed would carry the next call past the target.
        currentVelocity = zero;
    }
    return output;
}

Vector3 Vector3::Project(Vector3 vector, Vector3 onNormal) {
    float sqrMag = Dot(onNormal, onNormal);
    if (sqrMag < Mathf::Epsilon) return zero;
    float dot = Dot(vector, onNormal);
    // Dividing by the squared length lets onNormal have any length: (3,4,0) onto (2,0,0) gives 2 *
    // 6 / 4 = 3, so (3,0,0).
    return {onNormal.x * dot / sqrMag, onNormal.y * dot / sqrMag, onNormal.z * dot / sqrMag};
}

Vector3 Vector3::ProjectOnPlane(Vector3 vector, Vector3 planeNormal) {
    float sqrMag = Dot(planeNormal, planeNormal);
    if (sqrMag < Mathf::Epsilon) return vector;
    float dot = Dot(vector, planeNormal);
    // Removes the part along the normal: (3,4,0) with normal (0,2,0) loses 2 * 8 / 4 = 4 from y,
    // leaving (3,0,0).
    return {vector.x - planeNormal.x * dot / sqrMag, vector.y - planeNormal.y * dot / sqrMag,
            vector.z - planeNormal.z * dot / sqrMag};
}

Vector3 Vector3::ClampMagnitude(Vector3 vector, float maxLength) {
    float sqrMag = vector.sqrMagnitude();
    // Keeps the direction: (0,6,8) limited to 5 becomes (0,3,4).
    if (sqrMag > maxLength * maxLength) return vector / std::sqrt(sqrMag) * maxLength;
    return vector;
}

std::string Vector3::ToString() const { return ToString("F2"); }
std::string Vector3::ToString(std::string_view format) const {
    // An empty format gets the same two decimals as the parameterless overload.
    if (format.empty()) format = "F2";
    const auto& info = NumberFormatInfo::InvariantInfo();
    return "(" + engine::ToString(x, format, info) + ", " + engine::ToString(y, format, info) + ", " +
           engine::ToString(z, format, info) + ")";
}

int Vector3Int::operator[](int index) const {
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: throw IndexOutOfRangeException("Invalid Vector3Int index addressed: " + engine::ToString(index) + "!");
    }
}
int& Vector3Int::operator[](int index) {
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: throw IndexOutOfRangeException("Invalid Vector3Int index addressed: " + engine::ToString(index) + "!");
    }
}

std::string Vector3Int::ToString() const { return ToString(""); }
std::string Vector3Int::ToString(std::string_view format) const {
    const auto& info = NumberFormatInfo::InvariantInfo();
    return "(" + engine::ToString(x, format, info) + ", " + engine::ToString(y, format, info) + ", " +
           engine::ToString(z, format, info) + ")";
}

} // namespace engine
