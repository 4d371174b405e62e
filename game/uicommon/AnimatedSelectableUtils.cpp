/*
 * Relates the controls of a scrolling area to its visible rectangle. One function reports whether
 * the event system's current selection lies inside the viewport, the other moves the selection to
 * the fitting control nearest the top left. Both compare world-space edges, so controls under
 * different parents can be measured against the same viewport. No state is kept between calls.
 */
#include "game/uicommon/AnimatedSelectableUtils.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/ui/EventSystem.h"
#include "game/uicommon/AnimatedSelectableController.h"

#include <optional>

namespace Orvane::UICommon {

namespace {

struct Edges {
    float left, right, bottom, top;
};

// World-space edges from the four corners (bottom-left, top-left, top-right, bottom-right).
Edges EdgesOf(const engine::ui::RectTransform* rect) {
    // Three corners are enough as long as the rectangle is not rotated. World y grows upwards, so
    // top is the larger value.
    auto c = rect->GetWorldCorners();
    return {c[0].x, c[2].x, c[0].y, c[1].y};
}

} // namespace

bool AnimatedSelectableUtils::IsSelectedSelectableInViewportRect(engine::ui::RectTransform* viewportRect,
                                                                 engine::ui::RectTransform* contentRect) {
    if (!viewportRect || !contentRect) return false;
    auto* eventSystem = engine::ui::EventSystem::current();
    if (!eventSystem) return false;
    auto* selected = eventSystem->currentSelectedGameObject();
    if (!selected) return false;
    auto* rect = engine::ui::RectTransform::Of(selected);
    if (!rect) {
        engine::Debug::LogError("Current selectable has no RectTransform!");
        return false;
    }
    Edges view = EdgesOf(viewportRect), item = EdgesOf(rect);
    // The whole item must lie strictly inside: with a view top of 100, an item top of 100 already
    // gives false.
    return item.top < view.top && item.left > view.left && item.right < view.right && item.bottom > view.bottom;
}

void AnimatedSelectableUtils::SelectTopLeftSelectableInViewportRect(engine::ui::RectTransform* viewportRect,
                                                                    engine::ui::RectTransform* contentRect) {
    if (!viewportRect || !contentRect) return;
    Edges view = EdgesOf(viewportRect);
    KestrumGames::UI::Common::AnimatedSelectableController* best = nullptr;
    float bestTop = 0, bestLeft = 0;
    for (auto* control : contentRect->gameObject()->GetComponentsInChildren<KestrumGames::UI::Common::AnimatedSelectableController>(false)) {
        // The selectable is tested before IsInteractable, which relies on it.
        if (!control->gameObject()->activeInHierarchy() || !control->isAutoFocusable || !control->selectable ||
            !control->IsInteractable())
            continue;
        auto* rect = engine::ui::RectTransform::Of(control->gameObject());
        if (!rect) continue;
        Edges item = EdgesOf(rect);
        // A control that sticks out on any side is dropped, while one that shares an edge with the
        // view still counts.
        if (item.top > view.top || item.left < view.left || item.right > view.right || item.bottom < view.bottom)
            continue;
        // Distances from the view's top and left edges, never negative after the test above;
        // smaller is better.
        float top = view.top - item.top, left = item.left - view.left;
        bool better = !best;
        if (best) {
            // Height decides first, and the left distance only breaks a tie within a row. With
            // (top, left) distances, (10, 5) beats (10, 40), and (20, 0) loses to both. The
            // approximate test keeps rounding noise from splitting a row, and on a full tie the
            // earlier control stays.
            if (engine::Mathf::Approximately(top, bestTop))
                better = left < bestLeft && !engine::Mathf::Approximately(left, bestLeft);
            else
                better = top < bestTop;
        }
        if (better) {
            best = control;
            bestTop = top;
            bestLeft = left;
        }
    }
    // The current selection is left untouched when nothing fits.
    if (!best) {
        engine::Debug::LogError("No selectable is in the viewport region!");
        return;
    }
    if (auto* eventSystem = engine::ui::EventSystem::current()) eventSystem->SetSelectedGameObject(best->gameObject());
}

} // namespace Orvane::UICommon
