/*
 * Fits UI elements to the horizontal safe band by turning the rectangle from
 * SafeAreaUtility::GetSafeArea into anchors, sizes, scales and pivots relative to the screen
 * width. The shared base compares that rectangle once per Update and marks the element for rebuild
 * when it changed; the layout pass then calls the SetLayout methods, which do the writing.
 * Requests made through SetDirty are dropped while a pass is running, so a setter may call it from
 * its own layout code. SafeAreaRectSetter needs its horizontal step first, because its vertical
 * step reads the scale set there.
 */
#include "framework/safearea/SafeAreaComponents.h"
#include "engine/core/FieldCodecs.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "framework/safearea/SafeAreaUtility.h"

#include <cmath>

namespace KestrumGames::UI::Common {

using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using engine::ui::LayoutRebuilder;
using engine::ui::RectTransform;

namespace {

// Compares exactly, so even a sub-pixel change counts as a new rectangle.
bool SameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool Near(Vector2 a, Vector2 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    // The limit is on the squared distance, so points closer than about 1e-5 match; as an anchor
    // on a 2400 pixel screen that is 0.024 pixels.
    return dx * dx + dy * dy < 1e-10f;
}

float ScreenWidth() { return static_cast<float>(engine::render::Screen::width()); }

} // namespace

void SafeAreaLayoutComponent::SetDirty() {
    // A request from inside the layout pass would only schedule the same pass again.
    if (!IsActive() || LayoutRebuilder::IsRebuildingLayout()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void SafeAreaLayoutComponent::Update() {
    const Rect safeArea = SafeAreaUtility::GetSafeArea();
    if (!SameRect(safeArea, previousSafeAreaRect) && WantsRebuild()) SetDirty();
    // Stored even when no rebuild was wanted, so one change is acted on at most once.
    previousSafeAreaRect = safeArea;
}

void SafeAreaLayoutComponent::OnEnable() {
    if (WantsRebuild()) SetDirty();
}

void SafeAreaLayoutComponent::OnDisable() {
    // Marks directly instead of through SetDirty, whose IsActive test would drop the request once
    // the component counts as inactive.
    if (!LayoutRebuilder::IsRebuildingLayout()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void SafeAreaLayoutComponent::OnRectTransformDimensionsChange() {
    if (WantsRebuild()) SetDirty();
}

// Both outputs stay untouched on false. With W 2400 and a safe area of x 120, width 2200, the
// insets are 120 and 80: plain gives start 0.05 and width 0.917, mirrored takes 120 on both sides
// and gives 0.05 and 0.9.
bool SafeAreaLayoutComponent::Band(float& start, float& width) const {
    const float W = ScreenWidth();
    if (W == 0) return false;
    const Rect s = SafeAreaUtility::GetSafeArea();
    if (mirrorSafeArea) {
        const float m = SafeAreaUtility::GetInsets(s, W).mirrored;
        start = m / W;
        width = (W - 2 * m) / W;
    } else {
        start = s.x / W;
        width = s.width / W;
    }
    return true;
}

// Horizontal group --------------------------------------------------------------------

void SafeAreaHorizontalGroup::Reflect(engine::FieldVisitor& v) {
    // The base class visits none of its own fields, so mirrorSafeArea has to be listed by each
    // component.
    v("mirrorSafeArea", mirrorSafeArea);
    v("leftSideEscapesSafeArea", leftSideEscapesSafeArea);
    v("rightSideEscapesSafeArea", rightSideEscapesSafeArea);
}

void SafeAreaHorizontalGroup::Awake() {
    groupContainerRect = rectTransform();
    subcontainerRects_.clear();
    if (transform()->childCount() > 0) {
        IdentifySubcontainers();
    } else {
        engine::Debug::LogWarning("SafeAreaHorizontalGroup: \"" + gameObject()->name() + "\" has no children!");
    }
}

void SafeAreaHorizontalGroup::OnTransformChildrenChanged() {
    IdentifySubcontainers();
    SetDirty();
}

void SafeAreaHorizontalGroup::IdentifySubcontainers() {
    subcontainerRects_.clear();
    const int count = transform()->childCount();
    for (int i = 0; i < count; ++i) {
        engine::Transform* child = transform()->GetChild(i);
        auto* rect = child ? child->gameObject()->GetComponent<RectTransform>() : nullptr;
        // Children without a RectTransform get no column, so the band is divided among the
        // collected ones alone.
        if (rect) subcontainerRects_.push_back(rect);
    }
}

// Stretches the group to its parent's full width, then splits the band into equal columns by
// anchors. A band from 0.05 with width 0.9 and three children gives 0.05 to 0.35, 0.35 to 0.65 and
// 0.65 to 0.95.
void SafeAreaHorizontalGroup::SetLayoutHorizontal() {
    RectTransform* group = groupContainerRect ? groupContainerRect.Get() : rectTransform();
    group->SetAnchorMin(Vector2(0, group->anchorMin().y));
    group->SetAnchorMax(Vector2(1, group->anchorMax().y));
    if (subcontainerRects_.empty()) return;

    float start = 0, bandWidth = 0;
    if (!Band(start, bandWidth)) return;
    const int n = static_cast<int>(subcontainerRects_.size());
    const float columnWidth = bandWidth / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        RectTransform* column = subcontainerRects_[static_cast<size_t>(i)].Get();
        // A reference that yields null leaves its slot empty; n still counts it, so the other
        // columns keep their places.
        if (!column) continue;
        float left = start + columnWidth * static_cast<float>(i);
        float right = left + columnWidth;
        // An escaping side moves just the outer edge to the screen edge; the inner edge stays on
        // the column grid. A single child is both first and last, so both flags apply to it.
        if (i == 0 && leftSideEscapesSafeArea) left = 0;
        if (i == n - 1 && rightSideEscapesSafeArea) right = 1;
        if (!Near(column->anchorMin(), Vector2(left, 0))) column->SetAnchorMin(Vector2(left, 0));
        if (!Near(column->anchorMax(), Vector2(right, 1))) column->SetAnchorMax(Vector2(right, 1));
    }
}

// Margin setter -----------------------------------------------------------------------

void SafeAreaMarginRectSetter::Reflect(engine::FieldVisitor& v) {
    v("mirrorSafeArea", mirrorSafeArea);
    v("marginLocation", marginLocation);
}

// Fills the strip between one screen edge and the band. With W 2400, x 120 and width 2200, the
// left strip is 0 to 0.05 and the right one 0.967 to 1; mirrored, the right one starts at 0.95.
void SafeAreaMarginRectSetter::SetLayoutHorizontal() {
    const float W = ScreenWidth();
    if (W == 0) return;
    const Rect s = SafeAreaUtility::GetSafeArea();
    const float m = SafeAreaUtility::GetInsets(s, W).mirrored;
    RectTransform* rt = rectTransform();
    const bool left = marginLocation == MarginLocation::Left;
    if (mirrorSafeArea) {
        rt->SetAnchorMin(left ? Vector2(0, 0) : Vector2(1 - m / W, 0));
        rt->SetAnchorMax(left ? Vector2(m / W, 1) : Vector2(1, 1));
    } else {
        rt->SetAnchorMin(left ? Vector2(0, 0) : Vector2((s.x + s.width) / W, 0));
        rt->SetAnchorMax(left ? Vector2(s.x / W, 1) : Vector2(1, 1));
    }
    SetDirty();
}

// Rect setter -------------------------------------------------------------------------

void SafeAreaRectSetter::Reflect(engine::FieldVisitor& v) {
    v("mirrorSafeArea", mirrorSafeArea);
    v("top", top);
    v("bottom", bottom);
}

void SafeAreaRectSetter::SetLayoutHorizontal() {
    RectTransform* rt = rectTransform();
    // Full-width anchors with no offset are the base the scale and pivot below rely on; without
    // them the scaled edges would miss the band.
    if (rt->anchorMin().x != 0) rt->SetAnchorMin(Vector2(0, rt->anchorMin().y));
    if (rt->anchorMax().x != 1) rt->SetAnchorMax(Vector2(1, rt->anchorMax().y));
    if (rt->anchoredPosition().x != 0) rt->SetAnchoredPosition(Vector2(0, rt->anchoredPosition().y));
    if (rt->sizeDelta().x != 0) rt->SetSizeDelta(Vector2(0, rt->sizeDelta().y));

    const float W = ScreenWidth();
    const Rect s = SafeAreaUtility::GetSafeArea();
    float scale, pivotX;
    if (mirrorSafeArea) {
        if (W == 0) return;
        const float m = SafeAreaUtility::GetInsets(s, W).mirrored;
        scale = (W - 2 * m) / W;
        pivotX = 0.5f;
    } else {
        scale = W == 0 ? 1.0f : s.width / W;
        // Scaling frees W - s.width pixels and the pivot decides how many fall on the left. For x
        // 120 and width 2200 of 2400 the pivot is 120 / 200 = 0.6, which puts the left edge at 0.6
        // * 200 = 120. A full-width safe area frees nothing, so 0.5 avoids dividing by zero.
        pivotX = W - s.width == 0 ? 0.5f : s.x / (W - s.width);
    }
    // Compares x alone, as x and y are written together with the same value.
    if (scale != rt->transform()->localScale().x) rt->transform()->SetLocalScale(Vector3(scale, scale, 1));
    if (pivotX != rt->pivot().x) rt->SetPivot(Vector2(pivotX, rt->pivot().y));
}

void SafeAreaRectSetter::SetLayoutVertical() {
    RectTransform* rt = rectTransform();
    if (rt->anchorMin().y == rt->anchorMax().y) return;
    if (rt->pivot().y != 0.5f) rt->SetPivot(Vector2(rt->pivot().x, 0.5f));
    // With the pivot centred, half the difference shifts the element: bottom 40 and top 10 move it
    // up by 15.
    rt->SetAnchoredPosition(Vector2(rt->anchoredPosition().x, (bottom - top) * 0.5f));
    const float k = rt->transform()->localScale().y;
    if (k == 0) return;
    RectTransform* parent = rt->parentRectTransform();
    const float H = parent ? parent->rect().height : 0.0f;
    // Makes up for the height lost to the scale. With anchors 0 to 1, top and bottom 0, H 1080 and
    // k 0.9, the extra is 108 / 0.9 = 120, and 1200 * 0.9 is 1080 again.
    rt->SetSizeDelta(Vector2(rt->sizeDelta().x, (H - H * k) / k - k * (bottom + top)));
}

// Relative size setter ----------------------------------------------------------------

void SafeAreaRelativeSizeSetter::Reflect(engine::FieldVisitor& v) {
    v("mirrorSafeArea", mirrorSafeArea);
    v("enableHeightScaling", enableHeightScaling);
    v("unscaledHeight", unscaledHeight);
    v("enableWidthScaling", enableWidthScaling);
    v("unscaledWidth", unscaledWidth);
}

bool SafeAreaRelativeSizeSetter::BandFraction(float& fraction) const {
    float start = 0;
    return Band(start, fraction);
}

void SafeAreaRelativeSizeSetter::SetLayoutHorizontal() {
    if (!enableWidthScaling) return;
    float fraction = 0;
    if (!BandFraction(fraction)) return;
    RectTransform* rt = rectTransform();
    rt->SetSizeDelta(Vector2(fraction * unscaledWidth, rt->sizeDelta().y));
    SetDirty();
}

void SafeAreaRelativeSizeSetter::SetLayoutVertical() {
    if (!enableHeightScaling) return;
    float fraction = 0;
    if (!BandFraction(fraction)) return;
    RectTransform* rt = rectTransform();
    // Uses the same horizontal fraction as the width, so scaling both keeps the proportions: at
    // 0.9, 1000 by 500 becomes 900 by 450.
    rt->SetSizeDelta(Vector2(rt->sizeDelta().x, fraction * unscaledHeight));
    SetDirty();
}

} // namespace KestrumGames::UI::Common
