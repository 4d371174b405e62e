#include "game/interactable/SimpleStations.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"

namespace Orvane::Interactable {

std::int32_t SimpleSwitch::GetValue(std::uint16_t) { return isActive.Get() ? onValue : offValue; }

bool SimpleSwitch::checkCanInteract(PlayerInteractController*) { return true; }

void SimpleSwitch::onInteractStart(PlayerInteractController* interactor) {
    // Only the user's own client flips it.
    auto* avatar = interactor ? interactor->GetComponent<engine::net::NetworkObject>() : nullptr;
    if (avatar && avatar->HasInputAuthority()) isActive = !isActive.Get();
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

void ActivateSwitchTask::recalculateGoal() {
    isActive = false;
    TaskGoalValue = onValue;
}

void ActivateSwitchTask::onReset() {
    Interactable::onReset();
    isActive = true;
}

bool InteractableToyComponent::checkCanInteract(PlayerInteractController*) { return true; }

void InteractableToyComponent::onInteractStart(PlayerInteractController*) {}

} // namespace Orvane::Interactable
