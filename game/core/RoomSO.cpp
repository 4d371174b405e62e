/*
 * Binds the room's four fields to the names a field visitor sees.
 */
#include "game/core/RoomSO.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane::Map {

void RoomSO::Reflect(engine::FieldVisitor& v) {
    v("RoomName", RoomName);
    v("floorNumber", floorNumber);
    v("RoomColor", RoomColor);
    v("RoomIcon", RoomIcon);
}

} // namespace Orvane::Map
