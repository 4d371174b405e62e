/*
 * Turns pointer and selection events of a control into animations, switched objects and events,
 * and shows or hides the control with its own animations. Pressed, highlighted and selected are
 * tracked side by side, each with an opposite state, and each change plays an animation, takes
 * down the objects of the opposite state, puts up its own and then raises its events. Highlighting
 * and selection look at each other's flag so that one does not take down objects the other still
 * shows. OnEnable sets the starting state and starts Show; OnDisable clears up so that the next
 * enable starts afresh.
 */
#include "game/uicommon/AnimatedSelectableController.h"

#include "engine/core/GameObject.h"
#include "engine/core/FieldCodecs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/tweens/TweenManager.h"
#include "framework/tweens/TweenUtils.h"

#include <algorithm>

namespace KestrumGames::UI::Common {

namespace {

using ObjectList = AnimatedSelectableController::ObjectList;

bool Contains(const ObjectList& list, const engine::Ref<engine::GameObject>& go) {
    return std::find(list.begin(), list.end(), go) != list.end();
}

void SetAll(const ObjectList& list, bool active) {
    for (const auto& go : list)
        if (go) go->SetActive(active);
}

// Deactivates the objects of `list` except those kept up by either of `keepers`.
void DeactivateUnlessIn(const ObjectList& list, bool keepShared, const ObjectList& keepA, const ObjectList& keepB) {
    // With keepShared false the keeper lists are not consulted, and each set entry of the list
    // goes down.
    for (const auto& go : list)
        if (go && !(keepShared && (Contains(keepA, go) || Contains(keepB, go)))) go->SetActive(false);
}

} // namespace

void AnimatedSelectableController::Reflect(engine::FieldVisitor& v) {
    v("ShowAnimation", ShowAnimation);
    v("HideAnimation", HideAnimation);
    v("isAutoFocusable", isAutoFocusable);
    v("PressedAnimation", PressedAnimation);
    v("ObjectsWhilePressed", ObjectsWhilePressed);
    v("ObjectsWhilePressedOverride", ObjectsWhilePressedOverride);
    v("ReleasedAnimation", ReleasedAnimation);
    v("ObjectsWhileReleased", ObjectsWhileReleased);
    v("ObjectsWhileReleasedOverride", ObjectsWhileReleasedOverride);
    v("HighlightedAnimation", HighlightedAnimation);
    v("ObjectsWhileHighlighted", ObjectsWhileHighlighted);
    v("ObjectsWhileHighlightedOverride", ObjectsWhileHighlightedOverride);
    v("UnHighlightedAnimation", UnHighlightedAnimation);
    v("ObjectsWhileUnHighlighted", ObjectsWhileUnHighlighted);
    v("ObjectsWhileUnHighlightedOverride", ObjectsWhileUnHighlightedOverride);
    v("SelectedAnimation", SelectedAnimation);
    v("ObjectsWhileSelected", ObjectsWhileSelected);
    v("ObjectsWhileSelectedOverride", ObjectsWhileSelectedOverride);
    v("DeselectedAnimation", DeselectedAnimation);
    v("ObjectsWhileDeselected", ObjectsWhileDeselected);
    v("ObjectsWhileDeselectedOverride", ObjectsWhileDeselectedOverride);
    v("selectable", selectable);
}

// Looks the component up on first need and keeps it; the result is null when the object has none,
// which callers have to test.
engine::ui::Selectable* AnimatedSelectableController::FindSelectable() {
    if (!selectable) selectable = gameObject()->GetComponent<engine::ui::Selectable>();
    return selectable.Get();
}

bool AnimatedSelectableController::IsInteractable() const { return selectable->IsInteractable(); }

// The event data is dropped here. The overloads without parameters do the work, so OnEnable and
// Select can apply a state without an event.
void AnimatedSelectableController::OnPointerDown(engine::ui::PointerEventData&) { OnPointerDown(); }
void AnimatedSelectableController::OnPointerUp(engine::ui::PointerEventData&) { OnPointerUp(); }
void AnimatedSelectableController::OnPointerEnter(engine::ui::PointerEventData&) { OnPointerEnter(); }
void AnimatedSelectableController::OnPointerExit(engine::ui::PointerEventData&) { OnPointerExit(); }
void AnimatedSelectableController::OnSelect(engine::ui::BaseEventData&) { OnSelect(); }
void AnimatedSelectableController::OnDeselect(engine::ui::BaseEventData&) { OnDeselect(); }
void AnimatedSelectableController::OnSubmit(engine::ui::BaseEventData& eventData) {
    // Submit changes no state and plays nothing; it is only handed on when something is attached.
    if (!OnSubmitRaised.IsEmpty()) OnSubmitRaised(eventData);
}

void AnimatedSelectableController::PlayState(const engine::Ref<UIAnimationAsset>& animation) {
    if (!animation) return;
    // The sequence Play returns is not kept, so OnDisable completes only the show and hide
    // sequences, not the state animations.
    if (auto* rect = engine::ui::RectTransform::Of(gameObject())) animation->Play(rect, {}, false);
}

void AnimatedSelectableController::OnPointerDown() {
    PlayState(PressedAnimation);
    // The opposite lists go down before the own lists go up, so an object named in both ends up
    // active. No other state is consulted: an object shared with the selected lists is switched
    // off here too unless a pressed list names it.
    SetAll(ObjectsWhileReleased, false);
    SetAll(ObjectsWhileReleasedOverride, false);
    SetAll(ObjectsWhilePressed, true);
    SetAll(ObjectsWhilePressedOverride, true);
    OnPressed.Invoke();
    OnPressedOverride.Invoke();
}

void AnimatedSelectableController::OnPointerUp() {
    PlayState(ReleasedAnimation);
    SetAll(ObjectsWhilePressed, false);
    SetAll(ObjectsWhilePressedOverride, false);
    SetAll(ObjectsWhileReleased, true);
    SetAll(ObjectsWhileReleasedOverride, true);
    OnReleased.Invoke();
    OnReleasedOverride.Invoke();
}

void AnimatedSelectableController::OnPointerEnter() {
    IsHighlighted = true;
    PlayState(HighlightedAnimation);
    // A deselected control keeps up what it shows while deselected.
    DeactivateUnlessIn(ObjectsWhileUnHighlighted, !IsSelected, ObjectsWhileDeselected, ObjectsWhileDeselectedOverride);
    DeactivateUnlessIn(ObjectsWhileUnHighlightedOverride, !IsSelected, ObjectsWhileDeselected,
                       ObjectsWhileDeselectedOverride);
    SetAll(ObjectsWhileHighlighted, true);
    SetAll(ObjectsWhileHighlightedOverride, true);
    OnHighlighted.Invoke();
    OnHighlightedOverride.Invoke();
}

void AnimatedSelectableController::OnPointerExit() {
    IsHighlighted = false;
    PlayState(UnHighlightedAnimation);
    // A selected control keeps up what it also shows while selected. For example, a frame in both
    // the highlighted and selected lists survives the pointer leaving, and goes down at the later
    // OnDeselect, when IsHighlighted is already false.
    DeactivateUnlessIn(ObjectsWhileHighlighted, IsSelected, ObjectsWhileSelected, ObjectsWhileSelectedOverride);
    DeactivateUnlessIn(ObjectsWhileHighlightedOverride, IsSelected, ObjectsWhileSelected, ObjectsWhileSelectedOverride);
    SetAll(ObjectsWhileUnHighlighted, true);
    SetAll(ObjectsWhileUnHighlightedOverride, true);
    OnUnHighlighted.Invoke();
    OnUnHighlightedOverride.Invoke();
}

void AnimatedSelectableController::OnSelect() {
    IsSelected = true;
    PlayState(SelectedAnimation);
    // Without the pointer over it, the control is still in its unhighlighted look, so objects
    // shared with that look stay up.
    DeactivateUnlessIn(ObjectsWhileDeselected, !IsHighlighted, ObjectsWhileUnHighlighted,
                       ObjectsWhileUnHighlightedOverride);
    DeactivateUnlessIn(ObjectsWhileDeselectedOverride, !IsHighlighted, ObjectsWhileUnHighlighted,
                       ObjectsWhileUnHighlightedOverride);
    SetAll(ObjectsWhileSelected, true);
    SetAll(ObjectsWhileSelectedOverride, true);
    OnSelected.Invoke();
    OnSelectedOverride.Invoke();
}

void AnimatedSelectableController::OnDeselect() {
    IsSelected = false;
    PlayState(DeselectedAnimation);
    // The mirror case: while the pointer is still over the control, objects shared with the
    // highlighted lists outlive the selection.
    DeactivateUnlessIn(ObjectsWhileSelected, IsHighlighted, ObjectsWhileHighlighted, ObjectsWhileHighlightedOverride);
    DeactivateUnlessIn(ObjectsWhileSelectedOverride, IsHighlighted, ObjectsWhileHighlighted,
                       ObjectsWhileHighlightedOverride);
    SetAll(ObjectsWhileDeselected, true);
    SetAll(ObjectsWhileDeselectedOverride, true);
    OnDeselected.Invoke();
    OnDeselectedOverride.Invoke();
}

void AnimatedSelectableController::OnEnable() {
    FindSelectable();
    // OnDisable clears IsShown, so the show animation runs again on each enable that follows a
    // disable.
    if (!IsShown) Show();
    auto* eventSystem = engine::ui::EventSystem::current();
    // This compares with the event system's first selected object, not with whatever is selected
    // at the moment.
    if (eventSystem && eventSystem->firstSelectedGameObject() == gameObject()) {
        OnSelect();
    } else {
        // Deselecting comes first so that IsSelected is false when OnPointerExit decides what to
        // keep. If IsHighlighted is still true from before a disable, OnDeselect spares the shared
        // highlighted objects and OnPointerExit then takes them down. The events of all three
        // states are raised on the way.
        OnDeselect();
        OnPointerExit();
        OnPointerUp();
    }
}

void AnimatedSelectableController::OnDisable() {
    // The pressed and released lists are left out, so their objects keep the activity they had.
    for (const ObjectList* list : {&ObjectsWhileHighlighted, &ObjectsWhileUnHighlighted, &ObjectsWhileSelected,
                                   &ObjectsWhileDeselected, &ObjectsWhileHighlightedOverride,
                                   &ObjectsWhileUnHighlightedOverride, &ObjectsWhileSelectedOverride,
                                   &ObjectsWhileDeselectedOverride})
        SetAll(*list, false);
    // Stopping the coroutines also ends one that is still waiting for the TweenManager, which
    // could otherwise show or hide the control later.
    if (showCoroutine) StopCoroutine(showCoroutine);
    if (hideCoroutine) StopCoroutine(hideCoroutine);
    showCoroutine = {};
    hideCoroutine = {};
    for (auto* sequence : {&showSequence, &hideSequence}) {
        if (!*sequence) continue;
        // The sequence is moved out and the field emptied before completing, so anything Complete
        // sets off that comes back here finds nothing to complete a second time.
        auto running = std::move(*sequence);
        sequence->reset();
        if (running->IsActive()) running->Complete(true, true);
    }
    IsShown = false;
}

void AnimatedSelectableController::Select() {
    // The selected state is applied directly, so it takes effect even when the object has no
    // Selectable.
    OnSelect();
    if (auto* target = FindSelectable()) target->Select();
}

void AnimatedSelectableController::SetInteractable(bool shouldBeInteractable) {
    if (auto* target = FindSelectable()) target->SetInteractable(shouldBeInteractable);
    // The controller is switched off along with the Selectable, so a control made non-interactable
    // passes through OnDisable and loses its state objects; making it interactable again brings it
    // back through OnEnable.
    SetEnabled(shouldBeInteractable);
}

void AnimatedSelectableController::Show() {
    // Replaces only a pending show; a pending hide is left running, and the same holds the other
    // way round in Hide.
    if (showCoroutine) StopCoroutine(showCoroutine);
    showCoroutine = StartCoroutine(ShowRoutine());
}

void AnimatedSelectableController::Hide() {
    if (hideCoroutine) StopCoroutine(hideCoroutine);
    hideCoroutine = StartCoroutine(HideRoutine());
}

engine::Routine AnimatedSelectableController::ShowRoutine() {
    // A repeated Show on a shown control ends here without replaying the animation. Otherwise the
    // routine yields until the TweenManager exists, and IsShown stays false during that wait.
    if (IsShown) co_return;
    while (!Tweens::TweenManager::Inst()) co_yield nullptr;
    IsShown = true;
    IsShowing = true;
    gameObject()->SetActive(true);
    // Without an animation the duration stays 0, and IsShowing is still cleared through the same
    // delayed action.
    float duration = 0.0f;
    if (ShowAnimation) {
        duration = ShowAnimation->duration;
        showSequence = ShowAnimation->Play(engine::ui::RectTransform::Of(gameObject()), {}, false);
    }
    // The action runs later, when the controller may be gone, so it holds a reference it can test
    // instead of a bare this.
    engine::Ref<AnimatedSelectableController> self(this);
    Tweens::TweenUtils::DelayedAction(
        [self] {
            if (self) self->IsShowing = false;
        },
        gameObject(), duration);
}

engine::Routine AnimatedSelectableController::HideRoutine() {
    // Hiding a control that is not shown does nothing, so it does not deactivate the object
    // either.
    if (!IsShown) co_return;
    while (!Tweens::TweenManager::Inst()) co_yield nullptr;
    // Cleared when hiding starts, not when it ends, so a Show during the hide animation is not
    // turned away by ShowRoutine's first test.
    IsShown = false;
    IsHiding = true;
    float duration = 0.0f;
    if (HideAnimation) {
        duration = HideAnimation->duration;
        hideSequence = HideAnimation->Play(engine::ui::RectTransform::Of(gameObject()), {}, false);
    }
    engine::Ref<AnimatedSelectableController> self(this);
    Tweens::TweenUtils::DelayedAction(
        [self] {
            if (!self) return;
            self->IsHiding = false;
            // A Show in the meantime wins. With a hide lasting 0.3 s and a Show taking effect
            // after 0.1 s, IsShown is true again when this runs, and the object stays active.
            if (!self->IsShown && self->gameObject()) self->gameObject()->SetActive(false);
        },
        gameObject(), duration);
}

} // namespace KestrumGames::UI::Common
