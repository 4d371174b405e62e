/*
 * Checks how views, their groups and the group manager share the screen and the input focus.
 * Showing or hiding a view makes the manager choose the current group at once, by priority among
 * groups with a view on screen, but the groups feel it in the manager's next frame, so many checks
 * come in pairs around a Frame call. Within a group, push and pop move views between the current
 * view and the back stack. Input listeners tied to a view depend on both: the view must be fully
 * shown and its group focused.
 */
#include "ViewFixture.h"

#include "engine/input/InputAction.h"
#include "game/input/InputGuards.h"
#include "game/input/InputManager.h"
#include "game/uicommon/ViewScopedInputActionListener.h"

#include <gtest/gtest.h>

using namespace KestrumGames::UI::Common;
using namespace Orvane::UICommon;
using engine::GameObject;

namespace {

// Adds an input action to the view fixture, so tests can raise its events without a device.
class ViewGroups : public uicommon_test::ViewFixture {
protected:
    // Outlives the world's shutdown, in which listeners let go of it.
    engine::input::InputAction action{"Submit", engine::input::InputActionType::Button};
};

TEST_F(ViewGroups, FocusGoesToTheHighestGroupOnScreenAndIsAppliedOneFrameLater) {
    auto* low = MakeGroup("Low", true, 1);
    auto* lowView = MakeView("LowView", low);
    auto* high = MakeGroup("High", true, 5);
    auto* highView = MakeView("HighView", high, 0, 0.2f);
    auto* child = MakeGroup("Child", false);
    // This group is not focusable and has no canvas group; it takes its focus state from the
    // parent set here.
    child->parentViewGroup = high;
    for (auto* g : {low, high, child}) Activate(g);
    int lowGained = 0;
    low->OnGroupGainedInputFocus.AddListener(engine::Unowned([&] { ++lowGained; }));

    lowView->Show({}, true);
    // Low was chosen a moment ago, but High replaces it before a frame has run. Low therefore
    // never gets its gained event from this, and the count starts from 0.
    highView->Show({}, true);
    EXPECT_EQ(ViewGroupManager::CurrentViewGroup(), high) << "decided at once";
    Frame();
    EXPECT_TRUE(high->canvasGroup->interactable());
    EXPECT_TRUE(child->IsFocussed()) << "a group without focus of its own follows its parent";
    EXPECT_FALSE(low->IsFocussed());

    highView->Hide(); // focus leaves as the hide starts
    EXPECT_TRUE(highView->IsHiding);
    EXPECT_EQ(ViewGroupManager::CurrentViewGroup(), low);
    EXPECT_TRUE(high->canvasGroup->interactable()) << "applied in the manager's next frame";
    // The choice has already moved to Low, but the event waits until the focus is applied.
    EXPECT_EQ(lowGained, 0);
    Frame();
    EXPECT_FALSE(high->canvasGroup->interactable());
    EXPECT_TRUE(low->canvasGroup->interactable());
    EXPECT_EQ(lowGained, 1);
    EXPECT_FALSE(child->IsFocussed());
}

TEST_F(ViewGroups, PushKeepsTheBackStackAndPopShowsThePreviousViewInstantly) {
    auto* group = MakeGroup("Menu", true);
    // Home has no hide animation and Options has one, which decides how they leave the screen
    // further down.
    auto* home = MakeView("Home", group, 0.1f);
    auto* options = MakeView("Options", group, 0.1f, 0.1f);
    Activate(group);
    home->Push();
    Frames(10);
    ASSERT_TRUE(home->IsShown);

    options->Push();
    home->Push(); // dropped: a view of the group is still animating in
    Frames(10);
    EXPECT_TRUE(options->IsShown);
    EXPECT_FALSE(home->IsShown) << "hidden when the pushed view finished showing";
    // Pushing Options put Home on the stack. When Options has finished showing, Home is hidden,
    // and that hide must not remove the entry, or Pop would have nothing to go back to.
    ASSERT_EQ(group->viewHistory.size(), 1u) << "that hide keeps the back stack";
    EXPECT_EQ(group->viewHistory[0].Get(), home);
    EXPECT_EQ(group->currentView.Get(), options);

    trace.Clear();
    // Takes Home off the stack and makes it current without waiting for the hide of Options, so
    // both are on screen for a while.
    options->Pop();
    EXPECT_TRUE(home->IsShown) << "shown instantly despite its animation";
    EXPECT_FALSE(home->IsShowing);
    EXPECT_TRUE(options->IsHiding) << "the top view leaves with its own hide animation";
    EXPECT_TRUE(group->viewHistory.empty());
    EXPECT_EQ(group->currentView.Get(), home);

    bool done = false;
    // The stack is empty now, so popping the last view leaves the group without a current view.
    home->Pop([&] { done = true; });
    // Without a hide animation the view may already be hidden at this point, so either state is
    // accepted.
    EXPECT_TRUE(home->IsHiding || home->IsHidden());
    EXPECT_EQ(group->currentView.Get(), nullptr);
    Frames(10);
    EXPECT_TRUE(done);
}

TEST_F(ViewGroups, HidingAHiddenViewLeavesTheBackStackUnlessSkipGroup) {
    auto* group = MakeGroup("Menu", true);
    auto* a = MakeView("A", group);
    auto* b = MakeView("B", group);
    Activate(group);
    // Written by hand with A twice, because the order left afterwards shows which entry was
    // removed.
    group->viewHistory = {a, b, a};
    bool done = false;
    // With the last argument set, the group is left out of it: the callback runs but the stack
    // keeps its three entries.
    a->Hide([&] { done = true; }, false, true);
    EXPECT_TRUE(done);
    EXPECT_EQ(group->viewHistory.size(), 3u);
    a->Hide();
    ASSERT_EQ(group->viewHistory.size(), 2u);
    // Removing the first A leaves B, A. Removing the last one would leave A, B, which has the same
    // size, so the front entry is checked too.
    EXPECT_EQ(group->viewHistory[0].Get(), b) << "the first occurrence goes";
}

TEST_F(ViewGroups, ShowingAViewNotifiesTheOthersAndHidesThoseThatAskForIt) {
    auto* group = MakeGroup("Tabs", true);
    auto* a = MakeView("A", group);
    auto* b = MakeView("B", group);
    auto* c = MakeView("C", group);
    Activate(group);
    a->Show({}, true);
    b->Show({}, true); // hides A
    // C is hidden already, so this flag must not add a hide event to the trace.
    c->StartHideOnNextViewWillShow = true;
    trace.Clear();
    bool ran = false;
    b->Show([&] { ran = true; }, true); // already shown: only the notice and the callback
    // The notice goes to the other views in the order they were added, even to hidden ones. B
    // itself gets none, and it raises no show events again.
    EXPECT_EQ(trace.Joined(), "A:NextViewWillShow C:NextViewWillShow");
    EXPECT_TRUE(ran);
}

// The popup group shows one view again and again: each showing gives the group the focus back.
TEST_F(ViewGroups, AViewShownAgainAfterHidingGivesItsGroupTheFocusBack) {
    auto* group = MakeGroup("Popups", true, 5);
    auto* view = MakeView("Popup", group, 0.1f, 0.1f);
    Activate(group);
    // The second round is the real check: the focus given up in the first must not keep the group
    // from getting it again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        view->Show();
        Frames(10);
        EXPECT_TRUE(group->IsFocussed());
        EXPECT_TRUE(group->canvasGroup->interactable());
        view->Hide();
        Frames(10);
        EXPECT_FALSE(group->canvasGroup->interactable());
    }
}

TEST_F(ViewGroups, RegisteringAGroupTwiceWarnsAndKeepsOneEntry) {
    auto* group = MakeGroup("Menu", true);
    Activate(group);
    // Activating the group has already registered it, so this is the second registration.
    ViewGroupManager::RegisterFocusableViewGroup(group);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "A view group was registered multiple times! Menu"));
    EXPECT_EQ(manager->viewGroupFocusStack.size(), 1u);
    // Deactivating takes the group off the stack. A single removal empties it, so no duplicate was
    // left behind.
    group->gameObject()->SetActive(false);
    EXPECT_TRUE(manager->viewGroupFocusStack.empty());
}

TEST_F(ViewGroups, ScopedListenerFiresOnlyForAFullyShownViewOfTheFocusedGroup) {
    auto* low = MakeGroup("Low", true, 1);
    auto* view = MakeView("View", low, 0.1f);
    auto* high = MakeGroup("High", true, 2);
    auto* popup = MakeView("Popup", high);
    Activate(low);
    Activate(high);
    auto* go = Plain("Listener");
    // Kept inactive until the view and the action are set, because the listener subscribes when it
    // is enabled.
    go->SetActive(false);
    auto* listener = go->AddComponent<ViewScopedInputActionListener>();
    listener->view = view;
    listener->inputAction = &action;
    int performed = 0, released = 0;
    listener->onInputActionPerformed.AddListener(engine::Unowned([&] { ++performed; }));
    listener->onInputActionReleased.AddListener(engine::Unowned([&] { ++released; }));
    go->SetActive(true);
    auto perform = [&] { action.performed.Invoke({}); };

    view->Show();
    Frame();
    perform();
    // The group has the focus already, so the 0.1 s show animation is what holds the action back.
    EXPECT_EQ(performed, 0) << "still animating in";
    Frames(10);
    perform();
    EXPECT_EQ(performed, 1);

    Orvane::Input::InputGuards::SetViewScopedInputsBlocked(true);
    perform();
    EXPECT_EQ(performed, 1) << "blocked while a slider is edited";
    Orvane::Input::InputGuards::SetViewScopedInputsBlocked(false);

    popup->Show({}, true);
    // Lets the focus move to the popup's group before the action is raised.
    Frame();
    perform();
    action.canceled.Invoke({});
    EXPECT_EQ(performed, 1) << "another group holds focus";
    // The release is held back by the same focus rule as the press.
    EXPECT_EQ(released, 0);
    popup->Hide();
    Frame();
    action.canceled.Invoke({});
    EXPECT_EQ(released, 1);

    // Raised by hand while the view stays on screen, so the silence comes from the event itself
    // and not from the view being hidden.
    view->OnWillHide.Invoke();
    perform();
    EXPECT_EQ(performed, 1) << "silent once the view is about to hide";
    go->SetActive(false);
    go->SetActive(true);
    perform();
    EXPECT_EQ(performed, 2) << "until it is enabled again";
}

} // namespace

namespace {

// The game's actions may go first (the input manager can be destroyed before a popup): the
// listener then lets go of its action without touching it.
TEST_F(ViewGroups, AScopedListenerLetsGoOfTheGamesActionWhenTheInputManagerWentFirst) {
    auto* input = GameObject::Create("InputManager")->AddComponent<Orvane::Input::InputManager>();
    auto* go = Plain("Listener");
    go->SetActive(false);
    auto* listener = go->AddComponent<ViewScopedInputActionListener>();
    // No action object is given, just a path, so the listener has to look the action up when it is
    // enabled.
    listener->inputActionReference = engine::input::InputActionReference(nullptr, "UI/Cancel");
    go->SetActive(true);
    ASSERT_NE(listener->inputAction, nullptr) << "found in the game's actions";
    int performed = 0;
    listener->onInputActionPerformed.AddListener(engine::Unowned([&] { ++performed; }));
    listener->inputAction->performed.Invoke({});
    EXPECT_EQ(performed, 1);

    engine::Object::Destroy(input->gameObject());
    // Lets the destruction finish, so the action is gone before the listener is switched off.
    Frame();
    go->SetActive(false); // would unsubscribe from an action that is gone
    // With no input manager to supply the action, enabling again must get by without one.
    go->SetActive(true);
    EXPECT_EQ(performed, 1);
}

} // namespace
