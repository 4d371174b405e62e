/*
 * Keeps one slot per world, holding the local player's record and the interaction flag. The four
 * static accessors read and write that slot, so a value set in one world is not seen in another.
 */
#include "game/audio/PlayerStateDouble.h"

#include "engine/core/Ref.h"
#include "engine/core/WorldLocal.h"

namespace Orvane::Audio {

namespace {
struct Slot {
    engine::Ref<PlayerNetworkData> local;
    bool interacting = false;
};
Slot& State() { return engine::WorldStatic<Slot>(); }
} // namespace

PlayerNetworkData* PlayerNetworkData::Local() { return State().local.Get(); }
void PlayerNetworkData::SetLocal(PlayerNetworkData* data) { State().local = data; }
bool LocalPlayerState::IsInteracting() { return State().interacting; }
void LocalPlayerState::SetIsInteracting(bool value) { State().interacting = value; }

} // namespace Orvane::Audio
