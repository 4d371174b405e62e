/*
 * Turns a box into text by passing one number format to both vectors.
 */
#include "engine/math/Bounds.h"

namespace engine {

std::string Bounds::ToString() const { return ToString("F2"); }
std::string Bounds::ToString(std::string_view format) const {
    return "Center: " + center.ToString(format) + ", Extents: " + extents.ToString(format);
}

} // namespace engine
