/*
 * Stores authored sizes and hands them out unchanged through the layout interfaces. Setters go
 * through Set, which marks the layout for rebuild on a real change; enabling, disabling and
 * reparenting mark it too.
 */
#pragma once
// Overrides the layout sizes of its object (a negative value keeps the others'
// opinion), or takes the object out of its parent's layout.
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
    ENGINE_COMPONENT(LayoutElement)
public:
    void Reflect(FieldVisitor& v) override;
    bool ignoreLayout() const override { return ignoreLayout_; }
    void SetIgnoreLayout(bool value) { Set(ignoreLayout_, value); }
    void SetMinWidth(float value) { Set(minWidth_, value); }
    void SetMinHeight(float value) { Set(minHeight_, value); }
    void SetPreferredWidth(float value) { Set(preferredWidth_, value); }
    void SetPreferredHeight(float value) { Set(preferredHeight_, value); }
    void SetFlexibleWidth(float value) { Set(flexibleWidth_, value); }
    void SetFlexibleHeight(float value) { Set(flexibleHeight_, value); }
    void SetLayoutPriority(int value) { Set(layoutPriority_, value); }

    // Nothing to compute in either step, since the sizes are stored values.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return minWidth_; }
    float preferredWidth() const override { return preferredWidth_; }
    float flexibleWidth() const override { return flexibleWidth_; }
    float minHeight() const override { return minHeight_; }
    float preferredHeight() const override { return preferredHeight_; }
    float flexibleHeight() const override { return flexibleHeight_; }
    int layoutPriority() const override { return layoutPriority_; }

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnTransformParentChanged() override { SetDirty(); }

private:
    // An equal value returns early, so assigning the same size every frame queues no rebuild.
    template <class T>
    void Set(T& field, T value) {
        if (field == value) return;
        field = value;
        SetDirty();
    }
    void SetDirty();
    bool ignoreLayout_ = false;
    // The -1 defaults mean no opinion, so a fresh element changes no size until a value of 0 or
    // more is set.
    float minWidth_ = -1, minHeight_ = -1;
    float preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    // Ranks above the 0 that LayoutGroup reports, so a size set here beats the one a group on the
    // same object computes.
    int layoutPriority_ = 1;
};

} // namespace engine::ui
