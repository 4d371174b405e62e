/*
 * Turns drags, track presses and directional moves into a value between 0 and 1 and shows it by
 * setting the handle's anchors within its parent. The input paths end in Set, which clamps,
 * compares, redraws and then notifies listeners. The stored value stays unrounded while value()
 * applies the steps, so comparisons and callbacks work on the snapped result. A press starts
 * paging that Update continues until release, the start of a drag or disabling.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// The track is the handle's parent; null without a handle or when that parent has no rect
// transform.
RectTransform* Scrollbar::containerRect() const {
    RectTransform* handle = handleRect_.Get();
    return handle ? handle->parentRectTransform() : nullptr;
}

void Scrollbar::SetHandleRect(RectTransform* value) {
    handleRect_ = value;
    UpdateVisuals();
}

void Scrollbar::SetDirection(Direction value) {
    if (direction_ == value) return;
    direction_ = value;
    UpdateVisuals();
}

// With 5 steps, 0.6 becomes 2.4, rounds to 2 and reads as 0.5. With 0 or 1 steps the value is
// continuous, which also avoids dividing by zero.
float Scrollbar::value() const {
    float v = value_;
    if (numberOfSteps_ > 1) v = std::nearbyint(v * static_cast<float>(numberOfSteps_ - 1)) / static_cast<float>(numberOfSteps_ - 1);
    return v;
}

// Resizing the handle leaves the value alone, so no callback is sent.
void Scrollbar::SetSize(float value) {
    value = Mathf::Clamp01(value);
    if (size_ == value) return;
    size_ = value;
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int value) {
    // At most 11 steps, which makes the smallest step 0.1.
    value = std::clamp(value, 0, 11);
    if (numberOfSteps_ == value) return;
    numberOfSteps_ = value;
    Set(value_, true);
    UpdateVisuals();
}

// Compares snapped values: with 5 steps, going from 0.5 to 0.55 stores the new number but neither
// redraws nor notifies. The handle is moved before the callback, so listeners find it in its new
// place.
void Scrollbar::Set(float input, bool sendCallback) {
    float before = value();
    value_ = Mathf::Clamp01(input);
    if (before == value()) return;
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(value());
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect_.Get();
    if (!handle) return;
    int a = axis();
    Vector2 anchorMin = Vector2::zero, anchorMax = Vector2::one;
    // The handle can travel only over the part of the track it doesn't cover. Value 0.25 with size
    // 0.2 gives movement 0.2 and anchors 0.2 to 0.4, or 0.6 to 0.8 when reversed. On the other
    // axis the anchors span the whole track.
    float movement = Mathf::Clamp01(value()) * (1 - size_);
    if (reverseValue()) {
        anchorMin[a] = 1 - movement - size_;
        anchorMax[a] = 1 - movement;
    } else {
        anchorMin[a] = movement;
        anchorMax[a] = movement + size_;
    }
    handle->SetAnchorMin(anchorMin);
    handle->SetAnchorMax(anchorMax);
}

bool Scrollbar::MayDrag(const PointerEventData& eventData) const {
    return IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left;
}

void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
    // Cleared ahead of the checks so that paging stops even if the drag is then refused.
    pointerDownNotDragging_ = false;
    if (!MayDrag(eventData) || !containerRect()) return;
    // Remembers where on the handle it was grabbed, measured from its centre, so that it doesn't
    // jump to the pointer. A drag begun off the handle keeps zero and brings the centre to the
    // pointer.
    offset_ = Vector2::zero;
    RectTransform* handle = handleRect_.Get();
    if (RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position, eventData.enterEventCamera())) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData.position,
                                                                     eventData.pressEventCamera(), local))
            offset_ = local - handle->rect().center();
    }
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    if (containerRect()) UpdateDrag(eventData);
}

void Scrollbar::UpdateDrag(PointerEventData& eventData) {
    RectTransform* container = containerRect();
    RectTransform* handle = handleRect_.Get();
    if (!container || !handle) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(container, eventData.position,
                                                                  eventData.pressEventCamera(), local))
        return;
    Rect cr = container->rect();
    // Measured from the track's lower-left corner, whatever the track's pivot.
    Vector2 handleCenter = local - offset_ - cr.position();
    // Size minus size delta is the span between the anchors, so this is the lower-left corner of
    // that span, without any extra size the handle has. On a track of 200 with size 0.2 the span
    // is 40 and the travel 160; a centre at 60 gives corner 40 and value 0.25, or 0.75 right to
    // left.
    Vector2 handleCorner = handleCenter - (handle->rect().size() - handle->sizeDelta()) * 0.5f;
    float parentSize = axis() == 0 ? cr.width : cr.height;
    float remaining = parentSize * (1 - size_);
    // A handle that fills the track, or a track without length, has no travel to divide by.
    if (remaining <= 0) return;
    switch (direction_) {
    case Direction::LeftToRight: Set(Mathf::Clamp01(handleCorner.x / remaining), true); break;
    case Direction::RightToLeft: Set(Mathf::Clamp01(1 - handleCorner.x / remaining), true); break;
    case Direction::BottomToTop: Set(Mathf::Clamp01(handleCorner.y / remaining), true); break;
    case Direction::TopToBottom: Set(Mathf::Clamp01(1 - handleCorner.y / remaining), true); break;
    }
}

// Pages once immediately and records the frame, so Update doesn't page again within it. Position
// and camera are stored because later steps repeat without event data.
void Scrollbar::OnPointerDown(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    pointerDownNotDragging_ = true;
    pressPosition_ = eventData.position;
    pressCamera_ = eventData.enterEventCamera();
    pressFrame_ = Time::frameCount();
    ClickRepeatStep();
}

void Scrollbar::OnPointerUp(PointerEventData& eventData) {
    pointerDownNotDragging_ = false;
    Selectable::OnPointerUp(eventData);
}

void Scrollbar::ClickRepeatStep() {
    RectTransform* handle = handleRect_.Get();
    if (!handle) return;
    render::Camera* cam = pressCamera_.Get();
    // Ends the paging once the handle has come under the pressed point.
    if (RectTransformUtility::RectangleContainsScreenPoint(handle, pressPosition_, cam)) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, pressPosition_, cam, local)) return;
    // Local space has its origin at the handle's pivot, so the sign tells which side was pressed.
    // Left of the handle at value 0.5 and size 0.2, a left-to-right bar goes to 0.3 and a
    // right-to-left bar to 0.7.
    float coordinate = axis() == 0 ? local.x : local.y;
    float change = coordinate < 0 ? size_ : -size_;
    Set(value() + (reverseValue() ? change : -change), true);
}

void Scrollbar::Update() {
    // One page per frame, the press frame included.
    if (pointerDownNotDragging_ && Time::frameCount() != pressFrame_) ClickRepeatStep();
}

// A move along the bar's axis changes the value unless a neighbour is found in that direction;
// other moves go to the base class for navigation. Left and down lower the value, or raise it when
// reversed.
void Scrollbar::OnMove(AxisEventData& eventData) {
    if (!IsActive() || !IsInteractable()) {
        Selectable::OnMove(eventData);
        return;
    }
    float step = stepSize();
    switch (eventData.moveDir) {
    case MoveDirection::Left:
        if (axis() == 0 && !FindSelectableOnLeft()) Set(Mathf::Clamp01(reverseValue() ? value() + step : value() - step), true);
        else Selectable::OnMove(eventData);
        break;
    case MoveDirection::Right:
        if (axis() == 0 && !FindSelectableOnRight()) Set(Mathf::Clamp01(reverseValue() ? value() - step : value() + step), true);
        else Selectable::OnMove(eventData);
        break;
    case MoveDirection::Up:
        if (axis() == 1 && !FindSelectableOnUp()) Set(Mathf::Clamp01(reverseValue() ? value() - step : value() + step), true);
        else Selectable::OnMove(eventData);
        break;
    case MoveDirection::Down:
        if (axis() == 1 && !FindSelectableOnDown()) Set(Mathf::Clamp01(reverseValue() ? value() + step : value() - step), true);
        else Selectable::OnMove(eventData);
        break;
    case MoveDirection::None: break;
    }
}

// In automatic mode this and its three siblings report no neighbour along the bar's own axis,
// which lets OnMove adjust the value there. In other modes a neighbour found by the base class
// takes precedence.
Selectable* Scrollbar::FindSelectableOnLeft() {
    if (navigation().mode == Navigation::Mode::Automatic && axis() == 0) return nullptr;
    return Selectable::FindSelectableOnLeft();
}
Selectable* Scrollbar::FindSelectableOnRight() {
    if (navigation().mode == Navigation::Mode::Automatic && axis() == 0) return nullptr;
    return Selectable::FindSelectableOnRight();
}
Selectable* Scrollbar::FindSelectableOnUp() {
    if (navigation().mode == Navigation::Mode::Automatic && axis() == 1) return nullptr;
    return Selectable::FindSelectableOnUp();
}
Selectable* Scrollbar::FindSelectableOnDown() {
    if (navigation().mode == Navigation::Mode::Automatic && axis() == 1) return nullptr;
    return Selectable::FindSelectableOnDown();
}

// Set brings a stored value outside 0 to 1 back into range without notifying. It returns early
// when nothing changed, so the handle is placed explicitly afterwards.
void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    Set(value_, false);
    UpdateVisuals();
}

void Scrollbar::OnDisable() {
    // Otherwise a press held while disabling would resume paging after the bar is enabled again.
    pointerDownNotDragging_ = false;
    Selectable::OnDisable();
}

} // namespace engine::ui
