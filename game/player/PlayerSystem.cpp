/*
 * Keeps the list of avatars on this peer and finds the one that belongs to a PlayerRef. Avatars
 * enter through RegisterPlayer, which the sweep in onAwake also uses, and leave through
 * UnregisterPlayer. onAwake also installs the crew hue lookup, while the local player's current
 * room is kept in Orvane::Core and merely passed through here.
 */
#include "game/player/PlayerSystem.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/net/NetworkRunner.h"
#include "game/core/CrewHue.h"
#include "game/core/IRoomOccupant.h"
#include "game/core/RoomSO.h"
#include "game/player/PlayerColorMapSO.h"
#include "game/player/PlayerController.h"

#include <algorithm>

void PlayerSystem::onAwake() {
    // Avatars that arrived before the map scene (and this system) was loaded join now.
    for (::Player::PlayerController* pc : engine::FindObjectsOfType<::Player::PlayerController>())
        if (!pc->IsDummyPlayer && std::none_of(activePlayers.begin(), activePlayers.end(),
                                               [&](const auto& p) { return p.UncheckedPtr() == pc; }))
            RegisterPlayer(pc);
    // The HUD's name plates tint with a player's crew colour: the avatar's slot in the map.
    Orvane::Core::SetCrewHueLookup([](engine::net::PlayerRef player) -> std::optional<float> {
        // The lambda captures nothing and looks the system up on each call, so it holds no pointer
        // to this instance. Without a system, an avatar or a ColorMap it yields no hue.
        auto* system = PlayerSystem::Instance();
        auto* avatar = system ? system->GetPlayer(player) : nullptr;
        if (!avatar || !system->ColorMap.IsAlive()) return std::nullopt;
        return system->ColorMap->GetColor(avatar->ColorIndex.Get());
    });
}

void PlayerSystem::RegisterPlayer(::Player::PlayerController* player) { activePlayers.emplace_back(player); }

void PlayerSystem::UnregisterPlayer(::Player::PlayerController* player) {
    // Compares the bare pointer, without the liveness test GetPlayer makes. An avatar that is not
    // in the list is ignored.
    auto it = std::find_if(activePlayers.begin(), activePlayers.end(),
                           [&](const engine::Ref<::Player::PlayerController>& p) { return p.UncheckedPtr() == player; });
    if (it != activePlayers.end()) activePlayers.erase(it);
}

::Player::PlayerController* PlayerSystem::GetPlayer(engine::net::PlayerRef playerRef) const {
    // An entry must be alive and valid before its PlayerRef is read; others are skipped, not
    // removed.
    for (const auto& p : activePlayers)
        if (p.IsAlive() && p->IsValid() && p->PlayerRef.Get() == playerRef) return p.Get();
    return nullptr;
}

::Player::PlayerController* PlayerSystem::GetLocalPlayer() const {
    engine::net::NetworkRunner* runner = Runner();
    return runner ? GetPlayer(runner->LocalPlayer()) : nullptr;
}

Orvane::Map::RoomSO* PlayerSystem::localPlayerCurrentRoom() { return Orvane::Core::LocalPlayerCurrentRoom(); }

void PlayerSystem::SetLocalPlayerCurrentRoom(Orvane::Map::RoomSO* room) { Orvane::Core::SetLocalPlayerCurrentRoom(room); }

void PlayerSystem::Reflect(engine::FieldVisitor& v) { v("ColorMap", ColorMap); }
