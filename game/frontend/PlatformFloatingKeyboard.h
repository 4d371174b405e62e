#pragma once
// Opens the on-screen keyboard for a text field: when the player presses the activation
// action on the selected field with a gamepad, the overlay keyboard view is pushed and the
// field and this controller are published for it; with other devices a designer event
// runs instead. The overlay view's controller hands the published field to the keyboard
// when the view shows and switches the keyboard off when it hides.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionReference.h"

#include <memory>

class OnScreenKeyboard;
namespace engine::input {
class InputActionAsset;
}
namespace engine::ui {
class InputField;
}
namespace Orvane::UICommon {
class ViewUIReferenceAsset;
} // namespace Orvane::UICommon

namespace Vellora::Platforms {

class PlatformFloatingKeyboard : public engine::Behaviour {
    ENGINE_COMPONENT(PlatformFloatingKeyboard)
public:
    void Reflect(engine::FieldVisitor& v) override;

    // The field and controller that have the keyboard open (per world), null otherwise.
    static engine::ui::InputField* CurrentSelectedInputField();
    static PlatformFloatingKeyboard* CurrentlatformFloatingKeyboardController();

    engine::Ref<engine::ui::InputField> attachedInputField;
    engine::Ref<Orvane::UICommon::ViewUIReferenceAsset> viewOverlayKeyboard;
    engine::input::InputActionReference inputActionReferenceForActivation;
    engine::input::InputAction* inputAction = nullptr;
    engine::EventList<> OnSubmitINotGamepad;

    void ShowKeyboard(engine::ui::InputField* inputField);
    void HideKeyboard();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnActivationPerformed(engine::input::InputAction::CallbackContext context);
    std::weak_ptr<engine::input::InputActionAsset> actionOwner_;
    bool ActionGone() const { return inputAction && actionOwner_.expired(); }
};

} // namespace Vellora::Platforms

namespace Vellora::Common {

class OverlayKeyboardUiController : public engine::Behaviour {
    ENGINE_COMPONENT(OverlayKeyboardUiController)
public:
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    engine::Ref<OnScreenKeyboard> onScreenKeyboard;

    void OnViewWillShow();
    void OnViewDidShow();
    void OnViewWillHide();
    void OnViewDidHide();
};

} // namespace Vellora::Common
