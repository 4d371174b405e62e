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

class ViewGroupUIReferenceAsset;
class ViewUIController;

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
    std::vector<engine::Ref<ViewUIController>> Views;
    std::vector<engine::Ref<ViewUIController>> viewHistory;
    engine::EventList<> OnGroupLostInputFocus, OnGroupGainedInputFocus;
    engine::Ref<ViewUIController> currentView;

    // This group, or its parent, holds focus (with no focus group and no parent, too).
    bool IsFocussed() const;

    void SetCurrentView(ViewUIController* view);
    void NotifyWillShow(ViewUIController* viewThatWillShow);
    void HideAllViews();
    void HideAllViewsExcept(ViewUIController* view);
    void PushView(ViewUIController* view, Callback onComplete);
    void PopView(ViewUIController* view, Callback onComplete);
    void RemoveFromStack(ViewUIController* view);
    void ReplaceView(ViewUIController* oldView, ViewUIController* newView);

    bool HasViewShowing() const;
    bool HasViewShowingExcept(const ViewUIController* view) const;
    bool HasViewShowingOrShown() const;
    bool HasViewShowingOrShownExcept(const ViewUIController* view) const;

    void OnGroupFocussed();
    void OnGroupUnFocussed();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace KestrumGames::UI::Common
