/*
 * Makes outside text fit for a log line by copying printable ASCII and writing other bytes as
 * escapes. Address shortening passes the part it keeps through the same escaping, then adds its
 * own marker.
 */
#include "engine/text/LogText.h"

namespace engine {

// The limit counts input bytes, so the output can reach four times that length plus the ellipsis,
// which is added after escaping and stays readable.
std::string EscapeForLog(std::string_view text, size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    const size_t n = text.size() < maxBytes ? text.size() : maxBytes;
    out.reserve(n + 8);
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    if (text.size() > n) out += "\u2026";
    return out;
}

std::string PartialAddress(std::string_view address) {
    // Drop a port, keep the host's leading parts.
    std::string_view host = address;
    // Brackets mark IPv6, with or without a port: "[2001:db8::1]:443" becomes "2001:db8::1". The
    // length is close - 1 because the substring starts after the bracket.
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        host = host.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    } else if (host.find(':') == host.rfind(':') && host.find(':') != std::string_view::npos) {
        host = host.substr(0, host.find(':')); // IPv4 with a port
    }
    const bool v6 = host.find(':') != std::string_view::npos;
    const char sep = v6 ? ':' : '.';
    const auto first = host.find(sep);
    const auto last = host.rfind(sep);
    if (first == std::string_view::npos) return "x";
    std::string out = EscapeForLog(host.substr(0, v6 ? first : last), 40);
    out += v6 ? ":\u2026:x" : ".x";
    return out;
}

} // namespace engine
