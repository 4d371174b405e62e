/*
 * Watches the event system's selection every frame and acts when it changes to an item inside the
 * scrolled content. It compares the world-space edges of the item and the visibility region, and
 * turns the overhang on each enabled axis into a step of the normalized scroll position.
 */
#include "framework/ui/ScrollToKeepSelectedVisible.h"
#include "engine/core/FieldCodecs.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <array>

namespace KestrumGames::UI::Common {

using engine::ui::RectTransform;

void ScrollToKeepSelectedVisible::Reflect(engine::FieldVisitor& v) {
    v("autoScrollVisibilityRegion", autoScrollVisibilityRegion);
    v("scrollRect", scrollRect);
    v("autoScrollSpeed", autoScrollSpeed);
    v("postScrollWheelCooldownSeconds", postScrollWheelCooldownSeconds);
}

void ScrollToKeepSelectedVisible::Awake() {
    // A scroll view assigned in the fields wins over one on this object. Its content is read only
    // here, so content swapped later goes unnoticed.
    if (!scrollRect) scrollRect = GetComponent<engine::ui::ScrollRect>();
    if (auto* scroll = scrollRect.Get()) {
        contentRect = scroll->content();
        viewportRect = scroll->viewport();
    }
}

namespace {

struct Edges {
    float left, right, bottom, top;
};

Edges EdgesOf(const RectTransform* rect) {
    const std::array<engine::Vector3, 4> c = rect->GetWorldCorners();
    // Starts from one corner and widens over all four, so a rotated or mirrored rectangle still
    // gives left <= right and bottom <= top.
    Edges e{c[0].x, c[0].x, c[0].y, c[0].y};
    for (const auto& p : c) {
        e.left = std::min(e.left, p.x);
        e.right = std::max(e.right, p.x);
        e.bottom = std::min(e.bottom, p.y);
        e.top = std::max(e.top, p.y);
    }
    return e;
}

bool IsUnder(const engine::Transform* child, const engine::Transform* ancestor) {
    // The walk begins at the child itself, so the content object counts as being under itself.
    for (auto* t = child; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

// The new normalized position, or none when the divisor leaves nothing to scroll.
void Nudge(engine::ui::ScrollRect& scroll, int axis, float d, float contentLength, float regionLength) {
    // The scrollable distance. Content of 500 in a region of 100 leaves 400, so an overhang of 40
    // moves the position by 0.1, say from 0.5 to 0.6. A distance of zero must return before the
    // division.
    const float range = contentLength - regionLength;
    if (d == 0 || range == 0) return;
    const float position = std::clamp(scroll.normalizedPosition()[axis] + d / range, 0.0f, 1.0f);
    if (axis == 1) {
        scroll.SetVerticalNormalizedPosition(position);
    } else {
        scroll.SetHorizontalNormalizedPosition(position);
    }
}

} // namespace

void ScrollToKeepSelectedVisible::Update() {
    auto* events = engine::ui::EventSystem::current();
    engine::GameObject* sel = events ? events->currentSelectedGameObject() : nullptr;
    // An empty selection goes on to clear the remembered item, so selecting the same item again
    // later counts as a change.
    if (sel && sel == previousSelected.Get()) return;
    previousSelected = sel;
    RectTransform* content = contentRect.Get();
    RectTransform* region = autoScrollVisibilityRegion.Get();
    engine::ui::ScrollRect* scroll = scrollRect.Get();
    if (!sel || !content || !region || !scroll || !IsUnder(sel->transform(), content->transform())) return;
    auto* selRect = sel->GetComponent<RectTransform>();
    if (!selRect) return;

    const Edges s = EdgesOf(selRect);
    const Edges r = EdgesOf(region);
    if (s.left >= r.left && s.right <= r.right && s.bottom >= r.bottom && s.top <= r.top) return;

    if (scroll->vertical) {
        float d = 0;
        // For an item that overhangs both edges the top one wins: from -20 to 120 in a region from
        // 0 to 100, d is 20. Horizontally the right edge wins in the same way.
        if (s.top > r.top) {
            d = s.top - r.top;
        } else if (s.bottom < r.bottom) {
            d = s.bottom - r.bottom;
        }
        Nudge(*scroll, 1, d, content->rect().height, region->rect().height);
    }
    if (scroll->horizontal) {
        float d = 0;
        if (s.right > r.right) {
            d = s.right - r.right;
        } else if (s.left < r.left) {
            d = s.left - r.left;
        }
        Nudge(*scroll, 0, d, content->rect().width, region->rect().width);
    }
}

} // namespace KestrumGames::UI::Common
