/*
 * Pointer, selection and canvas-group callbacks store a few flags, currentSelectionState reduces
 * them to one state by priority, and DoStateTransition turns that state into a tint, a sprite or a
 * trigger. Property setters take the same path through OnSetProperty, which, unlike
 * EvaluateAndTransitionToSelectionState, can also play the Disabled state. Enabled controls share
 * one list, which FindSelectable scans to score neighbours when OnMove asks for one. OnEnable
 * joins that list and refreshes the flags before it computes a state; OnDisable leaves the list
 * and undoes the visuals.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/base/WorldLocal.h"
#include "engine/render/animation/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::ui {

namespace {

// OnEnable appends here and OnDisable erases. A control appears at most once, because OnEnable
// erases its old entry before appending.
struct SelectableList {
    std::vector<Ref<Selectable>> enabled;
};

SelectableList& Selectables() { return WorldStatic<SelectableList>(); }

// The point on the rect's edge in a local direction.
Vector3 PointOnRectEdge(const RectTransform* rect, Vector2 dir) {
    if (!rect) return Vector3::zero;
    // Dividing by the larger component pushes the direction out to the border of a square, so the
    // result lies on the edge and not on an inscribed ellipse. For a 100 x 40 rect centred on 0,
    // (1, 0.5) gives (50, 10). A zero direction skips the division and yields the centre.
    if (!(dir == Vector2::zero)) dir /= std::max(std::fabs(dir.x), std::fabs(dir.y));
    Rect r = rect->rect();
    Vector2 p = r.center() + Vector2::Scale(r.size(), dir * 0.5f);
    return Vector3(p.x, p.y, 0);
}

// Automatic is 3, so it passes for both Horizontal (1) and Vertical (2).
bool HasBit(Navigation::Mode mode, Navigation::Mode bit) {
    return mode != Navigation::Mode::Explicit && (static_cast<int>(mode) & static_cast<int>(bit)) != 0;
}

} // namespace

// Builds a fresh vector on every call, so the shared list may change while a caller walks the
// result. Entries that no longer resolve or are not active are left out.
std::vector<Selectable*> Selectable::allSelectablesArray() {
    std::vector<Selectable*> out;
    for (auto& r : Selectables().enabled)
        if (auto* s = r.Get(); s && s->IsActive()) out.push_back(s);
    return out;
}

// Like the setters below, an equal value returns early, so assigning the same settings again does
// not replay the transition.
void Selectable::SetNavigation(const Navigation& value) {
    if (navigation_ == value) return;
    navigation_ = value;
    OnSetProperty();
}

void Selectable::SetTransition(Transition value) {
    if (transition_ == value) return;
    transition_ = value;
    OnSetProperty();
}

void Selectable::SetColors(const ColorBlock& value) {
    if (colors_ == value) return;
    colors_ = value;
    OnSetProperty();
}

// Sprites compare by pointer: a different sprite object with identical pixels still counts as a
// change.
void Selectable::SetSpriteState(const SpriteState& value) {
    if (spriteState_ == value) return;
    spriteState_ = value;
    OnSetProperty();
}

void Selectable::SetAnimationTriggers(const AnimationTriggers& value) {
    if (animationTriggers_ == value) return;
    animationTriggers_ = value;
    OnSetProperty();
}

void Selectable::SetTargetGraphic(Graphic* value) {
    if (targetGraphic_.Get() == value) return;
    targetGraphic_ = value;
    OnSetProperty();
}

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic()); }

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    // Stored before the selection is cleared: if that leads to OnDeselect, the control already
    // counts as not interactable and no intermediate state is shown. OnSetProperty then plays
    // Disabled.
    interactable_ = value;
    if (!interactable_)
        if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    OnSetProperty();
}

// The group half is a cached answer, refreshed by OnEnable and OnCanvasGroupChanged, so asking
// does not query the canvas groups again.
bool Selectable::IsInteractable() const { return interactable_ && groupsAllowInteraction_; }

// The order of the tests is the priority. A selected control under the pointer reports Selected,
// not Highlighted, and a held one reports Pressed whether or not it is selected.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    // Changes made while the object is inactive show nothing here; OnEnable later applies the
    // resulting state instantly.
    if (!gameObject()->activeInHierarchy()) return;
    Color tint;
    std::shared_ptr<render::Sprite> sprite;
    std::string trigger;
    switch (state) {
    // No sprite is chosen for Normal, so SpriteSwap passes null as the override sprite.
    case SelectionState::Normal:
        tint = colors_.normalColor;
        trigger = animationTriggers_.normalTrigger;
        break;
    case SelectionState::Highlighted:
        tint = colors_.highlightedColor;
        sprite = spriteState_.highlightedSprite;
        trigger = animationTriggers_.highlightedTrigger;
        break;
    case SelectionState::Pressed:
        tint = colors_.pressedColor;
        sprite = spriteState_.pressedSprite;
        trigger = animationTriggers_.pressedTrigger;
        break;
    case SelectionState::Selected:
        tint = colors_.selectedColor;
        sprite = spriteState_.selectedSprite;
        trigger = animationTriggers_.selectedTrigger;
        break;
    case SelectionState::Disabled:
        tint = colors_.disabledColor;
        sprite = spriteState_.disabledSprite;
        trigger = animationTriggers_.disabledTrigger;
        break;
    }
    switch (transition_) {
    case Transition::ColorTint:
        if (auto* g = targetGraphic())
            g->CrossFadeColor(tint * colors_.colorMultiplier, instant ? 0.0f : colors_.fadeDuration, true, true);
        break;
    case Transition::SpriteSwap:
        if (auto* img = image()) img->SetOverrideSprite(sprite);
        break;
    case Transition::Animation:
        TriggerAnimation(trigger);
        break;
    case Transition::None: break;
    }
}

void Selectable::TriggerAnimation(const std::string& trigger) {
    // An empty name means the state has no trigger: the animator is left alone and
    // animationTriggered is not raised.
    if (trigger.empty()) return;
    // The animator on this object, when it has these triggers: the other state triggers are
    // cleared first so only the latest state is pending.
    auto* animator = GetComponent<render::Animator>();
    if (animator && animator->isActiveAndEnabled() && animator->runtimeAnimatorController()) {
        const auto& t = animationTriggers_;
        for (const std::string* name : {&t.normalTrigger, &t.highlightedTrigger, &t.pressedTrigger, &t.selectedTrigger,
                                        &t.disabledTrigger})
            if (int hash = render::Animator::StringToHash(*name); animator->HasParameter(hash)) animator->ResetTrigger(hash);
        // Must follow the loop, which also resets the requested trigger. This order also keeps it
        // set when two states share one name.
        if (int hash = render::Animator::StringToHash(trigger); animator->HasParameter(hash)) animator->SetTrigger(hash);
    }
    // Outside the animator block, so listeners hear the name even when there is no usable
    // animator.
    animationTriggered.Invoke(trigger);
}

void Selectable::InstantClearState() {
    isPointerInside_ = false;
    isPointerDown_ = false;
    hasSelection_ = false;
    // Undoes the visuals without a fade. Animation and None have nothing to restore here.
    switch (transition_) {
    case Transition::ColorTint:
        if (auto* g = targetGraphic()) g->CrossFadeColor(Color::white, 0, true, true);
        break;
    case Transition::SpriteSwap:
        if (auto* img = image()) img->SetOverrideSprite(nullptr);
        break;
    default: break;
    }
}

void Selectable::EvaluateAndTransitionToSelectionState() {
    // The Disabled look never comes from here; it is played by OnSetProperty or OnEnable, which
    // skip this check.
    if (!IsActive() || !IsInteractable()) return;
    DoStateTransition(currentSelectionState(), false);
}

void Selectable::Awake() {
    // Only fills a gap: a graphic assigned beforehand is kept.
    if (!targetGraphic_.IsSet()) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    auto& list = Selectables().enabled;
    // Drops stale references along with any earlier entry for this control, so enabling it again
    // moves it to the end of the order.
    std::erase_if(list, [&](const Ref<Selectable>& r) { return !r || r.Get() == this; });
    list.emplace_back(this);
    // The event system may already hold this object as its selection, and OnDisable cleared the
    // flag, so it is recovered here.
    if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject()) hasSelection_ = true;
    isPointerDown_ = false;
    // Needed before the state is computed, since groups may have changed while the control was
    // disabled.
    groupsAllowInteraction_ = CanvasGroup::GroupsAllowInteraction(gameObject());
    DoStateTransition(currentSelectionState(), true);
}

void Selectable::OnDisable() {
    std::erase_if(Selectables().enabled, [&](const Ref<Selectable>& r) { return !r || r.Get() == this; });
    InstantClearState();
}

void Selectable::OnCanvasGroupChanged() {
    bool allow = CanvasGroup::GroupsAllowInteraction(gameObject());
    // Group notifications that leave the answer unchanged must not restart the transition.
    // Reparenting also arrives here.
    if (allow == groupsAllowInteraction_) return;
    groupsAllowInteraction_ = allow;
    OnSetProperty();
}

Selectable* Selectable::FindSelectable(Vector3 dir) {
    dir = dir.normalized();
    Transform* t = transform();
    // The rect is in local space, so the world direction is rotated into it to pick the edge
    // point, which is then taken back to world space.
    Vector3 localDir = Quaternion::Inverse(t->rotation()) * dir;
    Vector3 pos = t->TransformPoint(PointOnRectEdge(RectTransform::Of(gameObject()), Vector2(localDir.x, localDir.y)));
    // Wrapping needs exactly one axis; Automatic ignores the flag.
    bool wantsWrapAround = navigation_.wrapAround &&
                           (navigation_.mode == Navigation::Mode::Vertical || navigation_.mode == Navigation::Mode::Horizontal);
    float maxScore = -std::numeric_limits<float>::infinity();
    float maxFurthestScore = -std::numeric_limits<float>::infinity();
    Selectable* bestPick = nullptr;
    Selectable* bestFurthestPick = nullptr;
    for (Selectable* sel : allSelectablesArray()) {
        if (sel == this) continue;
        // Mode None also keeps a control from being picked as a target, not just from moving away.
        if (!sel->IsInteractable() || sel->navigation_.mode == Navigation::Mode::None) continue;
        auto* selRect = RectTransform::Of(sel->gameObject());
        Vector2 center = selRect ? selRect->rect().center() : Vector2::zero;
        Vector3 toSel = sel->transform()->TransformPoint(Vector3(center.x, center.y, 0)) - pos;
        float dot = Vector3::Dot(dir, toSel);
        if (wantsWrapAround && dot < 0) {
            // Behind us: the furthest one is where a wrap lands.
            float score = -dot * toSel.sqrMagnitude();
            if (score > maxFurthestScore) {
                maxFurthestScore = score;
                bestFurthestPick = sel;
            }
            continue;
        }
        // Also protects the division below: a centre exactly on the edge point gives a dot of 0
        // and is skipped.
        if (dot <= 0) continue;
        // Favours near and well-aligned targets. Moving right, an offset of (100, 0) scores 100 /
        // 10000 = 0.01 and (200, 0) scores 0.005. (50, 50) also scores 50 / 5000 = 0.01, and on
        // such a tie the strict comparison keeps the one enabled first.
        float score = dot / toSel.sqrMagnitude();
        if (score > maxScore) {
            maxScore = score;
            bestPick = sel;
        }
    }
    // The wrap target counts only when nothing lies ahead.
    if (wantsWrapAround && !bestPick) return bestFurthestPick;
    return bestPick;
}

Selectable* Selectable::FindSelectableOnLeft() {
    // Explicit returns the assigned neighbour even when it is null, with no fallback to a search.
    // The other modes search along the control's own rotated axis, so a turned control navigates
    // in its turned directions.
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnLeft.Get();
    if (HasBit(navigation_.mode, Navigation::Mode::Horizontal)) return FindSelectable(transform()->rotation() * Vector3::left);
    return nullptr;
}

Selectable* Selectable::FindSelectableOnRight() {
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnRight.Get();
    if (HasBit(navigation_.mode, Navigation::Mode::Horizontal)) return FindSelectable(transform()->rotation() * Vector3::right);
    return nullptr;
}

Selectable* Selectable::FindSelectableOnUp() {
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnUp.Get();
    if (HasBit(navigation_.mode, Navigation::Mode::Vertical)) return FindSelectable(transform()->rotation() * Vector3::up);
    return nullptr;
}

Selectable* Selectable::FindSelectableOnDown() {
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnDown.Get();
    if (HasBit(navigation_.mode, Navigation::Mode::Vertical)) return FindSelectable(transform()->rotation() * Vector3::down);
    return nullptr;
}

void Selectable::Navigate(AxisEventData& eventData, Selectable* selectable) {
    // With no active target the event data stays untouched.
    if (selectable && selectable->IsActive()) eventData.SetSelectedObject(selectable->gameObject());
}

void Selectable::OnMove(AxisEventData& eventData) {
    switch (eventData.moveDir) {
    case MoveDirection::Right: Navigate(eventData, FindSelectableOnRight()); break;
    case MoveDirection::Up: Navigate(eventData, FindSelectableOnUp()); break;
    case MoveDirection::Left: Navigate(eventData, FindSelectableOnLeft()); break;
    case MoveDirection::Down: Navigate(eventData, FindSelectableOnDown()); break;
    case MoveDirection::None: break;
    }
}

void Selectable::Select() {
    auto* es = EventSystem::current();
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    // Selection is requested before the pressed flag is set, so the evaluation at the end has the
    // last word and shows Pressed. With mode None the press still shows but does not take the
    // selection.
    if (IsInteractable() && navigation_.mode != Navigation::Mode::None)
        if (auto* es = EventSystem::current()) es->SetSelectedGameObject(gameObject(), &eventData);
    isPointerDown_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    // Where the look goes next depends on the remaining flags: Selected if the press took the
    // selection, otherwise Highlighted or Normal.
    isPointerDown_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    // Leaving while the button is held keeps the Pressed look, because that flag outranks this
    // one.
    isPointerInside_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
    // With the pointer still inside and no button held, the control drops back to Highlighted
    // rather than Normal.
    hasSelection_ = false;
    EvaluateAndTransitionToSelectionState();
}

} // namespace engine::ui
