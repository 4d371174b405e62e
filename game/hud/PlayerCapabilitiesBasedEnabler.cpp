/*
 * Turns the local player's state into events for the HUD. Callbacks from the interact controller
 * keep the holding flags and isInTaskMode current, while interact and emote availability are asked
 * for on each update. RunUpdates compares the results with those last reported and raises events
 * on a difference; entering or leaving a station raises its events directly in
 * OnInteractableModeEnterOrExit. TryRegisterCallbacks is called from OnEnable and then from Update
 * until it succeeds, and OnDisable removes the subscriptions.
 */
#include "game/hud/PlayerCapabilitiesBasedEnabler.h"

#include "game/player/PlayerAnimatorController.h"

#include "engine/net/NetworkRunner.h"
#include "game/interactable/pickupable/UsablePickupable.h"

namespace Orvane::Input {

namespace {

// Raises the event of the new availability when it differs from the last reported one.
void Report(bool available, bool& lastReported, const engine::EventList<>& onAvailable,
            const engine::EventList<>& onUnavailable) {
    // The stored values start as false, so an action that is unavailable from the beginning raises
    // nothing here until it has been available once.
    if (available == lastReported) return;
    if (available) onAvailable.Invoke();
    else onUnavailable.Invoke();
    lastReported = available;
}

} // namespace

bool PlayerCapabilitiesBasedEnabler::IsDropActionAvailable() const {
    // Being at a station rules out dropping whatever is held. Otherwise one of the three, a
    // player, a pickupable or a toolbelt item, is enough.
    return !isInTaskMode && (isHoldingPlayer || isHoldingPickupable || isHoldingPickupableToolbelt);
}

bool PlayerCapabilitiesBasedEnabler::IsLeaveActionAvailable() const {
    // The station is checked as well as the flag, because the reference can become empty while
    // isInTaskMode is still true.
    return isInTaskMode && EnteredInteractable() && EnteredInteractable()->IsExitable();
}

bool PlayerCapabilitiesBasedEnabler::IsItemActionAvailable() const { return isHoldingUsablePickupable && !isInTaskMode; }

bool PlayerCapabilitiesBasedEnabler::IsItemWithAimingActionAvailable() const {
    return isHoldingUsablePickupableWithAiming && !isInTaskMode;
}

bool PlayerCapabilitiesBasedEnabler::IsEmoteActionAvailable() {
    auto* local = PlayerController::Local();
    // Without a local player or a running network runner the animator is not consulted and emotes
    // count as unavailable.
    if (!local || !local->IsRunnerRunning()) return false;
    auto* animator = local->AnimatorController();
    return animator && animator->isEmoteOk();
}

void PlayerCapabilitiesBasedEnabler::TryRegisterCallbacks() {
    auto* system = PlayerSystem::Instance();
    auto* player = system ? system->GetLocalPlayer() : nullptr;
    auto* hands = Interactable::PlayerInteractController::Of(player);
    // When no hands are found callbacksRegistered stays false, so Update tries again on the next
    // frame.
    if (!hands) return;
    hands->OnHeldPlayerChanged += {this, &PlayerCapabilitiesBasedEnabler::OnHeldPlayerChanged};
    hands->OnPickupableChanged += {this, &PlayerCapabilitiesBasedEnabler::OnPickupableChanged};
    hands->OnPickupableToolbeltChanged += {this, &PlayerCapabilitiesBasedEnabler::OnPickupableToolbeltChanged};
    hands->OnInteractableModeEnterOrExit += {this, &PlayerCapabilitiesBasedEnabler::OnInteractableModeEnterOrExit};
    subscribedTo = hands;
    callbacksRegistered = true;
}

void PlayerCapabilitiesBasedEnabler::UnregisterCallbacks() {
    // Makes a call without a live registration harmless, for example when the component is
    // disabled before the local player appeared.
    if (!callbacksRegistered) return;
    callbacksRegistered = false;
    // The subscriptions were made on this controller; remove them there even if the local
    // player has changed since.
    if (auto* hands = subscribedTo.Get()) {
        hands->OnHeldPlayerChanged -= {this, &PlayerCapabilitiesBasedEnabler::OnHeldPlayerChanged};
        hands->OnPickupableChanged -= {this, &PlayerCapabilitiesBasedEnabler::OnPickupableChanged};
        hands->OnPickupableToolbeltChanged -= {this, &PlayerCapabilitiesBasedEnabler::OnPickupableToolbeltChanged};
        hands->OnInteractableModeEnterOrExit -= {this, &PlayerCapabilitiesBasedEnabler::OnInteractableModeEnterOrExit};
    }
    subscribedTo = nullptr;
}

void PlayerCapabilitiesBasedEnabler::OnHeldPlayerChanged(PlayerController* otherPlayer) { isHoldingPlayer = otherPlayer != nullptr; }

void PlayerCapabilitiesBasedEnabler::SetUsableFrom(Pickupable::Pickupable* item) {
    // The cast gives null both for an empty slot and for an item that is not usable, so either
    // case clears the two flags.
    auto* usable = dynamic_cast<Interactable::UsablePickupable*>(item);
    isHoldingUsablePickupable = usable != nullptr;
    isHoldingUsablePickupableWithAiming = usable && usable->AllowAimingOnUse;
}

void PlayerCapabilitiesBasedEnabler::OnPickupableChanged(Pickupable::Pickupable* newPickupable) {
    isHoldingPickupable = newPickupable != nullptr;
    SetUsableFrom(newPickupable);
}

void PlayerCapabilitiesBasedEnabler::OnPickupableToolbeltChanged(Pickupable::Pickupable* newPickupable) {
    isHoldingPickupableToolbelt = newPickupable != nullptr;
    SetUsableFrom(newPickupable);
}

Core::IInteractable* PlayerCapabilitiesBasedEnabler::EnteredInteractable() const {
    // The reference stores the network behaviour, so the interface has to be recovered by a cast.
    // The result is null when no station is entered or its behaviour no longer exists.
    return dynamic_cast<Core::IInteractable*>(currentlyEnteredInteractable.Get());
}

void PlayerCapabilitiesBasedEnabler::OnInteractableModeEnterOrExit(Core::IInteractable* enteredInteractable) {
    // Null means the player has left the station. Both fields are set before the first event, so a
    // handler that asks for IsLeaveActionAvailable, for example, already gets the answer for the
    // new mode.
    currentlyEnteredInteractable = enteredInteractable ? enteredInteractable->InteractableBehaviour() : nullptr;
    isInTaskMode = enteredInteractable != nullptr;
    // Outside a station the camera stays under the player's control; only an entered station can
    // withhold it through AllowsCameraLook.
    bool cameraControl = true;
    if (enteredInteractable) {
        OnEnterTaskMode.Invoke();
        OnJumpActionUnavailable.Invoke();
        OnPlayerMoveUnavailable.Invoke();
        if (enteredInteractable->AllowsEmote()) OnTaskEmoteActionAvailable.Invoke();
        else OnTaskEmoteActionUnavailable.Invoke();
        cameraControl = enteredInteractable->AllowsCameraLook();
    } else {
        OnExitTaskMode.Invoke();
        OnJumpActionAvailable.Invoke();
        OnPlayerMoveAvailable.Invoke();
        OnTaskEmoteActionUnavailable.Invoke();
    }
    if (cameraControl) OnCameraControlAvailable.Invoke();
    else OnCameraControlUnvailable.Invoke();
}

void PlayerCapabilitiesBasedEnabler::UpdateIsInteractActionAvailable() {
    auto* local = PlayerController::Local();
    auto* hands = Interactable::PlayerInteractController::Of(local);
    // With no hands or no running runner nothing is reported, and the last reported value stands.
    if (!hands || !hands->Runner() || !hands->Runner()->IsRunning()) return;
    // While an interactable is active the action counts as unavailable, and CanDoInteractAction is
    // not asked.
    Report(!hands->ActiveInteractable() && hands->CanDoInteractAction(), isInteractActionAvailable,
           OnInteractActionAvailable, OnInteractActionUnavailable);
}

void PlayerCapabilitiesBasedEnabler::UpdateIsDropActionAvailable() {
    Report(IsDropActionAvailable(), wasDropActionAvailable, OnDropActionAvailable, OnDropActionUnavailable);
}

void PlayerCapabilitiesBasedEnabler::UpdateIsItemActionAvailable() {
    bool item = IsItemActionAvailable();
    bool aiming = IsItemWithAimingActionAvailable();
    // Two flags give three outcomes, so both are compared. Swapping a plain usable item for one
    // with aiming leaves item true and changes only aiming, which must still raise an event.
    if (item == wasItemActionAvailable && aiming == wasItemWithAimingActionAvailable) return;
    // Aiming is tested first because an item with aiming also counts as a usable item, and the
    // second branch would otherwise catch it.
    if (aiming) OnItemWithAimingActionAvailable.Invoke();
    else if (item) OnItemActionAvailable.Invoke();
    else OnItemActionUnavailable.Invoke();
    wasItemActionAvailable = item;
    wasItemWithAimingActionAvailable = aiming;
}

void PlayerCapabilitiesBasedEnabler::UpdateIsLeaveActionAvailable() {
    Report(IsLeaveActionAvailable(), wasLeaveActionAvailable, OnLeaveActionAvailable, OnLeaveActionUnavailable);
}

void PlayerCapabilitiesBasedEnabler::UpdateIsEmoteActionAvailable() {
    Report(IsEmoteActionAvailable(), wasEmoteActionAvailable, OnEmoteActionAvailable, OnEmoteActionUnavailable);
}

void PlayerCapabilitiesBasedEnabler::UpdateIsTalkActionAvailable() {
    // Talking does not depend on the player's state, so it is announced on the first update and
    // not again. The latch is not cleared, even when the component is disabled and enabled.
    if (wasTalkActionAvailable) return;
    OnTalkActionAvailable.Invoke();
    wasTalkActionAvailable = true;
}

void PlayerCapabilitiesBasedEnabler::RunUpdates() {
    UpdateIsInteractActionAvailable();
    UpdateIsDropActionAvailable();
    UpdateIsItemActionAvailable();
    UpdateIsLeaveActionAvailable();
    UpdateIsEmoteActionAvailable();
    UpdateIsTalkActionAvailable();
}

void PlayerCapabilitiesBasedEnabler::OnEnable() {
    if (!callbacksRegistered) TryRegisterCallbacks();
    OnJumpActionAvailable.Invoke();
    // Has to come before RunUpdates, which may announce the action as available within the same
    // call.
    OnInteractActionUnavailable.Invoke();
    RunUpdates();
    // Replays the current mode so that the jump, move, camera and task emote events match it. With
    // no station entered this takes the leaving branch and raises OnExitTaskMode. It runs after
    // the jump event above, so an entered station turns jumping off again.
    OnInteractableModeEnterOrExit(EnteredInteractable());
}

void PlayerCapabilitiesBasedEnabler::Update() {
    if (!callbacksRegistered) TryRegisterCallbacks();
    RunUpdates();
}

void PlayerCapabilitiesBasedEnabler::OnDisable() { UnregisterCallbacks(); }

} // namespace Orvane::Input
