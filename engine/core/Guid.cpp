/*
 * Creates random identifiers and converts them to and from text. Parse relies on TryParse, which
 * strips blanks and brackets and leaves the digits to ReadDigits; both directions put hyphens
 * before bytes 4, 6, 8 and 10. Text that doesn't fit gives false from TryParse and a
 * FormatException from Parse.
 */
#include "engine/core/Guid.h"

#include "engine/base/Exceptions.h"

#include <random>

namespace engine {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// 32 hex digits, with hyphens after the 8th, 12th, 16th and 20th when `hyphens`.
bool ReadDigits(std::string_view s, bool hyphens, Guid& out) {
    // The exact length keeps every s[at] and s[at + 1] below in range: 32 digits, plus 4 hyphens
    // when expected.
    if (s.size() != (hyphens ? 36u : 32u)) return false;
    size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10)) {
            if (s[at] != '-') return false;
            ++at;
        }
        int hi = HexValue(s[at]), lo = HexValue(s[at + 1]);
        if (hi < 0 || lo < 0) return false;
        // The first digit is the high half: "a7" gives 10 * 16 + 7 = 167. `out` may be partly
        // filled when a later digit fails.
        out.bytes[static_cast<size_t>(i)] = static_cast<std::uint8_t>(hi * 16 + lo);
        at += 2;
    }
    return true;
}

} // namespace

Guid Guid::NewGuid() {
    thread_local std::random_device entropy;
    Guid g;
    for (size_t i = 0; i < 16; i += 4) {
        std::uint32_t word = entropy();
        // Spreads each 32-bit word over four bytes, lowest byte first.
        for (size_t k = 0; k < 4; ++k) g.bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    // Keeps the low four random bits and fixes the high four: 0xB7 becomes 0x47, so the third text
    // group starts with 4.
    g.bytes[6] = static_cast<std::uint8_t>((g.bytes[6] & 0x0F) | 0x40); // version 4
    // Fixes only the top two bits: 0xF3 becomes 0xB3, and the fourth group starts with 8, 9, a or
    // b.
    g.bytes[8] = static_cast<std::uint8_t>((g.bytes[8] & 0x3F) | 0x80); // variant 1
    return g;
}

bool Guid::TryParse(std::string_view text, Guid& out) {
    std::string_view s = Trim(text);
    Guid g;
    bool ok = false;
    // Brackets must match and must enclose the hyphenated form; blanks inside them are not
    // trimmed.
    if (s.size() == 38 && ((s.front() == '{' && s.back() == '}') || (s.front() == '(' && s.back() == ')')))
        ok = ReadDigits(s.substr(1, 36), true, g);
    else
        ok = ReadDigits(s, s.size() == 36, g);
    // `out` is written only on success, so a failed parse leaves the caller's value as it was.
    if (ok) out = g;
    return ok;
}

Guid Guid::Parse(std::string_view text) {
    Guid g;
    if (!TryParse(text, g))
        throw FormatException("Guid should contain 32 digits with 4 dashes (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx).");
    return g;
}

std::string Guid::ToString() const { return ToString("D"); }

std::string Guid::ToString(std::string_view format) const {
    if (format.empty()) format = "D";
    if (format.size() != 1) throw FormatException("Format string can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\", \"b\".");
    char f = format[0];
    // Folds lower case to upper, so "n" and "N" meet in one check; other characters are rejected
    // just below.
    if (f >= 'a') f = static_cast<char>(f - 'a' + 'A');
    if (f != 'D' && f != 'N' && f != 'B' && f != 'P')
        throw FormatException("Format string can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\", \"b\".");
    static const char* digits = "0123456789abcdef";
    std::string out;
    if (f == 'B') out += '{';
    if (f == 'P') out += '(';
    for (int i = 0; i < 16; ++i) {
        if (f != 'N' && (i == 4 || i == 6 || i == 8 || i == 10)) out += '-';
        out += digits[bytes[static_cast<size_t>(i)] >> 4];
        out += digits[bytes[static_cast<size_t>(i)] & 0x0F];
    }
    if (f == 'B') out += '}';
    if (f == 'P') out += ')';
    return out;
}

} // namespace engine
