#pragma once
// A plane by unit normal and distance from the origin along it: the points p with
// Dot(normal, p) + distance == 0.
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Plane {
    Plane() = default;
    // The plane through `point` facing `inNormal` (normalised).
    Plane(Vector3 inNormal, Vector3 point);

    Vector3 normal;
    float distance = 0;

    float GetDistanceToPoint(Vector3 point) const;
    // The distance along the ray to the plane, true when it lies ahead. A ray parallel to the
    // plane (|dir . n| within max(1e-6 x |dir|, 8 x the smallest float) of 0) gives false and
    // 0; a plane behind the origin or through it gives false and that (non-positive) distance.
    bool Raycast(const Ray& ray, float& enter) const;
};

} // namespace engine
