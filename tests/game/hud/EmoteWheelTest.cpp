// The emote wheel: which slot a direction picks and how the selector turns to it, and the
// launcher's open and closed states under the hold button and the touch button.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "game/hud/EmoteWheelLauncher.h"
#include "game/hud/EmoteWheelUIController.h"
#include "tests/game/hud/EmoteWheelKit.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Orvane::Hud::EmoteWheelLauncher;
using Orvane::Hud::EmoteWheelUIController;
using State = EmoteWheelLauncher::EmoteWheelState;

// Sine goes to x and cosine to y, so 0° is up (0, 1), 90° is right (1, 0) and negative angles lean
// left.
engine::Vector2 WheelDirection(float degreesClockwiseFromUp) {
    const float r = degreesClockwiseFromUp * engine::Mathf::Deg2Rad;
    return {std::sin(r), std::cos(r)};
}

TEST(EmoteWheelGeometry, ADirectionPicksTheSlotWhoseSectorHoldsItClockwiseFromUp) {
    struct Case {
        engine::Vector2 direction;
        int slot;
    };
    // Eight slots of 45° each. (1, 1) and (0, 5) show that length does not matter, and a zero
    // direction gives slot 0. The edge samples stay 0.1° off the border to keep clear of float
    // rounding: slot 4 is centred on 180° and ends at 202.5°, so 202.4° is still 4 and 202.6° is
    // 5.
    const Case cases[] = {
        {{0, 1}, 0},   {{1, 1}, 1},    {{1, 0}, 2},   {{1, -1}, 3}, {{0, -1}, 4},
        {{-1, -1}, 5}, {{-1, 0}, 6},   {{-1, 1}, 7},  {{0, 0}, 0},  {{0, 5}, 0},
        // Sector edges lie 22.5° either side of a slot's direction.
        {WheelDirection(22.4f), 0},    {WheelDirection(22.6f), 1},  {WheelDirection(-22.4f), 0},
        {WheelDirection(-22.6f), 7},   {WheelDirection(202.4f), 4}, {WheelDirection(202.6f), 5},
        {WheelDirection(359.9f), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmoteWheelUIController::SlotForDirection(c.direction), c.slot)
            << "(" << c.direction.x << ", " << c.direction.y << ")";
}

TEST(EmoteWheelGeometry, TheSelectorTurnsBackwardsByTheSlotAndEasesOutOverItsTime) {
    for (int slot = 0; slot < 8; ++slot) {
        // The angle reads back within 0 to 360: slot 2 turns by -90°, reads as 270°, and adding 2
        // * 45° gives 360°, which the remainder brings to 0.
        const float z = EmoteWheelUIController::SlotRotation(slot).eulerAngles().z;
        EXPECT_NEAR(std::fmod(z + 45.0f * float(slot), 360.0f), 0.0f, 0.01f) << "slot " << slot;
    }
    const auto from = EmoteWheelUIController::SlotRotation(0), to = EmoteWheelUIController::SlotRotation(2);
    struct Case {
        float elapsed, blend;
    };
    // Ease-out quadratic over 0.5 s: 1 - (1 - t)².
    const Case cases[] = {{0, 0}, {0.125f, 0.4375f}, {0.25f, 0.75f}, {0.4f, 0.96f}, {0.5f, 1}, {3, 1}};
    // At 0.125 s a quarter of the time has gone, so the blend is 1 - 0.75² = 0.4375. At 3 s the
    // blend stays at 1 and does not overshoot the target slot.
    for (const auto& c : cases) {
        const auto got = EmoteWheelUIController::EasedRotation(from, to, c.elapsed, 0.5f);
        const auto want = engine::Quaternion::Lerp(from, to, c.blend);
        EXPECT_NEAR(engine::Quaternion::Angle(got, want), 0.0f, 0.05f) << "after " << c.elapsed << " s";
    }
}

// A launcher with a view of its own; what it raises goes into `raised`.
class EmoteLauncher : public testkit::WorldFixture {
protected:
    // Emoting is switched on by hand because this world has no ape. That lasts only until a frame
    // runs, so tests that need the wheel to open must act before the first Frame().
    EmoteLauncher() {
        const auto parts = hudtest::MakeEmoteWheel();
        launcher = parts.launcher;
        view = parts.view;
        launcher->OnEmoteWheelOpenedOrClosed += engine::Unowned([this](bool opened) { raised.push_back(opened); });
        launcher->emotesEnabled = true;
    }
    EmoteWheelLauncher* launcher = nullptr;
    KestrumGames::UI::Common::ViewUIController* view = nullptr;
    std::vector<bool> raised;
};

// Each step lists the state it leads to and the events it alone raises. An empty list means the
// wheel was already open or shut: going from ToggledOpen to HeldOpen changes the state but raises
// nothing.
TEST_F(EmoteLauncher, TheHoldButtonAndTheTouchButtonOpenAndCloseTheWheelAndItsView) {
    enum Op { Press, Release, Tap };
    struct Step {
        Op op;
        State after;
        std::vector<bool> raised;
    };
    struct Script {
        const char* name;
        std::vector<Step> steps;
    };
    const Script scripts[] = {
        {"held open and let go", {{Press, State::HeldOpen, {true}}, {Press, State::HeldOpen, {}}, {Release, State::Closed, {false}}}},
        {"tapped open, then held", {{Tap, State::ToggledOpen, {true}}, {Press, State::HeldOpen, {}}, {Release, State::Closed, {false}}}},
        {"held, then tapped: letting go keeps it open",
         {{Press, State::HeldOpen, {true}}, {Tap, State::ToggledOpen, {}}, {Release, State::ToggledOpen, {}}}},
        {"a release without a press", {{Release, State::Closed, {}}}},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.name);
        // The scripts share one launcher, so the wheel is closed and the button let go first.
        // `raised` is cleared after that, or the reset's own events would count towards the first
        // step.
        launcher->CloseEmoteWheel();
        launcher->ApplyHoldOpenInput(false);
        raised.clear();
        for (const auto& step : script.steps) {
            if (step.op == Tap) launcher->OnEmoteTouchButtonTapped();
            else launcher->ApplyHoldOpenInput(step.op == Press);
            EXPECT_EQ(launcher->currentWheelState, step.after);
            EXPECT_EQ(raised, step.raised);
            // The launcher's answer and the view object's active flag are checked separately, so
            // neither can drift from the state unnoticed.
            EXPECT_EQ(launcher->IsEmoteWheelShowing(), step.after != State::Closed) << "the view follows the state";
            EXPECT_EQ(view->gameObject()->activeSelf(), step.after != State::Closed);
            raised.clear();
        }
    }
}

TEST_F(EmoteLauncher, ATapOnAnOpenWheelIsAnErrorAndAnApeThatCannotEmoteKeepsItShut) {
    // Opens the wheel from closed, so the tap inside the log capture is the one that meets an open
    // wheel.
    launcher->OnEmoteTouchButtonTapped();
    {
        engine::LogCapture log;
        launcher->OnEmoteTouchButtonTapped();
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "The emote wheel touch button should not be accessible while the wheel is open!"));
    }
    // The refused tap changes nothing: the wheel stays toggled open.
    EXPECT_EQ(launcher->currentWheelState, State::ToggledOpen);

    // Without an ape to emote the next frame closes the wheel, and nothing opens it.
    raised.clear();
    Frame();
    EXPECT_FALSE(launcher->emotesEnabled);
    EXPECT_EQ(launcher->currentWheelState, State::Closed);
    EXPECT_EQ(raised, std::vector<bool>{false});
    // Both ways of opening are tried, and neither the state nor the view object may react.
    launcher->ApplyHoldOpenInput(true);
    launcher->OnEmoteTouchButtonTapped();
    EXPECT_EQ(launcher->currentWheelState, State::Closed);
    EXPECT_FALSE(view->gameObject()->activeSelf());
}

} // namespace
