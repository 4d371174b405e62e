/*
 * Checks a component that shows one set of objects while a chosen kind of input device is in use
 * and another set otherwise, and raises an event for each evaluation. The fixture tests call it
 * directly in a world without a match or an input manager, where the kind defaults to touch. The
 * last test runs it inside a match peer and moves the match into its summary and out again, which
 * hides both sets and then brings back the one that fits.
 */
#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "game/ui/InputDeviceBasedEnabler.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/game/MatchPeer.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using Orvane::UI::InputDeviceBasedEnabler;
using Kind = InputDeviceBasedEnabler::InputDeviceType;

class InputDeviceBasedEnablerTest : public testkit::WorldFixture {
protected:
    InputDeviceBasedEnablerTest() {
        on = GameObject::Create("Selected");
        off = GameObject::Create("Other");
        auto* holder = GameObject::Create("Enabler");
        enabler = holder->AddComponent<InputDeviceBasedEnabler>();
        // Only the gamepad is selected, so touch and keyboard both count as other devices.
        enabler->enabledOnGamepad = true;
        enabler->objectsWhileOnSelectedInputDevices = {on};
        enabler->objectsWhileNotOnSelectedInputDevices = {off};
        // The listeners count into the fixture's fields, which lets a test tell a repeated event
        // from a single one.
        enabler->onSwitchToASelectedInputDevice.AddListener(engine::Unowned([this] { ++toSelected; }));
        enabler->onSwitchFromASelectedInputDevice.AddListener(engine::Unowned([this] { ++fromSelected; }));
    }
    GameObject* on = nullptr;
    GameObject* off = nullptr;
    InputDeviceBasedEnabler* enabler = nullptr;
    int toSelected = 0;
    int fromSelected = 0;
};

TEST_F(InputDeviceBasedEnablerTest, EachKindShowsItsSetAndRaisesOnEveryEvaluation) {
    Frame(); // starts without an input manager: the default kind (touch) is not selected
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    EXPECT_EQ(fromSelected, 1);

    // Two calls with the same kind leave the objects as they are after the first, yet the event is
    // raised both times, giving 2. A listener must therefore cope with repeats.
    enabler->OnInputDeviceChanged(Kind::Gamepad);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    enabler->OnInputDeviceChanged(Kind::Gamepad);
    EXPECT_EQ(toSelected, 2);

    enabler->OnInputDeviceChanged(Kind::KeyboardAndMouse);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    // 7 is not a kind the component knows; it throws instead of treating it as not selected.
    EXPECT_THROW(enabler->OnInputDeviceChanged(static_cast<Kind>(7)), ArgumentOutOfRangeException);
}

TEST_F(InputDeviceBasedEnablerTest, OutsideAMatchNothingIsHidden) {
    // The option alone hides nothing: it needs a match that is in its summary, and this world has
    // none.
    enabler->forceHideAllOnSummaryScreen = true;
    Frame();
    enabler->OnGameStateChanged(3);
    EXPECT_FALSE(enabler->ShouldHideBecauseSummaryScreen());
    EXPECT_TRUE(off->activeSelf());
}

} // namespace

namespace {

using Orvane::UI::InputDeviceBasedEnabler;

// In a match: both sets hide while the match shows its summary, and come back after it.
TEST(InputDeviceBasedEnablerInAMatch, BothSetsHideOnTheSummaryScreen) {
    testkit::MatchPeer m;
    engine::GameObject *on = nullptr, *off = nullptr;
    InputDeviceBasedEnabler* enabler = nullptr;
    // Creation runs inside the peer through m.In. The pointers are captured by reference because
    // the checks after the call use them.
    m.In([&] {
        on = engine::GameObject::Create("Selected");
        off = engine::GameObject::Create("Other");
        enabler = engine::GameObject::Create("Enabler")->AddComponent<InputDeviceBasedEnabler>();
        enabler->forceHideAllOnSummaryScreen = true;
        // Touch is the kind in use without an input manager, so the selected set is the one that
        // shows here.
        enabler->enabledOnTouchscreen = true;
        enabler->objectsWhileOnSelectedInputDevices = {on};
        enabler->objectsWhileNotOnSelectedInputDevices = {off};
    });
    m.c.Step(2);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());

    m.In([&] { m.machine->Server_SetState<Orvane::Mission::SummaryStateBehaviour>(); });
    m.c.Step(5);
    EXPECT_TRUE(m.In([&] { return enabler->ShouldHideBecauseSummaryScreen(); }));
    EXPECT_FALSE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    // Gamepad is not selected on this enabler, so outside the summary this call would show the
    // other set.
    m.In([&] { enabler->OnInputDeviceChanged(InputDeviceBasedEnabler::InputDeviceType::Gamepad); });
    EXPECT_FALSE(on->activeSelf() || off->activeSelf()) << "a device change keeps both hidden";

    // The earlier gamepad call is not remembered. If it were, the other set would show after the
    // summary; instead the kind is determined afresh and touch brings back the selected set.
    m.In([&] { m.machine->Server_SetState<Orvane::Mission::PregameStateBehaviour>(); });
    m.c.Step(5);
    EXPECT_TRUE(on->activeSelf()) << "back after the summary, for the kind now in use (touch without a manager)";
    EXPECT_FALSE(off->activeSelf());
}

} // namespace
