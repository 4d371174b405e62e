/*
 * Compares, cuts up and generates short strings. Trimming and splitting copy no characters, so
 * their results are views that must not outlive the caller's text. Id comparison trims, drops
 * braces and then ignores case, while glob matching folds case but trims nothing.
 */
#include "engine/input/InputText.h"

#include "engine/text/AsciiCase.h"

#include <cstdint>
#include <random>

namespace engine::input::text {

namespace {
// Removes one outer pair only; blanks inside the braces stay.
std::string_view StripBraces(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && s.front() == '{' && s.back() == '}') s = s.substr(1, s.size() - 2);
    return s;
}
} // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (engine::AsciiLower(a[i]) != engine::AsciiLower(b[i])) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool GlobMatch(std::string_view pattern, std::string_view name) {
    // Iterative match with one backtrack point per star.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // Tested before the literal match, so a '*' in the name cannot use up the star as an
        // ordinary character.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && engine::AsciiLower(pattern[p]) == engine::AsciiLower(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // The last star swallows one more character and matching retries: "*ab" on "aab" fails
            // at the second 'a', then succeeds from n = 1.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            // Empty input also ends here, so there is at least one entry; "a," split on ',' gives
            // "a" and "".
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

bool SameId(std::string_view a, std::string_view b) {
    a = StripBraces(a);
    b = StripBraces(b);
    // Two empty ids, or "{}" twice, do not match.
    return !a.empty() && EqualsIgnoreCase(a, b);
}

std::string NewGuid() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uint64_t hi = generator(), lo = generator();
    // Bits 12 to 15 become 4, the digit that opens the third group; the next line limits the
    // fourth group's first digit to 8, 9, a or b.
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull; // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull; // variant 1
    static const char* digits = "0123456789abcdef";
    std::string out;
    auto put = [&](std::uint64_t v, int nibbles) {
        for (int i = nibbles - 1; i >= 0; --i) out += digits[(v >> (i * 4)) & 0xF];
    };
    // put prints only the low digits asked for, so bits left above them need no mask.
    put(hi >> 32, 8);
    out += '-';
    put(hi >> 16, 4);
    out += '-';
    put(hi, 4);
    out += '-';
    put(lo >> 48, 4);
    out += '-';
    put(lo, 12);
    return out;
}

} // namespace engine::input::text
