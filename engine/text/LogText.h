#pragma once
// Text a peer chose (session names, regions, player names) put into a log line. Printable ASCII
// stays; a backslash, control bytes and every byte above 0x7F become \xNN, so no peer
// can forge a line, move the cursor or colour a terminal. Longer text is cut at `maxBytes` of
// input and marked with "…".
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

std::string EscapeForLog(std::string_view text, size_t maxBytes = 64);

// An address for a log line with its last part hidden: "192.168.1.x", "2001:db8:…:x".
std::string PartialAddress(std::string_view address);

} // namespace engine
