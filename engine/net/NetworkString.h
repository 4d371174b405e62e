#pragma once
// A text of at most N characters (Unicode code points) in 1 + N words: the length, then
// one code point per word. Assigning a longer text keeps its first N characters, never
// splitting one; malformed UTF-8 and invalid code points read as U+FFFD.
#include "engine/net/NetworkWords.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net {

namespace detail {
// Decodes UTF-8 into at most `max` code points (U+FFFD for malformed sequences).
std::vector<char32_t> DecodeUtf8(std::string_view text, size_t max);
std::string EncodeUtf8(const char32_t* points, size_t count);
// A code point that may be stored: not a surrogate, at most U+10FFFF.
constexpr char32_t SanitizeCodePoint(std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return U'\uFFFD';
    return static_cast<char32_t>(cp);
}
} // namespace detail

template <int N>
class NetworkString {
    static_assert(N > 0, "a networked string holds at least one character");

public:
    static constexpr int Capacity = N;

    NetworkString() = default;
    NetworkString(std::string_view text) { Assign(text); }
    NetworkString(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); }
    NetworkString(const std::string& text) { Assign(text); }

    void Assign(std::string_view text) {
        auto points = detail::DecodeUtf8(text, N);
        length_ = static_cast<std::uint32_t>(points.size());
        points_.fill(0);
        for (size_t i = 0; i < points.size(); ++i) points_[i] = points[i];
    }
    NetworkString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }

    // The number of characters.
    int Length() const { return static_cast<int>(length_); }
    bool IsEmpty() const { return length_ == 0; }
    std::string Value() const { return detail::EncodeUtf8(points_.data(), length_); }
    operator std::string() const { return Value(); }
    std::string ToString() const { return Value(); }

    friend bool operator==(const NetworkString& a, const NetworkString& b) {
        return a.length_ == b.length_ && a.points_ == b.points_;
    }
    friend bool operator==(const NetworkString& a, std::string_view b) { return a.Value() == b; }

private:
    template <class>
    friend struct NetworkWords;
    std::uint32_t length_ = 0;
    std::array<char32_t, N> points_{};
};

template <int N>
struct NetworkWords<NetworkString<N>> {
    static constexpr int Words = 1 + N;
    static void Write(std::uint32_t* w, const NetworkString<N>& v) {
        w[0] = v.length_;
        for (int i = 0; i < N; ++i) w[1 + i] = static_cast<std::uint32_t>(v.points_[i]);
    }
    static void Read(const std::uint32_t* w, NetworkString<N>& v) {
        v.length_ = w[0] > static_cast<std::uint32_t>(N) ? static_cast<std::uint32_t>(N) : w[0];
        for (int i = 0; i < N; ++i)
            v.points_[i] = static_cast<std::uint32_t>(i) < v.length_ ? detail::SanitizeCodePoint(w[1 + i]) : U'\0';
    }
};

} // namespace engine::net
