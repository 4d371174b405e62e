/*
 * Takes one clearable item from shown, with its room in an emergency, to hidden and calm again.
 * recalculateGoal raises itemNeedsClearing, whose change callback adjusts the room's emergency
 * where this peer may do so and then fires the show or hide event. A player's use or the completed
 * task lowers the flag, and the same callback takes the emergency back.
 * IsEmergencyAppliedToEnvironment records that a change is in force, so undoing it twice has no
 * further effect.
 */
#include "game/stations/hazards/ClearIndividualItemTaskComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/net/NetworkObject.h"
#include "game/session/GameManager.h"
#include "game/mission/TaskSideEffects.h"
#include "game/stations/hazards/HazardHelpers.h"
#include "game/ship/RoomEnvironmentProcessor.h"

namespace Orvane::Interactable {

// With no game manager the factor is 1 and the plain multiplier comes back. With one, a multiplier
// of 2 and a factor of 0.5 give 1.
float ClearIndividualItemTaskSO::GetBuffedDamageMultiplier() const {
    const Session::GameManager* manager = Session::GameManager::Instance();
    return DamageMultiplier * (manager ? manager->GetBuffedBugResistance() : 1.0f);
}

void ClearIndividualItemTaskComponent::Awake() {
    Interactable::Awake();
    onItemNotVisible.Invoke();
    onCompletedTask.AddListener({this, &ClearIndividualItemTaskComponent::SetInactive});
}

void ClearIndividualItemTaskComponent::OnDestroy() {
    onCompletedTask.RemoveListener({this, &ClearIndividualItemTaskComponent::SetInactive});
    Interactable::OnDestroy();
}

void ClearIndividualItemTaskComponent::Spawned() {
    Interactable::Spawned();
    OnItemVisible();
}

void ClearIndividualItemTaskComponent::FixedUpdate() {
    Interactable::FixedUpdate();
    Room();
}

Map::RoomEnvironmentProcessor* ClearIndividualItemTaskComponent::Room() { return Stations::Hazards::CachedRoom(room, RoomSO.Get()); }

// Waiting is 0 and cleared is 1, which meets the TaskGoalValue of 1 set in recalculateGoal.
std::int32_t ClearIndividualItemTaskComponent::GetValue(std::uint16_t) { return itemNeedsClearing.Get() ? 0 : 1; }

bool ClearIndividualItemTaskComponent::IsPickable(PlayerInteractController*) { return itemNeedsClearing.Get(); }

bool ClearIndividualItemTaskComponent::checkCanInteract(PlayerInteractController*) { return itemNeedsClearing.Get(); }

void ClearIndividualItemTaskComponent::recalculateGoal() {
    itemNeedsClearing = true;
    TaskGoalValue = 1;
    OnItemVisible();
}

void ClearIndividualItemTaskComponent::onInteractStart(PlayerInteractController* interactor) {
    // Stops peers that do not control the interacting player, so one use does not apply the side
    // effects once per peer.
    if (!interactor || !interactor->HasInputAuthority()) return;
    itemNeedsClearing = false;
    for (const auto& effect : clearItemSideEffects)
        if (effect) HandleTaskPenalty(effect.Get(), {});
    // One use is the whole job: the ape is free again at once.
    EndInteract();
}

void ClearIndividualItemTaskComponent::SetInactive() {
    itemNeedsClearing = false;
    // Called directly so that the emergency is undone and the item hidden even when the flag was
    // already false and the write changed nothing.
    OnItemNeedsClearingChanged();
}

void ClearIndividualItemTaskComponent::OnItemVisible() {
    if (itemNeedsClearing.Get()) onItemVisible.Invoke();
    else onItemNotVisible.Invoke();
}

bool ClearIndividualItemTaskComponent::MayChangeEmergency() { return Stations::Hazards::MayChangeRoom(*this, Room()); }

void ClearIndividualItemTaskComponent::OnItemNeedsClearingChanged() {
    // The check covers the emergency alone. The show or hide event below fires on a peer that may
    // not touch the room too.
    if (MayChangeEmergency()) {
        if (itemNeedsClearing.Get()) ApplyEmergencyChange();
        else UndoEmergencyChange();
    }
    OnItemVisible();
}

void ClearIndividualItemTaskComponent::ApplyEmergencyChange() {
    // Gives back what an earlier call took before taking again: with EmergencyUnits at 1, a
    // repeated call sends +1 and then -1, leaving one unit applied instead of two.
    UndoEmergencyChange();
    if (auto* here = Room()) here->RPC_DecrementEmergency(EmergencyUnits);
    IsEmergencyAppliedToEnvironment = true;
}

void ClearIndividualItemTaskComponent::UndoEmergencyChange() {
    if (!IsEmergencyAppliedToEnvironment.Get()) return;
    if (auto* here = Room()) here->RPC_IncrementEmergency(EmergencyUnits);
    IsEmergencyAppliedToEnvironment = false;
}

void ClearIndividualItemTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("EmergencyUnits", EmergencyUnits);
    v("onItemVisible", onItemVisible);
    v("onItemNotVisible", onItemNotVisible);
    v("clearItemSideEffects", clearItemSideEffects);
}

} // namespace Orvane::Interactable
