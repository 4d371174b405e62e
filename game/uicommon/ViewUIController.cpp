/*
 * Takes a view through showing and hiding, either along an animation sequence or at once. The
 * public calls funnel into ShowInternal and HideInternal; OnShow marks the view shown, and
 * OnShowFinished or OnHideFinished closes an animated transition. The later stages recheck
 * IsShown, because listeners called in between may reverse the transition, and the result picks
 * the complete or the skipped callback. activeSequence holds the running animation, which an
 * opposite transition completes before starting its own. Group, headers, scrim, atoms and focus
 * are updated at fixed points along the way.
 */
#include "game/uicommon/ViewUIController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/log/Log.h"
#include "engine/core/FieldCodecs.h"
#include "engine/base/WorldLocal.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/tweens/TweenExtensions.h"
#include "game/uicommon/ViewGroupManager.h"
#include "game/uicommon/ViewGroupUIController.h"
#include "game/uicommon/ViewHeaderUIController.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "game/uicommon/ViewUIScrim.h"

#include <exception>

namespace KestrumGames::UI::Common {

namespace {

// Holding the scrim through a Ref lets a destroyed one read as none, so users of Scrim() only have
// to test for null.
struct ScrimSlot {
    engine::Ref<Orvane::UICommon::ViewUIScrim> scrim;
};

void Run(const engine::Action<>& callback) {
    if (callback) callback();
}

} // namespace

Orvane::UICommon::ViewUIScrim* ViewUIController::Scrim() { return engine::WorldStatic<ScrimSlot>().scrim.Get(); }
void ViewUIController::SetScrim(Orvane::UICommon::ViewUIScrim* scrim) { engine::WorldStatic<ScrimSlot>().scrim = scrim; }

// The state flags and activeSequence are not visited: OnEnable derives IsShown from
// DefaultStateIsShown and the transitions maintain the rest.
void ViewUIController::Reflect(engine::FieldVisitor& v) {
    v("viewUIReferenceAsset", viewUIReferenceAsset);
    v("visibilityLinkedViews", visibilityLinkedViews);
    v("ShowAnimation", ShowAnimation);
    v("HideAnimation", HideAnimation);
    v("StartHideOnNextViewWillShow", StartHideOnNextViewWillShow);
    v("ViewIsShowing", ViewIsShowing);
    v("ViewIsFullyShown", ViewIsFullyShown);
    v("DefaultStateIsShown", DefaultStateIsShown);
    v("StartDisabled", StartDisabled);
    v("HardDisable", HardDisable);
    v("AnalyticsName", AnalyticsName);
    v("UseScrim", UseScrim);
    v("firstSelectedSelectable", firstSelectedSelectable);
    v("OnWillShow", OnWillShow);
    v("OnDidShow", OnDidShow);
    v("OnWillHide", OnWillHide);
    v("OnDidHide", OnDidHide);
}

void ViewUIController::SetAtom(const engine::Ref<Atoms::BoolAtomVariable>& atom, bool value) {
    if (atom) atom->SetValue(value, true);
}

void ViewUIController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    // The casts pick the overloads without parameters, as the bare names Show and Hide would be
    // ambiguous.
    m("Show", static_cast<void (ViewUIController::*)()>(&ViewUIController::Show));
    m("Hide", static_cast<void (ViewUIController::*)()>(&ViewUIController::Hide));
}

void ViewUIController::Awake() {
    // Registration comes before the deactivation below, so a view that starts disabled can still
    // be shown through its handle.
    SetupAssetReference();
    if (StartDisabled) gameObject()->SetActive(false);
}

// Enabling resets the state to the default without raising events or pushing the scrim. OnShow
// also activates the object, which is why it sets IsShown only afterwards.
void ViewUIController::OnEnable() {
    IsShown = DefaultStateIsShown;
    SetAtom(ViewIsFullyShown, IsShown);
    SetAtom(ViewIsShowing, IsShown);
    IsHiding = false;
    if (IsShown && GroupUIController()) GroupUIController()->SetCurrentView(this);
}

void ViewUIController::OnDisable() {
    SetAtom(ViewIsFullyShown, false);
    SetAtom(ViewIsShowing, false);
}

void ViewUIController::OnDestroy() {
    if (auto* handle = viewUIReferenceAsset.Get()) handle->Unregister(this);
}

// Hides this view once none of its linked views is showing or shown. A linked view that is hiding
// no longer counts, so both go together; an empty handle does not count either. With two links,
// one shown is enough to stay up. An empty list means no link at all, not a reason to hide.
void ViewUIController::Update() {
    if (!IsShowingOrShown() || visibilityLinkedViews.empty()) return;
    for (const auto& linked : visibilityLinkedViews)
        if (linked && linked->IsShowingOrShown()) return;
    Hide();
}

void ViewUIController::SetupAssetReference() {
    if (auto* handle = viewUIReferenceAsset.Get()) handle->Register(this);
}

// Registers with the handle as well, so a view the group knows is reachable even if its own Awake
// has not run.
void ViewUIController::RegisterGroupController(Orvane::UICommon::ViewGroupUIController* newController) {
    SetupAssetReference();
    groupUIController = newController;
}

// Duplicates are not filtered: a header registered twice is notified twice.
void ViewUIController::RegisterHeaderController(Orvane::UICommon::ViewHeaderUIController* header) {
    headerUIControllers.emplace_back(header);
}

void ViewUIController::Show(Callback onComplete, bool instant) { ShowInternal(std::move(onComplete), {}, instant); }

// The source is shared by both callbacks because an animated show ends after this call has
// returned. A view already shown answers true, a HardDisable view false.
engine::Task<bool> ViewUIController::ShowAsync(bool instant) {
    auto source = std::make_shared<engine::TaskCompletionSource<bool>>();
    ShowInternal([source] { source->TrySetResult(true); }, [source] { source->TrySetResult(false); }, instant);
    return source->Task();
}

void ViewUIController::ShowInternal(Callback onComplete, Callback onSkipped, bool instant) {
    if (HardDisable) {
        Run(onSkipped);
        return;
    }
    // The group hears of every request that HardDisable lets through, even when the view turns out
    // to be shown already.
    if (auto* group = GroupUIController()) group->NotifyWillShow(this);
    if (IsShown) {
        Run(onComplete);
        return;
    }
    // A hide still animating ends here, so its finish deactivates the object and pops the scrim
    // before the new show begins rather than in the middle of it.
    if (activeSequence && activeSequence->IsActive()) activeSequence->Complete(true, true);

    if (ShowAnimation && !instant) {
        IsShowing = true;
        if (auto* group = GroupUIController()) group->SetCurrentView(this);
        // The group may have lost the focus while this, its current view, hid: showing it again
        // must give it back, as hiding took it.
        Orvane::UICommon::ViewGroupManager::UpdateCurrentFocus();
        engine::Ref<ViewUIController> self(this);
        // The finish callback must recognise its own sequence, which exists only after Play
        // returns, so the pointer is filled in later through this holder. It is only compared,
        // never dereferenced, and does not keep the sequence alive.
        auto holder = std::make_shared<const Tweens::Sequence*>(nullptr);
        auto sequence = ShowAnimation->Play(
            engine::ui::RectTransform::Of(gameObject()),
            [self, onComplete, onSkipped, holder] {
                if (self) self->OnShowFinished(onComplete, onSkipped, *holder);
            },
            true);
        *holder = sequence.get();
        activeSequence = sequence;
        // OnShow is prepended before the sequence is started, so the object is active and
        // OnWillShow has been raised before the animation moves anything. Until then only
        // IsShowing is set.
        Tweens::TweenExtensions::PrependCallback(sequence, [self, instant] {
            if (self) self->OnShow(instant);
        });
        sequence->Play(true);
        return;
    }

    OnShow(instant);
    // OnShow sets IsShown, so false here means that a listener hid the view again during the call.
    if (!IsShown) {
        Run(onSkipped);
        return;
    }
    OnDidShow.Invoke();
    if (auto* group = GroupUIController()) {
        group->SetCurrentView(this);
        group->HideAllViewsExcept(this);
    }
    Orvane::UICommon::ViewGroupManager::UpdateCurrentFocus();
    SetAtom(ViewIsShowing, true);
    SetAtom(ViewIsFullyShown, true);
    Run(onComplete);
}

// The part common to animated and instant shows: activates the object, raises OnWillShow, then
// pushes the scrim and tells the headers.
void ViewUIController::OnShow(bool instant) {
    if (gameObject()->IsAlive()) {
        try {
            gameObject()->SetActive(true);
        } catch (...) {
            // The log names the view, and the rethrow leaves before IsShown is set here or
            // OnWillShow is raised.
            engine::Debug::LogError("ViewUIController::Show - Error showing view: " + gameObject()->name(), this);
            throw;
        }
    }
    IsShown = true;
    // A view becoming visible is no longer on its way out.
    IsHiding = false;
    OnWillShow.Invoke();
    // A will-show listener that hid the view again takes it off screen: it asks for no
    // scrim and keeps no header up.
    if (!IsShown) return;
    if (auto* scrim = Scrim(); scrim && UseScrim) scrim->Push(transform());
    // Looping over a copy keeps the iteration valid if a header registers another one while being
    // notified.
    auto headers = headerUIControllers;
    for (const auto& header : headers)
        if (header) header->NotifyShow(this, instant);
}

void ViewUIController::OnShowFinished(const Callback& onComplete, const Callback& onSkipped,
                                      const Tweens::Sequence* sequence) {
    // Only the sequence that is still the active one is cleared, so a late finish cannot drop a
    // newer animation. Clearing it first also keeps a listener's Hide from completing this same
    // sequence again.
    if (activeSequence.get() == sequence) activeSequence.reset();
    if (!IsShown) {
        Run(onSkipped);
        return;
    }
    OnDidShow.Invoke();
    auto headers = headerUIControllers;
    for (const auto& header : headers)
        if (header) header->NotifyDidShow(this);
    // The other views are asked to hide only now that this one has fully arrived. IsShowing stays
    // true until the end, so OnDidShow listeners still see the view as animating.
    if (auto* group = GroupUIController()) group->HideAllViewsExcept(this);
    SetAtom(ViewIsShowing, true);
    SetAtom(ViewIsFullyShown, true);
    IsShowing = false;
    Run(onComplete);
}

void ViewUIController::Hide(Callback onComplete, bool isImmediate, bool skipGroup) {
    HideInternal(std::move(onComplete), {}, isImmediate, skipGroup);
}

engine::Task<bool> ViewUIController::HideAsync(bool instant) {
    auto source = std::make_shared<engine::TaskCompletionSource<bool>>();
    HideInternal([source] { source->TrySetResult(true); }, [source] { source->TrySetResult(false); }, instant, false);
    return source->Task();
}

void ViewUIController::HideInternal(Callback onComplete, Callback onSkipped, bool isImmediate, bool skipGroup) {
    // A view that is already hiding has both flags cleared and lands here too: its callback runs
    // at once and the running animation is left alone. HideImmediate handles that case separately.
    if (!IsShown && !IsShowing) {
        if (!skipGroup)
            if (auto* group = GroupUIController()) group->RemoveFromStack(this);
        Run(onComplete);
        Orvane::UICommon::ViewGroupManager::UpdateCurrentFocus();
        return;
    }
    if (activeSequence && activeSequence->IsActive()) activeSequence->Complete(true, true);

    IsShowing = false;
    IsShown = false;
    IsHiding = true;
    // Only the fully-shown atom drops at the start; ViewIsShowing stays as it is until
    // OnHideFinished, so observers can tell a view on its way out from one that is gone.
    SetAtom(ViewIsFullyShown, false);
    OnWillHide.Invoke();
    auto headers = headerUIControllers;
    for (const auto& header : headers)
        if (header) header->NotifyHide(this);

    if (HideAnimation) {
        engine::Ref<ViewUIController> self(this);
        auto holder = std::make_shared<const Tweens::Sequence*>(nullptr);
        auto sequence = HideAnimation->Play(
            engine::ui::RectTransform::Of(gameObject()),
            [self, onComplete, onSkipped, holder] {
                if (!self) return;
                if (self->activeSequence.get() == *holder) self->activeSequence.reset();
                Run(self->OnHideFinished() ? onComplete : onSkipped);
            },
            false);
        *holder = sequence.get();
        activeSequence = sequence;
        // Completing comes after activeSequence and the holder are set, so the finish callback
        // finds its own sequence and clears it.
        if (isImmediate) sequence->Complete(true, true);
        Orvane::UICommon::ViewGroupManager::UpdateCurrentFocus();
        return;
    }

    // IsShown was cleared above, so true here means a listener or header showed the view again; it
    // stays up.
    if (IsShown) {
        Run(onSkipped);
        Orvane::UICommon::ViewGroupManager::UpdateCurrentFocus();
        return;
    }
    OnHideFinished();
    // The callback runs before the focus is recomputed, so a view it shows is taken into account.
    Run(onComplete);
    Orvane::UICommon::ViewGroupManager::UpdateCurrentFocus();
}

// OnDidHide is raised while the object is still active; deactivation, the atom and the scrim's Pop
// follow. A view shown again in the meantime keeps all of these untouched.
bool ViewUIController::OnHideFinished() {
    if (IsShown) return false;
    OnDidHide.Invoke();
    if (gameObject()->IsAlive()) gameObject()->SetActive(false);
    SetAtom(ViewIsShowing, false);
    IsHiding = false;
    if (auto* scrim = Scrim(); UseScrim && scrim) scrim->Pop(transform());
    return true;
}

// A plain Hide on a view that is already hiding would return early and let the animation play on,
// so the running sequence is completed directly.
void ViewUIController::HideImmediate() {
    if (IsHiding && activeSequence && activeSequence->IsActive()) {
        activeSequence->Complete(true, true);
        return;
    }
    Hide({}, true, false);
}

// A view that is hiding has IsShown false, so toggling it shows it again.
void ViewUIController::Toggle() {
    if (IsShown)
        Hide();
    else
        Show();
}

// Brings a running show or hide to its end and starts no transition itself.
void ViewUIController::CompleteAnimating() {
    if (activeSequence && activeSequence->IsActive()) activeSequence->Complete(true, true);
}

void ViewUIController::Push(Callback onComplete) {
    auto* group = GroupUIController();
    if (!group) {
        engine::Debug::LogError("ViewUIController: Push called but no group controller is registered!", this);
        return;
    }
    // Any view showing in the group makes the push a silent no-op: onComplete is dropped, just as
    // when no group is registered.
    if (group->HasViewShowing()) return;
    group->PushView(this, std::move(onComplete));
}

void ViewUIController::Pop(Callback onComplete) {
    auto* group = GroupUIController();
    if (!group) {
        engine::Debug::LogError("ViewUIController: Pop called but no group controller is registered!", this);
        return;
    }
    group->PopView(this, std::move(onComplete));
}

void ViewUIController::ReplaceViewInStack(ViewUIController* view) {
    if (auto* group = GroupUIController(); group && view) group->ReplaceView(this, view);
}

// Selection moves only when the view's group has the focus, so a view in another group cannot pull
// navigation away from the current one.
void ViewUIController::TryTakeNavigationFocus() {
    auto* eventSystem = engine::ui::EventSystem::current();
    auto* group = GroupUIController();
    if (!eventSystem || !firstSelectedSelectable || !group || !group->IsFocussed()) return;
    auto* control = firstSelectedSelectable.Get();
    engine::Debug::Log("View " + gameObject()->name() + " has taken input focus. First selected: " + control->name(),
                       this);
    eventSystem->SetFirstSelectedGameObject(control);
    eventSystem->SetSelectedGameObject(control);
}

} // namespace KestrumGames::UI::Common
