#pragma once
// Identities on the wire: a networked object (32 bits, 0 = none), one behaviour of an
// object (two 32-bit words: object and position on it) and a prefab (a stable hash of
// its registered name, 0 = none).
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>

namespace engine::net {

struct NetworkId {
    std::uint32_t Raw = 0;

    constexpr NetworkId() = default;
    constexpr explicit NetworkId(std::uint32_t raw) : Raw(raw) {}
    constexpr bool IsValid() const { return Raw != 0; }
    friend constexpr bool operator==(NetworkId, NetworkId) = default;
    friend constexpr auto operator<=>(NetworkId, NetworkId) = default;
    // "[Id:42]".
    std::string ToString() const;
};

struct NetworkBehaviourId {
    NetworkId Object;
    std::int32_t Behaviour = -1;

    constexpr bool IsValid() const { return Object.IsValid() && Behaviour >= 0; }
    friend constexpr bool operator==(const NetworkBehaviourId&, const NetworkBehaviourId&) = default;
    static constexpr auto NetworkFields() {
        return std::tuple{&NetworkBehaviourId::Object, &NetworkBehaviourId::Behaviour};
    }
};

struct NetworkPrefabId {
    std::uint32_t RawValue = 0;

    constexpr bool IsValid() const { return RawValue != 0; }
    friend constexpr bool operator==(NetworkPrefabId, NetworkPrefabId) = default;
};

} // namespace engine::net

template <>
struct std::hash<engine::net::NetworkId> {
    size_t operator()(engine::net::NetworkId id) const noexcept { return std::hash<std::uint32_t>{}(id.Raw); }
};
