// The ape as the occupant of the ship's room volumes.
#include "engine/core/GameObject.h"
#include "game/core/IRoomStatusListener.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerVitalsController.h"

namespace Player {

Orvane::Map::IRoomStatusListener* PlayerController::RoomStatusListener() const {
    Orvane::Player::PlayerVitalsController* vitals = VitalsController.Get();
    if (vitals && vitals->isActiveAndEnabled()) return vitals;
    // Another listener on the ape (a switched-off vitals hears nothing).
    for (auto* listener : gameObject()->GetComponents<Orvane::Map::IRoomStatusListener>()) {
        auto* behaviour = dynamic_cast<engine::Behaviour*>(listener);
        if (!behaviour || behaviour->isActiveAndEnabled()) return listener;
    }
    return nullptr;
}

} // namespace Player
