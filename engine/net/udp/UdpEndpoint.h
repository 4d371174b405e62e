#pragma once
// A relay's address: a host name or IPv4 address and a UDP port, written "HOST:PORT".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::net::udp {

struct UdpEndpoint {
    std::string host;
    std::uint16_t port = 0;

    std::string ToString() const { return host + ":" + std::to_string(port); }
    friend bool operator==(const UdpEndpoint&, const UdpEndpoint&) = default;
};

// "HOST:PORT" with a port of 1..65535 (0 too when `allowAnyPort`, for binding); nullopt and
// the reason in `error` for anything else.
std::optional<UdpEndpoint> ParseEndpoint(std::string_view text, std::string& error, bool allowAnyPort = false);

} // namespace engine::net::udp
