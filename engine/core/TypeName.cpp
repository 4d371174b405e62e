/*
 * Does the work behind enum parsing that needs no template: ASCII-only case folding, blank
 * trimming, strict integer parsing and the throw for a failed lookup. TypeName.h trims the text,
 * then picks number or name by its first character, so the parsers here reject blanks instead of
 * skipping them.
 */
#include "engine/core/TypeName.h"

#include "engine/base/Exceptions.h"

#include <charconv>

namespace engine::detail {

namespace {
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
} // namespace

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string_view TrimWhitespace(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool ParseInteger(std::string_view text, long long& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars accepts a minus but no plus, so the plus is stripped by hand; without this
        // check "+-5" would parse as -5.
        if (!text.empty() && text.front() == '-') return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12x" stops at the x and fails.
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseUnsignedInteger(std::string_view text, unsigned long long& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '-') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

void ThrowEnumValueNotFound(std::string_view text) {
    throw ArgumentException("Requested value '" + std::string(text) + "' was not found.");
}

} // namespace engine::detail
