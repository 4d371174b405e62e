/*
 * Runs a repair station in which every slot can have its own screwed cover, with slot and cover as
 * separate interactables. The two take turns: a broken part makes the cover ask to be unscrewed,
 * loose screws open the slot, and a working part makes the cover ask to be screwed again.
 * ShouldUnscrew and ShouldScrew on the cover decide whose turn it is, and the slot consults both.
 * The station deals the layout, then checks each network tick whether all used slots work and are
 * closed, and clears IsActive when they are.
 */
#include "game/stations/repair/ReplaceScrewedItemTaskComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Rigidbody.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/TaskItems.h"
#include "game/mission/ItemDefinitions.h"
#include "game/stations/SlottedItem.h"
#include "game/stations/repair/CoverPanelScrewComponent.h"
#include "game/stations/repair/RepairHelpers.h"
#include "game/stations/repair/ReplaceItemLayout.h"
#include "game/stations/repair/ReplaceItemSlot.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>

namespace Orvane::Stations {

void ReplaceScrewedItemTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("TotalCount", TotalCount);
    v("NumBroken", NumBroken);
    v("NumScrews", NumScrews);
}

using Part = Orvane::Interactable::ReplaceItemPickupable;
using SlotState = ReplaceItemSlotComponent::SlotState;

// ---- station

ReplaceScrewedItemTaskSO* ReplaceScrewedItemTaskComponent::GetConfig() {
    // A configuration of another type gives null, just like a missing one, and the callers treat
    // both the same way.
    return dynamic_cast<ReplaceScrewedItemTaskSO*>(GetTaskConfig());
}

int ReplaceScrewedItemTaskComponent::GetSlotCount() {
    const ReplaceScrewedItemTaskSO* config = GetConfig();
    return std::min(static_cast<int>(Slots.size()), config ? config->TotalCount : 0);
}

// A used slot needs both a working part and a closed cover. Unused slots and dead references are
// passed over.
bool ReplaceScrewedItemTaskComponent::AreAllSlotsNormalAndScrewed() const {
    return std::all_of(Slots.begin(), Slots.end(), [](const auto& s) {
        return !s.IsAlive() || s->IsStateUnused() || (s->IsStateNormal() && s->AreAllScrewed());
    });
}

// All or nothing: 0 while the task is active and 1 once it is done, against a goal of 1. Single
// repaired slots do not show in the value.
std::int32_t ReplaceScrewedItemTaskComponent::GetValue(std::uint16_t taskId) {
    (void)taskId;
    return IsActive.Get() ? 0 : 1;
}

// IsActive is raised here and lowered in FixedUpdateNetwork, so a finished task stays finished
// until the goal is recalculated.
void ReplaceScrewedItemTaskComponent::recalculateGoal() {
    TaskGoalValue = 1;
    IsActive = true;
    Setup();
}

// Deals slot states from the seeded generator and sets the screws to match. The state is written
// before the screws, so that a screw callback running during SetAllScrewed already sees the new
// state.
void ReplaceScrewedItemTaskComponent::Setup() {
    const ReplaceScrewedItemTaskSO* config = GetConfig();
    if (!config) return;
    engine::net::NetworkRNG rng(LayoutSeed());
    std::vector<bool> parts;
    // Every slot adds an entry, dead ones as false, because layout is read below with the index of
    // Slots.
    for (auto& s : Slots) parts.push_back(s.IsAlive() && !s->IsStateEmpty());
    const auto layout = LayOutReplaceSlots(parts, config->TotalCount, config->NumBroken, rng);
    for (size_t i = 0; i < Slots.size(); ++i) {
        ReplaceScrewedItemSlotComponent* slot = Slots[i].Get();
        if (!slot) continue;
        switch (layout[i]) {
        case ReplaceSlotLayout::Unused: slot->SetStateUnused(); break;
        case ReplaceSlotLayout::Empty:
            // An empty slot starts with its screws out. Were they left in, a working part dropped
            // into the slot would count as finished at once, without any screwing.
            slot->SetStateEmpty();
            slot->SetAllScrewed(false);
            break;
        case ReplaceSlotLayout::Normal:
            slot->SetStateNormal();
            slot->SetAllScrewed(true);
            break;
        case ReplaceSlotLayout::Broken:
            // With the screws in, ShouldUnscrew holds and the player has to open the cover before
            // reaching the part.
            slot->SetStateBroken();
            slot->SetAllScrewed(true);
            break;
        }
    }
}

// Only the state authority ends the task. If the deal leaves nothing to repair, the first check
// after it already clears IsActive.
void ReplaceScrewedItemTaskComponent::FixedUpdateNetwork() {
    Interactable::FixedUpdateNetwork();
    if (!HasStateAuthority() || !IsValid()) return;
    if (IsActive.Get() && AreAllSlotsNormalAndScrewed()) IsActive = false;
}

// Marks only slots that still need a part; working and unused slots get no pip.
void ReplaceScrewedItemTaskComponent::ShowTaskPip() {
    Interactable::ShowTaskPip();
    for (auto& s : Slots)
        if (s.IsAlive() && !s->IsStateUnused() && !s->IsStateNormal()) s->ShowPartPip();
}

// Clears slots in any state and their covers too, since a slot may have changed state after its
// pip was shown.
void ReplaceScrewedItemTaskComponent::HideTaskPip() {
    Interactable::HideTaskPip();
    for (auto& s : Slots) {
        if (!s.IsAlive()) continue;
        s->HidePartPip();
        if (s->ReplaceScrewedItemCoverComponent.IsAlive()) s->ReplaceScrewedItemCoverComponent->HidePartPip();
    }
}

void ReplaceScrewedItemTaskComponent::OnActiveChangedRender() {
    if (IsActive.Get()) OnActive.Invoke();
    else OnInactive.Invoke();
}

void ReplaceScrewedItemTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("Slots", Slots);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
}

// ---- shared by slot and cover

::AuthorityHandler* ReplaceScrewedItemPart::AuthorityHandler() {
    // Slot and cover use the station's authority handler, so all pieces of one station answer to
    // the same one. Without a station link the part falls back on its own.
    auto* station = Station();
    return station ? station->AuthorityHandler() : Interactable::AuthorityHandler();
}

// Lets a cover read NumScrews from the station's configuration although it is a separate
// interactable.
BaseTaskSO* ReplaceScrewedItemPart::GetTaskConfig() {
    auto* station = Station();
    return station ? station->GetTaskConfig() : Interactable::GetTaskConfig();
}

// ---- slot

Part* ReplaceScrewedItemSlotComponent::Item() { return ResolveSlottedItem(*this, ItemId, item); }

bool ReplaceScrewedItemSlotComponent::IsStateEmpty() { return State.Get() == SlotState::Empty || !Item(); }

void ReplaceScrewedItemSlotComponent::SetStateNormal() { ReplaceSlot::SetNormal(*this); }
void ReplaceScrewedItemSlotComponent::SetStateBroken() { ReplaceSlot::SetBroken(*this); }
void ReplaceScrewedItemSlotComponent::SetStateEmpty() { ReplaceSlot::SetEmpty(*this); }
void ReplaceScrewedItemSlotComponent::SetStateUnused() { ReplaceSlot::SetUnused(*this); }

// ReplaceScrewedItemCoverComponent names the member here, not the class of the same name. A slot
// may have no cover, in which case nothing happens.
void ReplaceScrewedItemSlotComponent::SetAllScrewed(bool value) {
    if (ReplaceScrewedItemCoverComponent.IsAlive()) ReplaceScrewedItemCoverComponent->SetAllScrewed(value);
}

// A slot without a cover counts as fully screwed and, in AreAllUnscrewed, also as fully unscrewed.
// A working part is then all it needs to be finished.
bool ReplaceScrewedItemSlotComponent::AreAllScrewed() const {
    return !ReplaceScrewedItemCoverComponent.IsAlive() || ReplaceScrewedItemCoverComponent->AreAllScrewed();
}

bool ReplaceScrewedItemSlotComponent::AreAllUnscrewed() const {
    return !ReplaceScrewedItemCoverComponent.IsAlive() || ReplaceScrewedItemCoverComponent->AreAllUnscrewed();
}

void ReplaceScrewedItemSlotComponent::ApplyRootTransform() {
    if (Part* part = Item()) SeatSlottedItem(*part, *transform(), ItemRoot.Get());
}

// OnAddItem is raised only if Seat reports success, whether the part comes from a player or from
// InitialItem.
void ReplaceScrewedItemSlotComponent::SlotItem(Part* part) {
    if (part && ReplaceSlot::Seat(*this, *part)) OnAddItem.Invoke();
}

// Listens to each screw of the cover, because the last turn of a screw finishes the slot without
// changing its State.
void ReplaceScrewedItemSlotComponent::Awake() {
    ReplaceScrewedItemPart::Awake();
    if (ReplaceScrewedItemCoverComponent.IsAlive())
        for (auto& screw : ReplaceScrewedItemCoverComponent->Screws)
            if (screw.IsAlive()) screw->AddScrewChangedCallback({this, &ReplaceScrewedItemSlotComponent::OnScrewChanged});
}

// InitialItem is cleared after use so that a later spawn does not seat the same part again.
void ReplaceScrewedItemSlotComponent::Spawned() {
    ReplaceScrewedItemPart::Spawned();
    if (InitialItem.IsAlive()) {
        SlotItem(InitialItem.Get());
        InitialItem = nullptr;
    }
}

// Offered only while a part is missing or broken and the cover has no work of its own to be done
// first.
bool ReplaceScrewedItemSlotComponent::IsPickable(Orvane::Interactable::PlayerInteractController* player) {
    (void)player;
    const auto* cover = ReplaceScrewedItemCoverComponent.Get();
    if (IsStateUnused() || IsStateNormal() || (cover && cover->ShouldUnscrew())) return false;
    return !(cover && cover->ShouldScrew());
}

// The cover has precedence: with a broken part and 1 of 4 screws still in, ShouldUnscrew holds and
// the slot refuses. When the last screw is out, the decision passes to CanUse.
bool ReplaceScrewedItemSlotComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController* player) {
    const auto* cover = ReplaceScrewedItemCoverComponent.Get();
    if (IsStateUnused() || (cover && (cover->ShouldUnscrew() || cover->ShouldScrew()))) return false;
    return ReplaceSlot::CanUse(*this, player);
}

void ReplaceScrewedItemSlotComponent::DropIntoSlot(Orvane::Interactable::PlayerInteractController* interactor) {
    ReplaceSlot::DropHeldPart(*this, *interactor,
                              [](ReplaceScrewedItemSlotComponent& slot, Part& part) { slot.SlotItem(&part); });
}

// Swaps, removes or inserts, depending on what the slot and the player hold. The old part is
// remembered first, because seating the new one replaces what Item() returns. A swap raises
// OnAddItem on successful seating and then OnReplaceItem; a plain insertion raises only the
// former.
void ReplaceScrewedItemSlotComponent::onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    if (!interactor) return;
    const bool carries = interactor->HasPickupable(ItemType.Get());
    engine::Ref<Part> old = Item();
    if (old.IsAlive() && carries) {
        DropIntoSlot(interactor);
        old->SetSlotted(false);
        old->Pickup(interactor, false);
        OnReplaceItem.Invoke();
    } else if (old.IsAlive()) {
        old->SetSlotted(false);
        old->Pickup(interactor, true);
        SetStateEmpty();
        OnRemoveItem.Invoke();
    } else if (carries) {
        DropIntoSlot(interactor);
    }
}

// Hides the pips once the last screw closes over a working part. OnStateChangedRender cannot do
// this, as the state was already Normal before the screwing began.
void ReplaceScrewedItemSlotComponent::OnScrewChanged(CoverPanelScrewComponent* screw) {
    (void)screw;
    if (IsStateNormal() && AreAllScrewed()) {
        HidePartPip();
        if (ReplaceScrewedItemCoverComponent.IsAlive()) ReplaceScrewedItemCoverComponent->HidePartPip();
    }
}

// Raises the event of the new state and moves the pip to where the work is. Showing depends on the
// station's ShouldShowPips, hiding does not, so an old pip goes away even when pips are switched
// off.
void ReplaceScrewedItemSlotComponent::OnStateChangedRender() {
    auto* station = ReplaceScrewedItemTaskComponent.Get();
    auto* cover = ReplaceScrewedItemCoverComponent.Get();
    const bool show = station && station->ShouldShowPips();
    switch (State.Get()) {
    case SlotState::Normal:
        OnNormal.Invoke();
        // A working part under loose screws keeps its pip, since the slot is not finished until it
        // is closed.
        if (AreAllScrewed()) HidePartPip();
        else if (show) ShowPartPip();
        if (cover) cover->HidePartPip();
        break;
    case SlotState::Broken:
        OnBroken.Invoke();
        if (show) ShowPartPip();
        if (cover) cover->HidePartPip();
        break;
    case SlotState::Empty:
        OnEmpty.Invoke();
        HidePartPip();
        // For an empty slot the pip sits on the cover instead of on the slot.
        if (cover && show) cover->ShowPartPip();
        break;
    case SlotState::Unused: OnUnused.Invoke(); break;
    case SlotState::None: break;
    }
}

// Goes straight to Interactable for the base fields, so the station link is listed here and again
// in the cover.
void ReplaceScrewedItemSlotComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("ReplaceScrewedItemTaskComponent", ReplaceScrewedItemTaskComponent);
    v("ReplaceScrewedItemCoverComponent", ReplaceScrewedItemCoverComponent);
    v("ItemType", ItemType);
    v("ItemRoot", ItemRoot);
    v("InitialItem", InitialItem);
    v("OnNormal", OnNormal);
    v("OnBroken", OnBroken);
    v("OnEmpty", OnEmpty);
    v("OnUnused", OnUnused);
    v("OnRemoveItem", OnRemoveItem);
    v("OnAddItem", OnAddItem);
    v("OnReplaceItem", OnReplaceItem);
}

// ---- cover

bool ReplaceScrewedItemCoverComponent::AreAllScrewed() const { return CoverPanelScrewComponent::AreAllScrewed(Screws); }
bool ReplaceScrewedItemCoverComponent::AreAllUnscrewed() const { return CoverPanelScrewComponent::AreAllUnscrewed(Screws); }

// Stays true until the last screw is out, so a half-opened cover can be taken up again later. For
// an empty slot both this and ShouldScrew are false, which leaves the slot itself open to players.
bool ReplaceScrewedItemCoverComponent::ShouldUnscrew() const {
    const auto* slot = ReplaceScrewedItemSlotComponent.Get();
    return slot && slot->IsStateBroken() && !AreAllUnscrewed();
}

bool ReplaceScrewedItemCoverComponent::ShouldScrew() const {
    const auto* slot = ReplaceScrewedItemSlotComponent.Get();
    return slot && slot->IsStateNormal() && !AreAllScrewed();
}

// Unused screws are skipped, so a new deal does not touch them.
void ReplaceScrewedItemCoverComponent::SetAllScrewed(bool value) {
    for (auto& s : Screws)
        if (s.IsAlive() && !s->IsUnused.Get()) s->SetScrewed(value);
}

int ReplaceScrewedItemCoverComponent::GetScrewCount() {
    const auto* config = dynamic_cast<const ReplaceScrewedItemTaskSO*>(GetTaskConfig());
    // Without a configuration every screw is used.
    return config ? std::min(static_cast<int>(Screws.size()), config->NumScrews) : static_cast<int>(Screws.size());
}

// Starts with the cover closed. With NumScrews 2 and 4 screws, indexes 0 and 1 are screwed in, and
// 2 and 3 are marked unused.
void ReplaceScrewedItemCoverComponent::Spawned() {
    ReplaceScrewedItemPart::Spawned();
    const int n = GetScrewCount();
    for (size_t j = 0; j < Screws.size(); ++j)
        if (Screws[j].IsAlive()) {
            if (static_cast<int>(j) < n) Screws[j]->SetScrewed(true);
            Screws[j]->SetUnused(static_cast<int>(j) >= n);
        }
}

// The same test as checkCanInteract, so the cover is offered exactly when it has screws to turn.
bool ReplaceScrewedItemCoverComponent::IsPickable(Orvane::Interactable::PlayerInteractController* player) {
    (void)player;
    return ShouldUnscrew() || ShouldScrew();
}

bool ReplaceScrewedItemCoverComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController* player) {
    (void)player;
    return ShouldUnscrew() || ShouldScrew();
}

void ReplaceScrewedItemCoverComponent::onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    (void)interactor;
    ShowToolInHand(*this, IKGrabPoint.Get(), IKGrabType);
}

// Only the tool is put away. Screws stay as the player left them, and ShouldScrew or ShouldUnscrew
// still holds, so the work can be resumed.
void ReplaceScrewedItemCoverComponent::onInteractFinish() { ReturnTool(*this); }

// Authority is checked on the station rather than on the cover, and nothing happens without a
// focused player.
void ReplaceScrewedItemCoverComponent::FixedUpdateNetwork() {
    Interactable::FixedUpdateNetwork();
    auto* station = Station();
    if (!station || !station->HasStateAuthority() || !IsValid() || FocusPlayer.Get().IsNone()) return;
    ScrewWork();
}

void ReplaceScrewedItemCoverComponent::ScrewWork() {
    Orvane::Interactable::ITaskInput& input = TaskInput();
    if (IKGrabPoint.IsAlive() && CoverRoot.IsAlive())
        IKGrabPoint->SetPosition(input.RaycastCursorToCameraFacingPlane(CoverRoot->position()));
    isInputDown = input.IsTasksCursorClicked();
    // Acts only on the change from up to down, so a held button turns one screw. Ticks reading
    // down, down, up, down give two clicks, on the first and the fourth.
    if (isInputDown && !prevIsInputDown)
        if (CoverPanelScrewComponent* screw = CoverPanelScrewComponent::FirstHit(Screws, input.GetCursorRay())) {
            // A working part in the slot means tightening; anything else means loosening. The
            // interaction ends with the last screw in that direction.
            if (ShouldScrew()) {
                screw->SetScrewed(true);
                OnScrew.Invoke();
                if (AreAllScrewed()) EndInteract();
            } else {
                screw->SetScrewed(false);
                OnUnscrew.Invoke();
                if (AreAllUnscrewed()) EndInteract();
            }
        }
    // Stored on every pass, also when no screw was hit; otherwise a button held while moving onto
    // a screw would count as a new click.
    prevIsInputDown = isInputDown;
}

// The screw list and the links to slot and station are part of the setup. The button state used by
// ScrewWork is not visited.
void ReplaceScrewedItemCoverComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("ReplaceScrewedItemTaskComponent", ReplaceScrewedItemTaskComponent);
    v("ReplaceScrewedItemSlotComponent", ReplaceScrewedItemSlotComponent);
    v("Screws", Screws);
    v("IKGrabPoint", IKGrabPoint);
    v("IKGrabType", IKGrabType);
    v("CoverRoot", CoverRoot);
    v("OnUnscrew", OnUnscrew);
    v("OnScrew", OnScrew);
}

} // namespace Orvane::Stations
