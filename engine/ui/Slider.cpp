/*
 * Keeps a number inside a range and shows it by moving the anchors of a fill rect and a handle.
 * Pointer presses, drags and directional moves all end in Set, which clamps, stores, redraws and
 * then notifies. The pointer path works in normalized 0..1 space along one axis, while moves add
 * or subtract a step in value units. A drag depends on the offset stored by the press before it.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

RectTransform* ParentRect(const RectTransform* rect) { return rect ? rect->parentRectTransform() : nullptr; }

} // namespace

void Slider::SetFillRect(RectTransform* value) {
    fillRect_ = value;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* value) {
    handleRect_ = value;
    UpdateVisuals();
}

// The value stays as it is and no callback runs; only the side it grows from changes.
void Slider::SetDirection(Direction value) {
    if (direction_ == value) return;
    direction_ = value;
    UpdateVisuals();
}

void Slider::SetMinValue(float value) {
    if (minValue_ == value) return;
    minValue_ = value;
    // Clamps the stored value to the new limit, which may raise onValueChanged.
    Set(value_, true);
    // Set returns early when the value survives the clamp, yet its place in the range has moved: 5
    // sits at 0.5 in 0..10 but at 0 in 5..10.
    UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
    if (maxValue_ == value) return;
    maxValue_ = value;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
    if (wholeNumbers_ == value) return;
    wholeNumbers_ = value;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::ClampValue(float input) const {
    float v = Mathf::Clamp(input, minValue_, maxValue_);
    if (wholeNumbers_) v = std::nearbyint(v);
    return v;
}

// Rounds on reading too, so a fraction stored without passing through Set never shows.
float Slider::value() const { return wholeNumbers_ ? std::nearbyint(value_) : value_; }

float Slider::normalizedValue() const {
    // An empty range would make the interpolation divide by zero.
    if (Mathf::Approximately(minValue_, maxValue_)) return 0;
    return Mathf::InverseLerp(minValue_, maxValue_, value());
}

// Passes through Set, so rounding applies: 0.34 over 0..10 gives 3.4, stored as 3 with whole
// numbers.
void Slider::SetNormalizedValue(float value) { SetValue(Mathf::Lerp(minValue_, maxValue_, value)); }

void Slider::Set(float input, bool sendCallback) {
    float newValue = ClampValue(input);
    if (value_ == newValue) return;
    value_ = newValue;
    // Redraw before notifying, so a listener sees the fill and handle already at the new value.
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(newValue);
}

void Slider::UpdateVisuals() {
    int a = axis();
    float nv = normalizedValue();
    if (auto* fill = fillRect_.Get()) {
        Vector2 anchorMin = Vector2::zero, anchorMax = Vector2::one;
        auto* fillImage = fill->GetComponent<Image>();
        // A Filled image shows the value by its fill amount, so its rect keeps the full 0..1
        // anchors.
        if (fillImage && fillImage->type == Image::Type::Filled) {
            fillImage->SetFillAmount(nv);
        } else if (reverseValue()) {
            // Reversed directions grow from the far end: at 0.25 the fill spans 0.75 to 1.
            anchorMin[a] = 1 - nv;
        } else {
            anchorMax[a] = nv;
        }
        fill->SetAnchorMin(anchorMin);
        fill->SetAnchorMax(anchorMax);
    }
    if (auto* handle = handleRect_.Get()) {
        Vector2 anchorMin = Vector2::zero, anchorMax = Vector2::one;
        // Both anchors meet at one point on the axis, so the handle moves without stretching.
        anchorMin[a] = anchorMax[a] = reverseValue() ? 1 - nv : nv;
        handle->SetAnchorMin(anchorMin);
        handle->SetAnchorMax(anchorMax);
    }
}

bool Slider::MayDrag(const PointerEventData& eventData) const {
    return IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left;
}

void Slider::UpdateDrag(PointerEventData& eventData, render::Camera* cam) {
    // The track is the handle's parent, or the fill's parent when there is no handle.
    RectTransform* clickRect = ParentRect(handleRect_.Get());
    if (!clickRect) clickRect = ParentRect(fillRect_.Get());
    if (!clickRect) return;
    int a = axis();
    Rect r = clickRect->rect();
    if (r.size()[a] <= 0) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData.position, cam, local)) return;
    // Measures from the rect's minimum corner: in a 200 wide rect starting at -100, local 50
    // becomes 150, so v is 0.75, or 0.25 when reversed.
    local -= r.position();
    float v = Mathf::Clamp01((local - offset_)[a] / r.size()[a]);
    SetNormalizedValue(reverseValue() ? 1 - v : v);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    // Clears the offset of an earlier grab, so a press on the track puts the value right under the
    // pointer.
    offset_ = Vector2::zero;
    render::Camera* cam = eventData.pressEventCamera();
    RectTransform* handle = handleRect_.Get();
    if (handle && ParentRect(handle) &&
        RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position, cam)) {
        // Grabbing the handle keeps it where it was grabbed.
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData.position, cam, local))
            offset_ = local;
    } else {
        UpdateDrag(eventData, cam);
    }
}

void Slider::OnDrag(PointerEventData& eventData) {
    // Checked on every drag event, so a slider disabled in mid-drag stops following.
    if (!MayDrag(eventData)) return;
    UpdateDrag(eventData, eventData.pressEventCamera());
}

void Slider::OnMove(AxisEventData& eventData) {
    if (!IsActive() || !IsInteractable()) {
        Selectable::OnMove(eventData);
        return;
    }
    float step = stepSize();
    switch (eventData.moveDir) {
    case MoveDirection::Left:
        // The slider takes the move only when no neighbour is found on that side; otherwise the
        // base class handles it. A right-to-left slider grows towards the left, hence the swapped
        // signs.
        if (axis() == 0 && !FindSelectableOnLeft()) Set(reverseValue() ? value() + step : value() - step, true);
        else Selectable::OnMove(eventData);
        break;
    case MoveDirection::Right:
        if (axis() == 0 && !FindSelectableOnRight()) Set(reverseValue() ? value() - step : value() + step, true);
        else Selectable::OnMove(eventData);
        break;
    case MoveDirection::Up:
        if (axis() == 1 && !FindSelectableOnUp()) Set(reverseValue() ? value() - step : value() + step, true);
        else Selectable::OnMove(eventData);
        break;
    case MoveDirection::Down:
        if (axis() == 1 && !FindSelectableOnDown()) Set(reverseValue() ? value() + step : value() - step, true);
        else Selectable::OnMove(eventData);
        break;
    case MoveDirection::None: break;
    }
}

Selectable* Slider::FindSelectableOnLeft() {
    // Null here is what makes OnMove change the value. Other navigation modes can still find a
    // neighbour and leave the slider.
    if (navigation().mode == Navigation::Mode::Automatic && axis() == 0) return nullptr;
    return Selectable::FindSelectableOnLeft();
}
Selectable* Slider::FindSelectableOnRight() {
    if (navigation().mode == Navigation::Mode::Automatic && axis() == 0) return nullptr;
    return Selectable::FindSelectableOnRight();
}
Selectable* Slider::FindSelectableOnUp() {
    if (navigation().mode == Navigation::Mode::Automatic && axis() == 1) return nullptr;
    return Selectable::FindSelectableOnUp();
}
Selectable* Slider::FindSelectableOnDown() {
    if (navigation().mode == Navigation::Mode::Automatic && axis() == 1) return nullptr;
    return Selectable::FindSelectableOnDown();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings the stored value into range without notifying listeners. Set skips the redraw when
    // nothing changed, so the next line always does it.
    Set(value_, false);
    UpdateVisuals();
}

} // namespace engine::ui
