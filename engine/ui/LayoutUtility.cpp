/*
 * Resolves one size for a rect out of all the layout elements on its object. The named getters
 * pass a small accessor to GetLayoutProperty, which does the choosing, and the axis versions just
 * pick between the width and height getters. Results are worked out afresh on each call from what
 * the elements report at that moment.
 */
#include "engine/ui/LayoutUtility.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <limits>

namespace engine::ui {

float LayoutUtility::GetLayoutProperty(const RectTransform* rect, const std::function<float(ILayoutElement&)>& property,
                                       float defaultValue, ILayoutElement** source) {
    if (source) *source = nullptr;
    // A null rect gives 0, not the default value.
    if (!rect) return 0;
    float value = defaultValue;
    int maxPriority = std::numeric_limits<int>::min();
    for (auto* element : rect->gameObject()->GetComponents<ILayoutElement>()) {
        auto* asComponent = dynamic_cast<Component*>(element);
        if (asComponent && !asComponent->isActiveAndEnabled()) continue;
        int priority = element->layoutPriority();
        if (priority < maxPriority) continue;
        float prop = property(*element);
        // Skipped before the priority is recorded, so a high-priority element without an opinion
        // does not block lower ones. If priority 1 says -1 and priority 0 says 50, the result is
        // 50; if priority 1 says 20, it is 20.
        if (prop < 0) continue;
        // A higher priority replaces the value even when its own is smaller; only equal priorities
        // compare sizes.
        if (priority > maxPriority) {
            value = prop;
            maxPriority = priority;
            if (source) *source = element;
        } else if (prop > value) {
            value = prop;
            if (source) *source = element;
        }
    }
    return value;
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}
float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}
float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

float LayoutUtility::GetMinWidth(const RectTransform* rect) {
    return GetLayoutProperty(rect, [](ILayoutElement& e) { return e.minWidth(); }, 0);
}
// Minimum and preferred are resolved separately and may come from different elements, so the
// larger is taken: minimum 80 with preferred 50 gives 80.
float LayoutUtility::GetPreferredWidth(const RectTransform* rect) {
    return std::max(GetLayoutProperty(rect, [](ILayoutElement& e) { return e.minWidth(); }, 0),
                    GetLayoutProperty(rect, [](ILayoutElement& e) { return e.preferredWidth(); }, 0));
}
// Flexible width is not raised to the minimum, and is 0 when no element has an opinion.
float LayoutUtility::GetFlexibleWidth(const RectTransform* rect) {
    return GetLayoutProperty(rect, [](ILayoutElement& e) { return e.flexibleWidth(); }, 0);
}
float LayoutUtility::GetMinHeight(const RectTransform* rect) {
    return GetLayoutProperty(rect, [](ILayoutElement& e) { return e.minHeight(); }, 0);
}
// Follows the same rule as the preferred width, with the minimum height as its floor.
float LayoutUtility::GetPreferredHeight(const RectTransform* rect) {
    return std::max(GetLayoutProperty(rect, [](ILayoutElement& e) { return e.minHeight(); }, 0),
                    GetLayoutProperty(rect, [](ILayoutElement& e) { return e.preferredHeight(); }, 0));
}
float LayoutUtility::GetFlexibleHeight(const RectTransform* rect) {
    return GetLayoutProperty(rect, [](ILayoutElement& e) { return e.flexibleHeight(); }, 0);
}

} // namespace engine::ui
