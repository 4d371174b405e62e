#pragma once
// An animated slider with a text field, a default value with a reset button and a
// marker, and a cancel that restores the value it had when it was selected. Values are
// clamped to the slider's range; dragged and typed values are rounded to one decimal
// (halves to even). While selected it blocks the view-scoped input listeners and listens
// to the UI map's Cancel and Submit; the end of an edit (cancel, submit, pointer
// release) raises onSliderDeselected through the main-thread dispatcher, after the
// input event returned.
#include "engine/core/EventList.h"
#include "engine/input/InputAction.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextComponent.h"
#include "game/uicommon/AnimatedButtonController.h"
#include "game/uicommon/AnimatedSelectableController.h"

#include <string>

namespace KestrumGames::UI::Common {

class AnimatedSliderController : public AnimatedSelectableController {
    ENGINE_COMPONENT(AnimatedSliderController)
public:
    void Reflect(engine::FieldVisitor& v) override;

    float CurrentValue = 0.0f;
    // Raised to the minimum, then lowered to the maximum; moves the marker.
    void SetDefaultValue(float newDefault);
    // The marker at the default value's place along the slider's rect.
    void SetDefaultArrowPosition();
    void SetCurrentValue(float newValue);
    void UpdateFieldValues();
    void OnSliderValueChanged(float newValue);
    void OnInputFieldChanged(std::string newValue);
    void OnResetButtonClicked();
    void OnUiCancelPerformed(engine::input::InputAction::CallbackContext context);
    void OnUiSubmitPerformed(engine::input::InputAction::CallbackContext context);

    using AnimatedSelectableController::OnDeselect;
    using AnimatedSelectableController::OnPointerDown;
    using AnimatedSelectableController::OnPointerUp;
    using AnimatedSelectableController::OnSelect;
    void OnPointerDown() override;
    void OnPointerUp() override;
    void OnSelect() override;
    void OnDeselect() override;

    engine::Ref<engine::ui::Slider> slider;
    engine::Ref<engine::ui::InputField> inputField;
    engine::Ref<engine::ui::TextComponent> inputFieldPlaceholderLabel;
    std::string numberFormatString = "F1";
    float defaultValue = 1.0f;
    engine::Ref<AnimatedButtonController> resetButton;
    engine::Ref<engine::ui::Image> defaultArrow;
    engine::EventList<> onSliderDeselected;
    float valueUponLastSelectionStart = 0.0f;
    bool isUserDraggingWithPointer = false;
    engine::EventList<float> onValueChanged;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void PostDeselected();
    static float RoundToTenths(float value);
    bool listeningToUiActions = false;
};

} // namespace KestrumGames::UI::Common
