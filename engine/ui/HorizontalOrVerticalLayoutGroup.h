#pragma once
// Layout groups that stack their children along one axis with spacing; on the other
// axis each child is sized and aligned within the padded rect on its own.
//
// Per axis: with childControl the group sets the children's sizes from their layout
// sizes (between minimum and preferred as room allows, surplus shared by flexible
// size), else it leaves them; childForceExpand makes every child at least flexible 1;
// childScale counts the children's local scale into their sizes.
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    void Reflect(FieldVisitor& v) override;
    float spacing() const { return spacing_; }
    void SetSpacing(float value) { SetProperty(spacing_, value); }
    bool childForceExpandWidth() const { return forceExpandWidth_; }
    void SetChildForceExpandWidth(bool value) { SetProperty(forceExpandWidth_, value); }
    bool childForceExpandHeight() const { return forceExpandHeight_; }
    void SetChildForceExpandHeight(bool value) { SetProperty(forceExpandHeight_, value); }
    bool childControlWidth() const { return controlWidth_; }
    void SetChildControlWidth(bool value) { SetProperty(controlWidth_, value); }
    bool childControlHeight() const { return controlHeight_; }
    void SetChildControlHeight(bool value) { SetProperty(controlHeight_, value); }
    bool childScaleWidth() const { return scaleWidth_; }
    void SetChildScaleWidth(bool value) { SetProperty(scaleWidth_, value); }
    bool childScaleHeight() const { return scaleHeight_; }
    void SetChildScaleHeight(bool value) { SetProperty(scaleHeight_, value); }
    // Lays the children out last to first.
    bool reverseArrangement() const { return reverse_; }
    void SetReverseArrangement(bool value) { SetProperty(reverse_, value); }

protected:
    // The group's sizes on `axis` for a stack that runs vertically (isVertical) or
    // horizontally.
    void CalcAlongAxis(int axis, bool isVertical);
    // Places and sizes the children on `axis` for such a stack.
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                       float& flexible) const;
    float spacing_ = 0;
    bool forceExpandWidth_ = true;
    bool forceExpandHeight_ = true;
    bool controlWidth_ = true;
    bool controlHeight_ = true;
    bool scaleWidth_ = false;
    bool scaleHeight_ = false;
    bool reverse_ = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(HorizontalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override {
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, false);
    }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(VerticalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override {
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, true);
    }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

} // namespace engine::ui
