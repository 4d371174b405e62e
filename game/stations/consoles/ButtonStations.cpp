/*
 * Implements three button-driven stations: one that acts a short delay after a press, one charged
 * by holding a button, and one that toggles when used. Each keeps its on/off state in a networked
 * value, which GetValue reports and renderState turns into events. The hold station also ties
 * environment effects to its charge: FixedUpdateNetwork moves the charge, and FixedUpdate applies
 * or undoes the effects according to what is left of it.
 */
#include "game/stations/consoles/ButtonStations.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/InteractableControls.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/ship/EnvironmentManager.h"
#include "game/ship/RoomEnvironmentProcessor.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>

namespace Orvane::Stations {

void HoldButtonTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("ChargeTimeInSeconds", ChargeTimeInSeconds);
    v("ChargeTimeReductionRate", ChargeTimeReductionRate);
}

} // namespace Orvane::Stations

namespace Orvane::Interactable {

using engine::net::PlayerRef;
using engine::net::TickTimer;

namespace {

bool InPlayState() {
    // Without a manager or a match machine the answer is false, so callers need no null checks.
    auto* manager = Session::GameManager::Instance();
    auto* machine = manager ? Mission::MatchMachine(manager) : nullptr;
    return machine && machine->IsInGame();
}

} // namespace

// ---- EmergencyStopTaskComponent

void EmergencyStopTaskComponent::Awake() {
    Stations::StationInteractable::Awake();
    if (auto* b = button.Get()) {
        engine::Ref<EmergencyStopTaskComponent> self(this);
        // The lambda captures a Ref and looks it up at press time, so a press that arrives when it
        // no longer resolves does nothing.
        b->AddWasPressedCallback({this, [self](InteractableButtonComponent* pressed) {
            if (auto* me = self.Get()) me->ButtonClick(pressed);
        }});
    }
}

std::int32_t EmergencyStopTaskComponent::GetValue(std::uint16_t) { return Stations::GoalValue::TwoValued(isActive.Get(), onValue, offValue); }

void EmergencyStopTaskComponent::setActive(bool active) {
    if (HasStateAuthority()) isActive = active;
}

void EmergencyStopTaskComponent::ButtonClick(InteractableButtonComponent*) {
    if (!HasStateAuthority()) return;
    // A press during the delay leaves the running timer alone, so repeated clicks cannot postpone
    // the effect.
    if (buttonPressTimer.Get().ExpiredOrNotRunning(Runner()))
        buttonPressTimer = TickTimer::CreateFromSeconds(Runner(), PressDelaySeconds);
}

void EmergencyStopTaskComponent::FixedUpdate() {
    Stations::StationInteractable::FixedUpdate();
    if (!CanRunRules()) return;
    if (IsInteracting())
        if (auto* b = button.Get()) b->BindingDown(TaskInput().IsTasksSubmitClicked());
    if (!buttonPressTimer.Get().Expired(Runner())) return;
    // Pressed as the active task, the button turns the state on; pressed at another time during
    // play, it applies the config's SuccessSideEffects as a penalty. Outside play such a press
    // only ends the interaction.
    if (IsActiveTask()) {
        isActive = true;
    } else if (InPlayState()) {
        if (BaseTaskSO* config = GetTaskConfig())
            for (const auto& effect : config->SuccessSideEffects) HandleTaskPenalty(effect.Get(), {});
    }
    EndInteract();
    // Left in place, the expired timer would run the steps above again on the next update.
    buttonPressTimer = TickTimer::None();
}

void EmergencyStopTaskComponent::recalculateGoal() {
    isActive = false;
    TaskGoalValue = onValue;
}

void EmergencyStopTaskComponent::onReset() {
    Stations::StationInteractable::onReset();
    isActive = false;
}

void EmergencyStopTaskComponent::renderState() { (isActive.Get() ? onActivated : onDeactivated).Invoke(); }

void EmergencyStopTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("button", button);
    v("onValue", onValue);
    v("offValue", offValue);
    v("onActivated", onActivated);
    v("onDeactivated", onDeactivated);
}

void EmergencyStopTaskComponent::Methods(engine::MethodList& m) {
    Stations::StationInteractable::Methods(m);
    m("setActive", &EmergencyStopTaskComponent::setActive);
}

// ---- HoldButtonTaskComponent

void HoldButtonTaskComponent::Awake() {
    Stations::StationInteractable::Awake();
    onCompletedTask.AddListener({this, &HoldButtonTaskComponent::SetInactive});
}

void HoldButtonTaskComponent::OnDestroy() {
    onCompletedTask.RemoveListener({this, &HoldButtonTaskComponent::SetInactive});
    Stations::StationInteractable::OnDestroy();
}

// Gives 0 without a config of this type; setChargeTime then holds the charge at 0 and the
// completion test cannot pass.
float HoldButtonTaskComponent::ChargeTimeInSeconds() {
    auto* config = dynamic_cast<Stations::HoldButtonTaskSO*>(GetTaskConfig());
    return config ? config->ChargeTimeInSeconds : 0.0f;
}

std::int32_t HoldButtonTaskComponent::GetValue(std::uint16_t) { return Stations::GoalValue::TwoValued(isActive.Get(), onValue, offValue); }

void HoldButtonTaskComponent::setActive(bool active) {
    if (HasStateAuthority()) isActive = active;
}

void HoldButtonTaskComponent::SetInactive() {
    // Only the authority clears the state, but renderState runs on whichever peer gets the call
    // and shows the value that peer holds.
    if (HasStateAuthority()) isActive = false;
    renderState();
}

void HoldButtonTaskComponent::setChargeTime(float value) {
    const float full = ChargeTimeInSeconds();
    // The upper bound is kept at 0 or more because std::clamp needs a low bound no greater than
    // the high one. Without authority the charge is left alone and only the bar is redrawn.
    if (HasStateAuthority()) CurrentChargeTime = std::clamp(value, 0.0f, std::max(full, 0.0f));
    if (auto* bar = chargeTimeFillTransform.Get()) {
        engine::Vector3 s = bar->localScale();
        // Two seconds of a five-second charge scale the bar to 0.4. A full time of 0 gives an
        // empty bar instead of a division by zero.
        s.x = full > 0 ? std::clamp(CurrentChargeTime.Get() / full, 0.0f, 1.0f) : 0.0f;
        bar->SetLocalScale(s);
    }
}

void HoldButtonTaskComponent::FixedUpdateNetwork() {
    Stations::StationInteractable::FixedUpdateNetwork();
    if (!CanRunRules()) return;
    auto* config = dynamic_cast<Stations::HoldButtonTaskSO*>(GetTaskConfig());
    const float rate = config ? config->ChargeTimeReductionRate : 1.0f;
    const float dt = TickDelta();
    if (IsInteracting()) {
        InteractableButtonComponent* b = chargeButton.Get();
        if (b) b->BindingDown(TaskInput().IsTasksSubmitClicked());
        // Holding adds a second of charge per second; releasing the button or leaving the station
        // drains it at the config's rate. At a rate of 1.5, a tick of 0.02 s takes off 0.03, and
        // setChargeTime stops the drain at 0.
        if (b && b->IsDown.Get()) setChargeTime(CurrentChargeTime.Get() + dt);
        else setChargeTime(CurrentChargeTime.Get() - dt * rate);
    } else if (CurrentChargeTime.Get() > 0) {
        setChargeTime(CurrentChargeTime.Get() - dt * rate);
    }
    const float full = ChargeTimeInSeconds();
    // Needs full > 0, since an empty charge would otherwise count as complete when there is no
    // charge time. The isActive test keeps a charge that is still full from ending the interaction
    // again.
    if (full > 0 && CurrentChargeTime.Get() >= full && !isActive.Get()) {
        isActive = true;
        EndInteract();
    }
}

void HoldButtonTaskComponent::FixedUpdate() {
    Stations::StationInteractable::FixedUpdate();
    engine::net::NetworkRunner* runner = Runner();
    if (!runner || !runner->IsRunning() || !IsValid()) return;
    // The lookup is repeated on each step until it finds the room, and the result is then kept.
    if (!roomLookedUp) {
        auto* environments = EnvironmentManager::Instance();
        if (auto* found = environments ? environments->RoomForRoom(RoomSO.Get()) : nullptr) {
            room = found;
            roomLookedUp = true;
        }
    }
    bool decides = HasStateAuthority();
    if (!decides) {
        // Nobody holds the station (its user left): the room's owner keeps the effects right.
        auto* object = Object();
        const PlayerRef holder = object ? object->StateAuthority() : PlayerRef::None();
        const auto& players = runner->ActivePlayers();
        // Unheld means there is no authority, or one no longer among the active players. Without a
        // network object this is false, and nobody steps in.
        const bool unheld = object && (holder.IsNone() || std::find(players.begin(), players.end(), holder) == players.end());
        auto* r = room.Get();
        // Limited to the room's authority, so that not every peer that sees the station unheld
        // acts on it.
        decides = unheld && r && r->HasStateAuthority();
    }
    if (!decides) return;
    // The effects follow the charge, not the button: they last through the drain until the charge
    // is back at 0.
    if (CurrentChargeTime.Get() > 0) ApplySideEffects();
    else UndoSideEffects();
}

void HoldButtonTaskComponent::ApplySideEffects() {
    // FixedUpdate calls this on each step with charge left; the flag keeps a continuing charge
    // from activating the effects again.
    if (sideEffectsApplied.Get()) return;
    auto* b = chargeButton.Get();
    const PlayerRef blame = b ? b->LastPlayerToPushButton.Get() : PlayerRef::None();
    for (auto& effect : environmentSideEffectDuringCharges) effect.Activate(blame);
    sideEffectsApplied = true;
    // Stored so that UndoSideEffects passes the same player, even if someone else has pushed the
    // button since.
    sideEffectBlamePlayer = blame;
}

void HoldButtonTaskComponent::UndoSideEffects() {
    if (!sideEffectsApplied.Get()) return;
    for (auto& effect : environmentSideEffectDuringCharges) effect.Deactivate(sideEffectBlamePlayer.Get());
    sideEffectsApplied = false;
}

void HoldButtonTaskComponent::recalculateGoal() {
    isActive = false;
    TaskGoalValue = onValue;
}

void HoldButtonTaskComponent::onReset() {
    Stations::StationInteractable::onReset();
    isActive = false;
}

void HoldButtonTaskComponent::renderState() { (isActive.Get() ? shieldsActivated : shieldsDeactivated).Invoke(); }

void HoldButtonTaskComponent::onChargeTimeRenderState() {
    // The authority redrew its bar when it set the charge. Elsewhere setChargeTime writes nothing,
    // so this call only redraws the bar.
    if (!HasStateAuthority()) setChargeTime(CurrentChargeTime.Get());
}

void HoldButtonTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("chargeButton", chargeButton);
    v("chargeTimeFillTransform", chargeTimeFillTransform);
    v("environmentSideEffectDuringCharges", environmentSideEffectDuringCharges);
    v("onValue", onValue);
    v("offValue", offValue);
    v("shieldsActivated", shieldsActivated);
    v("shieldsDeactivated", shieldsDeactivated);
}

void HoldButtonTaskComponent::Methods(engine::MethodList& m) {
    Stations::StationInteractable::Methods(m);
    m("setActive", &HoldButtonTaskComponent::setActive);
    m("SetInactive", &HoldButtonTaskComponent::SetInactive);
}

// ---- WorldButton

std::int32_t WorldButton::GetValue(std::uint16_t) { return IsActive.Get() ? 1 : 0; }

void WorldButton::SetActive(bool active) {
    // Setting the state it already has writes nothing.
    if (HasStateAuthority() && IsActive.Get() != active) IsActive = active;
}

void WorldButton::ToggleActive() {
    if (HasStateAuthority()) IsActive = !IsActive.Get();
}

void WorldButton::onInteractStart(PlayerInteractController* interactor) {
    auto* avatar = interactor ? interactor->GetComponent<engine::net::NetworkObject>() : nullptr;
    // The peer needs input authority over the avatar here and state authority inside ToggleActive;
    // with only one of them the press does nothing.
    if (avatar && avatar->HasInputAuthority()) ToggleActive();
}

void WorldButton::onReset() {
    Stations::StationInteractable::onReset();
    IsActive = false;
}

void WorldButton::renderState() {
    // Fires whichever way the switch went, ahead of the event for the new state.
    onPressed.Invoke();
    (IsActive.Get() ? onSwitchedOn : onSwitchedOff).Invoke();
}

void WorldButton::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("onPressed", onPressed);
    v("onSwitchedOn", onSwitchedOn);
    v("onSwitchedOff", onSwitchedOff);
}

void WorldButton::Methods(engine::MethodList& m) {
    Stations::StationInteractable::Methods(m);
    m("SetActive", &WorldButton::SetActive);
    m("ToggleActive", &WorldButton::ToggleActive);
}

} // namespace Orvane::Interactable
