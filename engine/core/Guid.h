#pragma once
// 128-bit identifiers. The bytes are kept in the order the text shows them
// ("00112233-4455-6677-8899-aabbccddeeff" is bytes 00, 11, ... ff); that is the order
// ToByteArray gives and the constructor takes. Trivially copyable, 16 bytes.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct Guid {
    std::array<std::uint8_t, 16> bytes{};

    constexpr Guid() = default;
    constexpr explicit Guid(const std::array<std::uint8_t, 16>& b) : bytes(b) {}

    // A random version-4 identifier from the system's entropy source.
    static Guid NewGuid();
    static const Guid Empty;

    // "D" (36 characters with hyphens), "N" (32 digits), "B" ({D}) or "P" ((D)); hex digits
    // in either case, blanks around allowed. FormatException otherwise.
    static Guid Parse(std::string_view text);
    static bool TryParse(std::string_view text, Guid& out);

    // Lower-case "D" form.
    std::string ToString() const;
    // "D", "N", "B" or "P" (empty is "D"); FormatException otherwise.
    std::string ToString(std::string_view format) const;
    constexpr std::array<std::uint8_t, 16> ToByteArray() const { return bytes; }

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

inline constexpr Guid Guid::Empty{};

} // namespace engine

template <>
struct std::hash<engine::Guid> {
    size_t operator()(const engine::Guid& g) const noexcept {
        size_t h = 1469598103934665603ull;
        for (auto b : g.bytes) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
