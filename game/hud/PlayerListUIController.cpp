/*
 * Compares the player registry with the rows on screen and applies the difference. Registry events
 * and a change of master client only set rebuildPending; Update then calls Rebuild, so a burst of
 * changes costs one pass. Enabling the list rebuilds at once.
 */
#include "game/hud/PlayerListUIController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/net/NetworkObject.h"
#include "game/hud/PlayerItemUIController.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"

#include <optional>

namespace Orvane::Hud {

namespace {

// The network object id of a living record, or none.
std::optional<engine::net::NetworkId> ObjectIdOf(const PlayerNetworkData* player) {
    // An invalid record yields no id, which lets callers treat it like a player who has left.
    auto* object = player && player->IsValid() ? player->Object() : nullptr;
    if (!object) return std::nullopt;
    return object->Id();
}

} // namespace

void PlayerListUIController::Reflect(engine::FieldVisitor& v) {
    v("ListRoot", ListRoot);
    v("PlayerItemPrefab", PlayerItemPrefab);
}

void PlayerListUIController::OnEnable() {
    if (auto* registry = Managers::PlayerRegistryManager::Instance()) {
        registry->OnPlayerDataUpdated += {this, &PlayerListUIController::onPlayersChanged};
        // Kept so that OnDisable removes the handler from the registry it was added to.
        registrySource = registry;
    }
    // Catches up with changes that happened while the list was not subscribed.
    Rebuild();
}

void PlayerListUIController::OnDisable() {
    if (auto* registry = registrySource.Get())
        registry->OnPlayerDataUpdated -= {this, &PlayerListUIController::onPlayersChanged};
    registrySource = nullptr;
}

void PlayerListUIController::onPlayersChanged(PlayerNetworkData*) { rebuildPending = true; }

void PlayerListUIController::Update() {
    const auto master = Managers::MasterClientTracker::GetMasterClientPlayerRef();
    if (master != masterClientRef) {
        masterClientRef = master;
        rebuildPending = true;
    }
    if (!rebuildPending) return;
    // Cleared before the call, so a change raised during Rebuild marks the next frame instead of
    // being lost.
    rebuildPending = false;
    Rebuild();
}

void PlayerListUIController::Rebuild() {
    auto* registry = Managers::PlayerRegistryManager::Instance();
    // With no registry the existing rows stay as they are.
    if (!registry) return;
    auto listed = [&](std::optional<engine::net::NetworkId> id) {
        // Needed because two empty optionals compare equal: a row without an id would otherwise
        // match an invalid registry entry and stay.
        if (!id) return false;
        for (const auto& p : registry->Players)
            if (ObjectIdOf(p.Get()) == id) return true;
        return false;
    };
    auto rowIdOf = [](const engine::Ref<PlayerItemUIController>& row) {
        auto* item = row.Get();
        return item ? ObjectIdOf(item->player.Get()) : std::nullopt;
    };

    // Runs backwards so that erasing does not shift entries still to be visited. Removing index 2
    // of four moves index 3 down, but that one is already done.
    for (size_t i = playerItems.size(); i-- > 0;) {
        if (listed(rowIdOf(playerItems[i]))) continue;
        if (auto* row = playerItems[i].Get()) engine::Object::Destroy(row->gameObject());
        playerItems.erase(playerItems.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const auto& row : playerItems)
        if (auto* item = row.Get()) item->UpdateVisuals();

    auto* prefab = PlayerItemPrefab.Get();
    // A missing prefab only prevents new rows; removal and refresh have already happened.
    if (!prefab) return;
    for (const auto& p : registry->Players) {
        const auto id = ObjectIdOf(p.Get());
        if (!id) continue;
        bool shown = false;
        // Rows added earlier in this loop are checked too, so a player listed twice still gets one
        // row.
        for (const auto& row : playerItems) shown = shown || rowIdOf(row) == id;
        if (shown) continue;
        auto* row = engine::Instantiate(prefab, ListRoot.Get());
        if (!row) continue;
        // Activated before SetPlayer, while the row has no player, so the speaking subscription is
        // made by SetPlayer.
        row->gameObject()->SetActive(true);
        row->SetPlayer(p.Get());
        playerItems.push_back(row);
    }
}

} // namespace Orvane::Hud
