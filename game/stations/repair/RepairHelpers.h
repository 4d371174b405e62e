#pragma once
// What the screwing stations share: the user's hand follows the station's grab point holding
// the station's tool (the first of its required items) while screwing, and puts it back after.
#include "game/player/PlayerController.h"

namespace engine {
class Transform;
}

namespace Orvane::Interactable {

class Interactable;

void ShowToolInHand(const Interactable& station, engine::Transform* grabPoint, ::Player::PlayerController::IKGrabType type);
void ReturnTool(const Interactable& station);

} // namespace Orvane::Interactable
