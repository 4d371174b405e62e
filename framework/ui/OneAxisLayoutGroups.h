#pragma once
// Layout groups that run only one axis of a vertical stack and leave the other axis to
// the children or to other components.
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace KestrumGames::UI::Common {

// Sizes and aligns the children horizontally, each within the padded width.
class HorizontalOnlyLayoutGroup : public engine::ui::HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(HorizontalOnlyLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override {
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, true);
    }
    void CalculateLayoutInputVertical() override {}
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override {}
};

// Places the children one after another from the top with the group's spacing.
class VerticalOnlyLayoutGroup : public engine::ui::HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(VerticalOnlyLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override { LayoutGroup::CalculateLayoutInputHorizontal(); }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

} // namespace KestrumGames::UI::Common
