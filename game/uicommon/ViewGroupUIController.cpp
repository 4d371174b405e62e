/*
 * Runs a set of views as one unit, tracking the current view, the views to go back to and the
 * group's claim to input focus. PushView and PopView change the screen and then call
 * SetCurrentView, which hands the new view navigation focus. ViewGroupManager reads the state of
 * the views to choose a group and calls back OnGroupFocussed or OnGroupUnFocussed, so a change
 * from nothing on screen to something, or back, has to be followed by UpdateCurrentFocus.
 */
#include "game/uicommon/ViewGroupUIController.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/FieldCodecs.h"
#include "game/uicommon/ViewGroupManager.h"
#include "game/uicommon/ViewUIController.h"
#include "game/uicommon/ViewUIReferenceAsset.h"

#include <algorithm>

namespace Orvane::UICommon {

namespace {
// A copy to walk: hiding a view can change the group's lists.
std::vector<KestrumGames::UI::Common::ViewUIController*> Live(const std::vector<engine::Ref<KestrumGames::UI::Common::ViewUIController>>& views) {
    std::vector<KestrumGames::UI::Common::ViewUIController*> out;
    for (const auto& view : views)
        if (auto* v = view.Get()) out.push_back(v);
    return out;
}
} // namespace

void ViewGroupUIController::Reflect(engine::FieldVisitor& v) {
    v("viewGroupUIReferenceAsset", viewGroupUIReferenceAsset);
    v("parentViewGroup", parentViewGroup);
    v("isInputFocusable", isInputFocusable);
    v("inputStealingPriority", inputStealingPriority);
    v("canvasGroup", canvasGroup);
    v("Views", Views);
}

void ViewGroupUIController::Awake() {
    // Without a canvas group, focus changes have nothing to switch here, and a
    // ViewScopedInputActionListener on one of the views skips its tests of the view.
    if (isInputFocusable && !canvasGroup)
        engine::Debug::LogError("This view group is input focusable, but does not have a CanvasGroup component!", this);
    if (!isInputFocusable && !parentViewGroup)
        engine::Debug::LogWarning("This view group is not input-focusable, but also doesn't have a parent set!", this);
    if (auto* handle = viewGroupUIReferenceAsset.Get()) handle->Register(this);
    for (auto* view : Live(Views)) view->RegisterGroupController(this);
}

void ViewGroupUIController::OnEnable() {
    // Registered first, so that the focus update inside SetCurrentView can already choose this
    // group. The first view in list order that is on screen then becomes current.
    if (isInputFocusable) ViewGroupManager::RegisterFocusableViewGroup(this);
    for (auto* view : Live(Views))
        if (view->IsShowingOrShown()) {
            SetCurrentView(view);
            break;
        }
}

void ViewGroupUIController::OnDisable() {
    if (isInputFocusable) ViewGroupManager::UnregisterFocusableViewGroup(this);
}

// Looks one level up only: focus held by a grandparent group does not count.
bool ViewGroupUIController::IsFocussed() const {
    auto* focus = ViewGroupManager::CurrentViewGroup();
    return focus == this || focus == parentViewGroup.Get();
}

// Null means no current view. A view outside the list is refused and the old one stays current.
void ViewGroupUIController::SetCurrentView(KestrumGames::UI::Common::ViewUIController* view) {
    if (view && std::find(Views.begin(), Views.end(), view) == Views.end()) {
        engine::Debug::LogError("View " + view->gameObject()->name() + " is not part of this view group!", gameObject());
        return;
    }
    auto* old = currentView.Get();
    currentView = view;
    if (view && view != old) view->TryTakeNavigationFocus();
    // Focus is decided again only when the group goes from no current view to one, or back;
    // swapping one view for another does not change its claim.
    if ((old == nullptr) != (view == nullptr)) ViewGroupManager::UpdateCurrentFocus();
}

void ViewGroupUIController::NotifyWillShow(KestrumGames::UI::Common::ViewUIController* viewThatWillShow) {
    for (auto* view : Live(Views)) {
        if (view == viewThatWillShow) continue;
        // Raised before the view's hide, and also for views that stay up;
        // ViewScopedInputActionListener falls silent on it.
        view->OnNextViewWillShow.Invoke();
        if (view->StartHideOnNextViewWillShow) view->Hide({}, false, true);
    }
}

void ViewGroupUIController::HideAllViews() {
    // Read before the hides, so that nothing they do to currentView can affect the test below.
    bool hadCurrent = currentView.Get() != nullptr;
    for (auto* view : Live(Views)) view->Hide();
    currentView = nullptr;
    if (hadCurrent) ViewGroupManager::UpdateCurrentFocus();
}

void ViewGroupUIController::HideAllViewsExcept(KestrumGames::UI::Common::ViewUIController* view) {
    // Unless the kept view was already current, the group ends with no current view; the kept one
    // is not made current here.
    bool notCurrent = view != currentView.Get();
    for (auto* other : Live(Views))
        if (other != view) other->Hide({}, false, true);
    if (notCurrent) {
        currentView = nullptr;
        ViewGroupManager::UpdateCurrentFocus();
    }
}

// With A current, pushing B leaves A in the history and B current; PopView then shows A again and
// the history is empty.
void ViewGroupUIController::PushView(KestrumGames::UI::Common::ViewUIController* view, Callback onComplete) {
    auto* previous = currentView.Get();
    if (previous) viewHistory.emplace_back(previous);
    view->Show(std::move(onComplete), false);
    SetCurrentView(view);
    if (!previous) ViewGroupManager::UpdateCurrentFocus();
}

void ViewGroupUIController::PopView(KestrumGames::UI::Common::ViewUIController* view, Callback onComplete) {
    // Views destroyed meanwhile cannot be returned to.
    while (!viewHistory.empty() && !viewHistory.back()) viewHistory.pop_back();
    // With nothing to return to, the given view hides and the group has no current view. Otherwise
    // the view argument is not used: the previous view is shown in its place, and onComplete goes
    // to that Show.
    if (viewHistory.empty()) {
        if (view) view->Hide(std::move(onComplete), false, false);
        SetCurrentView(nullptr);
        ViewGroupManager::UpdateCurrentFocus();
        return;
    }
    auto* previous = viewHistory.back().Get();
    viewHistory.pop_back();
    previous->Show(std::move(onComplete), true);
    SetCurrentView(previous);
}

// Drops only the oldest entry of the view: a history of A, B, A becomes B, A.
void ViewGroupUIController::RemoveFromStack(KestrumGames::UI::Common::ViewUIController* view) {
    auto it = std::find(viewHistory.begin(), viewHistory.end(), view);
    if (it != viewHistory.end()) viewHistory.erase(it);
}

void ViewGroupUIController::ReplaceView(KestrumGames::UI::Common::ViewUIController* oldView, KestrumGames::UI::Common::ViewUIController* newView) {
    // Tested before Show, which could change the current view.
    bool wasCurrent = currentView.Get() == oldView;
    if (oldView->IsShown) {
        // The old view stays up until the new one has shown; the Ref lets the callback skip it if
        // it was destroyed by then.
        engine::Ref<KestrumGames::UI::Common::ViewUIController> old(oldView);
        newView->Show(
            [old] {
                if (old) old->Hide();
            },
            false);
    } else {
        // An old view waiting in the history gives its place to the new one, so nothing shows now
        // but a later PopView returns to the new view.
        auto it = std::find(viewHistory.begin(), viewHistory.end(), oldView);
        if (it != viewHistory.end())
            *it = newView;
        else
            oldView->Hide();
    }
    if (wasCurrent) SetCurrentView(newView);
}

// Null excludes nothing, since destroyed entries are passed over before the comparison.
bool ViewGroupUIController::HasViewShowing() const { return HasViewShowingExcept(nullptr); }
bool ViewGroupUIController::HasViewShowingExcept(const KestrumGames::UI::Common::ViewUIController* view) const {
    for (const auto& v : Views)
        if (v && v.Get() != view && v->IsShowing) return true;
    return false;
}
bool ViewGroupUIController::HasViewShowingOrShown() const { return HasViewShowingOrShownExcept(nullptr); }
bool ViewGroupUIController::HasViewShowingOrShownExcept(const KestrumGames::UI::Common::ViewUIController* view) const {
    for (const auto& v : Views)
        if (v && v.Get() != view && v->IsShowingOrShown()) return true;
    return false;
}

void ViewGroupUIController::OnGroupFocussed() {
    // Made interactable first, so the view takes navigation focus in a group that already accepts
    // input.
    if (canvasGroup) canvasGroup->SetInteractable(true);
    if (auto* view = currentView.Get()) view->TryTakeNavigationFocus();
    OnGroupGainedInputFocus.Invoke();
}

void ViewGroupUIController::OnGroupUnFocussed() {
    // currentView is left alone, so the same view can take navigation focus when the group gets
    // focus back.
    if (canvasGroup) canvasGroup->SetInteractable(false);
    OnGroupLostInputFocus.Invoke();
}

} // namespace Orvane::UICommon
