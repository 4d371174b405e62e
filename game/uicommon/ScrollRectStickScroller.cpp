/*
 * Polls the scroll stick on each update and shifts the scroll view's normalized position by it,
 * then handles the release once. wasUsingInput links the updates: it is set while the stick is
 * moved and cleared on the first update at rest, which turns inertia back on and checks the
 * selection against the safe region.
 */
#include "game/uicommon/ScrollRectStickScroller.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputAction.h"
#include "engine/ui/EventSystem.h"
#include "game/input/InputGuards.h"
#include "game/input/InputManager.h"
#include "game/uicommon/AnimatedSelectableUtils.h"

#include <algorithm>

namespace Orvane::UICommon {

using Input::InputManager;

void ScrollRectStickScroller::Reflect(engine::FieldVisitor& v) {
    v("scrollRect", scrollRect);
    v("scrollRectAutoScrollSafeRegion", scrollRectAutoScrollSafeRegion);
    v("scrollSpeedMultiplier", scrollSpeedMultiplier);
    v("enableVertical", enableVertical);
    v("enableHorizontal", enableHorizontal);
}

void ScrollRectStickScroller::Start() {
    if (!scrollRect) scrollRect = GetComponent<engine::ui::ScrollRect>();
    if (auto* scroll = scrollRect.Get()) {
        if (!scrollRectAutoScrollSafeRegion) scrollRectAutoScrollSafeRegion = scroll->viewport();
        scrollRectContent = scroll->content();
    }
}

void ScrollRectStickScroller::Update() {
    // These early returns leave wasUsingInput as it is, so a stick released while a dropdown is
    // open is still handled after the dropdown closes.
    if (!InputManager::Instance() || Input::InputGuards::IsUiDropdownOpen()) return;
    auto* maps = InputManager::Maps();
    auto* scroll = scrollRect.Get();
    if (!maps || !maps->UI.GamepadScroll || !scroll) return;
    const engine::Vector2 v = maps->UI.GamepadScroll->ReadValue<engine::Vector2>();
    if (InputManager::IsNotZero(v)) {
        // Movement left over from a drag would otherwise add to the stick's own scrolling.
        scroll->StopMovement();
        scroll->inertia = false;
        // With sensitivity 2, multiplier 1 and a frame of 0.02 s the step is 0.04. A stick at 0.5
        // then moves the position by 0.02, and from 0.99 the clamp stops it at 1.
        const float step = scroll->scrollSensitivity * scrollSpeedMultiplier * engine::Time::unscaledDeltaTime();
        const engine::Vector2 position = scroll->normalizedPosition();
        if (enableVertical && scroll->vertical)
            scroll->SetVerticalNormalizedPosition(std::clamp(position.y + v.y * step, 0.0f, 1.0f));
        if (enableHorizontal && scroll->horizontal)
            scroll->SetHorizontalNormalizedPosition(std::clamp(position.x + v.x * step, 0.0f, 1.0f));
        wasUsingInput = true;
        return;
    }
    if (!wasUsingInput) return;
    wasUsingInput = false;
    scroll->inertia = true;
    auto* events = engine::ui::EventSystem::current();
    auto* selected = events ? events->currentSelectedGameObject() : nullptr;
    // Focus outside this object's hierarchy belongs to other controls and must not be pulled into
    // this list.
    if (!selected || !selected->transform()->IsChildOf(transform())) return;
    if (!AnimatedSelectableUtils::IsSelectedSelectableInViewportRect(scrollRectAutoScrollSafeRegion.Get(),
                                                                     scrollRectContent.Get()))
        AnimatedSelectableUtils::SelectTopLeftSelectableInViewportRect(scrollRectAutoScrollSafeRegion.Get(),
                                                                       scrollRectContent.Get());
}

} // namespace Orvane::UICommon
