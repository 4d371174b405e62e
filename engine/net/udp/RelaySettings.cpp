/*
 * Reads the relay's JSON settings into its host options, all or nothing. ApplyRelaySettings first
 * refuses unknown keys, then works on a copy of the options: each number is seeded from the copy
 * as a double, replaced by Number when its key is present and in range, and cast back to its
 * field. Bursts are worked out from the rates along the way, and the copy replaces the caller's
 * options only after the last check. LoadRelaySettings adds the reading of the file and puts its
 * path before the reason.
 */
#include "engine/net/udp/RelaySettings.h"

#include "engine/net/udp/RegionSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace engine::net::udp {

namespace {

// A missing key succeeds and leaves `out` as it was, which is how defaults survive; the value
// already there is not held to the range. Both bounds are allowed, so a port of 65535 passes and
// 65536 fails. On failure `out` is untouched and `error` names the key.
bool Number(const nlohmann::json& doc, const char* key, double low, double high, double& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    // The type is tested first because get<double> throws on a text or an object.
    if (!it->is_number() || it->get<double>() < low || it->get<double>() > high) {
        error = std::string("\"") + key + "\" must be a number from " + std::to_string(static_cast<long long>(low)) + " to " +
                std::to_string(static_cast<long long>(high));
        return false;
    }
    out = it->get<double>();
    return true;
}

// Follows the same rule as Number for a missing key. The content is not judged here: the region is
// checked further down, and the bind address when the host starts.
bool Text(const nlohmann::json& doc, const char* key, std::string& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_string()) {
        error = std::string("\"") + key + "\" must be a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

} // namespace

bool ApplyRelaySettings(std::string_view json, RelayHostOptions& options, std::string& error) {
    // With exceptions off, text that does not parse comes back as a discarded value. An array or a
    // bare number parses well but has no keys, so it is refused as well.
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the relay settings are not a JSON object";
        return false;
    }
    // A new setting needs its key here as well as a Number or Text call below; without it the file
    // that uses the key is refused.
    static const char* kKeys[] = {"bind", "port", "region", "peerTimeout", "idleTimeout", "maxPeers", "maxSessions",
                                  "maxPlayers", "maxObjectsPerSession", "maxSessionNameBytes", "messagesPerSecond",
                                  "bytesPerSecond", "joinsPerSecond", "refusalsToDisconnect", "logMaxBytes", "logKeep",
                                  "maxLinksPerAddress", "connectsPerSecond", "maxHalfOpenPerAddress", "handshakeTimeout",
                                  "maxSessionStateBytes", "maxServiceStateBytes", "maxStateBytesPerOrigin",
                                  "maxDepartedPrefixes", "stateWindowBytes", "joinBytesPerSecond", "handshakesPerSecond",
                                  "maxQueuedBytesPerLink", "maxQueuedBytesPerAddress", "maxQueuedBytes", "reservedForSessions",
                                  "maxQueuedBytesPerSender"};
    // A misspelt key such as "maxPeer" stops the relay from starting instead of quietly leaving
    // the default in force.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known |= it.key() == k;
        if (!known) {
            error = "unknown relay setting \"" + it.key() + "\"";
            return false;
        }
    }
    // Several checks below can still fail after fields have been written, so they are written to
    // this copy.
    RelayHostOptions o = options;
    double port = o.port, peerTimeout = o.peerTimeout, idleTimeout = o.idleTimeout;
    double maxPeers = static_cast<double>(o.maxPeers), maxSessions = static_cast<double>(o.service.maxSessions);
    double maxPlayers = o.service.maxPlayers, maxObjects = static_cast<double>(o.service.maxObjectsPerSession);
    // The chain stops at the first setting that fails, so `error` holds one reason even when
    // several are bad.
    if (!Text(doc, "bind", o.bindAddress, error) || !Text(doc, "region", o.region, error) ||
        !Number(doc, "port", 0, 65535, port, error) || !Number(doc, "peerTimeout", 0.1, 3600, peerTimeout, error) ||
        !Number(doc, "idleTimeout", 0.1, 86400, idleTimeout, error) || !Number(doc, "maxPeers", 1, 4095, maxPeers, error) ||
        !Number(doc, "maxSessions", 1, 1 << 20, maxSessions, error) || !Number(doc, "maxPlayers", 1, 8, maxPlayers, error) ||
        !Number(doc, "maxObjectsPerSession", 1, 1 << 20, maxObjects, error))
        return false;
    double nameBytes = static_cast<double>(o.service.maxSessionNameBytes), messages = o.service.link.messagesPerSecond;
    double bytes = o.service.link.bytesPerSecond, joins = o.service.link.joinsPerSecond;
    double refusals = o.service.link.refusalsToDisconnect, logMax = static_cast<double>(o.logMaxBytes), logKeep = o.logKeep;
    if (!Number(doc, "maxSessionNameBytes", 8, 255, nameBytes, error) ||
        !Number(doc, "messagesPerSecond", 100, 1e6, messages, error) ||
        !Number(doc, "bytesPerSecond", 65536, 1e9, bytes, error) || !Number(doc, "joinsPerSecond", 0.1, 1000, joins, error) ||
        !Number(doc, "refusalsToDisconnect", 10, 1e6, refusals, error) ||
        !Number(doc, "logMaxBytes", 0, 1e12, logMax, error) || !Number(doc, "logKeep", 1, 100, logKeep, error))
        return false;
    // The cast drops a fraction, so 64.9 becomes 64; the range check has already kept the value
    // within what the type holds.
    o.service.maxSessionNameBytes = static_cast<size_t>(nameBytes);
    // Bursts follow the rates: two seconds' worth of messages, five joins' worth.
    o.service.link.messagesPerSecond = messages;
    // Set even when the file gives no rate, so a burst the caller had put in the options is
    // replaced.
    o.service.link.messageBurst = 2 * messages;
    o.service.link.bytesPerSecond = bytes;
    o.service.link.joinsPerSecond = joins;
    // One join a second gives a burst of 5, and 20 a second gives 20.
    o.service.link.joinBurst = std::max(5.0, joins);
    o.service.link.refusalsToDisconnect = static_cast<int>(refusals);
    // These are checked here but stored near the end, beside the other address limits.
    double links = o.addresses.maxLinksPerAddress, connects = o.addresses.connectsPerSecond;
    double halfOpen = o.addresses.maxHalfOpenPerAddress, handshake = o.addresses.handshakeTimeout;
    if (!Number(doc, "maxLinksPerAddress", 1, 4095, links, error) || !Number(doc, "connectsPerSecond", 0.1, 1e5, connects, error) ||
        !Number(doc, "maxHalfOpenPerAddress", 1, 4095, halfOpen, error) ||
        !Number(doc, "handshakeTimeout", 0.5, 60, handshake, error))
        return false;
    double stateBytes = static_cast<double>(o.service.maxSessionStateBytes);
    if (!Number(doc, "maxSessionStateBytes", 65536, 1u << 30, stateBytes, error)) return false;
    o.service.maxSessionStateBytes = static_cast<size_t>(stateBytes);
    double serviceBytes = static_cast<double>(o.service.maxServiceStateBytes);
    double originBytes = static_cast<double>(o.service.maxStateBytesPerOrigin);
    double departed = static_cast<double>(o.service.maxDepartedPrefixes);
    double window = static_cast<double>(o.service.stateWindowBytes), joinBytes = o.service.link.joinBytesPerSecond;
    double handshakes = o.addresses.handshakesPerSecond;
    double perLink = static_cast<double>(o.maxQueuedBytesPerLink), perAddress = static_cast<double>(o.maxQueuedBytesPerAddress);
    double allQueued = static_cast<double>(o.maxQueuedBytes), reserved = o.reservedForSessions;
    double perSender = static_cast<double>(o.maxQueuedBytesPerSender);
    // The 64.0 makes the product a double: 64 times 2^30 is 68719476736, which would wrap to 0 in
    // 32-bit unsigned arithmetic.
    if (!Number(doc, "maxServiceStateBytes", 65536, 64.0 * (1u << 30), serviceBytes, error) ||
        !Number(doc, "maxStateBytesPerOrigin", 65536, 64.0 * (1u << 30), originBytes, error) ||
        !Number(doc, "maxDepartedPrefixes", 0, 4000, departed, error) ||
        !Number(doc, "stateWindowBytes", 4096, 1u << 30, window, error) ||
        !Number(doc, "joinBytesPerSecond", 4096, 1e10, joinBytes, error) ||
        !Number(doc, "handshakesPerSecond", 1, 1e6, handshakes, error) ||
        !Number(doc, "maxQueuedBytesPerLink", 65536, 64.0 * (1u << 30), perLink, error) ||
        !Number(doc, "maxQueuedBytesPerAddress", 65536, 64.0 * (1u << 30), perAddress, error) ||
        !Number(doc, "maxQueuedBytesPerSender", 65536, 64.0 * (1u << 30), perSender, error) ||
        !Number(doc, "maxQueuedBytes", 65536, 1024.0 * (1u << 30), allQueued, error) ||
        !Number(doc, "reservedForSessions", 0, 0.9, reserved, error))
        return false;
    o.service.maxServiceStateBytes = static_cast<size_t>(serviceBytes);
    o.service.maxStateBytesPerOrigin = static_cast<size_t>(originBytes);
    o.service.maxDepartedPrefixes = static_cast<size_t>(departed);
    o.service.stateWindowBytes = static_cast<size_t>(window);
    o.service.link.joinBytesPerSecond = joinBytes;
    // Follows the state limit, so raising that raises this: 16777216 bytes of state give a burst
    // of 20971520.
    o.service.link.joinByteBurst = 1.25 * stateBytes;
    o.addresses.handshakesPerSecond = handshakes;
    // A rate of 400 gives a burst of 800.
    o.addresses.handshakeBurst = 2 * handshakes;
    o.maxQueuedBytesPerLink = static_cast<size_t>(perLink);
    o.maxQueuedBytesPerAddress = static_cast<size_t>(perAddress);
    o.maxQueuedBytesPerSender = static_cast<size_t>(perSender);
    o.maxQueuedBytes = static_cast<size_t>(allQueued);
    // A share of the link slots, not a count: with 4000 slots, 0.25 lets links in no session hold
    // 3000 before the host makes room.
    o.reservedForSessions = reserved;
    o.addresses.maxLinksPerAddress = static_cast<int>(links);
    o.addresses.connectsPerSecond = connects;
    // Eight seconds' worth, but at least 8: a rate of 4 gives 32, and a rate of 0.5 gives 8 where
    // the product would be 4.
    o.addresses.connectBurst = std::max(8.0, 8 * connects);
    o.addresses.maxHalfOpenPerAddress = static_cast<int>(halfOpen);
    o.addresses.handshakeTimeout = handshake;
    o.logMaxBytes = static_cast<size_t>(logMax);
    o.logKeep = static_cast<int>(logKeep);
    // Checks the region even when the file does not name one, so a bad code already in the options
    // fails here too.
    if (!IsValidRegionCode(o.region)) {
        error = "bad region code '" + o.region + "'";
        return false;
    }
    // The region flag is lowered in the same way in RunRelayProgram, so both routes give one
    // spelling. The cast to unsigned char is needed because tolower is undefined for negative
    // values.
    for (char& c : o.region) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    o.port = static_cast<std::uint16_t>(port);
    o.peerTimeout = peerTimeout;
    o.idleTimeout = idleTimeout;
    // An upper limit: the host takes the smaller of this and what the sessions can use, so 10
    // sessions of 8 players get 80 + 16 = 96 slots.
    o.maxPeers = static_cast<size_t>(maxPeers);
    o.service.maxSessions = static_cast<size_t>(maxSessions);
    o.service.maxPlayers = static_cast<int>(maxPlayers);
    o.service.maxObjectsPerSession = static_cast<size_t>(maxObjects);
    // The only write to the caller's options, after which nothing can fail.
    options = std::move(o);
    return true;
}

// An empty file counts as bad settings, since empty text is not a JSON object. The options stay
// unchanged on failure, as in ApplyRelaySettings.
bool LoadRelaySettings(const std::string& path, RelayHostOptions& options, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the relay settings '" + path + "'";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (ApplyRelaySettings(text.str(), options, error)) return true;
    error = path + ": " + error;
    return false;
}

} // namespace engine::net::udp
