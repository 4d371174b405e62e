#pragma once
// ASCII case folding for names and codes (regions, markup tags, layouts). Only A-Z
// change, whatever the locale, so UTF-8 text passes through byte for byte.
#include <string>
#include <string_view>

namespace engine {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

} // namespace engine
