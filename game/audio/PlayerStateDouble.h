#pragma once
// The least of the session's player state that the voice chat reads, until the player
// registry and the avatar land: a player's networked record (the local one known per
// world) and whether the local avatar is interacting.
#include "engine/core/Behaviour.h"

namespace Orvane::Audio {

class PlayerNetworkData : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerNetworkData)
public:
    // The local player's record, or none. Per world.
    static PlayerNetworkData* Local();
    static void SetLocal(PlayerNetworkData* data);
};

// The local avatar's interaction state (false without one). Per world.
struct LocalPlayerState {
    static bool IsInteracting();
    static void SetIsInteracting(bool value);
};

} // namespace Orvane::Audio
