/*
 * Gathers the scene's room volumes into one list on first demand, then answers lookups and
 * end-of-mission calls from it.
 */
#include "game/ship/EnvironmentManager.h"

#include "engine/core/World.h"
#include "game/ship/RoomEnvironmentProcessor.h"

namespace Orvane::Interactable {

void EnvironmentManager::collectRooms() const {
    if (collected) return;
    // Set before the search, so a scene without volumes is also searched only once.
    collected = true;
    for (Map::RoomEnvironmentProcessor* room : engine::FindObjectsOfType<Map::RoomEnvironmentProcessor>(true))
        rooms.emplace_back(room);
}

Map::RoomEnvironmentProcessor* EnvironmentManager::RoomForRoom(const Map::RoomSO* roomSo) const {
    if (!roomSo) return nullptr;
    for (const auto& room : Rooms())
        if (room && room->RoomSO.Get() == roomSo) return room.Get();
    // Entries whose volume is gone are skipped, not removed.
    return nullptr;
}

void EnvironmentManager::EndAllEnvironmentalEffects() {
    for (const auto& room : Rooms())
        if (room) room->EndEnvironmentalEffects();
}

} // namespace Orvane::Interactable
