#pragma once
// Tolerant vector comparisons and the horizontal distance.
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Orvane::Utilities {

class ExtensionVectors {
public:
    // Each component differs by at most `threshold`.
    static bool FastTheSame(const engine::Vector3& a, const engine::Vector3& b, float threshold);
    static bool FastTheSame(const engine::Vector2& a, const engine::Vector2& b, float threshold);
};

class Vector3Extensions {
public:
    // The distance on the horizontal plane (x and z), ignoring height.
    static float Distance2D(const engine::Vector3& a, const engine::Vector3& b);
};

} // namespace Orvane::Utilities
