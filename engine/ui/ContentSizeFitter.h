#pragma once
// Sizes its own rect to its layout size (minimum or preferred) on each axis it fits.
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
    ENGINE_COMPONENT(ContentSizeFitter)
public:
    void Reflect(FieldVisitor& v) override;
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit() const { return horizontalFit_; }
    void SetHorizontalFit(FitMode value);
    FitMode verticalFit() const { return verticalFit_; }
    void SetVerticalFit(FitMode value);

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }

private:
    void Fit(int axis);
    void SetDirty();
    FitMode horizontalFit_ = FitMode::Unconstrained;
    FitMode verticalFit_ = FitMode::Unconstrained;
};

// Keeps its rect at an aspect ratio: one side follows the other, or the rect fits
// inside (or covers) its parent.
class AspectRatioFitter : public UIBehaviour, public ILayoutSelfController {
    ENGINE_COMPONENT(AspectRatioFitter)
public:
    void Reflect(FieldVisitor& v) override;
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode() const { return aspectMode_; }
    void SetAspectMode(AspectMode value);
    // Width over height; ratios that are not positive change nothing.
    float aspectRatio() const { return aspectRatio_; }
    void SetAspectRatio(float value);

    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}

protected:
    void OnEnable() override { UpdateRect(); }
    void OnRectTransformDimensionsChange() override { UpdateRect(); }
    void OnTransformParentChanged() override { UpdateRect(); }

private:
    void UpdateRect();
    AspectMode aspectMode_ = AspectMode::None;
    float aspectRatio_ = 1.0f;
    bool updating_ = false;
};

} // namespace engine::ui
