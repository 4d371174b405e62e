#pragma once
// A handle on a track: value 0..1 for where the handle sits, size for how much of
// the track it covers. Dragging the handle, paging beside it and moving along its axis
// change the value. Scroll views drive their scrollbars with it.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler, public IInitializePotentialDragHandler {
    ENGINE_COMPONENT(Scrollbar)
public:
    void Reflect(FieldVisitor& v) override;
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    RectTransform* handleRect() const { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* value);
    Direction direction() const { return direction_; }
    void SetDirection(Direction value);
    // 0..1; with numberOfSteps above 1, snapped to the steps.
    float value() const;
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    // The handle's share of the track, 0..1.
    float size() const { return size_; }
    void SetSize(float value);
    int numberOfSteps() const { return numberOfSteps_; }
    void SetNumberOfSteps(int value);
    EventList<float> onValueChanged;

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }
    // A press on the track beside the handle pages towards it, once per frame while held.
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnMove(AxisEventData& eventData) override;
    Selectable* FindSelectableOnLeft() override;
    Selectable* FindSelectableOnRight() override;
    Selectable* FindSelectableOnUp() override;
    Selectable* FindSelectableOnDown() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnRectTransformDimensionsChange() override { UpdateVisuals(); }

private:
    int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
    bool reverseValue() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }
    float stepSize() const { return numberOfSteps_ > 1 ? 1.0f / static_cast<float>(numberOfSteps_ - 1) : 0.1f; }
    RectTransform* containerRect() const;
    void Set(float input, bool sendCallback);
    void UpdateVisuals();
    void UpdateDrag(PointerEventData& eventData);
    bool MayDrag(const PointerEventData& eventData) const;
    void ClickRepeatStep();

    Ref<RectTransform> handleRect_;
    Direction direction_ = Direction::LeftToRight;
    float value_ = 0;
    float size_ = 0.2f;
    int numberOfSteps_ = 0;
    Vector2 offset_;
    bool pointerDownNotDragging_ = false;
    int pressFrame_ = -1;
    Vector2 pressPosition_;
    Ref<render::Camera> pressCamera_;
};

} // namespace engine::ui
