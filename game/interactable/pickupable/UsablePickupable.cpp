#include "game/interactable/pickupable/UsablePickupable.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane::Pickupable {

bool UsablePickupable::CanUse(PlayerInteractController* hands) {
    return hands && !hands->IsThrowingItem() && !hands->IsChargingDropItem();
}

void UsablePickupable::OnUseStart(PlayerInteractController* hands) {
    if (!CanUse(hands)) return;
    if (engine::net::NetworkBehaviour::IsValid() && HasStateAuthority()) IsUsing = true;
    hands->NotifyAction(interactType, Type.Get());
}

void UsablePickupable::OnUseEnd(PlayerInteractController* hands) {
    if (engine::net::NetworkBehaviour::IsValid() && HasStateAuthority()) IsUsing = false;
    if (hands) hands->NotifyAction(PlayerInteractController::InteractActionType::None, Type.Get());
}

void UsablePickupable::onDropStarted() {
    if (engine::net::NetworkBehaviour::IsValid() && HasStateAuthority()) IsUsing = false;
}

void UsablePickupable::Reflect(engine::FieldVisitor& v) {
    Pickupable::Reflect(v);
    v("AllowAimingOnUse", AllowAimingOnUse);
}

} // namespace Orvane::Pickupable
