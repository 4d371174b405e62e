/*
 * Keeps one pair of network events per world and raises them on request; whoever watches the
 * reachability decides when.
 */
#include "vellora/NetworkingEvents.h"

#include "engine/base/WorldLocal.h"

namespace Vellora::Events {

namespace {
struct NetworkEvents {
    engine::Event<> up, down;
};
// Listeners and raisers meet in this one object.
NetworkEvents& State() { return engine::WorldStatic<NetworkEvents>(); }
} // namespace

engine::Event<>& NetworkingEvents::OnNetworkWentUp() { return State().up; }
engine::Event<>& NetworkingEvents::OnNetworkWentDown() { return State().down; }
void NetworkingEvents::NetworkDidGoUp() { State().up.Invoke(); }
void NetworkingEvents::NetworkDidGoDown() { State().down.Invoke(); }

} // namespace Vellora::Events
