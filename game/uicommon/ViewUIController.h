#pragma once
// A view: a screen, panel, tab, tooltip or popup that shows and hides itself with
// optional presets, raises its events at fixed points, mirrors its state into observable
// variables, places the shared scrim behind itself and drives header views.
//
// States (IsShowing, IsShown, IsHiding): Hidden (-,-,-); Show pending (+,-,-) inside an
// animated Show until the sequence's first step; Showing (+,+,-); Shown (-,+,-);
// Hiding (-,-,+). A show asked for while hiding completes the hide first; a hide asked
// for while showing completes the show first. Listeners may reverse a transition from
// its will-events: an instant show or a hide without preset then stops short, without
// running its callback (the async forms then answer false).
//
// Input focus is recomputed at the end of every Hide, so focus leaves a view when its
// hide starts; the view group manager applies it in its next frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/async/Task.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "framework/tweens/Sequence.h"
#include "framework/ui/UIAnimationAsset.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvane::UICommon {
class ViewGroupUIController;
class ViewHeaderUIController;
class ViewUIReferenceAsset;
class ViewUIScrim;
}

namespace KestrumGames::UI::Common {


class ViewUIController : public engine::Behaviour {
    ENGINE_COMPONENT(ViewUIController)
public:
    using Callback = engine::Action<>;
    void Reflect(engine::FieldVisitor& v) override;
    // Show and Hide, for designer-bound events.
    void Methods(engine::MethodList& m) override;

    // The one scrim of the world, or none.
    static Orvane::UICommon::ViewUIScrim* Scrim();
    static void SetScrim(Orvane::UICommon::ViewUIScrim* scrim);

    engine::Ref<Orvane::UICommon::ViewUIReferenceAsset> viewUIReferenceAsset;
    std::vector<engine::Ref<Orvane::UICommon::ViewUIReferenceAsset>> visibilityLinkedViews;
    engine::EventList<> OnWillShow, OnDidShow, OnNextViewWillShow, OnWillHide, OnDidHide;
    engine::Ref<UIAnimationAsset> ShowAnimation, HideAnimation;
    bool StartHideOnNextViewWillShow = false;
    engine::Ref<Atoms::BoolAtomVariable> ViewIsShowing, ViewIsFullyShown;
    bool DefaultStateIsShown = true;
    bool IsShowing = false;
    bool IsShown = false;
    bool IsHiding = false;
    bool StartDisabled = false;
    bool HardDisable = false;
    std::shared_ptr<Tweens::Sequence> activeSequence;
    std::vector<engine::Ref<Orvane::UICommon::ViewHeaderUIController>> headerUIControllers;
    std::string AnalyticsName;
    bool UseScrim = false;
    engine::Ref<engine::GameObject> firstSelectedSelectable;

    Orvane::UICommon::ViewGroupUIController* GroupUIController() const { return groupUIController.Get(); }

    bool IsShowingOrShown() const { return (IsShowing || IsShown) && !IsHiding; }
    bool IsHidden() const { return !IsShowing && !IsShown && !IsHiding; }
    bool IsHiddenOrHiding() const { return !IsShowingOrShown() && !IsShowing; }
    bool IsAnimating() const { return (activeSequence && activeSequence->IsActive()) || IsShowing || IsHiding; }

    void Show() { Show({}, false); }
    void Show(Callback onComplete, bool instant);
    // True once shown; false when the show was refused or cut short.
    engine::Task<bool> ShowAsync(bool instant);
    void Hide() { Hide({}, false, false); }
    void Hide(Callback onComplete, bool isImmediate, bool skipGroup);
    // True once hidden; false when a listener showed the view again.
    engine::Task<bool> HideAsync(bool instant);
    void HideImmediate();
    void Toggle();
    void CompleteAnimating();

    void Push() { Push({}); }
    void Push(Callback onComplete);
    void Pop() { Pop({}); }
    void Pop(Callback onComplete);
    void ReplaceViewInStack(ViewUIController* view);

    void RegisterGroupController(Orvane::UICommon::ViewGroupUIController* newController);
    void RegisterHeaderController(Orvane::UICommon::ViewHeaderUIController* header);
    void SetupAssetReference();
    void TryTakeNavigationFocus();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The per-frame step; the popup controllers run it first in theirs.
    void Update() override;

private:
    void ShowInternal(Callback onComplete, Callback onSkipped, bool instant);
    void HideInternal(Callback onComplete, Callback onSkipped, bool isImmediate, bool skipGroup);
    void OnShow(bool instant);
    void OnShowFinished(const Callback& onComplete, const Callback& onSkipped, const Tweens::Sequence* sequence);
    // Answers whether the hide ran its course (the view was not shown again meanwhile).
    bool OnHideFinished();
    static void SetAtom(const engine::Ref<Atoms::BoolAtomVariable>& atom, bool value);

    engine::Ref<Orvane::UICommon::ViewGroupUIController> groupUIController;
};

} // namespace KestrumGames::UI::Common
