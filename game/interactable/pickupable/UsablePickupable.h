#pragma once
// An item with a use action: the hands start its use when Item is pressed and end it when
// Item is released, and end it whenever they cannot act. It refuses to start while its holder
// charges a drop or is throwing. IsUsing is written by the item's state authority (its
// holder); every peer follows it by moving the item's visual to the right hand and back.
// A dropped or thrown item stops being used and never leaves its holder frozen.
#include "engine/core/EventList.h"
#include "engine/net/Networked.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"

namespace Orvane::Interactable {

class UsablePickupable : public Pickupable::Pickupable {
    ENGINE_COMPONENT(UsablePickupable)
public:
    engine::net::Networked<bool> IsUsing{this, "IsUsing", false, &UsablePickupable::OnUsingChangedRender};

    PlayerInteractController::InteractActionType interactType = PlayerInteractController::InteractActionType::None;
    // The holder cannot move while using the item.
    bool LockMovementOnUse = false;
    // The on-screen controls offer aiming while the item is held.
    bool AllowAimingOnUse = false;
    engine::EventList<> OnUsing, OnNotUsing;

    virtual bool IsHoldingPlayerTargetItem() const { return false; }
    virtual bool CanUse(PlayerInteractController* hands);
    virtual void OnUseStart(PlayerInteractController* hands);
    virtual void OnUseEnd(PlayerInteractController* hands);
    // Change hook of IsUsing (every peer).
    virtual void OnUsingChangedRender();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onDropStarted() override;
    // Writes IsUsing where this peer may (the item's state authority).
    void SetUsing(bool value);
    void SetHolderMovement(bool enabled);
};

} // namespace Orvane::Interactable
