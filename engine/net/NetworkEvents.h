#pragma once
// The runner's callbacks as events, for code that subscribes and unsubscribes handlers:
// put one on the runner's object and the runner raises its events with the callbacks.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/net/NetworkRunnerCallbacks.h"

namespace engine::net {

class NetworkEvents : public Behaviour {
    ENGINE_COMPONENT(NetworkEvents)

public:
    Event<NetworkRunner*, PlayerRef> PlayerJoined;
    Event<NetworkRunner*, PlayerRef> PlayerLeft;
    // The input request of each tick: fill the input for this peer.
    Event<NetworkRunner*, NetworkInput&> OnInput;
    Event<NetworkRunner*, PlayerRef, NetworkInput&> OnInputMissing;
    Event<NetworkRunner*, ShutdownReason> OnShutdown;
    Event<NetworkRunner*> OnConnectedToServer;
    Event<NetworkRunner*, NetDisconnectReason> OnDisconnectedFromServer;
    Event<NetworkRunner*, NetAddress, NetConnectFailedReason> OnConnectFailed;
    Event<NetworkRunner*> OnSceneLoadStart;
    Event<NetworkRunner*> OnSceneLoadDone;
};

} // namespace engine::net
