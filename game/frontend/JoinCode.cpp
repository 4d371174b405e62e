/*
 * Normalizes the typed text before measuring it, so separators don't count, and returns the
 * normalized code: 6 characters, or 10 starting with the tutorial prefix.
 */
#include "game/frontend/JoinCode.h"

#include "game/session/RoomCode.h"

namespace Orvane::Frontend::JoinCode {

std::optional<std::string> Check(const std::string& typed) {
    const std::string code = RoomCode::NormalizeTypedCode(typed);
    const std::string prefix = kTutorialPrefix;
    const bool tutorial = code.size() == prefix.size() + kCodeLength && code.compare(0, prefix.size(), prefix) == 0;
    if (code.size() == kCodeLength || tutorial) return code;
    return std::nullopt;
}

} // namespace Orvane::Frontend::JoinCode
