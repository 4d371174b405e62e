#pragma once
// An item with a use action: the hands start its use when Item is pressed and end it when
// Item is released, and end it whenever they cannot act. It refuses to start while its holder
// charges a drop or is throwing.
#include "engine/net/Networked.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"

namespace Orvane::Pickupable {

class UsablePickupable : public Pickupable {
    ENGINE_COMPONENT(UsablePickupable)
public:
    // Written by the item's state authority (its holder).
    engine::net::Networked<bool> IsUsing{this, "IsUsing", false};

    bool AllowAimingOnUse = false;
    PlayerInteractController::InteractActionType interactType = PlayerInteractController::InteractActionType::Swing;

    virtual bool IsHoldingPlayerTargetItem() const { return false; }
    virtual bool CanUse(PlayerInteractController* hands);
    virtual void OnUseStart(PlayerInteractController* hands);
    virtual void OnUseEnd(PlayerInteractController* hands);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onDropStarted() override;
};

} // namespace Orvane::Pickupable
