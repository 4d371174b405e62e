/*
 * Fills a player's networked record when it spawns, enters it in the player registry and remembers
 * which record has this peer's input authority. Spawning and despawning mirror each other over the
 * registry and a per-world slot, which Local reads. Field changes come back through
 * OnNameOrStatusUpdated, which tells the record's own listeners first and the registry second.
 */
#include "game/session/PlayerNetworkData.h"

#include "engine/log/Log.h"
#include "engine/core/Ref.h"
#include "engine/base/WorldLocal.h"
#include "engine/net/NetworkRunner.h"
#include "game/session/GameManager.h"
#include "game/session/PlayerProgress.h"
#include "game/session/PlayerRegistryManager.h"

using Orvane::Managers::PlayerRegistryManager;

namespace {
struct LocalSlot {
    engine::Ref<PlayerNetworkData> local;
};
LocalSlot& Slot() { return engine::WorldStatic<LocalSlot>(); }
} // namespace

PlayerNetworkData* PlayerNetworkData::Local() { return Slot().local.Get(); }
void PlayerNetworkData::SetLocal(PlayerNetworkData* data) { Slot().local = data; }
void PlayerNetworkData::EndSession() { Slot().local = nullptr; }

void PlayerNetworkData::Spawned() {
    if (PlayerRegistryManager* registry = PlayerRegistryManager::Instance()) registry->AddPlayer(this);
    // Just the state authority fills the fields. Without a progress system the level becomes 1,
    // not the field's initial 0.
    if (HasStateAuthority()) {
        if (Orvane::Session::PlayerProgressSystem* progress = Orvane::Session::PlayerProgressSystem::Instance()) {
            Nickname = engine::net::NetworkString<16>(progress->GetPlayername());
            PlayerLevel = progress->GetPlayerLevel();
            PlayerXP = progress->GetPlayerXP();
        } else {
            Nickname = engine::net::NetworkString<16>("Player");
            PlayerLevel = 1;
            PlayerXP = 0;
        }
    }
    if (HasInputAuthority()) Slot().local = this;
}

void PlayerNetworkData::Despawned(engine::net::NetworkRunner*, bool) {
    if (PlayerRegistryManager* registry = PlayerRegistryManager::Instance()) registry->RemovePlayer(this);
    // Compares identity, so the despawn of another player's record leaves the local one in place.
    if (Slot().local.UncheckedPtr() == this) Slot().local = nullptr;
}

void PlayerNetworkData::OnNameOrStatusUpdated() {
    NameOrStatusUpdated.Invoke();
    if (PlayerRegistryManager* registry = PlayerRegistryManager::Instance()) registry->NotifyPlayerDataUpdated(this);
}

void PlayerNetworkData::SetReady(bool ready) {
    const Orvane::Session::GameManager* gm = Orvane::Session::GameManager::Instance();
    const Orvane::Core::MatchStateMachineBase* sm = gm ? gm->StateMachine.Get() : nullptr;
    if (!sm || !sm->IsInGameOrPregame())
        return;
    IsReady = ready;
}

void PlayerNetworkData::OnSetUniqueIndex(std::int32_t uniqueIndex, const engine::net::RpcInfo&) {
    // With a crew size of 8, index 7 is stored, while 8 and -1 are logged and dropped and the
    // former index stays.
    if (uniqueIndex < 0 || uniqueIndex >= kCrewSize) {
        engine::Debug::LogWarning("Rpc_SetUniqueIndex with index " + std::to_string(uniqueIndex) + " outside 0..7: ignored", this);
        return;
    }
    UniqueIndex = uniqueIndex;
}
