#include "engine/net/udp/RelaySettings.h"

#include "engine/net/udp/RegionSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace engine::net::udp {

namespace {

bool Number(const nlohmann::json& doc, const char* key, double low, double high, double& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_number() || it->get<double>() < low || it->get<double>() > high) {
        error = std::string("\"") + key + "\" must be a number from " + std::to_string(static_cast<long long>(low)) + " to " +
                std::to_string(static_cast<long long>(high));
        return false;
    }
    out = it->get<double>();
    return true;
}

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
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the relay settings are not a JSON object";
        return false;
    }
    static const char* kKeys[] = {"bind", "port", "region", "peerTimeout", "idleTimeout", "maxPeers", "maxSessions",
                                  "maxPlayers", "maxObjectsPerSession", "maxSessionNameBytes", "messagesPerSecond",
                                  "bytesPerSecond", "joinsPerSecond", "refusalsToDisconnect", "logMaxBytes", "logKeep",
                                  "maxLinksPerAddress", "connectsPerSecond", "maxHalfOpenPerAddress", "handshakeTimeout",
                                  "maxSessionStateBytes"};
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known |= it.key() == k;
        if (!known) {
            error = "unknown relay setting \"" + it.key() + "\"";
            return false;
        }
    }
    RelayHostOptions o = options;
    double port = o.port, peerTimeout = o.peerTimeout, idleTimeout = o.idleTimeout;
    double maxPeers = static_cast<double>(o.maxPeers), maxSessions = static_cast<double>(o.service.maxSessions);
    double maxPlayers = o.service.maxPlayers, maxObjects = static_cast<double>(o.service.maxObjectsPerSession);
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
    o.service.maxSessionNameBytes = static_cast<size_t>(nameBytes);
    // Bursts follow the rates: two seconds' worth of messages, five joins' worth.
    o.service.link.messagesPerSecond = messages;
    o.service.link.messageBurst = 2 * messages;
    o.service.link.bytesPerSecond = bytes;
    o.service.link.joinsPerSecond = joins;
    o.service.link.joinBurst = std::max(5.0, joins);
    o.service.link.refusalsToDisconnect = static_cast<int>(refusals);
    double links = o.addresses.maxLinksPerAddress, connects = o.addresses.connectsPerSecond;
    double halfOpen = o.addresses.maxHalfOpenPerAddress, handshake = o.addresses.handshakeTimeout;
    if (!Number(doc, "maxLinksPerAddress", 1, 4095, links, error) || !Number(doc, "connectsPerSecond", 0.1, 1e5, connects, error) ||
        !Number(doc, "maxHalfOpenPerAddress", 1, 4095, halfOpen, error) ||
        !Number(doc, "handshakeTimeout", 0.5, 60, handshake, error))
        return false;
    double stateBytes = static_cast<double>(o.service.maxSessionStateBytes);
    if (!Number(doc, "maxSessionStateBytes", 65536, 1u << 30, stateBytes, error)) return false;
    o.service.maxSessionStateBytes = static_cast<size_t>(stateBytes);
    o.addresses.maxLinksPerAddress = static_cast<int>(links);
    o.addresses.connectsPerSecond = connects;
    o.addresses.connectBurst = std::max(8.0, 8 * connects);
    o.addresses.maxHalfOpenPerAddress = static_cast<int>(halfOpen);
    o.addresses.handshakeTimeout = handshake;
    o.logMaxBytes = static_cast<size_t>(logMax);
    o.logKeep = static_cast<int>(logKeep);
    if (!IsValidRegionCode(o.region)) {
        error = "bad region code '" + o.region + "'";
        return false;
    }
    for (char& c : o.region) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    o.port = static_cast<std::uint16_t>(port);
    o.peerTimeout = peerTimeout;
    o.idleTimeout = idleTimeout;
    o.maxPeers = static_cast<size_t>(maxPeers);
    o.service.maxSessions = static_cast<size_t>(maxSessions);
    o.service.maxPlayers = static_cast<int>(maxPlayers);
    o.service.maxObjectsPerSession = static_cast<size_t>(maxObjects);
    options = std::move(o);
    return true;
}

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
