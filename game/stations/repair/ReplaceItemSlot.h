#pragma once
// What the replace-item slots (the plain station's and the screwed one's) share: the states
// they put their part in, seating a part, and dropping the part a player holds into them.
// `Slot` has the networked `ItemId` and `State`, `Item()` and `ApplyRootTransform()`.
#include "engine/core/Ref.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/TaskItems.h"

namespace Orvane::Stations::ReplaceSlot {

using Part = Orvane::Interactable::ReplaceItemPickupable;

// Normal and Broken set the part's look; a slot without a part keeps its state.
template <class Slot>
void SetNormal(Slot& slot) {
    if (Part* part = slot.Item()) {
        part->SetNormal();
        slot.State = Slot::SlotState::Normal;
    }
}
template <class Slot>
void SetBroken(Slot& slot) {
    if (Part* part = slot.Item()) {
        part->SetBroken();
        slot.State = Slot::SlotState::Broken;
    }
}
// Forgets the part (without looking for one).
template <class Slot>
void SetEmpty(Slot& slot) {
    slot.ItemId = engine::net::NetworkId{};
    slot.State = Slot::SlotState::Empty;
}
// Despawns the part: the slot is not used by this task.
template <class Slot>
void SetUnused(Slot& slot) {
    if (Part* part = slot.Item())
        if (engine::net::NetworkRunner* runner = slot.Runner()) runner->Despawn(part->Object());
    slot.ItemId = engine::net::NetworkId{};
    slot.State = Slot::SlotState::Unused;
}

// The part becomes the slot's: its id, slotted, at the seat, the slot's state its look. False
// for a part without a network object.
template <class Slot>
bool Seat(Slot& slot, Part& part) {
    if (!part.Object()) return false;
    slot.ItemId = part.Object()->Id();
    part.SetSlotted(true);
    slot.ApplyRootTransform();
    if (part.IsNormal()) SetNormal(slot);
    else if (part.IsBroken()) SetBroken(slot);
    return true;
}

// A player may use a slot that holds a part not working, or an empty one while carrying a part
// of its type.
template <class Slot>
bool CanUse(Slot& slot, Orvane::Interactable::PlayerInteractController* player) {
    Part* part = slot.Item();
    if (!part && (!player || !player->HasPickupable(slot.ItemType.Get()))) return false;
    return !(part && part->IsNormal());
}

// Drops the part `interactor` holds into the slot; once it has landed, `landed(slot, part)` runs
// while both still live. Nothing happens when the held item is no part.
template <class Slot, class Landed>
void DropHeldPart(Slot& slot, Orvane::Interactable::PlayerInteractController& interactor, Landed landed) {
    auto* held = dynamic_cast<Part*>(interactor.GetHeldPickupable());
    if (!held) return;
    engine::Ref<Slot> self = &slot;
    engine::Ref<Part> part = held;
    held->Drop(
        [self, part, landed] {
            if (self.IsAlive() && part.IsAlive()) landed(*self.Get(), *part.Get());
        },
        true, true, 1.0f);
}

} // namespace Orvane::Stations::ReplaceSlot
