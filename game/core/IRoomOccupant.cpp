/*
 * Finds the occupant component on a game object, and keeps the local player's current room in a
 * slot that each world holds separately.
 */
#include "game/core/IRoomOccupant.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/core/RoomSO.h"

namespace Orvane::Map {

namespace {
struct CurrentRoomSlot {
    engine::Ref<RoomSO> room;
};
} // namespace

// A null object gives none.
IRoomOccupant* IRoomOccupant::On(const engine::GameObject* go) { return go ? go->GetComponent<IRoomOccupant>() : nullptr; }

RoomSO* LocalPlayerCurrentRoom() { return engine::WorldStatic<CurrentRoomSlot>().room.Get(); }

void SetLocalPlayerCurrentRoom(RoomSO* room) { engine::WorldStatic<CurrentRoomSlot>().room = room; }

} // namespace Orvane::Map
