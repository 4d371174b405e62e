/*
 * Puts a station's tool into the local player's hand and takes it back. Both functions act on this
 * peer's own avatar and do nothing without one.
 */
#include "game/stations/repair/RepairHelpers.h"

#include "game/interactable/Interactable.h"
#include "game/interactable/PlayerInteractController.h"

namespace Orvane::Stations {

namespace {
const PickupableSO* Tool(const Orvane::Interactable::Interactable& station) {
    // Null when nothing is required or the first reference is empty; the hand then still moves to
    // the grab point, but no item is shown.
    const auto& required = station.RequiredPickupables();
    return required.empty() ? nullptr : required.front().Get();
}
Orvane::Interactable::PlayerInteractController* LocalHands() {
    auto* avatar = ::Player::PlayerController::Local();
    return avatar ? Orvane::Interactable::PlayerInteractController::Of(avatar) : nullptr;
}
} // namespace

void ShowToolInHand(const Orvane::Interactable::Interactable& station, engine::Transform* grabPoint, ::Player::PlayerController::IKGrabType type) {
    if (auto* avatar = ::Player::PlayerController::Local()) avatar->SetGrabIKTarget(grabPoint, type);
    if (auto* hands = LocalHands())
        if (const PickupableSO* tool = Tool(station)) hands->HoldItemInHand(tool);
}

// Looks the tool up again instead of remembering it, so the station's first required item must be
// the same as when it was shown.
void ReturnTool(const Orvane::Interactable::Interactable& station) {
    if (auto* avatar = ::Player::PlayerController::Local())
        avatar->SetGrabIKTarget(nullptr, ::Player::PlayerController::IKGrabType::ClosestHand);
    if (auto* hands = LocalHands())
        if (const PickupableSO* tool = Tool(station)) hands->ReturnItemToBackpack(tool);
}

} // namespace Orvane::Stations
