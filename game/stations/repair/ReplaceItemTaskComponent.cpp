/*
 * Runs a repair station whose slots sit behind an optional screwed cover, together with the slots
 * themselves. Recalculating the goal deals a seeded layout of working, broken, empty and unused
 * slots; players then swap, take and insert parts, which moves each slot between those states.
 * Clicks on the station turn into screw changes, and the state of the slots decides whether a
 * click tightens or loosens. SetCovered copies the cover flag from the station to the slots, and a
 * slot reads its own copy before it lets a player in. Progress is counted from slot and cover
 * state on request, not stored.
 */
#include "game/stations/repair/ReplaceItemTaskComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Rigidbody.h"
#include "game/input/InputManager.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/TaskItems.h"
#include "game/mission/ItemDefinitions.h"
#include "game/stations/repair/CoverPanelScrewComponent.h"
#include "game/stations/repair/RepairHelpers.h"
#include "game/stations/SlottedItem.h"
#include "game/stations/repair/ReplaceItemLayout.h"
#include "game/stations/repair/ReplaceItemSlot.h"

#include <algorithm>

namespace Orvane::Stations {

void ReplaceItemTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("TotalCount", TotalCount);
    v("NumBroken", NumBroken);
    v("HasCoverPanel", HasCoverPanel);
    v("NumScrews", NumScrews);
}

using Input::InputManager;
using Part = Orvane::Interactable::ReplaceItemPickupable;

// ---- the slot

Part* ReplaceItemSlotComponent::Item() { return ResolveSlottedItem(*this, ItemId, item); }

// The state alone is not enough: a slot marked Normal or Broken whose part cannot be resolved also
// counts as empty.
bool ReplaceItemSlotComponent::IsEmpty() { return State.Get() == SlotState::Empty || !Item(); }

void ReplaceItemSlotComponent::SetNormal() { ReplaceSlot::SetNormal(*this); }
void ReplaceItemSlotComponent::SetBroken() { ReplaceSlot::SetBroken(*this); }
void ReplaceItemSlotComponent::SetEmpty() { ReplaceSlot::SetEmpty(*this); }
void ReplaceItemSlotComponent::SetUnused() { ReplaceSlot::SetUnused(*this); }

void ReplaceItemSlotComponent::ApplyRootTransform() {
    if (Part* part = Item()) SeatSlottedItem(*part, *transform(), ItemRoot.Get());
}

// Only the state authority sets the first state. A part found in the slot is made kinematic so
// that physics does not push it out of its seat.
void ReplaceItemSlotComponent::Spawned() {
    Interactable::Spawned();
    if (!HasStateAuthority()) return;
    if (Part* part = Item()) {
        SetNormal();
        part->SetSlotted(true);
        if (auto* body = part->RigidBody()) body->SetIsKinematic(true);
    } else {
        SetEmpty();
    }
}

bool ReplaceItemSlotComponent::IsPickable(Orvane::Interactable::PlayerInteractController* player) {
    (void)player;
    return State.Get() != SlotState::Unused && !IsCovered.Get();
}

// Repeats the IsPickable conditions and adds CanUse, the one part of the decision that depends on
// the player.
bool ReplaceItemSlotComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController* player) {
    if (State.Get() == SlotState::Unused || IsCovered.Get()) return false;
    return ReplaceSlot::CanUse(*this, player);
}

// Chooses by what the slot and the player hold: part and matching item swap, part alone is picked
// up, matching item alone is inserted. With neither, nothing happens.
void ReplaceItemSlotComponent::onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    if (!interactor) return;
    const bool carries = interactor->HasPickupable(ItemType.Get());
    if (Item()) {
        if (carries) SwapItem(interactor);
        else PickupItem(interactor);
    } else if (carries) {
        SlotItem(interactor);
    }
}

// The slot stays filled throughout, so unlike PickupItem this does not call SetEmpty.
void ReplaceItemSlotComponent::SwapItem(Orvane::Interactable::PlayerInteractController* interactor) {
    // The reference has to be taken before SlotItem: once the held part is seated, Item() would
    // give the new part and the old one could no longer be handed over.
    engine::Ref<Part> old = Item();
    SlotItem(interactor);
    if (old.IsAlive()) {
        old->SetSlotted(false);
        old->Pickup(interactor, false);
    }
}

void ReplaceItemSlotComponent::PickupItem(Orvane::Interactable::PlayerInteractController* interactor) {
    Part* part = Item();
    if (!part) return;
    part->SetSlotted(false);
    part->Pickup(interactor, true);
    SetEmpty();
}

// DropHeldPart is shared between slot types, so the lambda tells it how this type takes the part.
void ReplaceItemSlotComponent::SlotItem(Orvane::Interactable::PlayerInteractController* interactor) {
    ReplaceSlot::DropHeldPart(*this, *interactor,
                              [](ReplaceItemSlotComponent& slot, Part& part) { ReplaceSlot::Seat(slot, part); });
}

// Change callback of State. It only raises events for the visuals and changes no state; None
// raises nothing.
void ReplaceItemSlotComponent::OnRenderState() {
    switch (State.Get()) {
    case SlotState::Normal: OnNormal.Invoke(); break;
    case SlotState::Broken: OnBroken.Invoke(); break;
    case SlotState::Empty: OnEmpty.Invoke(); break;
    case SlotState::Unused: OnUnused.Invoke(); break;
    case SlotState::None: break;
    }
}

void ReplaceItemSlotComponent::OnCoverRenderState() {
    if (IsCovered.Get()) OnCovered.Invoke();
    else OnUncovered.Invoke();
}

// ItemId, State and IsCovered are not visited, so only the slot's setup and events pass through
// here.
void ReplaceItemSlotComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("ItemType", ItemType);
    v("ItemRoot", ItemRoot);
    v("OnNormal", OnNormal);
    v("OnBroken", OnBroken);
    v("OnEmpty", OnEmpty);
    v("OnUnused", OnUnused);
    v("OnCovered", OnCovered);
    v("OnUncovered", OnUncovered);
}

// ---- the station

ReplaceItemTaskSO* ReplaceItemTaskComponent::GetConfig() { return dynamic_cast<ReplaceItemTaskSO*>(GetTaskConfig()); }

// registeredInput records that the callback was really registered, since there may be no input
// manager at this point. OnDestroy relies on it.
void ReplaceItemTaskComponent::Start() {
    Interactable::Start();
    if (auto* input = InputManager::Instance()) {
        input->RegisterInputUpdateCallback({this, &ReplaceItemTaskComponent::OnInputUpdate});
        registeredInput = true;
    }
    onCompletedTask.AddListener({this, &ReplaceItemTaskComponent::SetInactive});
}

// Mirrors Start. The input manager is looked up again because it may be gone by now even if it
// existed at Start.
void ReplaceItemTaskComponent::OnDestroy() {
    if (registeredInput)
        if (auto* input = InputManager::Instance())
            input->UnregisterInputUpdateCallback({this, &ReplaceItemTaskComponent::OnInputUpdate});
    onCompletedTask.RemoveListener({this, &ReplaceItemTaskComponent::SetInactive});
    Interactable::OnDestroy();
}

// Unused slots and dead references do not hold the station back. An empty list also gives true.
bool ReplaceItemTaskComponent::AreAllSlotsNormal() const {
    return std::all_of(Slots.begin(), Slots.end(), [](const auto& s) { return !s.IsAlive() || s->IsUnused() || s->IsNormal(); });
}
bool ReplaceItemTaskComponent::AreAllScrewed() const { return CoverPanelScrewComponent::AreAllScrewed(Screws); }
bool ReplaceItemTaskComponent::AreAllUnscrewed() const { return CoverPanelScrewComponent::AreAllUnscrewed(Screws); }

// A station without a cover or configuration counts as complete, so the extra point in the goal
// can still be reached.
bool ReplaceItemTaskComponent::IsCoverPanelComplete() {
    const ReplaceItemTaskSO* config = GetConfig();
    if (!config || !config->HasCoverPanel) return true;
    return IsCovered.Get() && AreAllScrewed();
}

// Limits the configured count to the slots that exist: a TotalCount of 5 with 3 slots gives 3, and
// no configuration gives 0.
int ReplaceItemTaskComponent::GetSlotCount() {
    const ReplaceItemTaskSO* config = GetConfig();
    return std::min(static_cast<int>(Slots.size()), config ? config->TotalCount : 0);
}

int ReplaceItemTaskComponent::GetScrewCount() {
    const ReplaceItemTaskSO* config = GetConfig();
    return std::min(static_cast<int>(Screws.size()), config ? config->NumScrews : 0);
}

void ReplaceItemTaskComponent::SetCovered(bool value) {
    IsCovered = value;
    for (auto& s : Slots)
        if (s.IsAlive()) s->SetCovered(value);
}

void ReplaceItemTaskComponent::SetInactive() {
    // Station and slots alike: a failed task must not leave the slots open behind a closed cover.
    SetCovered(true);
    // Called directly so that the cover events and the room effect are brought up to date even if
    // the cover was already on.
    OnCoverRenderState();
}

// Example with 4 used slots, 1 of them broken, and a cover: the goal is 5 and the value starts at
// 3 + 1 = 4. Loosening a screw drops it to 3, a working part raises it to 4, and refitting the
// cover with every screw in gives 5.
std::int32_t ReplaceItemTaskComponent::GetValue(std::uint16_t taskId) {
    (void)taskId;
    int normal = 0;
    for (auto& s : Slots)
        if (s.IsAlive() && s->IsNormal()) ++normal;
    return normal + (IsCoverPanelComplete() ? 1 : 0);
}

// The extra 1 stands for the cover and must match the point GetValue adds. Without a configuration
// the goal is 1 and the slots are left as they are.
void ReplaceItemTaskComponent::recalculateGoal() {
    TaskGoalValue = GetSlotCount() + 1;
    SetupTaskStart();
}

// Offers the station only when there is cover work: loosening while a slot needs a part, or
// refitting and tightening once all slots work. With the cover off and a slot still not working,
// the work lies in the slots, so this gives false.
bool ReplaceItemTaskComponent::IsPickable(Orvane::Interactable::PlayerInteractController* player) {
    (void)player;
    const ReplaceItemTaskSO* config = GetConfig();
    if (!config || !config->HasCoverPanel) return false;
    const bool allNormal = AreAllSlotsNormal();
    if (allNormal && IsCovered.Get() && AreAllScrewed()) return false;
    return !(!allNormal && !IsCovered.Get());
}

bool ReplaceItemTaskComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController* player) {
    (void)player;
    return IsCovered.Get() || AreAllSlotsNormal();
}

void ReplaceItemTaskComponent::Spawned() {
    Interactable::Spawned();
    if (HasStateAuthority()) SpawnLayout();
}

// Lays out an intact station: slots below TotalCount normal, the rest unused. Screws follow the
// same index rule, so with NumScrews 4 and 6 screws, indexes 0 to 3 are screwed in and 4 and 5 are
// unused. SetupTaskStart deals the broken slots later.
void ReplaceItemTaskComponent::SpawnLayout() {
    const ReplaceItemTaskSO* config = GetConfig();
    if (!config) return;
    if (config->HasCoverPanel) IsCovered = true;
    for (size_t i = 0; i < Slots.size(); ++i)
        if (Slots[i].IsAlive()) {
            if (static_cast<int>(i) < config->TotalCount) Slots[i]->SetNormal();
            else Slots[i]->SetUnused();
        }
    if (config->HasCoverPanel) {
        SetCovered(true);
        for (size_t j = 0; j < Screws.size(); ++j)
            if (Screws[j].IsAlive()) {
                if (static_cast<int>(j) < config->NumScrews) Screws[j]->SetScrewed(true);
                Screws[j]->SetUnused(static_cast<int>(j) >= config->NumScrews);
            }
    }
}

// Deals the slots for a new task. The generator is seeded from LayoutSeed, so the same seed, parts
// and configuration lead to the same draw. Occupancy is read for all slots before any state is
// written, because setting a state changes what IsEmpty reports.
void ReplaceItemTaskComponent::SetupTaskStart() {
    const ReplaceItemTaskSO* config = GetConfig();
    if (!config) return;
    engine::net::NetworkRNG rng(LayoutSeed());
    std::vector<bool> parts;
    std::vector<ReplaceItemSlotComponent*> slots;
    for (auto& s : Slots) {
        // Dead slots still get an entry, so that slots, parts and layout share one index.
        slots.push_back(s.Get());
        parts.push_back(s.IsAlive() && !s->IsEmpty());
    }
    const auto layout = LayOutReplaceSlots(parts, config->TotalCount, config->NumBroken, rng);
    for (size_t i = 0; i < slots.size(); ++i) {
        ReplaceItemSlotComponent* slot = slots[i];
        if (!slot) continue;
        switch (layout[i]) {
        case ReplaceSlotLayout::Unused: slot->SetUnused(); break;
        case ReplaceSlotLayout::Empty: slot->SetEmpty(); break;
        case ReplaceSlotLayout::Broken: slot->SetBroken(); break;
        case ReplaceSlotLayout::Normal: slot->SetNormal(); break;
        }
    }
    if (config->HasCoverPanel) {
        SetCovered(true);
        for (size_t j = 0; j < Screws.size(); ++j)
            if (Screws[j].IsAlive()) {
                if (static_cast<int>(j) < config->NumScrews) Screws[j]->SetScrewed(true);
                Screws[j]->SetUnused(static_cast<int>(j) >= config->NumScrews);
            }
    }
}

void ReplaceItemTaskComponent::onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    (void)interactor;
    ShowToolInHand(*this, IKGrabPoint.Get(), IKGrabType);
    // With all slots working, the cover goes on before the first click. From then on the slots
    // refuse players, so the choice between tightening and loosening cannot flip in the middle of
    // the work.
    if (AreAllSlotsNormal() && !IsCovered.Get()) SetCovered(true);
}

// Needs a focused player and state authority. The grab point follows the cursor on every update,
// while screws change only on a fresh click, one screw per click.
void ReplaceItemTaskComponent::OnInputUpdate() {
    if (!IsValid() || FocusPlayer.Get().IsNone() || !HasStateAuthority()) return;
    Orvane::Interactable::ITaskInput& input = TaskInput();
    if (IKGrabPoint.IsAlive() && CoverRoot.IsAlive())
        IKGrabPoint->SetPosition(input.RaycastCursorToCameraFacingPlane(CoverRoot->position()));
    if (!input.WasTasksCursorJustClicked()) return;
    CoverPanelScrewComponent* screw = CoverPanelScrewComponent::FirstHit(Screws, input.GetCursorRay());
    if (!screw) return;
    // The slots decide the direction: all working means the cover is being closed, otherwise it is
    // being opened.
    if (AreAllSlotsNormal()) {
        screw->SetScrewed(true);
        if (AreAllScrewed()) EndInteract();
    } else {
        screw->SetScrewed(false);
        if (AreAllUnscrewed()) {
            // The cover must come off before the interaction ends. onInteractFinish would
            // otherwise find it on with loose screws, take that for abandoned work and screw
            // everything back in.
            SetCovered(false);
            EndInteract();
        }
    }
}

// Leaves no cover half fastened. If a player loosens 2 of 4 screws and walks away, all 4 are
// screwed in again; if the player was tightening, the cover comes off and all 4 are loosened.
void ReplaceItemTaskComponent::onInteractFinish() {
    ReturnTool(*this);
    const bool allNormal = AreAllSlotsNormal();
    // Cover off, or on with every screw in, is a settled state that needs no rollback. The tool
    // has been returned by then in either case.
    if (!IsCovered.Get() || AreAllScrewed()) return;
    if (allNormal) {
        // Screwing left half-done: the cover comes off again.
        SetCovered(false);
        for (auto& s : Screws)
            if (s.IsAlive()) s->SetScrewed(false);
    } else {
        // Unscrewing left half-done.
        for (auto& s : Screws)
            if (s.IsAlive()) s->SetScrewed(true);
    }
}

void ReplaceItemTaskComponent::OnCoverRenderState() {
    ApplyEnvironmentSideEffect();
    if (IsCovered.Get()) OnCovered.Invoke();
    else OnUncovered.Invoke();
}

// Keeps the room effect in step with the cover. sideEffectIsApplied makes repeated calls harmless:
// Activate runs once when the cover comes off and Deactivate once when it is back, however often
// the render callback or SetInactive gets here.
void ReplaceItemTaskComponent::ApplyEnvironmentSideEffect() {
    if (environmentSideEffectWhileBroken.sideEffectType == Map::EnvironmentSideEffect::SideEffectType::None) return;
    if (!engine::net::NetworkBehaviour::IsValid() || !HasStateAuthority()) return;
    if (!IsCovered.Get() && !sideEffectIsApplied.Get()) {
        environmentSideEffectWhileBroken.Activate({});
        sideEffectIsApplied = true;
    } else if (IsCovered.Get() && sideEffectIsApplied.Get()) {
        environmentSideEffectWhileBroken.Deactivate({});
        sideEffectIsApplied = false;
    }
}

// The two networked flags are not visited; they are set while the game runs, not as part of the
// station's setup.
void ReplaceItemTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("Slots", Slots);
    v("Screws", Screws);
    v("IKGrabPoint", IKGrabPoint);
    v("IKGrabType", IKGrabType);
    v("CoverRoot", CoverRoot);
    v("OnCovered", OnCovered);
    v("OnUncovered", OnUncovered);
    v("environmentSideEffectWhileBroken", environmentSideEffectWhileBroken);
}

} // namespace Orvane::Stations
