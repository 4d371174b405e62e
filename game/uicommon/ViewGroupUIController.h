#pragma once
// A set of views that replace each other: once one has shown, the others hide. It keeps
// a back stack for push and pop, and takes part in input focus: while it holds focus its
// canvas group is interactable and its current view takes navigation focus.
#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"

#include <vector>

namespace KestrumGames::UI::Common {
class ViewUIController;
}

namespace Orvane::UICommon {

class ViewGroupUIReferenceAsset;

class ViewGroupUIController : public engine::Behaviour {
    ENGINE_COMPONENT(ViewGroupUIController)
public:
    using Callback = engine::Action<>;
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<ViewGroupUIReferenceAsset> viewGroupUIReferenceAsset;
    engine::Ref<ViewGroupUIController> parentViewGroup;
    bool isInputFocusable = false;
    int inputStealingPriority = 0;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    std::vector<engine::Ref<KestrumGames::UI::Common::ViewUIController>> Views;
    std::vector<engine::Ref<KestrumGames::UI::Common::ViewUIController>> viewHistory;
    engine::EventList<> OnGroupLostInputFocus, OnGroupGainedInputFocus;
    engine::Ref<KestrumGames::UI::Common::ViewUIController> currentView;

    // This group, or its parent, holds focus (with no focus group and no parent, too).
    bool IsFocussed() const;

    void SetCurrentView(KestrumGames::UI::Common::ViewUIController* view);
    void NotifyWillShow(KestrumGames::UI::Common::ViewUIController* viewThatWillShow);
    void HideAllViews();
    void HideAllViewsExcept(KestrumGames::UI::Common::ViewUIController* view);
    void PushView(KestrumGames::UI::Common::ViewUIController* view, Callback onComplete);
    void PopView(KestrumGames::UI::Common::ViewUIController* view, Callback onComplete);
    void RemoveFromStack(KestrumGames::UI::Common::ViewUIController* view);
    void ReplaceView(KestrumGames::UI::Common::ViewUIController* oldView, KestrumGames::UI::Common::ViewUIController* newView);

    bool HasViewShowing() const;
    bool HasViewShowingExcept(const KestrumGames::UI::Common::ViewUIController* view) const;
    bool HasViewShowingOrShown() const;
    bool HasViewShowingOrShownExcept(const KestrumGames::UI::Common::ViewUIController* view) const;

    void OnGroupFocussed();
    void OnGroupUnFocussed();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Orvane::UICommon
