/*
 * Lays children out in a row or a column. CalcAlongAxis combines the children's sizes into the
 * group's minimum, preferred and flexible totals, and SetChildrenAlongAxis divides the rect's real
 * size by those totals, so the calculation for an axis has to come before its placement. Both read
 * the children through GetChildSizes with the same settings, which keeps the totals and the placed
 * sizes in agreement. Along the group's direction sizes add up; across it the largest child
 * counts.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include "engine/math/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutUtility.h"

#include <algorithm>

namespace engine::ui {

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
    // A child whose size is not controlled counts with its current size as both minimum and
    // preferred, so it takes no part in shrinking.
    if (!controlSize) {
        min = child->sizeDelta()[axis];
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // A flexible size of at least 1 earns the child a share of spare room. If its size is not
    // controlled, only the cell around it grows.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    bool controlSize = axis == 0 ? controlWidth_ : controlHeight_;
    bool useScale = axis == 0 ? scaleWidth_ : scaleHeight_;
    bool forceExpand = axis == 0 ? forceExpandWidth_ : forceExpandHeight_;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True for the axis across the group's direction: height in a row, width in a column.
    bool alongOtherAxis = isVertical ^ (axis == 1);
    auto children = rectChildren();
    for (auto* child : children) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (useScale) {
            float scale = child->transform()->localScale()[axis];
            min *= scale;
            preferred *= scale;
            flexible *= scale;
        }
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing_;
            totalPreferred += preferred + spacing_;
            totalFlexible += flexible;
        }
    }
    // The loop added a spacing after each child, one too many: three children of 50 with spacing
    // 10 come to 180, then 170. Without children none was added.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    // A child may prefer less than its minimum. Lifting the total keeps the divisor used for the
    // interpolation in SetChildrenAlongAxis from going negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    float size = rectTransform()->rect().size()[axis];
    bool controlSize = axis == 0 ? controlWidth_ : controlHeight_;
    bool useScale = axis == 0 ? scaleWidth_ : scaleHeight_;
    bool forceExpand = axis == 0 ? forceExpandWidth_ : forceExpandHeight_;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical ^ (axis == 1);
    auto children = rectChildren();
    int count = static_cast<int>(children.size());
    // Reversing changes only which child takes each place; the list itself keeps its order.
    auto childAt = [&](int k) { return children[reverse_ ? count - 1 - k : k]; };
    float combinedPadding = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());

    if (alongOtherAxis) {
        float innerSize = size - combinedPadding;
        for (int k = 0; k < count; ++k) {
            RectTransform* child = childAt(k);
            float min, preferred, flexible;
            GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
            float scale = useScale ? child->transform()->localScale()[axis] : 1.0f;
            // With 180 inside the padding, minimum 50 and preferred 100, a child gets 100, or the
            // full 180 if it is flexible. With only 30 inside it still gets 50 and overflows.
            float required = Mathf::Clamp(innerSize, min, flexible > 0 ? size : preferred);
            float start = GetStartOffset(axis, required * scale);
            if (controlSize) {
                SetChildAlongAxisWithScale(child, axis, start, required, scale);
            } else {
                // The child keeps its size and is shifted within its cell: 100 in a cell of 180 at
                // alignment 0.5 starts 40 in.
                float offsetInCell = (required - child->sizeDelta()[axis]) * alignment;
                SetChildAlongAxisWithScale(child, axis, start + offsetInCell, scale);
            }
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? padding().left : padding().top);
    float itemFlexibleMultiplier = 0;
    float surplus = size - GetTotalPreferredSize(axis);
    // Room beyond the preferred total either moves the whole block by the alignment, when nothing
    // is flexible, or is shared out: 60 spare over a flexible total of 3 is 20 per unit, so a
    // child with 2 grows by 40.
    if (surplus > 0) {
        if (GetTotalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - combinedPadding);
        else if (GetTotalFlexibleSize(axis) > 0)
            itemFlexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    float minMaxLerp = 0;
    // Shrinks all children evenly: totals of 100 and 200 in a rect of 150 give 0.5, halfway for
    // each child. Below the minimum it stays 0 and the children overflow. Equal totals are skipped
    // to avoid dividing by zero.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    for (int k = 0; k < count; ++k) {
        RectTransform* child = childAt(k);
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        float scale = useScale ? child->transform()->localScale()[axis] : 1.0f;
        float childSize = Mathf::Lerp(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxisWithScale(child, axis, pos, childSize, scale);
        } else {
            float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignment;
            SetChildAlongAxisWithScale(child, axis, pos + offsetInCell, scale);
        }
        // Steps by the scaled size, so the next child starts where this one visibly ends.
        pos += childSize * scale + spacing_;
    }
}

} // namespace engine::ui
