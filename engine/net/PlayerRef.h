#pragma once
// A player of a session. Real players have raw values above 0 (their slot + 1, so at most
// the session's capacity); None (0), the master-client marker (-1) and the invalid marker
// (-2) are all 0 or below, so "raw > 0" tells a real player.
#include <compare>
#include <cstdint>
#include <functional>
#include <string>

namespace engine::net {

struct PlayerRef {
    std::int32_t raw = 0;

    constexpr PlayerRef() = default;
    static constexpr PlayerRef FromRaw(std::int32_t value) {
        PlayerRef p;
        p.raw = value;
        return p;
    }
    // The player of a 0-based slot.
    static constexpr PlayerRef FromIndex(int index) { return FromRaw(index + 1); }
    static constexpr PlayerRef None() { return {}; }
    static constexpr PlayerRef MasterClient() { return FromRaw(-1); }
    static constexpr PlayerRef Invalid() { return FromRaw(-2); }

    constexpr std::int32_t RawEncoded() const { return raw; }
    constexpr int PlayerId() const { return raw; }
    // The player's 0-based slot in the session; -1 and below for the special values.
    constexpr int AsIndex() const { return raw - 1; }
    constexpr bool IsRealPlayer() const { return raw > 0; }
    constexpr bool IsNone() const { return raw == 0; }
    constexpr bool IsMasterClient() const { return raw == -1; }

    friend constexpr bool operator==(PlayerRef, PlayerRef) = default;
    friend constexpr auto operator<=>(PlayerRef, PlayerRef) = default;

    // "[Player:3]", "[Player:None]", "[Player:MasterClient]", "[Player:Invalid]".
    std::string ToString() const;
};

} // namespace engine::net

template <>
struct std::hash<engine::net::PlayerRef> {
    size_t operator()(engine::net::PlayerRef p) const noexcept { return std::hash<std::int32_t>{}(p.raw); }
};
