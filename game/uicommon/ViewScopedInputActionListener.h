#pragma once
// Raises its events when an input action is performed or released, but only while its
// view's group is interactable and the view is fully shown, and not while a text field
// or an open dropdown list has the keyboard or an animated slider is being edited. Once
// the view is about to hide (another view of its group will show, or it hides) it stays
// silent until it is enabled again. The phone's back button (Escape) can also perform.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionReference.h"

#include <memory>

namespace engine::input {
class InputActionAsset;
}
namespace engine::ui {
class CanvasGroup;
}

namespace KestrumGames::UI::Common {
class ViewUIController;
}

namespace Orvane::UICommon {


class ViewScopedInputActionListener : public engine::Behaviour {
    ENGINE_COMPONENT(ViewScopedInputActionListener)
public:
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<KestrumGames::UI::Common::ViewUIController> view;
    engine::input::InputActionReference inputActionReference;
    bool androidBackButtonTriggersAction = false;
    engine::EventList<> onInputActionPerformed, onInputActionReleased;
    engine::input::InputAction* inputAction = nullptr;
    bool isViewAboutToBeHidden = false;

    // Whether the selection is a text field taking input or an item of an open dropdown.
    static bool IsFocusCaptured();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void OnPerformed(engine::input::InputAction::CallbackContext context);
    void OnCanceled(engine::input::InputAction::CallbackContext context);
    void OnViewAboutToHide();
    void PerformedCheck();
    void ReleasedCheck();
    engine::ui::CanvasGroup* ScopeCanvasGroup() const;
    bool listeningToView = false;
    // The owner of an action found in the game's actions, which may go before this listener.
    std::weak_ptr<engine::input::InputActionAsset> inputActionAsset;
    bool actionFromGameAsset = false;
    bool ActionGone() const { return actionFromGameAsset && inputActionAsset.expired(); }
};

} // namespace Orvane::UICommon
