#pragma once
// A 32-bit set of buttons in an input record; bit n is button n.
#include <cstdint>
#include <tuple>
#include <type_traits>

namespace engine::net {

struct NetworkButtons {
    std::uint32_t Bits = 0;

    template <class B>
    static constexpr int Bit(B button) {
        if constexpr (std::is_enum_v<B>)
            return static_cast<int>(button);
        else
            return button;
    }
    template <class B>
    constexpr bool IsSet(B button) const {
        int b = Bit(button);
        return b >= 0 && b < 32 && (Bits >> b) & 1u;
    }
    template <class B>
    constexpr void Set(B button, bool state) {
        int b = Bit(button);
        if (b < 0 || b >= 32) return;
        if (state)
            Bits |= 1u << b;
        else
            Bits &= ~(1u << b);
    }
    // Buttons set here and clear in `previous`.
    constexpr NetworkButtons GetPressed(NetworkButtons previous) const { return {Bits & ~previous.Bits}; }
    // Buttons clear here and set in `previous`.
    constexpr NetworkButtons GetReleased(NetworkButtons previous) const { return {previous.Bits & ~Bits}; }
    template <class B>
    constexpr bool WasPressed(NetworkButtons previous, B button) const {
        return GetPressed(previous).IsSet(button);
    }
    template <class B>
    constexpr bool WasReleased(NetworkButtons previous, B button) const {
        return GetReleased(previous).IsSet(button);
    }

    friend constexpr bool operator==(NetworkButtons, NetworkButtons) = default;
    static constexpr auto NetworkFields() { return std::tuple{&NetworkButtons::Bits}; }
};

} // namespace engine::net
