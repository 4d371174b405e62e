#pragma once
// File bytes to UTF-8 text: a byte-order mark selects UTF-8, UTF-16 or UTF-32 (and is
// dropped); without one the bytes are UTF-8. Malformed sequences become U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>

namespace KestrumGames::Storage::detail {

std::string DecodeText(const std::uint8_t* data, size_t size);

} // namespace KestrumGames::Storage::detail
