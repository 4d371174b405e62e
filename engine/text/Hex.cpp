/*
 * Each byte gives exactly two digits, so the reserved size is the final one; empty input yields
 * "".
 */
#include "engine/text/Hex.h"

namespace engine {

std::string ToHexLower(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

} // namespace engine
