/*
 * Runs the shared part of using a held item. OnUseStart and OnUseEnd set the networked flag, tell
 * the hands which action runs and lock or free the holder; OnUsingChangedRender then moves the
 * item from the flag alone. The flag is written only with state authority, so on another peer the
 * calls still notify and lock but leave it as it was.
 */
#include "game/interactable/pickupable/UsablePickupable.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "game/player/PlayerController.h"

namespace Orvane::Interactable {

bool UsablePickupable::CanUse(PlayerInteractController* hands) {
    return hands && !hands->IsThrowingItem() && !hands->IsChargingDropItem();
}

void UsablePickupable::SetUsing(bool value) {
    if (engine::net::NetworkBehaviour::IsValid() && HasStateAuthority()) IsUsing = value;
}

void UsablePickupable::SetHolderMovement(bool enabled) {
    if (!LockMovementOnUse) return;
    if (::Player::PlayerController* holder = HoldingPlayerController()) holder->SetMovementEnabled(enabled);
}

// CanUse is virtual, so a subclass's extra conditions also stop the start before anything is
// changed.
void UsablePickupable::OnUseStart(PlayerInteractController* hands) {
    if (!CanUse(hands)) return;
    SetUsing(true);
    hands->NotifyAction(interactType, Type.Get());
    SetHolderMovement(false);
}

// Has no CanUse check and accepts null hands, so a use can end when it could not start.
void UsablePickupable::OnUseEnd(PlayerInteractController* hands) {
    SetUsing(false);
    if (hands) hands->NotifyAction(PlayerInteractController::InteractActionType::None, Type.Get());
    SetHolderMovement(true);
}

void UsablePickupable::onDropStarted() {
    SetUsing(false);
    SetHolderMovement(true);
}

void UsablePickupable::OnUsingChangedRender() {
    PlayerInteractController* hands = PlayerInteractController::Of(HoldingPlayerController());
    if (IsUsing.Get()) {
        if (hands) hands->HoldItemInHand(Type.Get());
        OnUsing.Invoke();
    } else {
        if (hands) hands->ReturnItemToBackpack(Type.Get());
        OnNotUsing.Invoke();
    }
}

void UsablePickupable::Reflect(engine::FieldVisitor& v) {
    Pickupable::Pickupable::Reflect(v);
    v("interactType", interactType);
    v("LockMovementOnUse", LockMovementOnUse);
    v("AllowAimingOnUse", AllowAimingOnUse);
    v("OnUsing", OnUsing);
    v("OnNotUsing", OnNotUsing);
}

} // namespace Orvane::Interactable
