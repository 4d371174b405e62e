#pragma once
// An animated dropdown with a default value and open/close events. While its option
// list is open, InputGuards::IsUiDropdownOpen is set. Setting a value from code that
// differs from the current one raises onValueChanged twice (once through the
// dropdown's own change event, once directly); a value the user picks raises it once.
#include "engine/core/EventList.h"
#include "engine/ui/Dropdown.h"
#include "game/uicommon/AnimatedSelectableController.h"

namespace KestrumGames::UI::Common {

class AnimatedDropdownController : public AnimatedSelectableController {
    ENGINE_COMPONENT(AnimatedDropdownController)
public:
    void Reflect(engine::FieldVisitor& v) override;

    engine::ui::Dropdown* Dropdown() const { return dropdown.Get(); }
    int CurrentValue() const { return dropdown ? dropdown->value() : 0; }
    void SetDefaultValue(int value) { defaultValue = value; }
    void SetCurrentValue(int newValue);
    void OnDropdownValueChanged(int value);
    void OnResetButtonClicked();
    void SetInteractable(bool shouldBeInteractable) override;

    engine::Ref<engine::ui::Dropdown> dropdown;
    int defaultValue = 0;
    engine::EventList<int> onValueChanged;
    engine::EventList<> onExpanded, onContracted;
    engine::EventList<bool> onInteractableChanged;
    bool wasDropdownExpanded = false;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace KestrumGames::UI::Common
