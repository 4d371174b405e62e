/*
 * Two components that size their own rect. The content fitter only queues a layout rebuild when
 * something changes and does the sizing when the layout calls its SetLayout methods. The aspect
 * fitter takes no part in those passes and sets its rect at once from its setters and callbacks.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void ContentSizeFitter::SetHorizontalFit(FitMode value) {
    if (value == horizontalFit_) return;
    horizontalFit_ = value;
    SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode value) {
    if (value == verticalFit_) return;
    verticalFit_ = value;
    SetDirty();
}

void ContentSizeFitter::Fit(int axis) {
    FitMode mode = axis == 0 ? horizontalFit_ : verticalFit_;
    // Leaves the axis to whatever else sizes it.
    if (mode == FitMode::Unconstrained) return;
    RectTransform* rt = rectTransform();
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::SetDirty() {
    if (!IsActive()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Goes past the IsActive check in SetDirty, so the rebuild is requested even while the component
// is being switched off.
void ContentSizeFitter::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

void AspectRatioFitter::SetAspectMode(AspectMode value) {
    if (value == aspectMode_) return;
    aspectMode_ = value;
    UpdateRect();
}

void AspectRatioFitter::SetAspectRatio(float value) {
    if (value == aspectRatio_) return;
    aspectRatio_ = value;
    UpdateRect();
}

void AspectRatioFitter::UpdateRect() {
    // Resizing below can raise OnRectTransformDimensionsChange, which calls this method again;
    // updating_ stops that recursion. The negated comparison also rejects a NaN ratio.
    if (!IsActive() || updating_ || !(aspectRatio_ > 0) || aspectMode_ == AspectMode::None) return;
    updating_ = true;
    RectTransform* rt = rectTransform();
    Vector2 parentSize = rt->parentRect().size();
    switch (aspectMode_) {
    case AspectMode::WidthControlsHeight:
        // A width of 200 at ratio 2 gives a height of 100.
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rt->rect().width / aspectRatio_);
        break;
    case AspectMode::HeightControlsWidth:
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rt->rect().height * aspectRatio_);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        rt->SetAnchorMin(Vector2::zero);
        rt->SetAnchorMax(Vector2::one);
        rt->SetAnchoredPosition(Vector2::zero);
        // The anchors span the parent, so the delta is the difference from the parent's size.
        Vector2 sizeDelta = Vector2::zero;
        bool widthLimits = parentSize.y * aspectRatio_ < parentSize.x;
        // For a 400 x 100 parent and ratio 2, 100 * 2 < 400 makes widthLimits true. Fitting inside
        // then sets x to 200 - 400, a rect of 200 x 100; enveloping sets y to 200 - 100, a rect of
        // 400 x 200.
        if (widthLimits ^ (aspectMode_ == AspectMode::FitInParent))
            sizeDelta.y = parentSize.x / aspectRatio_ - parentSize.y;
        else
            sizeDelta.x = parentSize.y * aspectRatio_ - parentSize.x;
        rt->SetSizeDelta(sizeDelta);
        break;
    }
    case AspectMode::None: break;
    }
    updating_ = false;
}

} // namespace engine::ui
