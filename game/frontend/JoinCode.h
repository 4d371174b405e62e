#pragma once
// What a typed room code must be before it reaches the session: upper-cased, '-' and blanks
// removed, then either a private game's code (six characters of the code alphabet) or a
// tutorial's ("TUT0" and six). Anything else is refused, an empty code too.
#include "game/session/RoomCode.h"

#include <optional>
#include <string>

namespace Orvane::Frontend::JoinCode {

constexpr size_t kCodeLength = 6;
constexpr const char* kTutorialPrefix = RoomCode::kTutorialPrefix;

// The code to join, or none when the text is no room code.
std::optional<std::string> Check(const std::string& typed);

} // namespace Orvane::Frontend::JoinCode
