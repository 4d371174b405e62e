/*
 * Builds the text form of a rectangle. The parameterless overload forwards to the other, which
 * formats the four stored fields with the invariant number format, independent of locale.
 */
#include "engine/math/Rect.h"

#include "engine/text/FormatNumber.h"

namespace engine {

std::string Rect::ToString() const { return ToString("F2"); }
std::string Rect::ToString(std::string_view format) const {
    if (format.empty()) format = "F2";
    const auto& info = NumberFormatInfo::InvariantInfo();
    return "(x:" + engine::ToString(x, format, info) + ", y:" + engine::ToString(y, format, info) +
           ", width:" + engine::ToString(width, format, info) + ", height:" + engine::ToString(height, format, info) +
           ")";
}

} // namespace engine
