/*
 * Finds a free name by asking isTaken about one candidate after another. The outer loop runs at
 * most twice: a name without digits gets a number in the first pass, and the second pass counts it
 * up.
 */
#include "framework/utilities/NameUtility.h"

#include "engine/base/Exceptions.h"
#include "engine/text/Format.h"
#include "engine/text/Parse.h"

#include <cstdint>

namespace KestrumGames::Common::Utility {

namespace {
constexpr int kAttempts = 1000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

std::string NameUtility::IncrementUniqueName(const std::function<bool(const std::string&)>& isTaken,
                                             const std::string& original) {
    std::string name = original;
    if (!isTaken(name)) return name;
    for (;;) {
        // Scans from the back, so earlier numbers stay in the head: "Item7 (2)" splits into "Item7
        // (", 2 and ")", and the first candidate is "Item7 (3)".
        size_t end = name.size();
        while (end > 0 && !IsDigit(name[end - 1])) --end;
        if (end == 0) {
            name += " (1)";
            if (!isTaken(name)) return name;
            // The name now ends in "(1)", so the next pass finds a digit and starts at "(2)".
            continue;
        }
        size_t start = end;
        while (start > 0 && IsDigit(name[start - 1])) --start;
        int n = engine::ParseInt(std::string_view(name).substr(start, end - start));
        std::string head = name.substr(0, start), tail = name.substr(end);
        for (int i = 1; i <= kAttempts; ++i) {
            // Counting past the top wraps, as the 32-bit counter does.
            auto c = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + static_cast<std::uint32_t>(i));
            std::string candidate = head + std::to_string(c) + tail;
            if (!isTaken(candidate)) return candidate;
        }
        throw engine::ArgumentException(
            engine::Format("Failed to generate unique name from {0} after {1} attempts", head + tail, kAttempts));
    }
}

} // namespace KestrumGames::Common::Utility
