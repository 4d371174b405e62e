/*
 * Drives one control through enabling, pointer, selection, submit, show and hide calls, and checks
 * the events it raises and the objects it switches on and off. The fixture records seven of its
 * events in one trace, so a test can compare their order as a single joined string. Tests fill the
 * object lists while the control is still inactive and then activate it. Activation raises the
 * starting events at once, but the control counts as shown only after a frame has run.
 */
#include "UICommonFixture.h"

#include "engine/ui/Button.h"
#include "game/uicommon/AnimatedSelectableController.h"

#include <gtest/gtest.h>

using namespace KestrumGames::UI::Common;
using engine::GameObject;
using uicommon_test::UICommonFixture;

namespace {

class AnimatedSelectable : public UICommonFixture {
protected:
    // The object stays inactive here, so the listeners are in place before the first enable and
    // the trace catches its events too.
    AnimatedSelectable() {
        go = UIObject("Control");
        go->AddComponent<engine::ui::Button>();
        control = go->AddComponent<AnimatedSelectableController>();
        for (auto [event, name] : {std::pair{&control->OnPressed, "Pressed"}, {&control->OnReleased, "Released"},
                                   {&control->OnHighlighted, "Highlighted"}, {&control->OnUnHighlighted, "UnHighlighted"},
                                   {&control->OnSelected, "Selected"}, {&control->OnDeselected, "Deselected"},
                                   {&control->OnSelectedOverride, "SelectedOverride"}}) {
            // A named copy to capture by value: the listener runs long after this pass of the
            // loop, and before C++20 a lambda cannot capture a structured binding.
            std::string label = name;
            event->AddListener(engine::Unowned([this, label] { trace.Add("event", label); }));
        }
    }
    GameObject* Marker(const std::string& name) {
        auto* marker = Plain(name);
        return marker;
    }

    GameObject* go = nullptr;
    AnimatedSelectableController* control = nullptr;
};

// A plain enable enters the three resting states in a fixed order. When the event system names
// this object as first selected, the two selection events replace all three.
TEST_F(AnimatedSelectable, EnablingStartsDeselectedUnhighlightedReleasedUnlessFirstSelected) {
    go->SetActive(true);
    EXPECT_EQ(trace.Joined(), "event:Deselected event:UnHighlighted event:Released");
    EXPECT_FALSE(control->IsSelected);

    go->SetActive(false);
    // Cleared after the object is switched off, so that whatever disabling raises stays out of the
    // second comparison.
    trace.Clear();
    eventSystem->SetFirstSelectedGameObject(go);
    go->SetActive(true);
    EXPECT_EQ(trace.Joined(), "event:Selected event:SelectedOverride");
    EXPECT_TRUE(control->IsSelected);
}

// Each shared object sits in a highlight list and in a selection list. Leaving one state must not
// switch the object off while the other state still wants it on.
TEST_F(AnimatedSelectable, ObjectsSharedByHighlightAndSelectionStayWhileEitherHolds) {
    auto* sharedUp = Marker("HighlightedOrSelected");
    auto* sharedDown = Marker("UnHighlightedOrDeselected");
    control->ObjectsWhileHighlighted = {sharedUp};
    control->ObjectsWhileSelectedOverride = {sharedUp};
    control->ObjectsWhileUnHighlighted = {sharedDown};
    control->ObjectsWhileDeselected = {sharedDown};
    go->SetActive(true);
    ASSERT_TRUE(sharedDown->activeSelf());

    control->OnPointerEnter(); // deselected: the deselected object stays
    EXPECT_TRUE(sharedDown->activeSelf());
    EXPECT_TRUE(sharedUp->activeSelf());

    // Highlighted and selected together: neither condition for sharedDown holds any more, so this
    // is the point where it goes off.
    control->OnSelect();
    EXPECT_FALSE(sharedDown->activeSelf());
    // Both objects are on now: the missing highlight brings sharedDown back, while the selection
    // keeps sharedUp.
    control->OnPointerExit(); // still selected: the shared object stays
    EXPECT_TRUE(sharedUp->activeSelf());
    EXPECT_TRUE(sharedDown->activeSelf());
    control->OnDeselect(); // neither holds now
    EXPECT_FALSE(sharedUp->activeSelf());
}

// Disabling treats the lists differently: highlight objects go off, pressed objects stay. The
// flags are not reset, so IsHighlighted can be true while its objects are off.
TEST_F(AnimatedSelectable, DisablingDropsHighlightAndSelectionObjectsButKeepsPressedOnes) {
    auto* pressed = Marker("Pressed");
    auto* highlighted = Marker("Highlighted");
    control->ObjectsWhilePressed = {pressed};
    control->ObjectsWhileHighlightedOverride = {highlighted};
    go->SetActive(true);
    Frame();
    ASSERT_TRUE(control->IsShown);
    control->OnPointerEnter();
    control->OnPointerDown();
    ASSERT_TRUE(pressed->activeSelf());

    // This disables the component only; the game object itself stays active.
    control->SetEnabled(false);
    EXPECT_TRUE(pressed->activeSelf());
    EXPECT_FALSE(highlighted->activeSelf());
    EXPECT_FALSE(control->IsShown);
    EXPECT_TRUE(control->IsHighlighted) << "the flags keep their values";
}

TEST_F(AnimatedSelectable, ShowWaitsForATweenManager) {
    // The manager has to go before the control is activated, so that the show finds none from the
    // start.
    GameObject::DestroyImmediate(tweens->gameObject());
    go->SetActive(true);
    Frames(3);
    EXPECT_FALSE(control->IsShown);
    // Only the show waits; the starting events were raised without a tween manager.
    EXPECT_EQ(trace.Joined(), "event:Deselected event:UnHighlighted event:Released");

    GameObject::Create("Tweens")->AddComponent<KestrumGames::Tweens::TweenManager>();
    // The pending show completes by itself within a frame of the manager appearing, with no second
    // call to Show.
    Frame();
    EXPECT_TRUE(control->IsShown);
}

TEST_F(AnimatedSelectable, ShowDuringTheHidePresetKeepsTheObjectUp) {
    // A hide of 0.5 s leaves time to call Show while it is still running.
    control->HideAnimation = Preset(0.5f);
    go->SetActive(true);
    Frame();
    control->Hide();
    EXPECT_TRUE(control->IsHiding);
    Frames(2);
    control->Show();
    EXPECT_TRUE(control->IsShown);
    Frames(40);
    EXPECT_FALSE(control->IsHiding);
    EXPECT_TRUE(go->activeSelf());

    // This half backs up the one above: forty frames are enough for a hide to finish, so staying
    // active through the same forty frames means that Show stopped it.
    control->Hide();
    Frames(40);
    EXPECT_FALSE(go->activeSelf()) << "a hide that runs its course deactivates the object";
}

// One call to Select raises the pair of selection events twice, so listeners have to tolerate a
// repeat. The object also ends up as the current selection of the event system.
TEST_F(AnimatedSelectable, SelectEntersSelectedTwiceThroughTheEventSystem) {
    go->SetActive(true);
    trace.Clear();
    control->Select();
    EXPECT_EQ(trace.Joined(), "event:Selected event:SelectedOverride event:Selected event:SelectedOverride");
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), go);
}

// Turning interactability off disables the controller as well as the selectable under it, and
// drops the selection objects and the shown state. Turning it on again needs a frame before the
// control is shown.
TEST_F(AnimatedSelectable, SetInteractableDisablesAndShowsAgain) {
    auto* selected = Marker("Selected");
    control->ObjectsWhileSelected = {selected};
    go->SetActive(true);
    Frame();
    control->OnSelect();
    control->SetInteractable(false);
    EXPECT_FALSE(control->enabled());
    EXPECT_FALSE(control->selectable->interactable());
    EXPECT_FALSE(selected->activeSelf());
    EXPECT_FALSE(control->IsShown);

    control->SetInteractable(true);
    Frame();
    EXPECT_TRUE(control->IsShown);
    EXPECT_TRUE(control->IsInteractable());
}

TEST_F(AnimatedSelectable, SubmitOnlyRaisesTheCallback) {
    go->SetActive(true);
    int submits = 0;
    control->OnSubmitRaised += engine::Unowned([&](engine::ui::BaseEventData&) { ++submits; });
    // Emptied after activation, so the empty trace below means that submitting changed no state.
    trace.Clear();
    control->OnSubmit(eventSystem->GetBaseEventData());
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(trace.Joined(), "");
}

} // namespace
