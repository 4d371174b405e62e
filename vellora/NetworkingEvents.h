#pragma once
// The network went up or down, as the device's reachability estimate says (per world).
#include "engine/core/Event.h"

namespace Vellora::Events {

class NetworkingEvents {
public:
    static engine::Event<>& OnNetworkWentUp();
    static engine::Event<>& OnNetworkWentDown();
    static void NetworkDidGoUp();
    static void NetworkDidGoDown();
};

} // namespace Vellora::Events
