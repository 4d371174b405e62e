/*
 * Handles the popup where a player types a room code, and the look of its text field. On submit
 * the popup checks the text: a valid code raises an event on the bus and hides the view, anything
 * else plays a deny sound and shakes the field. The second controller is independent of the first
 * and switches colours and the highlight as the field is selected, edited or left.
 */
#include "game/frontend/JoinMissionPopup.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "framework/audio/AudioEventEmitter.h"
#include "game/frontend/JoinCode.h"
#include "game/uicommon/ViewUIController.h"
#include "game/utilities/EventBus.h"
#include "game/utilities/RectTweens.h"

namespace Orvane::Frontend {

// ---- the popup

void PopupJoinMissionController::Reflect(engine::FieldVisitor& v) {
    v("shakeAnimDuration", shakeAnimDuration);
    v("joinMissionViewUIController", joinMissionViewUIController);
    v("inputField", inputField);
    v("inputFieldRT", inputFieldRT);
    v("denyAudioEventEmitter", denyAudioEventEmitter);
    v("submitAudioEventEmitter", submitAudioEventEmitter);
}

void PopupJoinMissionController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("StartGameWithRoomCode", &PopupJoinMissionController::StartGameWithRoomCode);
}

void PopupJoinMissionController::StartGameWithRoomCode() {
    // A missing field counts as empty text, which the check refuses, so it ends in the deny
    // branch.
    const std::string typed = inputField.Get() ? inputField.Get()->text() : std::string();
    // Only a room code goes on; the menu reads the same field when the event arrives.
    if (!JoinCode::Check(typed)) {
        // The submit sound is stopped first so that it does not play over the deny sound.
        if (auto* submit = submitAudioEventEmitter.Get()) submit->Stop();
        if (auto* deny = denyAudioEventEmitter.Get()) deny->Play();
        ShakeInputField();
        return;
    }
    // The event carries no code, so it is raised while the view is still open and the field can
    // still be read.
    EventBus::Raise(BusEvent::JoinRoomByCode);
    if (auto* view = joinMissionViewUIController.Get()) view->Hide();
}

void PopupJoinMissionController::ShakeInputField() {
    // One shake runs at a time. Each step moves the field relative to where it stands, so two
    // overlapping shakes could leave it out of place.
    if (shakeCoroutine || !inputFieldRT.Get()) return;
    ++shakesStarted;
    shakeCoroutine = StartCoroutine(Shake());
}

engine::Routine PopupJoinMissionController::Shake() {
    using Ease = Utilities::RectPositionTween::Ease;
    // Each row holds a horizontal offset and a share of the duration. The offsets add up to 0 and
    // the shares to 1, so the field ends where it began: from x = 100 it goes to 120, 80 and back
    // to 100. With a duration of 0.4 the moves take 0.1, 0.2 and 0.1. New values should keep both
    // sums.
    const float steps[3][2] = {{20, 0.25f}, {-40, 0.5f}, {20, 0.25f}};
    for (const auto& step : steps) {
        // The rect is fetched again for each step because it may have gone away while the last
        // move was running.
        auto* rect = inputFieldRT.Get();
        if (!rect) break;
        engine::Vector2 to = rect->anchoredPosition();
        to.x += step[0];
        engine::Coroutine move = Utilities::RectPositionTween::AnchoredMove(rect, to, shakeAnimDuration * step[1], Ease::Linear);
        if (move) co_yield move;
    }
    // Clearing the handle lets ShakeInputField start the next shake. It is reached after the early
    // break as well.
    shakeCoroutine = {};
}

// ---- the code field's looks

void JoinPopupInputFieldController::Reflect(engine::FieldVisitor& v) {
    v("placeholderText", placeholderText);
    v("editText", editText);
    v("placeholderDeselectedColor", placeholderDeselectedColor);
    v("placeholderSelectedColor", placeholderSelectedColor);
    v("editDeselectedColor", editDeselectedColor);
    v("editSelectedColor", editSelectedColor);
    v("editEditingColor", editEditingColor);
    v("highlightGO", highlightGO);
}

void JoinPopupInputFieldController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetSelectedInputField", &JoinPopupInputFieldController::SetSelectedInputField);
    m("SetDeselectedInputField", &JoinPopupInputFieldController::SetDeselectedInputField);
    m("SetEditingInputField", &JoinPopupInputFieldController::SetEditingInputField);
}

void JoinPopupInputFieldController::Awake() {
    // The input field must sit on the same game object; without it no listener is added and the
    // colours stay as they are.
    auto* field = gameObject()->GetComponent<engine::ui::InputField>();
    if (!field) return;
    // The field's events pass its text, which the setters do not take, so small lambdas drop it.
    field->onSelect.AddListener({this, [this](const std::string&) { SetSelectedInputField(); }});
    field->onDeselect.AddListener({this, [this](const std::string&) { SetDeselectedInputField(); }});
    field->onValueChanged.AddListener({this, [this](const std::string&) { SetEditingInputField(); }});
    // Starts from the deselected look, whatever colours and highlight state the scene was saved
    // with.
    SetDeselectedInputField();
}

void JoinPopupInputFieldController::SetSelectedInputField() {
    if (auto* p = placeholderText.Get()) p->SetColor(placeholderSelectedColor);
    if (auto* e = editText.Get()) e->SetColor(editSelectedColor);
    if (auto* h = highlightGO.Get()) h->SetActive(true);
}

void JoinPopupInputFieldController::SetDeselectedInputField() {
    if (auto* p = placeholderText.Get()) p->SetColor(placeholderDeselectedColor);
    if (auto* e = editText.Get()) e->SetColor(editDeselectedColor);
    if (auto* h = highlightGO.Get()) h->SetActive(false);
}

void JoinPopupInputFieldController::SetEditingInputField() {
    // The placeholder keeps its colour here. The first change of text turns the highlight off, and
    // it comes back with the next select event.
    if (auto* e = editText.Get()) e->SetColor(editEditingColor);
    if (auto* h = highlightGO.Get()) h->SetActive(false);
}

} // namespace Orvane::Frontend
