#pragma once
// Gamepad focus helpers for scroll regions: whether the event system's selection lies
// inside a viewport, and putting the selection on the top-left animated control that does.
#include "engine/ui/RectTransform.h"

namespace Orvane::UICommon {

class AnimatedSelectableUtils {
public:
    // True when the selected object's world rectangle lies strictly inside the
    // viewport's on all four sides. False without either rect, an event system or a
    // selection; a selection without a rect transform also logs an error. `contentRect`
    // takes no part in the test.
    static bool IsSelectedSelectableInViewportRect(engine::ui::RectTransform* viewportRect,
                                                   engine::ui::RectTransform* contentRect);
    // Among the focusable, interactable animated controls under `contentRect` that lie
    // inside the viewport (edges included), selects the one nearest the top, then the
    // left; the first in component order wins a full tie.
    static void SelectTopLeftSelectableInViewportRect(engine::ui::RectTransform* viewportRect,
                                                      engine::ui::RectTransform* contentRect);
};

} // namespace Orvane::UICommon
