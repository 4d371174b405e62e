/*
 * Drives the loose-screws station from its cover flag. setupTaskStart and ResetVisuals set the
 * flag and the screws together, and setCovered passes each change to OnCoverRenderState, which
 * settles the room's emergency before it fires the cover events. Screwing runs from the input
 * manager's callback and not from the network tick, so Start and OnDestroy must register and
 * unregister in pairs. OnInputUpdate ends the work itself once the last screw is tight, and
 * onInteractFinish tells a finished job from an abandoned one by the same cover and screw state.
 */
#include "game/stations/repair/ReplaceScrewsTaskComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "game/input/InputManager.h"
#include "game/session/GameManager.h"
#include "game/ship/EnvironmentManager.h"
#include "game/ship/RoomEnvironmentProcessor.h"
#include "game/stations/repair/CoverPanelScrewComponent.h"
#include "game/stations/repair/RepairHelpers.h"

namespace Orvane::Stations {

// A factor below 1 lowers the damage: a DamageMultiplier of 2 with a resistance of 0.5 gives 1.
// Without a game manager the configured value stands.
float ReplaceScrewsTaskSO::GetBuffedDamageMultiplier() const {
    const auto* manager = Orvane::Session::GameManager::Instance();
    return DamageMultiplier * (manager ? manager->GetBuffedLooseScrewsResistance() : 1.0f);
}

using Input::InputManager;

ReplaceScrewsTaskSO* ReplaceScrewsTaskComponent::GetConfig() { return dynamic_cast<ReplaceScrewsTaskSO*>(GetTaskConfig()); }

void ReplaceScrewsTaskComponent::Start() {
    Interactable::Start();
    if (auto* input = InputManager::Instance()) {
        input->RegisterInputUpdateCallback({this, &ReplaceScrewsTaskComponent::OnInputUpdate});
        registeredInput = true;
    }
    onCompletedTask.AddListener({this, &ReplaceScrewsTaskComponent::ResetVisuals});
}

void ReplaceScrewsTaskComponent::OnDestroy() {
    // The manager is fetched again because it may already be gone at teardown, and nothing is
    // unregistered if Start found none.
    if (registeredInput)
        if (auto* input = InputManager::Instance())
            input->UnregisterInputUpdateCallback({this, &ReplaceScrewsTaskComponent::OnInputUpdate});
    onCompletedTask.RemoveListener({this, &ReplaceScrewsTaskComponent::ResetVisuals});
    Interactable::OnDestroy();
}

void ReplaceScrewsTaskComponent::Spawned() {
    Interactable::Spawned();
    if (HasStateAuthority()) ResetVisuals();
}

void ReplaceScrewsTaskComponent::FixedUpdate() {
    Interactable::FixedUpdate();
    // The result is dropped: the call keeps the cached reference filled and looks the room up
    // again if the old one has died.
    Room();
}

Map::RoomEnvironmentProcessor* ReplaceScrewsTaskComponent::Room() {
    if (!room.IsAlive())
        if (auto* environment = Orvane::Interactable::EnvironmentManager::Instance()) room = environment->RoomForRoom(RoomSO.Get());
    return room.Get();
}

bool ReplaceScrewsTaskComponent::AreAllScrewed() const { return CoverPanelScrewComponent::AreAllScrewed(screws); }

std::int32_t ReplaceScrewsTaskComponent::GetValue(std::uint16_t taskId) {
    (void)taskId;
    // Both must hold, since the last screw is tight a moment before OnInputUpdate closes the
    // cover.
    return IsCovered.Get() && AreAllScrewed() ? 1 : 0;
}

void ReplaceScrewsTaskComponent::recalculateGoal() {
    TaskGoalValue = 1;
    setupTaskStart();
}

bool ReplaceScrewsTaskComponent::IsPickable(Orvane::Interactable::PlayerInteractController* player) {
    return Interactable::IsPickable(player) && !IsCovered.Get() && !AreAllScrewed();
}

bool ReplaceScrewsTaskComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController* player) {
    (void)player;
    return !IsCovered.Get() && !AreAllScrewed();
}

void ReplaceScrewsTaskComponent::onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    (void)interactor;
    ShowToolInHand(*this, ikGrabPoint.Get(), ikGrabType);
}

// Relies on OnInputUpdate closing the cover before it calls EndInteract: after a finished job the
// test below then fails and the screws stay tight.
void ReplaceScrewsTaskComponent::onInteractFinish() {
    ReturnTool(*this);
    // A player who leaves loses the progress.
    if (!IsCovered.Get() && !AreAllScrewed())
        for (auto& s : screws)
            if (s.IsAlive()) s->SetScrewed(false);
}

void ReplaceScrewsTaskComponent::setupTaskStart() {
    setCovered(false);
    for (auto& s : screws)
        if (s.IsAlive()) {
            s->SetScrewed(false);
            s->SetUnused(false);
        }
}

void ReplaceScrewsTaskComponent::ResetVisuals() {
    // A station with another kind of configuration, or none, is left alone, as the cast in
    // GetConfig then yields null.
    if (!GetConfig() || !HasStateAuthority()) return;
    setCovered(true);
    for (auto& s : screws)
        if (s.IsAlive()) {
            s->SetScrewed(true);
            s->SetUnused(false);
        }
}

void ReplaceScrewsTaskComponent::setCovered(bool value) {
    IsCovered = value;
    OnCoverRenderState();
}

void ReplaceScrewsTaskComponent::OnCoverRenderState() {
    EmergencyChange();
    if (IsCovered.Get()) onCovered.Invoke();
    else onUncovered.Invoke();
}

void ReplaceScrewsTaskComponent::EmergencyChange() {
    if (IsCovered.Get()) UndoEmergencyChange();
    else ApplyEmergencyChange();
}

void ReplaceScrewsTaskComponent::ApplyEmergencyChange() {
    if (!engine::net::NetworkBehaviour::IsValid() || !HasStateAuthority()) return;
    // Withdraws an earlier application first, so a repeated call nets out: with 1 unit, one
    // increment and then one decrement leave the room a single unit down.
    UndoEmergencyChange();
    if (auto* r = Room()) r->RPC_DecrementEmergency(EmergencyUnits);
    if (environmentSideEffectWhileBroken.sideEffectType != Map::EnvironmentSideEffect::SideEffectType::None)
        environmentSideEffectWhileBroken.Activate({});
    IsEmergencyAppliedToEnvironment = true;
}

void ReplaceScrewsTaskComponent::UndoEmergencyChange() {
    if (!engine::net::NetworkBehaviour::IsValid() || !HasStateAuthority() || !IsEmergencyAppliedToEnvironment.Get()) return;
    if (auto* r = Room()) r->RPC_IncrementEmergency(EmergencyUnits);
    if (environmentSideEffectWhileBroken.sideEffectType != Map::EnvironmentSideEffect::SideEffectType::None)
        environmentSideEffectWhileBroken.Deactivate({});
    IsEmergencyAppliedToEnvironment = false;
}

void ReplaceScrewsTaskComponent::OnInputUpdate() {
    if (!IsValid() || FocusPlayer.Get().IsNone() || !HasStateAuthority()) return;
    Orvane::Interactable::ITaskInput& input = TaskInput();
    // The hand follows the cursor on a camera-facing plane through the cover's position.
    if (ikGrabPoint.IsAlive() && coverRoot.IsAlive())
        ikGrabPoint->SetPosition(input.RaycastCursorToCameraFacingPlane(coverRoot->position()));
    if (input.WasTasksCursorJustClicked())
        if (auto* screw = CoverPanelScrewComponent::FirstHit(screws, input.GetCursorRay())) screw->SetScrewed(true);
    // Tested on each update and not just after a click. With three screws, the third click makes
    // this true in the same update that tightened the screw.
    if (AreAllScrewed()) {
        setCovered(true);
        EndInteract();
    }
}

void ReplaceScrewsTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("screws", screws);
    v("EmergencyUnits", EmergencyUnits);
    v("ikGrabPoint", ikGrabPoint);
    v("ikGrabType", ikGrabType);
    v("coverRoot", coverRoot);
    v("onCovered", onCovered);
    v("onUncovered", onUncovered);
    v("environmentSideEffectWhileBroken", environmentSideEffectWhileBroken);
}

} // namespace Orvane::Stations
