#pragma once
// A half line: origin and unit direction. A zero direction stays zero and hits nothing.
#include "engine/math/Vector3.h"

#include <string>

namespace engine {

struct Ray {
    Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
    std::string ToString() const { return "Origin: " + origin.ToString() + ", Dir: " + direction.ToString(); }

    Vector3 origin;
    Vector3 direction;
};

} // namespace engine
