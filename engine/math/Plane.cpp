/*
 * Builds planes from a normal and a point, and measures signed distances and ray hits.
 */
#include "engine/math/Plane.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// distance is computed from the normalised member, so normal must stay declared before it.
Plane::Plane(Vector3 inNormal, Vector3 point) : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, point)) {}

float Plane::GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
    const float tolerance = std::max(1e-6f * ray.direction.magnitude(), 8.0f * std::numeric_limits<float>::denorm_min());
    if (std::fabs(along) <= tolerance) {
        enter = 0;
        return false;
    }
    // Counted in multiples of ray.direction's length.
    enter = toPlane / along;
    return enter > 0;
}

} // namespace engine
