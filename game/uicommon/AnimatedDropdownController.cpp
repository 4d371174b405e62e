/*
 * Wraps a dropdown, passing on its value changes and turning its open state into events. Start
 * subscribes to the dropdown, and both user picks and reset clicks end in SetCurrentValue. Opening
 * and closing are found by polling in Update.
 */
#include "game/uicommon/AnimatedDropdownController.h"

#include "engine/core/GameObject.h"
#include "engine/core/FieldCodecs.h"
#include "game/input/InputGuards.h"

namespace KestrumGames::UI::Common {

void AnimatedDropdownController::Reflect(engine::FieldVisitor& v) {
    AnimatedSelectableController::Reflect(v);
    v("dropdown", dropdown);
    v("defaultValue", defaultValue);
}

void AnimatedDropdownController::Start() {
    if (!dropdown) dropdown = gameObject()->GetComponent<engine::ui::Dropdown>();
    if (dropdown) dropdown->onValueChanged.AddListener({this, &AnimatedDropdownController::OnDropdownValueChanged});
}

void AnimatedDropdownController::OnDestroy() {
    if (dropdown) dropdown->onValueChanged.RemoveListener({this, &AnimatedDropdownController::OnDropdownValueChanged});
}

void AnimatedDropdownController::Update() {
    bool expanded = dropdown && dropdown->IsExpanded();
    // Only a change gets past here, so the guard and the events are touched once per opening or
    // closing. A missing dropdown counts as closed.
    if (expanded == wasDropdownExpanded) return;
    Orvane::Input::InputGuards::SetIsUiDropdownOpen(expanded);
    if (expanded)
        onExpanded.Invoke();
    else
        onContracted.Invoke();
    wasDropdownExpanded = expanded;
}

void AnimatedDropdownController::SetCurrentValue(int newValue) {
    // If this changes the value, the dropdown's event re-enters this method through
    // OnDropdownValueChanged. The nested call sets an equal value, which raises no further event,
    // so the recursion ends there.
    if (dropdown) dropdown->SetValue(newValue);
    onValueChanged.Invoke(newValue);
}

void AnimatedDropdownController::OnDropdownValueChanged(int value) { SetCurrentValue(value); }

void AnimatedDropdownController::OnResetButtonClicked() { SetCurrentValue(defaultValue); }

void AnimatedDropdownController::SetInteractable(bool shouldBeInteractable) {
    AnimatedSelectableController::SetInteractable(shouldBeInteractable);
    onInteractableChanged.Invoke(shouldBeInteractable);
}

} // namespace KestrumGames::UI::Common
