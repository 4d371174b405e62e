/*
 * Runs onClick for a left click or a submit while the button is active and interactable; a submit
 * also shows the pressed state for the fade time.
 */
#include "engine/ui/Button.h"

#include "engine/core/Time.h"

namespace engine::ui {

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) {
    Press();
    // The click may have disabled or deactivated the button.
    if (!IsActive() || !IsInteractable()) return;
    DoStateTransition(SelectionState::Pressed, false);
    StartCoroutine(OnFinishSubmit());
}

Routine Button::OnFinishSubmit() {
    float fadeTime = colors().fadeDuration;
    float elapsed = 0;
    // With a fade of 0.1 s and frames of 0.04 s this yields three times; a zero fade does not
    // wait.
    while (elapsed < fadeTime) {
        elapsed += Time::unscaledDeltaTime();
        co_yield nullptr;
    }
    DoStateTransition(currentSelectionState(), false);
}

} // namespace engine::ui
