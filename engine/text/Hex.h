#pragma once
// Bytes as hexadecimal text: two lower-case digits per byte, high nibble first.
#include <cstdint>
#include <span>
#include <string>

namespace engine {

std::string ToHexLower(std::span<const std::uint8_t> bytes);

} // namespace engine
