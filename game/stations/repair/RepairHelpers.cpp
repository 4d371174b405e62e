#include "game/stations/repair/RepairHelpers.h"

#include "game/interactable/Interactable.h"
#include "game/interactable/PlayerInteractController.h"

namespace Orvane::Interactable {

namespace {
const PickupableSO* Tool(const Interactable& station) {
    const auto& required = station.RequiredPickupables();
    return required.empty() ? nullptr : required.front().Get();
}
PlayerInteractController* LocalHands() {
    auto* avatar = ::Player::PlayerController::Local();
    return avatar ? PlayerInteractController::Of(avatar) : nullptr;
}
} // namespace

void ShowToolInHand(const Interactable& station, engine::Transform* grabPoint, ::Player::PlayerController::IKGrabType type) {
    if (auto* avatar = ::Player::PlayerController::Local()) avatar->SetGrabIKTarget(grabPoint, type);
    if (auto* hands = LocalHands())
        if (const PickupableSO* tool = Tool(station)) hands->HoldItemInHand(tool);
}

void ReturnTool(const Interactable& station) {
    if (auto* avatar = ::Player::PlayerController::Local())
        avatar->SetGrabIKTarget(nullptr, ::Player::PlayerController::IKGrabType::ClosestHand);
    if (auto* hands = LocalHands())
        if (const PickupableSO* tool = Tool(station)) hands->ReturnItemToBackpack(tool);
}

} // namespace Orvane::Interactable
