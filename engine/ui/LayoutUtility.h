#pragma once
// Reads the layout sizes of a rect from the layout elements on its object.
#include "engine/ui/LayoutInterfaces.h"

#include <functional>

namespace engine::ui {

class RectTransform;

class LayoutUtility {
public:
    // Axis 0 is horizontal, 1 vertical.
    static float GetMinSize(const RectTransform* rect, int axis);
    // Never below the minimum size.
    static float GetPreferredSize(const RectTransform* rect, int axis);
    static float GetFlexibleSize(const RectTransform* rect, int axis);

    static float GetMinWidth(const RectTransform* rect);
    static float GetPreferredWidth(const RectTransform* rect);
    static float GetFlexibleWidth(const RectTransform* rect);
    static float GetMinHeight(const RectTransform* rect);
    static float GetPreferredHeight(const RectTransform* rect);
    static float GetFlexibleHeight(const RectTransform* rect);

    // The value of the active element with the highest priority that has an opinion
    // (a value of 0 or more); on equal priority the largest value. `defaultValue`
    // when none has one. `source` receives the element that gave it, or null.
    static float GetLayoutProperty(const RectTransform* rect, const std::function<float(ILayoutElement&)>& property,
                                   float defaultValue, ILayoutElement** source = nullptr);
};

} // namespace engine::ui
