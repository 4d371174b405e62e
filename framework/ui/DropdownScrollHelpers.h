#pragma once
// Helpers inside a dropdown's option list: options reached by gamepad or keyboard
// scroll themselves into view (options under the mouse do not), and the list's
// scrollbar hands the selection back to the chosen option when it loses it.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/input/InputAction.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

#include <functional>

namespace KestrumGames::UI::Common {

class DropdownItemAutoScroller : public engine::Behaviour,
                                 public engine::ui::IPointerEnterHandler,
                                 public engine::ui::IPointerExitHandler,
                                 public engine::ui::ISelectHandler {
    ENGINE_COMPONENT(DropdownItemAutoScroller)
public:
    void ScrollToThisIfNotVisible();
    void OnPointerEnter(engine::ui::PointerEventData&) override { isMouseHoveringOverItem = true; }
    void OnPointerExit(engine::ui::PointerEventData&) override { isMouseHoveringOverItem = false; }
    void OnSelect(engine::ui::BaseEventData&) override;

protected:
    void Start() override;

private:
    engine::Ref<engine::ui::RectTransform> rectTransform;
    engine::Ref<engine::ui::ScrollRect> containingScrollRect;
    engine::Ref<engine::ui::RectTransform> containingScrollObject;
    engine::Ref<engine::ui::RectTransform> containingContentObject;
    bool isMouseHoveringOverItem = false;
};

class DropdownScrollbarDeselectionHandler : public engine::Behaviour, public engine::ui::IDeselectHandler {
    ENGINE_COMPONENT(DropdownScrollbarDeselectionHandler)
public:
    void OnUiCancelInput(engine::input::InputAction::CallbackContext context);
    void OnDeselect(engine::ui::BaseEventData&) override;
    // Waits one frame, then runs `action` when it is set.
    static engine::Routine InvokeAfterOneFrame(std::function<void()> action);
    // The first active option of the list whose toggle is on becomes the selection.
    void ReSelectActiveDropdownOption();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::input::InputAction* CancelAction() const;
    void ReselectNextFrame();
    engine::Ref<engine::ui::ScrollRect> containingScrollRect;
    engine::Ref<engine::ui::RectTransform> containingContentObject;
};

} // namespace KestrumGames::UI::Common
