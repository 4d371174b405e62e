/*
 * Keeps one number in step between a slider, a text field and outside listeners. Slider moves and
 * submitted text are rounded, then pass through SetCurrentValue, which clamps and stores, and
 * UpdateFieldValues, which writes both widgets back and raises onValueChanged. Selecting records
 * the value and hooks the UI map's Cancel and Submit; deselecting unhooks them. Cancel puts the
 * recorded value back, so the record must be taken before an edit begins.
 */
#include "game/uicommon/AnimatedSliderController.h"

#include "engine/text/FormatNumber.h"
#include "engine/core/GameObject.h"
#include "engine/text/Parse.h"
#include "engine/core/FieldCodecs.h"
#include "engine/ui/RectTransform.h"
#include "framework/async/MainThreadDispatcher.h"
#include "game/input/GameInputActions.h"
#include "game/input/InputGuards.h"
#include "game/input/InputManager.h"

#include <algorithm>
#include <cmath>

namespace KestrumGames::UI::Common {

using Orvane::Input::InputGuards;
using Orvane::Input::InputManager;

// The base fields are visited as well as the authored ones here. CurrentValue is not among them,
// so it starts at its initializer until something sets it.
void AnimatedSliderController::Reflect(engine::FieldVisitor& v) {
    AnimatedSelectableController::Reflect(v);
    v("slider", slider);
    v("inputField", inputField);
    v("inputFieldPlaceholderLabel", inputFieldPlaceholderLabel);
    v("numberFormatString", numberFormatString);
    v("defaultValue", defaultValue);
    v("resetButton", resetButton);
    v("defaultArrow", defaultArrow);
}

// Scales by ten, rounds to a whole number and scales back, in double to limit the error. Under the
// default rounding mode 0.25 becomes 2.5, then 2, then 0.2, while 0.75 becomes 7.5, then 8, then
// 0.8.
float AnimatedSliderController::RoundToTenths(float value) {
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * 10.0) / 10.0);
}

// Each listener added here is removed in OnDestroy with the same object and method pair; keep the
// two lists matched.
void AnimatedSliderController::Awake() {
    if (slider) slider->onValueChanged.AddListener({this, &AnimatedSliderController::OnSliderValueChanged});
    if (inputField) inputField->onSubmit.AddListener({this, &AnimatedSliderController::OnInputFieldChanged});
    if (inputFieldPlaceholderLabel) inputFieldPlaceholderLabel->SetText(engine::ToString(defaultValue, numberFormatString));
    if (resetButton) resetButton->OnClickOverride.AddListener({this, &AnimatedSliderController::OnResetButtonClicked});
    SetDefaultArrowPosition();
}

void AnimatedSliderController::OnDestroy() {
    if (slider) slider->onValueChanged.RemoveListener({this, &AnimatedSliderController::OnSliderValueChanged});
    if (inputField) inputField->onSubmit.RemoveListener({this, &AnimatedSliderController::OnInputFieldChanged});
    if (resetButton) resetButton->OnClickOverride.RemoveListener({this, &AnimatedSliderController::OnResetButtonClicked});
    // Destroyed while still selected: OnDeselect drops the Cancel and Submit listeners, which
    // would otherwise keep pointing at this object, and lifts the input block.
    if (listeningToUiActions) OnDeselect();
}

// Needs the slider to be set, since its range is read without a check. The current value does not
// change.
void AnimatedSliderController::SetDefaultValue(float newDefault) {
    defaultValue = std::min(std::max(newDefault, slider->minValue()), slider->maxValue());
    SetDefaultArrowPosition();
}

void AnimatedSliderController::SetDefaultArrowPosition() {
    if (!defaultArrow || !slider) return;
    float range = slider->maxValue() - slider->minValue();
    // An empty range has no place for the marker.
    if (range == 0.0f) return;
    auto* arrow = engine::ui::RectTransform::Of(defaultArrow->gameObject());
    auto* track = engine::ui::RectTransform::Of(slider->gameObject());
    if (!arrow || !track) return;
    auto at = arrow->anchoredPosition();
    // The default's share of the range times the track width: for a range of 0 to 4, a default of
    // 1 and a width of 200, x is 50. The marker's y is kept.
    at.x = track->rect().width * ((defaultValue - slider->minValue()) / range);
    arrow->SetAnchoredPosition(at);
}

// Clamping comes after the callers' rounding, so a limit that is not a whole tenth still holds:
// with a minimum of 0.25, a typed 0.2 ends as 0.25.
void AnimatedSliderController::SetCurrentValue(float newValue) {
    CurrentValue = std::min(std::max(newValue, slider->minValue()), slider->maxValue());
    UpdateFieldValues();
}

void AnimatedSliderController::UpdateFieldValues() {
    float v = std::clamp(CurrentValue, slider->minValue(), slider->maxValue());
    // Written without notifying, so the update does not come back through OnSliderValueChanged;
    // listeners hear of it once, from the Invoke below.
    slider->SetValueWithoutNotify(v);
    if (inputField) inputField->SetTextWithoutNotify(engine::ToString(v, numberFormatString));
    onValueChanged.Invoke(v);
}

void AnimatedSliderController::OnSliderValueChanged(float newValue) { SetCurrentValue(RoundToTenths(newValue)); }

void AnimatedSliderController::OnInputFieldChanged(std::string newValue) {
    float parsed = 0.0f;
    // The invariant format keeps the decimal point the same in every locale. Text that does not
    // parse selects the default value instead of keeping the old one.
    if (engine::TryParseFloat(newValue, parsed, engine::NumberStyles::Any, engine::NumberFormatInfo::InvariantInfo()))
        SetCurrentValue(RoundToTenths(parsed));
    else
        SetCurrentValue(defaultValue);
}

void AnimatedSliderController::OnResetButtonClicked() { SetCurrentValue(defaultValue); }

void AnimatedSliderController::PostDeselected() {
    // The queued call holds a Ref and tests it when it runs, because the slider may be destroyed
    // before the dispatcher gets to it.
    engine::Ref<AnimatedSliderController> self(this);
    ::MainThreadDispatcher::Instance().Enqueue([self] {
        if (self) self->onSliderDeselected.Invoke();
    });
}

void AnimatedSliderController::OnUiCancelPerformed(engine::input::InputAction::CallbackContext) {
    // Only queues the event, so the old value is already back in place when onSliderDeselected is
    // raised.
    PostDeselected();
    CurrentValue = valueUponLastSelectionStart;
    UpdateFieldValues();
}

void AnimatedSliderController::OnUiSubmitPerformed(engine::input::InputAction::CallbackContext) {
    // Submitting keeps the current value and publishes it again to the widgets and to
    // onValueChanged.
    PostDeselected();
    UpdateFieldValues();
}

void AnimatedSliderController::OnSelect() {
    AnimatedSelectableController::OnSelect();
    valueUponLastSelectionStart = CurrentValue;
    InputGuards::SetViewScopedInputsBlocked(true);
    // Selecting runs this twice (directly and from the event system); listen once.
    if (listeningToUiActions) return;
    if (auto* maps = InputManager::Maps(); maps && maps->UI.Cancel && maps->UI.Submit) {
        maps->UI.Cancel->performed += {this, &AnimatedSliderController::OnUiCancelPerformed};
        maps->UI.Submit->performed += {this, &AnimatedSliderController::OnUiSubmitPerformed};
        listeningToUiActions = true;
    }
}

void AnimatedSliderController::OnDeselect() {
    InputGuards::SetViewScopedInputsBlocked(false);
    if (listeningToUiActions) {
        if (auto* maps = InputManager::Maps(); maps && maps->UI.Cancel && maps->UI.Submit) {
            maps->UI.Cancel->performed -= {this, &AnimatedSliderController::OnUiCancelPerformed};
            maps->UI.Submit->performed -= {this, &AnimatedSliderController::OnUiSubmitPerformed};
        }
        // Cleared even when the input maps are no longer available, so a later OnSelect can hook
        // the actions again.
        listeningToUiActions = false;
    }
    AnimatedSelectableController::OnDeselect();
}

void AnimatedSliderController::OnPointerDown() {
    AnimatedSelectableController::OnPointerDown();
    isUserDraggingWithPointer = true;
}

void AnimatedSliderController::OnPointerUp() {
    AnimatedSelectableController::OnPointerUp();
    if (isUserDraggingWithPointer) PostDeselected();
}

} // namespace KestrumGames::UI::Common
