/*
 * The out-of-line half of the 4D vector: checked component access, normalizing, stepping towards a
 * target and text output. Vectors are passed by value and results are built with the header's
 * inline operators, so only a write through the mutable index operator changes an existing vector.
 */
#include "engine/math/Vector4.h"

#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"

namespace engine {

float Vector4::operator[](int index) const {
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw IndexOutOfRangeException("Invalid Vector4 index!");
    }
}
float& Vector4::operator[](int index) {
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw IndexOutOfRangeException("Invalid Vector4 index!");
    }
}

Vector4 Vector4::Normalize(Vector4 value) {
    float mag = value.magnitude();
    // Lengths up to kEpsilon give zero instead of a division by almost nothing; (3, 0, 4, 0) has
    // length 5 and gives (0.6, 0, 0.8, 0).
    return mag > kEpsilon ? value / mag : zero;
}

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
    Vector4 toVector = target - current;
    float sqDist = toVector.sqrMagnitude();
    // The zero test also keeps 0/0 out of the division below. A negative delta skips the snap and
    // moves away: from x 0 towards 10, delta -3 gives -3.
    if (sqDist == 0 || (maxDistanceDelta >= 0 && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + toVector / std::sqrt(sqDist) * maxDistanceDelta;
}

std::string Vector4::ToString() const { return ToString("F2"); }
std::string Vector4::ToString(std::string_view format) const {
    if (format.empty()) format = "F2";
    const auto& info = NumberFormatInfo::InvariantInfo();
    return "(" + engine::ToString(x, format, info) + ", " + engine::ToString(y, format, info) + ", " +
           engine::ToString(z, format, info) + ", " + engine::ToString(w, format, info) + ")";
}

} // namespace engine
