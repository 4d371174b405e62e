/*
 * Gathers the children a layout group arranges and gives derived groups the arithmetic to align
 * and place them. The horizontal input step must run first, since it fills the child list that
 * rectChildren later reads. Changes to the group end in a mark on LayoutRebuilder.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine::ui {

namespace {

// Disabled ignorers have no say. One active ignorer that answers false keeps the child in; it is
// left out only when there are active ignorers and they all answer true.
bool TakesPart(RectTransform* rect) {
    if (!rect || !rect->gameObject()->activeInHierarchy()) return false;
    bool anyIgnorer = false;
    for (auto* ignorer : rect->gameObject()->GetComponents<ILayoutIgnorer>()) {
        auto* c = dynamic_cast<Component*>(ignorer);
        if (c && !c->isActiveAndEnabled()) continue;
        anyIgnorer = true;
        if (!ignorer->ignoreLayout()) return true;
    }
    return !anyIgnorer;
}

} // namespace

void LayoutGroup::CalculateLayoutInputHorizontal() {
    lastChildren_.clear();
    for (auto* child : transform()->Children()) {
        auto* rect = RectTransform::Of(child->gameObject());
        if (TakesPart(rect)) lastChildren_.emplace_back(rect);
    }
    tracker_.Clear();
}

// Children destroyed since the list was gathered are skipped.
std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> out;
    for (auto& r : lastChildren_)
        if (auto* rt = r.Get()) out.push_back(rt);
    return out;
}

// For a 200 wide rect with 10 padding on each side and 100 of content, the surplus is 80, so
// centring starts at 10 + 40 = 50. Content too large gives a negative surplus and moves a centred
// start back.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    float available = rectTransform()->rect().size()[axis];
    float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment_);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = totalPreferred;
    totalFlexible_[axis] = totalFlexible;
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float scaleFactor) {
    if (!rect) return;
    SetChildAlongAxisWithScale(rect, axis, pos, rect->sizeDelta()[axis], scaleFactor);
}

// Position counts from the top left, and y is negated because it grows upwards. At position 10,
// size 40, pivot 0.5 and scale 1, x becomes 30 and y becomes -30. The scale changes only the pivot
// offset, not the stored size.
void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float size, float scaleFactor) {
    if (!rect) return;
    rect->SetAnchorMin(Vector2::up);
    rect->SetAnchorMax(Vector2::up);
    Vector2 sizeDelta = rect->sizeDelta();
    sizeDelta[axis] = size;
    rect->SetSizeDelta(sizeDelta);
    Vector2 ap = rect->anchoredPosition();
    float pivot = rect->pivot()[axis];
    ap[axis] = axis == 0 ? pos + size * pivot * scaleFactor : -pos - size * (1.0f - pivot) * scaleFactor;
    rect->SetAnchoredPosition(ap);
}

bool LayoutGroup::isRootLayoutGroup() const {
    GameObject* parent = gameObject()->parentObject();
    return !parent || parent->GetComponent<ILayoutGroup>() == nullptr;
}

void LayoutGroup::SetDirty() {
    if (!IsActive()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Marks directly, because SetDirty returns early when the group is not active.
void LayoutGroup::OnDisable() {
    tracker_.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::OnRectTransformDimensionsChange() {
    if (isRootLayoutGroup()) SetDirty();
}

} // namespace engine::ui
