/*
 * Turns the activation action into an open keyboard for one text field. ShowKeyboard publishes the
 * field and its controller in per-world storage and only then pushes the overlay view, because the
 * overlay's controller reads that pair back while the view is about to show. HideKeyboard clears
 * the pair and pops the view. The action belongs to an input asset that may go away first, so the
 * enable and disable handlers check the asset before they touch the action.
 */
#include "game/frontend/PlatformFloatingKeyboard.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/log/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "game/frontend/OnScreenKeyboard.h"
#include "game/input/GameInputActions.h"
#include "game/input/InputManager.h"
#include "game/uicommon/ViewUIReferenceAsset.h"

namespace Vellora::Platforms {

namespace {
// One pair per world, shared by the controllers in it; both entries are set together in
// ShowKeyboard and cleared together in HideKeyboard.
struct KeyboardStatics {
    engine::Ref<engine::ui::InputField> field;
    engine::Ref<PlatformFloatingKeyboard> controller;
};
KeyboardStatics& Published() { return engine::WorldStatic<KeyboardStatics>(); }
} // namespace

engine::ui::InputField* PlatformFloatingKeyboard::CurrentSelectedInputField() { return Published().field.Get(); }
PlatformFloatingKeyboard* PlatformFloatingKeyboard::CurrentlatformFloatingKeyboardController() {
    return Published().controller.Get();
}

void PlatformFloatingKeyboard::Reflect(engine::FieldVisitor& v) {
    v("attachedInputField", attachedInputField);
    v("viewOverlayKeyboard", viewOverlayKeyboard);
    v("inputActionReferenceForActivation", inputActionReferenceForActivation);
    v("OnSubmitINotGamepad", OnSubmitINotGamepad);
}

void PlatformFloatingKeyboard::Awake() {
    // With no action named, or no input maps at this moment, inputAction stays null and the
    // component never subscribes to anything.
    if (inputActionReferenceForActivation.actionNameOrId().empty()) return;
    if (auto* maps = Orvane::Input::InputManager::Maps()) {
        inputAction = maps->asset().FindAction(inputActionReferenceForActivation.actionNameOrId());
        // inputAction is a raw pointer into the asset. The weak pointer tells when the asset has
        // gone, without keeping it alive.
        actionOwner_ = maps->assetPtr();
    }
}

void PlatformFloatingKeyboard::OnEnable() {
    if (!inputAction || ActionGone()) return;
    inputAction->performed += {this, &PlatformFloatingKeyboard::OnActivationPerformed};
}

void PlatformFloatingKeyboard::OnDisable() {
    // If the asset went first, inputAction dangles, and removing the handler would touch freed
    // memory.
    if (!inputAction || ActionGone()) return;
    inputAction->performed -= {this, &PlatformFloatingKeyboard::OnActivationPerformed};
}

void PlatformFloatingKeyboard::OnActivationPerformed(engine::input::InputAction::CallbackContext) {
    auto* field = attachedInputField.Get();
    auto* events = engine::ui::EventSystem::current();
    auto* selected = events ? events->currentSelectedGameObject() : nullptr;
    // Controllers that share one action all hear the press; this check lets only the one whose
    // field is selected respond. Without an event system nothing counts as selected and the press
    // is ignored.
    if (!field || selected != field->gameObject()) {
        engine::Debug::Log("This input field is not selected: " + gameObject()->name(), this);
        return;
    }
    if (Orvane::Input::InputManager::CurrentDeviceTypeIsGamepad()) {
        auto* overlay = viewOverlayKeyboard.Get();
        // A repeated press while the overlay is up must not publish the pair again or push the
        // view a second time.
        if (overlay && overlay->IsShowingOrShown()) return;
        field->ActivateInputField();
        ShowKeyboard(field);
    } else {
        engine::Debug::Log("Not gamepad, submit the custom event", this);
        OnSubmitINotGamepad.Invoke();
    }
}

void PlatformFloatingKeyboard::ShowKeyboard(engine::ui::InputField* inputField) {
    engine::Debug::Log("-- ShowKeyboard --", this);
    auto& published = Published();
    // A leftover entry is reported but still replaced, so the latest caller wins.
    if (published.field) engine::Debug::LogError("We had another input field selected, danger", this);
    published.field = inputField;
    if (published.controller) engine::Debug::LogError("We had another keyboard controller selected, danger", this);
    published.controller = this;
    if (auto* overlay = viewOverlayKeyboard.Get()) overlay->Push();
}

// The pair is cleared before the pop, so hide callbacks can no longer read it from the static
// getters. If the view is already on its way out, only the pair is cleared.
void PlatformFloatingKeyboard::HideKeyboard() {
    auto& published = Published();
    if (!published.field) engine::Debug::LogError("We had no input field selected, danger", this);
    published.field = nullptr;
    if (!published.controller) engine::Debug::LogError("We had no keyboard controller selected, danger", this);
    published.controller = nullptr;
    if (auto* overlay = viewOverlayKeyboard.Get(); overlay && overlay->IsShowingOrShown()) overlay->Pop();
}

} // namespace Vellora::Platforms

namespace Vellora::Common {

using Platforms::PlatformFloatingKeyboard;

void OverlayKeyboardUiController::Reflect(engine::FieldVisitor& v) { v("onScreenKeyboard", onScreenKeyboard); }

void OverlayKeyboardUiController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("OnViewWillShow", &OverlayKeyboardUiController::OnViewWillShow);
    m("OnViewDidShow", &OverlayKeyboardUiController::OnViewDidShow);
    m("OnViewWillHide", &OverlayKeyboardUiController::OnViewWillHide);
    m("OnViewDidHide", &OverlayKeyboardUiController::OnViewDidHide);
}

void OverlayKeyboardUiController::OnViewWillShow() {
    engine::Debug::Log("OverlayKeyboardUiController ViewWillShow", this);
    auto* field = PlatformFloatingKeyboard::CurrentSelectedInputField();
    if (!field) engine::Debug::LogError("OverlayKeyboardUIController null Selected input", this);
    // The keyboard gets its controller and field before the view is visible; switching it on waits
    // for OnViewDidShow, when both are in place.
    if (auto* keyboard = onScreenKeyboard.Get()) {
        keyboard->SetPlatformFloatingKeyboardController(PlatformFloatingKeyboard::CurrentlatformFloatingKeyboardController());
        keyboard->SetFocus(field);
    }
}

void OverlayKeyboardUiController::OnViewDidShow() {
    engine::Debug::Log("OverlayKeyboardUiController ViewDidShow", this);
    if (auto* keyboard = onScreenKeyboard.Get()) keyboard->SetActive(true);
}

void OverlayKeyboardUiController::OnViewWillHide() {
    engine::Debug::Log("OverlayKeyboardUiController ViewWillHide", this);
    if (auto* keyboard = onScreenKeyboard.Get()) {
        // Dropped first, so that SetActive(false) runs with the controller already null.
        keyboard->SetPlatformFloatingKeyboardController(nullptr);
        keyboard->SetActive(false);
    }
}

void OverlayKeyboardUiController::OnViewDidHide() { engine::Debug::Log("OverlayKeyboardUiController ViewWDidHide", this); }

} // namespace Vellora::Common
