#pragma once
// The relay program's settings file (every key optional; flags given on the command line
// win over it):
//   { "bind": "0.0.0.0", "port": 27015, "region": "eu", "peerTimeout": 10, "idleTimeout": 30,
//     "maxPeers": 4000, "maxSessions": 4096, "maxPlayers": 8, "maxObjectsPerSession": 16384,
//     "maxSessionNameBytes": 64, "messagesPerSecond": 1000, "bytesPerSecond": 524288,
//     "joinsPerSecond": 1, "refusalsToDisconnect": 200, "maxLinksPerAddress": 32,
//     "connectsPerSecond": 4, "maxHalfOpenPerAddress": 8, "handshakeTimeout": 3,
//     "maxSessionStateBytes": 16777216, "maxServiceStateBytes": 268435456,
//     "maxStateBytesPerOrigin": 50331648, "maxDepartedPrefixes": 1024, "stateWindowBytes": 65536,
//     "joinBytesPerSecond": 2097152, "handshakesPerSecond": 400, "maxQueuedBytesPerLink": 25165824,
//     "maxQueuedBytesPerSender": 25165824, "maxQueuedBytesPerAddress": 67108864,
//     "maxQueuedBytes": 536870912, "reservedForSessions": 0.25,
//     "logMaxBytes": 67108864, "logKeep": 3 }
// Derived: a link's join budget holds one join into the largest session (a quarter more than
// "maxSessionStateBytes"), the relay's handshake burst is two seconds' worth.
#include "engine/net/udp/UdpRelayHost.h"

#include <string>
#include <string_view>

namespace engine::net::udp {

// Applies the settings to `options`; false with the reason in `error` (and `options`
// unchanged) when the text is not valid settings.
bool ApplyRelaySettings(std::string_view json, RelayHostOptions& options, std::string& error);
bool LoadRelaySettings(const std::string& path, RelayHostOptions& options, std::string& error);

} // namespace engine::net::udp
