#pragma once
// What the screwing stations share: the user's hand follows the station's grab point holding
// the station's tool (the first of its required items) while screwing, and puts it back after.
#include "game/player/PlayerController.h"

namespace engine {
class Transform;
}

namespace Orvane::Interactable {
class Interactable;
}

namespace Orvane::Stations {

void ShowToolInHand(const Orvane::Interactable::Interactable& station, engine::Transform* grabPoint, ::Player::PlayerController::IKGrabType type);
void ReturnTool(const Orvane::Interactable::Interactable& station);

} // namespace Orvane::Stations
