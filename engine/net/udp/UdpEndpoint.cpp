/*
 * Splits an address at its colon and checks both halves as text alone; no host name is looked up.
 */
#include "engine/net/udp/UdpEndpoint.h"

#include <cctype>

namespace engine::net::udp {

std::optional<UdpEndpoint> ParseEndpoint(std::string_view text, std::string& error, bool allowAnyPort) {
    // Taking the last colon leaves any earlier one in the host, where the character check refuses
    // it, so "::1:80" fails.
    auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
        error = "expected HOST:PORT, got '" + std::string(text) + "'";
        return std::nullopt;
    }
    std::string_view host = text.substr(0, colon);
    std::string_view port = text.substr(colon + 1);
    if (host.size() > 253) {
        error = "the host name is too long";
        return std::nullopt;
    }
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
            error = "bad character in host '" + std::string(host) + "'";
            return std::nullopt;
        }
    // Five digits come to 99999 at most, so the sum below cannot overflow; "00080" passes as 80,
    // while "000080" is refused.
    if (port.size() > 5) {
        error = "bad port '" + std::string(port) + "'";
        return std::nullopt;
    }
    unsigned value = 0;
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            error = "bad port '" + std::string(port) + "'";
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Port 0 asks the system to pick a port, which suits binding but is no address to connect to.
    if (value > 65535 || (value == 0 && !allowAnyPort)) {
        error = "port out of range: " + std::string(port);
        return std::nullopt;
    }
    return UdpEndpoint{std::string(host), static_cast<std::uint16_t>(value)};
}

} // namespace engine::net::udp
