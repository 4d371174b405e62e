/*
 * Finds the occupant on an object and keeps the local player's room in one slot per world,
 * overwritten by the setter and read by the getter.
 */
#include "game/core/IRoomOccupant.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/core/RoomSO.h"

namespace Orvane::Core {

namespace {
struct CurrentRoomSlot {
    engine::Ref<Map::RoomSO> room;
};
} // namespace

IRoomOccupant* IRoomOccupant::On(const engine::GameObject* go) { return go ? go->GetComponent<IRoomOccupant>() : nullptr; }

Map::RoomSO* LocalPlayerCurrentRoom() { return engine::WorldStatic<CurrentRoomSlot>().room.Get(); }

// Null records that the player is in no room.
void SetLocalPlayerCurrentRoom(Map::RoomSO* room) { engine::WorldStatic<CurrentRoomSlot>().room = room; }

} // namespace Orvane::Core
