/*
 * Listens to the input manager's device changes from Start until OnDestroy and, on a switch to
 * gamepad, tests the selection against the viewport and moves it if the test fails. Start stores
 * the two rects that the handler later passes to the helpers.
 */
#include "game/uicommon/ReselectScrollViewOnSwitchToGamepad.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "game/uicommon/AnimatedSelectableUtils.h"

namespace Orvane::UICommon {

using Input::InputManager;

void ReselectScrollViewOnSwitchToGamepad::Reflect(engine::FieldVisitor& v) { v("scrollRect", scrollRect); }

void ReselectScrollViewOnSwitchToGamepad::Start() {
    // An assigned scroll view wins over the one on this object; with neither, both rects stay
    // null.
    if (!scrollRect) scrollRect = GetComponent<engine::ui::ScrollRect>();
    if (auto* scroll = scrollRect.Get()) {
        viewportRect = scroll->viewport();
        contentRect = scroll->content();
    }
    // The input manager is expected to exist by now; without one there is nothing to follow.
    if (auto* input = InputManager::Instance()) {
        input->OnDisplayedInputDeviceTypeChanged += {this, &ReselectScrollViewOnSwitchToGamepad::OnDeviceTypeChanged};
        subscribed = true;
    } else {
        engine::Debug::LogWarning("ReselectScrollViewOnSwitchToGamepad: no input manager to follow", this);
    }
}

void ReselectScrollViewOnSwitchToGamepad::OnDestroy() {
    // The manager may be gone by now, or may have been absent in Start, so both are checked before
    // unsubscribing.
    if (auto* input = InputManager::Instance(); input && subscribed)
        input->OnDisplayedInputDeviceTypeChanged -= {this, &ReselectScrollViewOnSwitchToGamepad::OnDeviceTypeChanged};
    subscribed = false;
}

void ReselectScrollViewOnSwitchToGamepad::OnDeviceTypeChanged(InputManager::InputDeviceType newDeviceType) {
    if (newDeviceType != InputManager::InputDeviceType::Gamepad) return;
    // The test is also false when nothing is selected, so a switch without any focus picks an item
    // too.
    if (!AnimatedSelectableUtils::IsSelectedSelectableInViewportRect(viewportRect.Get(), contentRect.Get()))
        AnimatedSelectableUtils::SelectTopLeftSelectableInViewportRect(viewportRect.Get(), contentRect.Get());
}

} // namespace Orvane::UICommon
