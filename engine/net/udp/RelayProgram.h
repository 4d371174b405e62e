#pragma once
// The relay program's run: its flags laid over its settings file, then the session service on
// a UDP port until SIGINT or SIGTERM, when every session ends with ServerShutdown and every
// link gets a goodbye. `orvane-relay`'s main only parses the command line into RelayFlags.
#include <cstdint>
#include <optional>
#include <string>

namespace engine::net::udp {

// The relay program's default port.
constexpr std::uint16_t kDefaultRelayProgramPort = 27015;

// What the command line gave; unset flags leave the settings file's value (or the default).
struct RelayFlags {
    std::string settings;
    std::optional<int> port;
    std::optional<std::string> bind, region;
    std::optional<double> peerTimeout, idleTimeout;
    std::optional<int> maxPeers, maxSessions, maxPlayers;
    std::string logFile;
};

// The exit code: 0 after a signal, 1 when the port cannot be had, 2 for bad settings.
int RunRelayProgram(const RelayFlags& flags);

} // namespace engine::net::udp
