/*
 * Passes an input action on as events while the view it belongs to can take input. Awake looks the
 * action up, OnEnable and OnDisable subscribe and unsubscribe, and Start hooks the two view events
 * that set isViewAboutToBeHidden. The performed callback and the Escape poll in Update both end in
 * PerformedCheck, the canceled callback in ReleasedCheck; these test that flag, the keyboard focus
 * and the view's canvas group before raising anything.
 */
#include "game/uicommon/ViewScopedInputActionListener.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/input/Keyboard.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "game/input/GameInputActions.h"
#include "game/input/InputGuards.h"
#include "game/input/InputManager.h"
#include "game/uicommon/ViewGroupUIController.h"
#include "game/uicommon/ViewUIController.h"

namespace Orvane::UICommon {

using Input::InputGuards;

void ViewScopedInputActionListener::Reflect(engine::FieldVisitor& v) {
    v("view", view);
    v("inputActionReference", inputActionReference);
    v("androidBackButtonTriggersAction", androidBackButtonTriggersAction);
    v("onInputActionPerformed", onInputActionPerformed);
    v("onInputActionReleased", onInputActionReleased);
}

void ViewScopedInputActionListener::Awake() {
    if (!view)
        engine::Debug::LogWarning(
            "There is no view reference! This InputAction will always trigger, even if another view group has focus.",
            this);
    if (!inputActionReference.actionNameOrId().empty())
        if (auto* maps = Input::InputManager::Maps()) {
            inputAction = maps->asset().FindAction(inputActionReference.actionNameOrId());
            // inputAction is a raw pointer to an action of this asset; the weak reference lets
            // ActionGone see that the asset has gone, without keeping it alive.
            inputActionAsset = maps->assetPtr();
            actionFromGameAsset = inputAction != nullptr;
        }
}

void ViewScopedInputActionListener::Start() {
    if (!view) return;
    view->OnNextViewWillShow.AddListener({this, &ViewScopedInputActionListener::OnViewAboutToHide});
    view->OnWillHide.AddListener({this, &ViewScopedInputActionListener::OnViewAboutToHide});
    // Lets OnDestroy skip the removal when Start never ran or had no view to listen to.
    listeningToView = true;
}

void ViewScopedInputActionListener::OnEnable() {
    // Cleared before the early return, because the Escape path depends on it even when there is no
    // action.
    isViewAboutToBeHidden = false;
    if (!inputAction || ActionGone()) return;
    inputAction->performed += {this, &ViewScopedInputActionListener::OnPerformed};
    inputAction->canceled += {this, &ViewScopedInputActionListener::OnCanceled};
}

void ViewScopedInputActionListener::OnDisable() {
    // Once the asset has gone the pointer must not be followed, so there is nothing to unsubscribe
    // from.
    if (!inputAction || ActionGone()) return;
    inputAction->performed -= {this, &ViewScopedInputActionListener::OnPerformed};
    inputAction->canceled -= {this, &ViewScopedInputActionListener::OnCanceled};
}

void ViewScopedInputActionListener::OnDestroy() {
    if (!listeningToView || !view) return;
    view->OnNextViewWillShow.RemoveListener({this, &ViewScopedInputActionListener::OnViewAboutToHide});
    view->OnWillHide.RemoveListener({this, &ViewScopedInputActionListener::OnViewAboutToHide});
}

void ViewScopedInputActionListener::OnViewAboutToHide() { isViewAboutToBeHidden = true; }

void ViewScopedInputActionListener::OnPerformed(engine::input::InputAction::CallbackContext) {
    if (InputGuards::ViewScopedInputsBlocked()) return;
    PerformedCheck();
}

void ViewScopedInputActionListener::OnCanceled(engine::input::InputAction::CallbackContext) {
    if (InputGuards::ViewScopedInputsBlocked()) return;
    ReleasedCheck();
}

void ViewScopedInputActionListener::Update() {
    if (!androidBackButtonTriggersAction) return;
    auto* keyboard = engine::input::Keyboard::current();
    if (keyboard && keyboard->escapeKey().wasPressedThisFrame()) PerformedCheck();
}

engine::ui::CanvasGroup* ViewScopedInputActionListener::ScopeCanvasGroup() const {
    auto* scope = view.Get();
    auto* group = scope ? scope->GroupUIController() : nullptr;
    return group ? group->canvasGroup.Get() : nullptr;
}

void ViewScopedInputActionListener::PerformedCheck() {
    if (isViewAboutToBeHidden || IsFocusCaptured()) return;
    // A canvas group is only found through the view, so view is set inside this block. Without a
    // view, a group or a canvas group, the event is raised with none of these tests.
    if (auto* canvasGroup = ScopeCanvasGroup()) {
        if (!view->IsShown || view->IsShowing || !canvasGroup->interactable()) return;
    }
    onInputActionPerformed.Invoke();
}

void ViewScopedInputActionListener::ReleasedCheck() {
    if (isViewAboutToBeHidden || IsFocusCaptured()) return;
    // Less strict than PerformedCheck: the view may still be showing, as long as its canvas group
    // is interactable.
    if (auto* canvasGroup = ScopeCanvasGroup(); canvasGroup && !canvasGroup->interactable()) return;
    onInputActionReleased.Invoke();
}

bool ViewScopedInputActionListener::IsFocusCaptured() {
    auto* eventSystem = engine::ui::EventSystem::current();
    auto* selected = eventSystem ? eventSystem->currentSelectedGameObject() : nullptr;
    if (!selected) return false;
    // A text field that is selected but not focused does not count.
    if (auto* field = selected->GetComponent<engine::ui::InputField>(); field && field->isFocused()) return true;
    auto* dropdown = selected->GetComponentInParent<engine::ui::Dropdown>(true);
    // A dropdown that is itself the selection does not count; an object below it, such as an item
    // of its open list, does.
    return dropdown && dropdown->gameObject() != selected;
}

} // namespace Orvane::UICommon
