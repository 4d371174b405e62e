#pragma once
// What a runner tells its callback receivers. Every member has an empty default, so a
// receiver overrides what it needs. In shared mode this layer raises player joined/left,
// input and missing input, shutdown, connected, disconnected, connect failed and the
// scene load start and done; the others belong to modes or services it does not have and
// are never raised.
#include "engine/net/NetworkInput.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/SessionInfo.h"
#include "engine/net/ShutdownReason.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace engine::net {

class NetworkRunner;
class NetworkObject;

struct NetAddress {
    std::string Address;
    std::string ToString() const { return Address; }
};

// A peer asking to connect (server modes only).
struct NetworkRunnerConnectRequest {
    NetAddress RemoteAddress;
    bool accepted = false;
    bool refused = false;
    void Accept() { accepted = true; }
    void Refuse() { refused = true; }
};

struct HostMigrationToken {
    std::string Text;
    std::string ToString() const { return Text; }
};

struct ReliableKey {
    std::array<std::int32_t, 4> Values{};
    std::string ToString() const;
};

struct SimulationMessage {
    std::vector<std::uint8_t> Data;
};

class INetworkRunnerCallbacks {
public:
    virtual ~INetworkRunnerCallbacks() = default;
    virtual void OnPlayerJoined(NetworkRunner*, PlayerRef) {}
    virtual void OnPlayerLeft(NetworkRunner*, PlayerRef) {}
    // This peer's input for the next tick.
    virtual void OnInput(NetworkRunner*, NetworkInput&) {}
    virtual void OnInputMissing(NetworkRunner*, PlayerRef, NetworkInput&) {}
    virtual void OnShutdown(NetworkRunner*, ShutdownReason) {}
    virtual void OnConnectedToServer(NetworkRunner*) {}
    virtual void OnDisconnectedFromServer(NetworkRunner*, NetDisconnectReason) {}
    virtual void OnConnectRequest(NetworkRunner*, NetworkRunnerConnectRequest&, std::span<const std::uint8_t>) {}
    virtual void OnConnectFailed(NetworkRunner*, NetAddress, NetConnectFailedReason) {}
    virtual void OnUserSimulationMessage(NetworkRunner*, SimulationMessage&) {}
    virtual void OnSessionListUpdated(NetworkRunner*, const std::vector<SessionInfo>&) {}
    virtual void OnCustomAuthenticationResponse(NetworkRunner*, const std::map<std::string, std::string>&) {}
    virtual void OnHostMigration(NetworkRunner*, HostMigrationToken) {}
    virtual void OnReliableDataReceived(NetworkRunner*, PlayerRef, ReliableKey, std::span<const std::uint8_t>) {}
    virtual void OnReliableDataProgress(NetworkRunner*, PlayerRef, ReliableKey, float) {}
    virtual void OnSceneLoadDone(NetworkRunner*) {}
    virtual void OnSceneLoadStart(NetworkRunner*) {}
    virtual void OnObjectExitAOI(NetworkRunner*, NetworkObject*, PlayerRef) {}
    virtual void OnObjectEnterAOI(NetworkRunner*, NetworkObject*, PlayerRef) {}
};

} // namespace engine::net
