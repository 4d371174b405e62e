/*
 * Compares vectors axis by axis within a tolerance and measures distance on the ground plane.
 */
#include "game/utilities/VectorExtensions.h"

#include "game/utilities/MathUtils.h"

#include <cmath>

namespace Orvane::Utilities {

bool ExtensionVectors::FastTheSame(const engine::Vector3& a, const engine::Vector3& b, float threshold) {
    // Each axis is tested alone, so an offset of 0.9 on all three passes a threshold of 1 although
    // its length is about 1.56.
    return ExtensionFloat::FastApproximatelyTo(a.x, b.x, threshold) &&
           ExtensionFloat::FastApproximatelyTo(a.y, b.y, threshold) &&
           ExtensionFloat::FastApproximatelyTo(a.z, b.z, threshold);
}

bool ExtensionVectors::FastTheSame(const engine::Vector2& a, const engine::Vector2& b, float threshold) {
    return ExtensionFloat::FastApproximatelyTo(a.x, b.x, threshold) &&
           ExtensionFloat::FastApproximatelyTo(a.y, b.y, threshold);
}

// (0, 5, 0) and (3, 9, 4) are 5 apart: the height difference of 4 does not count.
float Vector3Extensions::Distance2D(const engine::Vector3& a, const engine::Vector3& b) {
    float dx = a.x - b.x;
    float dz = a.z - b.z;
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dz * dz)));
}

} // namespace Orvane::Utilities
