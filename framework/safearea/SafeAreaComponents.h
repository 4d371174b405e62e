#pragma once
// Layout components that place UI elements against the program's horizontal safe band.
// They work on the horizontal axis only and take anchors as fractions of the screen
// width, so the element's parent is expected to span the whole screen width. Each one
// re-lays itself out through the layout system when the safe area, its size or its
// enabled state changes. A screen width of 0 skips the writes that would divide by it.
#include "engine/math/Rect.h"
#include "engine/core/Ref.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"

#include <vector>

#include "engine/ui/RectTransform.h"

namespace KestrumGames::UI::Common {

// What every safe-area component shares: the per-frame change detection.
class SafeAreaLayoutComponent : public engine::ui::UIBehaviour {
public:
    bool mirrorSafeArea = false;

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    // Whether a change asks the layout system for a rebuild.
    virtual bool WantsRebuild() const { return true; }
    void SetDirty();

    // The band as fractions of the screen width: start and width; false when the
    // screen has no width.
    bool Band(float& start, float& width) const;

    engine::Rect previousSafeAreaRect{0, 0, 1, 1};
};

class SafeAreaHorizontalGroup : public SafeAreaLayoutComponent, public engine::ui::ILayoutGroup {
    ENGINE_COMPONENT(SafeAreaHorizontalGroup)
public:
    bool leftSideEscapesSafeArea = false;
    bool rightSideEscapesSafeArea = false;
    void Reflect(engine::FieldVisitor& v) override;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override {}

    const std::vector<engine::Ref<engine::ui::RectTransform>>& subcontainerRects() const { return subcontainerRects_; }

protected:
    void Awake() override;
    void OnTransformChildrenChanged() override;

private:
    void IdentifySubcontainers();
    engine::Ref<engine::ui::RectTransform> groupContainerRect;
    std::vector<engine::Ref<engine::ui::RectTransform>> subcontainerRects_;
};

class SafeAreaMarginRectSetter : public SafeAreaLayoutComponent, public engine::ui::ILayoutSelfController {
    ENGINE_COMPONENT(SafeAreaMarginRectSetter)
public:
    enum class MarginLocation { Left = 0, Right = 1 };
    MarginLocation marginLocation = MarginLocation::Left;
    void Reflect(engine::FieldVisitor& v) override;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override {}
};

// Scales a full-width element about a pivot so that its edges meet the band's edges.
class SafeAreaRectSetter : public SafeAreaLayoutComponent, public engine::ui::ILayoutSelfController {
    ENGINE_COMPONENT(SafeAreaRectSetter)
public:
    float top = 0;
    float bottom = 0;
    void Reflect(engine::FieldVisitor& v) override;

    void SetLayoutHorizontal() override;
    // Only for an element that stretches vertically; a scale y of 0 skips the write.
    void SetLayoutVertical() override;
};

class SafeAreaRelativeSizeSetter : public SafeAreaLayoutComponent, public engine::ui::ILayoutSelfController {
    ENGINE_COMPONENT(SafeAreaRelativeSizeSetter)
public:
    bool enableHeightScaling = false;
    float unscaledHeight = 0;
    bool enableWidthScaling = false;
    float unscaledWidth = 0;
    void Reflect(engine::FieldVisitor& v) override;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

protected:
    bool WantsRebuild() const override { return enableWidthScaling || enableHeightScaling; }

private:
    // The band's width over the screen width; false when the screen has no width.
    bool BandFraction(float& fraction) const;
};

void RegisterSafeAreaTypes();

} // namespace KestrumGames::UI::Common
