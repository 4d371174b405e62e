/*
 * Moves a content rect within a view rect in answer to drags, the wheel, scrollbars and its own
 * momentum. UpdateBounds expresses both rects in the view's local space, and CalculateOffset
 * measures from those bounds how far a move would pull the content off the view's edge. Drag and
 * wheel handlers place the content at once, while LateUpdate adds spring-back and gliding.
 * LateUpdate also compares the outcome with the stored previous state and, on a difference,
 * refreshes the scrollbars and raises onValueChanged. Scrollbars act in the other direction
 * through SetNormalizedPosition.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Scrollbar.h"

#include <cmath>
#include <limits>

namespace engine::ui {

namespace {

float RubberDelta(float overStretching, float viewSize) {
    // Resistance grows with the pull: 100 beyond the edge of a view of 200 gives (1 - 1 / 1.275) *
    // 200, about 43. The result approaches the view size without exceeding it and keeps the sign
    // of the pull.
    return (1 - (1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1))) * viewSize * Mathf::Sign(overStretching);
}

// Grows the content bounds to the view where they are smaller, around the pivot.
void AdjustBounds(const Bounds& view, Vector2 pivot, Vector3& size, Vector3& center) {
    // With pivot 1, content from 40 to 100 in a view of 0 to 100 has an excess of 40. Its center
    // goes from 70 to 70 - 40 * 0.5 = 50, so it spans 0 to 100 and the edge at the pivot stays
    // put.
    Vector3 excess = view.size() - size;
    if (excess.x > 0) {
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = view.size().x;
    }
    if (excess.y > 0) {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = view.size().y;
    }
}

bool SameBounds(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }

} // namespace

RectTransform* ScrollRect::viewRect() const {
    // Without a viewport the object's own rect serves as the view.
    if (auto* v = viewport_.Get()) return v;
    return RectTransform::Of(gameObject());
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* value) {
    if (auto* old = horizontalScrollbar_.Get())
        old->onValueChanged.RemoveListener({this, &ScrollRect::SetHorizontalNormalizedPosition});
    horizontalScrollbar_ = value;
    // An inactive object adds no listener here, because OnEnable does so later; adding it in both
    // places would register it twice.
    if (value && IsActive()) value->onValueChanged.AddListener({this, &ScrollRect::SetHorizontalNormalizedPosition});
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* value) {
    if (auto* old = verticalScrollbar_.Get())
        old->onValueChanged.RemoveListener({this, &ScrollRect::SetVerticalNormalizedPosition});
    verticalScrollbar_ = value;
    if (value && IsActive()) value->onValueChanged.AddListener({this, &ScrollRect::SetVerticalNormalizedPosition});
}

// Applies pending layout first, so that bounds measured next see the content's current size.
void ScrollRect::Rebuild() { LayoutRebuilder::RebuildPending(); }

Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = content_.Get();
    RectTransform* v = viewRect();
    if (!c || !v) return Bounds();
    Matrix4x4 toView = v->transform()->worldToLocalMatrix();
    auto corners = c->GetWorldCorners();
    // The first corner seeds both limits. Taking all four gives the enclosing box even when the
    // content is rotated against the view.
    Vector3 lo = toView.MultiplyPoint3x4(corners[0]), hi = lo;
    for (auto& corner : corners) {
        Vector3 p = toView.MultiplyPoint3x4(corner);
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    return b;
}

void ScrollRect::UpdateBounds() const {
    RectTransform* v = viewRect();
    Rect vr = v ? v->rect() : Rect::zero;
    // Recomputed inside a const method so that getters such as GetNormalizedPosition can refresh
    // the cached bounds themselves.
    viewBounds_ = Bounds(Vector3(vr.center().x, vr.center().y, 0), Vector3(vr.width, vr.height, 0));
    contentBounds_ = ContentBounds();
    RectTransform* c = content_.Get();
    if (!c) return;
    Vector3 size = contentBounds_.size(), center = contentBounds_.center;
    Vector2 pivot = c->pivot();
    AdjustBounds(viewBounds_, pivot, size, center);
    contentBounds_.SetSize(size);
    contentBounds_.center = center;
    if (movementType == MovementType::Clamped) {
        // Keep the content over the view on both ends.
        Vector2 delta;
        Vector3 vmin = viewBounds_.min(), vmax = viewBounds_.max();
        Vector3 cmin = contentBounds_.min(), cmax = contentBounds_.max();
        // Uses the shorter of the two moves, so closing a gap at one end opens none at the other.
        // With a view of 0 to 100 and content of 10 to 130, max(-10, -30) = -10 gives 0 to 120.
        // Only the cached bounds shift, not the content's transform.
        if (vmax.x > cmax.x) delta.x = std::min(vmin.x - cmin.x, vmax.x - cmax.x);
        else if (vmin.x < cmin.x) delta.x = std::max(vmin.x - cmin.x, vmax.x - cmax.x);
        if (vmin.y < cmin.y) delta.y = std::max(vmin.y - cmin.y, vmax.y - cmax.y);
        else if (vmax.y > cmax.y) delta.y = std::min(vmin.y - cmin.y, vmax.y - cmax.y);
        if (delta.sqrMagnitude() > std::numeric_limits<float>::epsilon()) {
            center = contentBounds_.center + Vector3(horizontal ? delta.x : 0, vertical ? delta.y : 0, 0);
            size = contentBounds_.size();
            AdjustBounds(viewBounds_, pivot, size, center);
            contentBounds_.SetSize(size);
            contentBounds_.center = center;
        }
    }
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    // `delta` is a move not yet made, and the result is the correction to add to it. Unrestricted
    // content needs none.
    if (movementType == MovementType::Unrestricted) return offset;
    Vector3 cmin = contentBounds_.min(), cmax = contentBounds_.max();
    Vector3 vmin = viewBounds_.min(), vmax = viewBounds_.max();
    if (horizontal) {
        cmin.x += delta.x;
        cmax.x += delta.x;
        float maxOffset = vmax.x - cmax.x, minOffset = vmin.x - cmin.x;
        // With a view starting at 0, content starting at 0 and a move of 20, the offset is -20,
        // which cancels the move. The 0.001 tolerance keeps rounding noise from counting as an
        // overrun.
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        cmin.y += delta.y;
        cmax.y += delta.y;
        float maxOffset = vmax.y - cmax.y, minOffset = vmin.y - cmin.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

float ScrollRect::GetNormalizedPosition(int axis) const {
    UpdateBounds();
    float contentSize = contentBounds_.size()[axis], viewSize = viewBounds_.size()[axis];
    // With nothing hidden there is no range to divide by, so the answer is one of the two ends.
    if (contentSize <= viewSize) return viewBounds_.min()[axis] > contentBounds_.min()[axis] ? 1.0f : 0.0f;
    // 0 means the lower or left edges meet, 1 the upper or right ones. A view of 0 to 100 over
    // content of -50 to 250 gives 50 / 200 = 0.25.
    return (viewBounds_.min()[axis] - contentBounds_.min()[axis]) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content_.Get();
    if (!c) return;
    // Layout has to settle before the bounds are taken, or the hidden length would come from an
    // outdated size.
    Rebuild();
    UpdateBounds();
    float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    // Inverts GetNormalizedPosition: 0.25 of a hidden length of 200 puts the content's minimum 50
    // below the view's. The content then moves by the difference from its present minimum.
    float contentMin = viewBounds_.min()[axis] - value * hidden;
    Vector3 local = c->transform()->localPosition();
    float newPosition = local[axis] + contentMin - contentBounds_.min()[axis];
    if (std::fabs(local[axis] - newPosition) > 0.01f) {
        local[axis] = newPosition;
        c->transform()->SetLocalPosition(local);
        // Without this, momentum from an earlier drag would carry the content away from the
        // requested position.
        velocity_[axis] = 0;
        UpdateBounds();
    }
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content_.Get();
    if (!c) return;
    Vector2 current = c->anchoredPosition();
    // Locked axes are restored here, so callers can pass both components without checking which
    // are enabled.
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (!(position == current)) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    // Stops gliding content as soon as a drag becomes possible, before it begins.
    velocity_ = Vector2::zero;
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left || !IsActive() || !content_) return;
    UpdateBounds();
    // Remains the start point if the conversion fails.
    pointerStartLocalCursor_ = Vector2::zero;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                             eventData.pressEventCamera(), pointerStartLocalCursor_);
    contentStartPosition_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || eventData.button != PointerEventData::InputButton::Left || !IsActive() || !content_) return;
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                                  eventData.pressEventCamera(), localCursor))
        return;
    UpdateBounds();
    // Measured from the start of the drag, not from the last event, because the position on screen
    // already includes the rubber resistance and adding steps to it would apply that resistance
    // repeatedly.
    Vector2 position = contentStartPosition_ + (localCursor - pointerStartLocalCursor_);
    Vector2 offset = CalculateOffset(position - content_->anchoredPosition());
    // Brings the content back to the edge; elastic movement then returns part of the overrun. For
    // an offset of -100 in a view of 200 the content ends about 43 past the edge instead of 100.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!IsActive() || !content_) return;
    Rebuild();
    UpdateBounds();
    Vector2 delta = data.scrollDelta;
    // A wheel turned up shows what is above: the content moves down.
    delta.y *= -1;
    if (vertical && !horizontal) {
        // With one axis enabled the stronger wheel direction drives it, so an ordinary vertical
        // wheel can scroll a horizontal list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    // Read by the next LateUpdate, which then springs back with three times the smoothing time.
    if (data.IsScrolling()) scrolling_ = true;
    Vector2 position = content_->anchoredPosition() + delta * scrollSensitivity;
    // Elastic content may run past the edge here, as LateUpdate pulls it back.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content_->anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content_.Get();
    if (!c) return;
    Rebuild();
    UpdateBounds();
    float dt = Time::unscaledDeltaTime();
    // A zero move measures how far the content is out of bounds already.
    Vector2 offset = CalculateOffset(Vector2::zero);
    if (dt > 0) {
        // A drag owns the position, so spring and momentum wait until it ends.
        if (!dragging_ && (!(offset == Vector2::zero) || !(velocity_ == Vector2::zero))) {
            Vector2 position = c->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                if (movementType == MovementType::Elastic && offset[axis] != 0) {
                    float speed = velocity_[axis];
                    float smoothTime = scrolling_ ? elasticity * 3.0f : elasticity;
                    // The target is the edge itself, the current position plus its offset. The
                    // speed passes through velocity_, so the spring continues smoothly from one
                    // frame to the next.
                    position[axis] = Mathf::SmoothDamp(c->anchoredPosition()[axis], c->anchoredPosition()[axis] + offset[axis],
                                                       speed, smoothTime, Mathf::Infinity, dt);
                    if (std::fabs(speed) < 1) speed = 0;
                    velocity_[axis] = speed;
                } else if (inertia) {
                    // The rate is the share of speed kept after one second, whatever the frame
                    // rate: 0.25 halves the speed in half a second, since 0.25 to the power 0.5 is
                    // 0.5.
                    velocity_[axis] *= std::pow(decelerationRate, dt);
                    // The decay alone would never reach zero, and the content would creep on and
                    // keep raising change events.
                    if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
                    position[axis] += velocity_[axis] * dt;
                } else {
                    velocity_[axis] = 0;
                }
            }
            if (movementType == MovementType::Clamped) {
                offset = CalculateOffset(position - c->anchoredPosition());
                position += offset;
            }
            SetContentAnchoredPosition(position);
        }
        if (dragging_ && inertia) {
            Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
            // Blends the measured speed in gradually, 20% at a step of 0.02 seconds, so one uneven
            // frame does not decide how fast the content glides on release.
            velocity_ = Vector2::Lerp(velocity_, newVelocity, dt * 10);
        }
    }
    // hasPrev_ is false after enabling or resizing, which forces a refresh even if the bounds and
    // position compare equal.
    if (!hasPrev_ || !SameBounds(viewBounds_, prevViewBounds_) || !SameBounds(contentBounds_, prevContentBounds_) ||
        !(c->anchoredPosition() == prevPosition_)) {
        UpdateScrollbars(offset);
        onValueChanged.Invoke(normalizedPosition());
        // Stored after the listeners ran, so a position one of them sets through
        // SetNormalizedPosition is recorded as seen.
        UpdatePrevData();
    }
    scrolling_ = false;
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
    if (auto* h = horizontalScrollbar_.Get()) {
        // The handle shows the visible share and shrinks while the content is overstretched: a
        // view of 100 over content of 400 gives 0.25, and with an offset of 20 it gives 80 / 400 =
        // 0.2.
        float size = contentBounds_.size().x > 0
                         ? Mathf::Clamp01((viewBounds_.size().x - std::fabs(offset.x)) / contentBounds_.size().x)
                         : 1.0f;
        h->SetSize(size);
        // This class listens to the bar, so a notifying set could come back through
        // SetHorizontalNormalizedPosition and clear the velocity in the middle of a glide.
        h->SetValueWithoutNotify(horizontalNormalizedPosition());
    }
    if (auto* v = verticalScrollbar_.Get()) {
        float size = contentBounds_.size().y > 0
                         ? Mathf::Clamp01((viewBounds_.size().y - std::fabs(offset.y)) / contentBounds_.size().y)
                         : 1.0f;
        v->SetSize(size);
        v->SetValueWithoutNotify(verticalNormalizedPosition());
    }
}

void ScrollRect::UpdatePrevData() {
    if (auto* c = content_.Get()) prevPosition_ = c->anchoredPosition();
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    hasPrev_ = true;
}

void ScrollRect::OnEnable() {
    if (auto* h = horizontalScrollbar_.Get()) h->onValueChanged.AddListener({this, &ScrollRect::SetHorizontalNormalizedPosition});
    if (auto* v = verticalScrollbar_.Get()) v->onValueChanged.AddListener({this, &ScrollRect::SetVerticalNormalizedPosition});
    hasPrev_ = false;
}

void ScrollRect::OnDisable() {
    if (auto* h = horizontalScrollbar_.Get())
        h->onValueChanged.RemoveListener({this, &ScrollRect::SetHorizontalNormalizedPosition});
    if (auto* v = verticalScrollbar_.Get())
        v->onValueChanged.RemoveListener({this, &ScrollRect::SetVerticalNormalizedPosition});
    // The end of a drag may not arrive while disabled; a flag left set would keep LateUpdate from
    // springing back or gliding later.
    dragging_ = false;
    scrolling_ = false;
    velocity_ = Vector2::zero;
}

// The refresh is left to the next LateUpdate, which applies pending layout before measuring.
void ScrollRect::OnRectTransformDimensionsChange() { hasPrev_ = false; }

} // namespace engine::ui
