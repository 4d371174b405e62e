#pragma once
// A room of the ship, as content: the local player's current room and the rooms that
// sounds are authored for name these assets. Rooms compare by identity.
#include "engine/assets/Asset.h"

class RoomSO : public engine::Asset {
    ENGINE_ASSET(RoomSO)
};
