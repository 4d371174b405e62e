/*
 * Computes a UI rect on demand from its anchors, pivot, size delta and the parent's rect, and
 * keeps the local position in agreement with them. The field setters go through Change, which
 * re-places the rect and, when the result differs, calls OnRectChanged to notify behaviours and
 * hand the old and new rect to the children, which may repeat the process. The anchored position
 * is not stored but derived from the local position, so it must be read before a field changes.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

RectTransform* RectTransform::Of(const GameObject* go) { return go ? go->GetComponent<RectTransform>() : nullptr; }
RectTransform* RectTransform::Of(const Component* c) { return c ? Of(c->gameObject()) : nullptr; }

RectTransform* RectTransform::Require(GameObject* go) {
    if (!go) return nullptr;
    if (auto* rt = go->GetComponent<RectTransform>()) return rt;
    return go->AddComponent<RectTransform>();
}

// The anchored position is set after parenting because it is resolved against the parent's rect.
// Without a parent the new object's position is left as created.
RectTransform* RectTransform::Create(const std::string& name, RectTransform* parent) {
    GameObject* go = GameObject::Create(name);
    auto* rt = go->AddComponent<RectTransform>();
    if (parent) {
        go->layer = parent->gameObject()->layer;
        go->transform()->SetParent(parent->transform(), false);
        rt->SetAnchoredPosition3D(Vector3::zero);
    }
    return rt;
}

RectTransform* RectTransform::parentRectTransform() const {
    Transform* p = transform()->parent();
    return p ? Of(p->gameObject()) : nullptr;
}

// With no parent rect the size is zero, so the anchors contribute nothing and the size delta alone
// gives the size.
Rect RectTransform::parentRect() const {
    auto* p = parentRectTransform();
    return p ? p->rect() : Rect::zero;
}

Vector2 RectTransform::AnchorReference(Rect parent) const {
    Vector2 anchor = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return parent.position() + Vector2::Scale(parent.size(), anchor);
}

// Takes the parent size as an argument so that callers can also work out the rect for an earlier
// parent size. For parent width 200, anchors 0.25 to 0.75 and size delta -20, the width is 100 -
// 20 = 80; pivot 0.5 puts the left edge at -40.
Rect RectTransform::RectFor(Vector2 parentSize) const {
    Vector2 size = Vector2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
    return Rect(-Vector2::Scale(pivot_, size), size);
}

Rect RectTransform::rect() const { return RectFor(parentRect().size()); }

Vector2 RectTransform::anchoredPosition() const {
    Vector3 local = transform()->localPosition();
    return Vector2(local.x, local.y) - AnchorReference(parentRect());
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 ap = anchoredPosition();
    return {ap.x, ap.y, transform()->localPosition().z};
}

// The parent rect and anchored position are captured before the callback runs, since new anchors
// or a new pivot move the reference point and the old offset could no longer be recovered. The
// callback may edit the position it receives; left alone, the same offset is applied to the new
// reference.
template <class Fn>
void RectTransform::Change(Fn change) {
    Rect parent = parentRect();
    Vector2 ap = anchoredPosition();
    Rect before = RectFor(parent.size());
    change(ap);
    Vector2 local = AnchorReference(parent) + ap;
    Vector3 current = transform()->localPosition();
    if (current.x != local.x || current.y != local.y) transform()->SetLocalPosition({local.x, local.y, current.z});
    placed_ = true;
    placedIn_ = parent;
    Rect after = RectFor(parent.size());
    // A plain move leaves the rect equal, as it is relative to the pivot, so no notification goes
    // out. A pivot change shifts its corner and does count.
    if (!(after == before)) OnRectChanged(before);
}

void RectTransform::SetAnchorMin(Vector2 value) {
    Change([&](Vector2&) { anchorMin_ = value; });
}
void RectTransform::SetAnchorMax(Vector2 value) {
    Change([&](Vector2&) { anchorMax_ = value; });
}
void RectTransform::SetPivot(Vector2 value) {
    Change([&](Vector2&) { pivot_ = value; });
}
void RectTransform::SetSizeDelta(Vector2 value) {
    Change([&](Vector2&) { sizeDelta_ = value; });
}
void RectTransform::SetAnchoredPosition(Vector2 value) {
    Change([&](Vector2& ap) { ap = value; });
}
// Z is written separately because Change carries over whatever z the transform has.
void RectTransform::SetAnchoredPosition3D(Vector3 value) {
    Vector3 local = transform()->localPosition();
    if (local.z != value.z) transform()->SetLocalPosition({local.x, local.y, value.z});
    SetAnchoredPosition({value.x, value.y});
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one - pivot_);
}

// Moves the lower-left corner and keeps the upper-right one. With size delta 100, pivot 0.5 and
// position 0, the offsets are -50 and 50; setting -30 gives size delta 80 and position 10, so the
// upper offset stays 50.
void RectTransform::SetOffsetMin(Vector2 value) {
    Vector2 offset = value - offsetMin();
    Change([&](Vector2& ap) {
        sizeDelta_ -= offset;
        ap += Vector2::Scale(offset, Vector2::one - pivot_);
    });
}

void RectTransform::SetOffsetMax(Vector2 value) {
    Vector2 offset = value - offsetMax();
    Change([&](Vector2& ap) {
        sizeDelta_ += offset;
        ap += Vector2::Scale(offset, pivot_);
    });
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto corners = GetLocalCorners();
    Matrix4x4 m = transform()->localToWorldMatrix();
    for (auto& c : corners) c = m.MultiplyPoint3x4(c);
    return corners;
}

// Solves the size formula for the size delta: 150 wanted in a parent of 200 with anchors 0 and 1
// gives -50. The result holds for the parent's present size; a stretched rect still follows later
// changes.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Vector2 parentSize = parentRect().size();
    Vector2 delta = sizeDelta_;
    delta[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.0f : 0.0f;
    Change([&](Vector2& ap) {
        anchorMin_[axis] = anchor;
        anchorMax_[axis] = anchor;
        sizeDelta_[axis] = size;
        // The inset runs inwards, so it is negative from the top and right edges. Inset 10, size
        // 50 and pivot 0.5 give 35 from the left edge and -35 from the right.
        ap[axis] = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    });
}

// The rect is recorded before anyone is told, so lastRect_ is already current when behaviours
// react. They hear of the change before the children are re-placed.
void RectTransform::OnRectChanged(Rect before) {
    Rect after = rect();
    lastRect_ = after;
    UIBehaviour::SendRectTransformDimensionsChange(gameObject());
    for (auto* child : transform()->Children())
        if (auto* rt = Of(child->gameObject())) rt->ParentRectChanged(before, after);
}

// Children that were never placed are skipped because their placedIn_ holds no real rect to shift
// from.
void RectTransform::RelayOutChildren() {
    const Rect now = rect();
    for (auto* child : transform()->Children())
        if (auto* rt = Of(child->gameObject()); rt && rt->placed_ && !(rt->placedIn_ == now))
            rt->ParentRectChanged(rt->placedIn_, now);
}

// Shifts the local position by as much as the reference point moved, which preserves the anchored
// position. If a centred parent grows from 200 to 300 wide, a child anchored at 1 moves by 50. The
// recursion goes deeper only if this rect changed too, so point-anchored children end it.
void RectTransform::ParentRectChanged(Rect before, Rect after) {
    placed_ = true;
    placedIn_ = after;
    Vector2 shift = AnchorReference(after) - AnchorReference(before);
    if (shift.x != 0 || shift.y != 0) {
        Vector3 local = transform()->localPosition();
        transform()->SetLocalPosition({local.x + shift.x, local.y + shift.y, local.z});
    }
    Rect mineBefore = RectFor(before.size());
    if (!(rect() == mineBefore)) OnRectChanged(mineBefore);
}

// Sets the baseline that a later change of parent is compared with.
void RectTransform::Awake() { lastRect_ = rect(); }

// A child appearing or disappearing alters what the parent's layout has to arrange, hence the same
// request in OnDisable.
void RectTransform::OnEnable() {
    if (auto* parent = parentRectTransform()) LayoutRebuilder::MarkLayoutForRebuild(parent);
}

void RectTransform::OnDisable() {
    if (auto* parent = parentRectTransform()) LayoutRebuilder::MarkLayoutForRebuild(parent);
}

// The former parent's rect is out of reach by now, so the comparison uses the stored lastRect_.
void RectTransform::OnTransformParentChanged() {
    placedIn_ = parentRect();
    Rect now = rect();
    if (!(now == lastRect_)) OnRectChanged(lastRect_);
}

} // namespace engine::ui
