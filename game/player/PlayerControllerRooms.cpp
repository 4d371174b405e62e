// The ape as the occupant of the ship's room volumes.
#include "engine/core/GameObject.h"
#include "game/core/IRoomStatusListener.h"
#include "game/player/PlayerController.h"

namespace Player {

Orvane::Map::IRoomStatusListener* PlayerController::RoomStatusListener() const {
    if (auto* listener = dynamic_cast<Orvane::Map::IRoomStatusListener*>(VitalsController.Get())) return listener;
    return gameObject()->GetComponent<Orvane::Map::IRoomStatusListener>();
}

} // namespace Player
