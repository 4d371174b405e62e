/*
 * Keeps the player list current through AddPlayer and RemovePlayer, and raises the same event
 * after either change, so listeners already see the new list. Crew indices come from a map of what
 * this peer handed out, which takes precedence over the value on a record. The master client
 * tracker lives in one slot per world, and its static queries answer from that slot's state
 * authority.
 */
#include "game/session/PlayerRegistryManager.h"

#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/base/WorldLocal.h"
#include "engine/net/NetworkObject.h"
#include "game/session/GameManager.h"
#include "game/session/GameSessionRunner.h"
#include "game/session/PlayerNetworkData.h"

#include <algorithm>

namespace Orvane::Managers {

void PlayerRegistryManager::Start() {
    for (PlayerNetworkData* record : engine::FindObjectsOfType<PlayerNetworkData>())
        if (record->IsValid()) AddPlayer(record);
}

void PlayerRegistryManager::AddPlayer(PlayerNetworkData* player) {
    if (!player) return;
    // A record may be offered twice, for example by Start and by its own spawn. The second offer
    // ends here without a new index or an event.
    if (std::any_of(Players.begin(), Players.end(), [player](const auto& r) { return r.UncheckedPtr() == player; })) return;
    // The index is chosen before the record joins the list, so the scan sees only the other
    // players.
    AssignUniqueIndex(player);
    Players.emplace_back(player);
    OnPlayerDataUpdated.Invoke(player);
}

void PlayerRegistryManager::AssignUniqueIndex(PlayerNetworkData* player) {
    if (!GameSessionRunner::IsMasterClient()) return;
    bool taken[PlayerNetworkData::kCrewSize] = {};
    for (const auto& ref : Players) {
        const PlayerNetworkData* other = ref.Get();
        if (!other) continue;
        auto it = assigned_.find(other->Player());
        int index = it != assigned_.end() ? it->second : other->UniqueIndex.Get();
        // The range check keeps a record without a usable index from writing outside the array.
        if (index >= 0 && index < PlayerNetworkData::kCrewSize) taken[index] = true;
    }
    // With 0 and 2 taken, the newcomer gets 1.
    for (int i = 0; i < PlayerNetworkData::kCrewSize; ++i) {
        if (taken[i]) continue;
        assigned_[player->Player()] = i;
        player->Rpc_SetUniqueIndex(i);
        return;
    }
    engine::Debug::LogError("Could not assign a unique ID! This should never happen!", this);
}

int PlayerRegistryManager::CrewIndexOf(const PlayerNetworkData& player) const {
    auto it = assigned_.find(player.Player());
    return it != assigned_.end() ? it->second : player.UniqueIndex.Get();
}

void PlayerRegistryManager::RemovePlayer(PlayerNetworkData* player) {
    if (!player) return;
    assigned_.erase(player->Player());
    // Entries whose record has died are swept out along with the one being removed.
    std::erase_if(Players, [player](const engine::Ref<PlayerNetworkData>& r) { return r.UncheckedPtr() == player || !r.IsAlive(); });
    OnPlayerDataUpdated.Invoke(player);
}

void PlayerRegistryManager::NotifyPlayerDataUpdated(PlayerNetworkData* player) { OnPlayerDataUpdated.Invoke(player); }

PlayerNetworkData* PlayerRegistryManager::GetPlayerData(engine::net::PlayerRef playerRef) const {
    for (const auto& ref : Players) {
        PlayerNetworkData* data = ref.Get();
        if (data && data->IsValid() && data->Player() == playerRef) return data;
    }
    return nullptr;
}

namespace {
struct TrackerSlot {
    engine::Ref<MasterClientTracker> tracker;
};
} // namespace

MasterClientTracker* MasterClientTracker::localInstance() { return engine::WorldStatic<TrackerSlot>().tracker.Get(); }

void MasterClientTracker::Spawned() { engine::WorldStatic<TrackerSlot>().tracker = this; }

void MasterClientTracker::OnDestroy() {
    engine::net::NetworkBehaviour::OnDestroy();
    auto& slot = engine::WorldStatic<TrackerSlot>();
    // The slot is cleared only while it still holds this tracker, so the late destruction of an
    // old one does not drop its successor.
    if (slot.tracker.UncheckedPtr() == this) slot.tracker = nullptr;
}

bool MasterClientTracker::IsValid() {
    MasterClientTracker* t = localInstance();
    if (!t || !t->Object() || !t->Object()->IsValid()) return false;
    Session::GameManager* gm = Session::GameManager::Instance();
    // A game that is being left counts as having no valid tracker, even while the object still
    // exists.
    return gm && !gm->IsLeavingGame;
}

bool MasterClientTracker::IsPlayerMasterClient(engine::net::PlayerRef player) {
    return IsValid() && localInstance()->StateAuthority() == player;
}

std::optional<engine::net::PlayerRef> MasterClientTracker::GetMasterClientPlayerRef() {
    if (!IsValid()) return std::nullopt;
    return localInstance()->StateAuthority();
}

} // namespace Orvane::Managers
