/*
 * Implements stations whose use takes effect at once, without a mini-game. The button and the
 * switch compute their value from networked state, and the change callbacks on that state raise
 * their events, so visuals follow the state and not the key press. The recycler and the wearable
 * remover act on what the player holds or wears. The switch and the screen opener first check that
 * they run on the interactor's own client.
 */
#include "game/interactable/SimpleStations.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/interactable/pickupable/Wearable.h"
#include "game/session/GameSessionRunner.h"
#include "game/uicommon/ViewUIReferenceAsset.h"

namespace Orvane::Interactable {

namespace {

// The interactor's own client: where its avatar has input authority.
bool IsInteractorsPeer(PlayerInteractController* interactor) {
    // A missing interactor, or one without a network object, counts as nobody's peer, so callers
    // need no null test.
    auto* avatar = interactor ? interactor->GetComponent<engine::net::NetworkObject>() : nullptr;
    return avatar && avatar->HasInputAuthority();
}

} // namespace

bool SimpleButton::checkCanInteract(PlayerInteractController*) { return true; }

void SimpleButton::onInteractStart(PlayerInteractController* interactor) {
    // Every press starts a new timer, so pressing again while the button is down prolongs the
    // hold.
    ReleaseTimer = engine::net::TickTimer::CreateFromSeconds(Runner(), releaseTime);
    auto* avatar = interactor ? interactor->GetComponent<engine::net::NetworkObject>() : nullptr;
    // Kept in networked state because the release event comes later and must still name the player
    // who pressed.
    LastPlayerToActivate = avatar ? avatar->InputAuthority() : engine::net::PlayerRef::None();
}

void SimpleButton::FixedUpdateNetwork() {
    Interactable::FixedUpdateNetwork();
    // Only the authority writes the timer. Clearing it changes the networked value, and that
    // change leads to the release callback.
    if (HasStateAuthority() && ReleaseTimer.Get().Expired(Runner())) ReleaseTimer = engine::net::TickTimer::None();
}

bool SimpleButton::IsActivated() const {
    const engine::net::TickTimer timer = ReleaseTimer.Get();
    // Expiry is tested here as well, so the value returns to offValue when the time is up, even if
    // the authority has not cleared the timer yet.
    return timer.IsRunning() && !timer.Expired(Runner());
}

std::int32_t SimpleButton::GetValue(std::uint16_t) { return IsActivated() ? onValue : offValue; }

void SimpleButton::recalculateGoal() { TaskGoalValue = onValue; }

void SimpleButton::OnReleaseTimerChanged() {
    // One callback serves both directions: a timer still running means a press, an expired or
    // cleared one means a release.
    if (ReleaseTimer.Get().ExpiredOrNotRunning(Runner())) onReleased.Invoke(LastPlayerToActivate.Get());
    else onPressed.Invoke(LastPlayerToActivate.Get());
}

void SimpleButton::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("onValue", onValue);
    v("offValue", offValue);
    v("releaseTime", releaseTime);
}

std::int32_t SimpleSwitch::GetValue(std::uint16_t) { return isActive.Get() ? onValue : offValue; }

bool SimpleSwitch::checkCanInteract(PlayerInteractController*) { return true; }

// A flip depends on the current value, so two peers applying it for the same use could cancel each
// other out.
void SimpleSwitch::onInteractStart(PlayerInteractController* interactor) {
    // Only the user's own client flips it.
    if (IsInteractorsPeer(interactor)) isActive = !isActive.Get();
}

void SimpleSwitch::recalculateGoal() { TaskGoalValue = onValue; }

void SimpleSwitch::renderState() {
    if (isActive.Get()) switchOn.Invoke();
    else switchOff.Invoke();
}

void SimpleSwitch::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("onValue", onValue);
    v("offValue", offValue);
}

// Besides setting the goal, this puts the switch off, so GetValue starts at offValue and the
// player has to flip it to reach onValue.
void ActivateSwitchTask::recalculateGoal() {
    isActive = false;
    TaskGoalValue = onValue;
}

void ActivateSwitchTask::onReset() {
    Interactable::onReset();
    // Switched on whether or not the player finished the task.
    isActive = true;
}

bool InteractableToyComponent::checkCanInteract(PlayerInteractController*) { return true; }

void InteractableToyComponent::onInteractStart(PlayerInteractController*) {}

namespace {

// Null covers both a missing player and a player without the wearable controller, so callers test
// once.
Wearable::PlayerWearableController* WearablesOf(PlayerInteractController* player) {
    return player ? player->GetComponent<Wearable::PlayerWearableController>() : nullptr;
}

} // namespace

bool RecyclerComponent::checkCanInteract(PlayerInteractController*) { return true; }

void RecyclerComponent::onInteractStart(PlayerInteractController* interactor) {
    Pickupable::Pickupable* item = interactor ? interactor->GetHeldPickupable() : nullptr;
    if (!item) return;
    // The callback runs when the drop completes, and the object or the runner may be gone by then.
    // It therefore captures references and tests them again instead of keeping raw pointers.
    engine::Ref<engine::net::NetworkObject> object(item->Object());
    engine::Ref<engine::net::NetworkRunner> runner(Runner());
    item->Drop(
        [object, runner] {
            if (!object || !runner) return;
            // Nested networked objects first: they would be orphaned by the item's despawn.
            for (auto* nested : object->GetComponentsInChildren<engine::net::NetworkObject>(true))
                if (nested != object.Get() && nested->IsValid()) runner->Despawn(nested);
            if (object->IsValid()) runner->Despawn(object.Get());
        },
        false, true, 1.0f);
}

bool WearableRemoverComponent::checkCanInteract(PlayerInteractController* player) {
    Wearable::PlayerWearableController* worn = WearablesOf(player);
    if (!worn) return false;
    // One filled slot is enough; with an empty slot list nobody can use the station.
    for (auto slot : RequiredWearableSlots)
        if (worn->HasWearable(slot)) return true;
    return false;
}

void WearableRemoverComponent::onInteractStart(PlayerInteractController* interactor) {
    Wearable::PlayerWearableController* worn = WearablesOf(interactor);
    if (!worn) return;
    // Slots are tried in list order and the first filled one ends the search. If the second and
    // third are filled, this use drops the second and the third needs another use.
    for (auto slot : RequiredWearableSlots)
        if (worn->HasWearable(slot)) {
            if (Wearable::Wearable* item = worn->GetWearable(slot)) item->Drop();
            return;
        }
}

void WearableRemoverComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("RequiredWearableSlots", RequiredWearableSlots);
}

void SimpleIndicator::Reflect(engine::FieldVisitor& v) {
    v("onActive", onActive);
    v("onDeactive", onDeactive);
}

void SimpleIndicator::SetActive(bool active) {
    const std::int32_t state = active ? 1 : 0;
    // Since activeState starts at -1, the first call raises an event for either state; a second
    // SetActive(false) raises nothing.
    if (state == activeState) return;
    activeState = state;
    if (active) onActive.Invoke();
    else onDeactive.Invoke();
}

} // namespace Orvane::Interactable

bool ViewUIOpenInteractable::checkCanInteract(Orvane::Interactable::PlayerInteractController*) {
    // The master-client test is about the peer running this code, not about the player passed in.
    return !isMasterClientOnly || Orvane::NetworkRunnerExts::IsMasterClient(Runner());
}

void ViewUIOpenInteractable::onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    // The peer test keeps the screen from opening for the other players.
    if (Orvane::Interactable::IsInteractorsPeer(interactor) && viewReference.IsAlive()) viewReference->Show();
}

void ViewUIOpenInteractable::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("viewReference", viewReference);
    v("isMasterClientOnly", isMasterClientOnly);
}
