/*
 * Drives the input manager with queued device events and checks which device kind it settles on,
 * when detection is frozen, how click edges and drags are computed and how preferences and rebinds
 * reach the action bindings. An event takes effect only when a frame or a manual input update
 * processes it, so the tests queue first, step next and then query. The actual kind reacts in the
 * same frame, while the displayed kind follows the icons helper after its delay. The last two
 * fixtures cover the static queries without a manager and the action maps on their own.
 */
#include "GameInputFixture.h"

#include "engine/text/FormatNumber.h"
#include "engine/core/Transform.h"
#include "engine/input/EnhancedTouch.h"
#include "engine/input/InputActionAsset.h"
#include "engine/render/Camera.h"

#include <cmath>
#include <limits>

using namespace engine;
using namespace engine::input;
using game_input_test::GameInputFixture;
using game_input_test::Kind;
using Orvane::Input::GameInputActions;
using Orvane::Input::InputManager;

namespace {

class InputManagerTest : public GameInputFixture {
protected:
    // The base constructor and the device members below are finished before this body runs, so the
    // four devices are already present when the manager is created.
    InputManagerTest() { MakeManager(); }

    std::shared_ptr<Keyboard> keyboard = Add<Keyboard>("Test Keyboard");
    std::shared_ptr<Mouse> mouse = Add<Mouse>("Test Mouse");
    std::shared_ptr<Gamepad> gamepad = Add<Gamepad>("Wireless Controller");
    std::shared_ptr<Touchscreen> touchscreen = Add<Touchscreen>("Test Screen");
};

// Before any input the two kinds differ: the actual one starts as keyboard and mouse, the
// displayed one as touchscreen. The press queued before the first frame must change neither the
// actual kind nor the device name.
TEST_F(InputManagerTest, TheFirstFrameIgnoresEventsThenEachDeviceKindCounts) {
    EXPECT_EQ(InputManager::CurrentActualDeviceType(), Kind::KeyboardAndMouse);
    EXPECT_EQ(InputManager::CurrentDisplayedDeviceType(), Kind::Touchscreen);
    EXPECT_EQ(InputManager::CurrentActualDeviceName(), "");
    gamepad->QueueButtonEvent(GamepadButton::South, true);
    Frame();
    EXPECT_EQ(InputManager::CurrentActualDeviceType(), Kind::KeyboardAndMouse);
    EXPECT_EQ(InputManager::CurrentActualDeviceName(), "");

    struct Step {
        std::function<void()> feed;
        Kind expected;
        const char* name;
    };
    // South is still held from the ignored press, so the first step releases it and presses North
    // to get a fresh press. After that each step moves to another kind than the one before, so
    // every step must raise one change.
    const Step steps[] = {
        {[&] { gamepad->QueueButtonEvent(GamepadButton::South, false); gamepad->QueueButtonEvent(GamepadButton::North, true); },
         Kind::Gamepad, "Wireless Controller"},
        {[&] { keyboard->QueueKeyEvent(Key::A, true); }, Kind::KeyboardAndMouse, "Test Keyboard"},
        {[&] { touchscreen->QueueTouchEvent(1, TouchPhase::Began, {50, 50}); }, Kind::Touchscreen, "Test Screen"},
        {[&] { gamepad->QueueAxisEvent(GamepadAxis::LeftStickX, 0.9f); }, Kind::Gamepad, "Wireless Controller"},
        {[&] { mouse->QueueScrollEvent({0, 1}); }, Kind::KeyboardAndMouse, "Test Mouse"},
    };
    for (const auto& step : steps) {
        // Taken before the feed, because each step must push the last input time strictly forward,
        // not just leave it set.
        float before = InputManager::LastInputTime();
        step.feed();
        Frame();
        EXPECT_EQ(InputManager::CurrentActualDeviceType(), step.expected) << step.name;
        EXPECT_EQ(InputManager::CurrentActualDeviceName(), step.name);
        EXPECT_GT(InputManager::LastInputTime(), before) << step.name;
    }
    // The starting keyboard kind is not in the list, since only changes are raised: five steps
    // give five entries.
    EXPECT_EQ(actualChanges, (std::vector<Kind>{Kind::Gamepad, Kind::KeyboardAndMouse, Kind::Touchscreen, Kind::Gamepad,
                                                Kind::KeyboardAndMouse}));
    EXPECT_TRUE(log.Contains(LogType::Log, "InputManager: Actual device changed to Touchscreen"));
}

TEST_F(InputManagerTest, MouseNoiseDoesNotSwitchToTheMouse) {
    Frame();
    gamepad->QueueButtonEvent(GamepadButton::South, true);
    Frame();
    ASSERT_EQ(InputManager::CurrentActualDeviceType(), Kind::Gamepad);

    auto still = [&](const char* what) { EXPECT_EQ(InputManager::CurrentActualDeviceType(), Kind::Gamepad) << what; };
    // Later positions are measured from this one, not from the previous event. The first position
    // alone can't count as movement, as there is nothing to compare it with.
    mouse->QueueMoveEvent({100, 100}, {1, 0}); // only sets the reference
    Frame();
    still("first position");
    mouse->QueueMoveEvent({114.9f, 100}, {14.9f, 0});
    Frame();
    still("a move below the threshold");
    // This point is 14 from the reference (100, 100), but about 20.4 from the last position
    // (114.9, 100). Were the reference to follow each small move, this one would pass the
    // threshold of 15 and switch.
    mouse->QueueMoveEvent({100, 114}, {0, 14});
    Frame();
    still("the reference did not move");
    mouse->QueueButtonEvent(MouseButton::Middle, true);
    Frame();
    still("the middle button");
    // Neither the left press nor the 800 pixel jump may switch the kind, or a cursor driven by the
    // gamepad would throw the player off the gamepad.
    auto virtualMouse = input.AddDevice<Mouse>("VirtualMouse");
    virtualMouse->QueueButtonEvent(MouseButton::Left, true);
    virtualMouse->QueueMoveEvent({900, 900}, {800, 800});
    Frame();
    still("the virtual mouse");
    EXPECT_EQ(InputManager::CurrentActualDeviceName(), "VirtualMouse"); // the name follows every event that passed

    // Exactly 15 from the reference, so the threshold itself counts as a move: 14.9 stays, 15
    // switches.
    mouse->QueueMoveEvent({115, 100}, {15, 0});
    Frame();
    EXPECT_EQ(InputManager::CurrentActualDeviceType(), Kind::KeyboardAndMouse);
    gamepad->QueueButtonEvent(GamepadButton::North, true);
    Frame();
    // Unlike the middle button, the right button counts as use of the mouse.
    mouse->QueueButtonEvent(MouseButton::Right, true);
    Frame();
    EXPECT_EQ(InputManager::CurrentActualDeviceType(), Kind::KeyboardAndMouse);
}

// Any button-type control above 0 counts, a stick's direction buttons included, so the
// stick and trigger thresholds only matter for controls that are not buttons.
TEST_F(InputManagerTest, AnyGamepadButtonTypeControlAboveZeroSwitchesToTheGamepad) {
    struct Case {
        const char* what;
        std::function<void()> feed;
        bool switches;
    };
    // Each row starts from the keyboard and tells whether its event alone moves the actual kind to
    // the gamepad. The trigger at 0 is the one row that must not: an event arrives, but its value
    // isn't above 0.
    const Case cases[] = {
        {"a slight stick move", [&] { input.QueueDeltaStateEvent(gamepad->leftStick(), Vector2(0.1f, 0)); }, true},
        {"a released trigger", [&] { gamepad->QueueAxisEvent(GamepadAxis::RightTrigger, 0); }, false},
        {"a stick at 0.4", [&] { input.QueueDeltaStateEvent(gamepad->rightStick(), Vector2(0, 0.4f)); }, true},
        {"a trigger at 0.3", [&] { gamepad->QueueAxisEvent(GamepadAxis::LeftTrigger, 0.3f); }, true},
        {"the dpad", [&] { gamepad->QueueButtonEvent(GamepadButton::DpadUp, true); }, true},
    };
    Frame();
    for (const auto& c : cases) {
        // A is never released between rows; a repeated press event is still enough to bring the
        // keyboard back, and the ASSERT stops the test if it isn't.
        keyboard->QueueKeyEvent(Key::A, true);
        Frame();
        ASSERT_EQ(InputManager::CurrentActualDeviceType(), Kind::KeyboardAndMouse);
        c.feed();
        Frame();
        EXPECT_EQ(InputManager::CurrentActualDeviceType() == Kind::Gamepad, c.switches) << c.what;
        // A default state lets go of whatever the row held, so that a stick or button left over
        // can't decide the next row.
        gamepad->QueueStateEvent(GamepadState{});
        Frame();
    }
}

TEST_F(InputManagerTest, FingerLocksFreezeDetectionAndTheUnlockAddsOneSecond) {
    Frame(0.1f);
    // A made-up address that serves only as the identity of a finger. Nothing reached from this
    // test may dereference it.
    auto* finger = reinterpret_cast<Finger*>(0x10);
    // Locks are counted per finger, so taking the same one twice needs two releases. Each acquire
    // also raises the displayed change to touchscreen, even though that is the displayed kind
    // already, which gives the two entries below.
    InputManager::AcquireFingerLock(finger);
    InputManager::AcquireFingerLock(finger);
    EXPECT_EQ(displayedChanges, (std::vector<Kind>{Kind::Touchscreen, Kind::Touchscreen}));
    EXPECT_TRUE(InputManager::IsFingerLocked(finger));
    EXPECT_FALSE(input.icons().isDetecting());

    gamepad->QueueButtonEvent(GamepadButton::South, true);
    // 2.5 s go by, longer than any cooldown checked here, and the press is still ignored: a held
    // lock does not time out.
    Frames(5, 0.5f);
    EXPECT_EQ(InputManager::CurrentActualDeviceType(), Kind::KeyboardAndMouse);
    InputManager::ReleaseFingerLock(finger);
    EXPECT_TRUE(InputManager::IsFingerLocked(finger)); // one occurrence is left
    InputManager::ReleaseFingerLock(finger);
    EXPECT_FALSE(InputManager::IsFingerLocked(finger));
    // The cooldown starts with the last release, not the first, since detection stays stopped
    // while one occurrence of the finger is left.
    EXPECT_FLOAT_EQ(manager->actualDetectionCooldown(), 1.0f);
    EXPECT_FLOAT_EQ(manager->iconsDetectionCooldown(), 1.0f); // max(0.1 + 0.1, 1)

    // 1 s of unscaled time must pass before events count again.
    for (int frame = 0; frame < 4; ++frame) {
        // Pressing on even frames and releasing on odd ones gives the manager a new event in each
        // frame. The step of 0.25 is exact in binary, so four of them take the countdown from 1 to
        // exactly 0 with no rounding rest.
        gamepad->QueueButtonEvent(GamepadButton::North, frame % 2 == 0);
        Frame(0.25f);
        EXPECT_EQ(InputManager::CurrentActualDeviceType(), Kind::KeyboardAndMouse) << frame;
    }
    // Exactly 1 s has passed: both countdowns stand at 0 and have not run out yet.
    EXPECT_FALSE(input.icons().isDetecting());
    // A countdown ends when it falls below 0, not when it reaches 0, so a small extra step is
    // needed before detection restarts.
    Frame(0.01f);
    EXPECT_TRUE(input.icons().isDetecting()); // restarted when its countdown ran out
    // A button not used so far in this test, so this is a fresh press after the freeze.
    gamepad->QueueButtonEvent(GamepadButton::West, true);
    Frame(0.25f);
    EXPECT_EQ(InputManager::CurrentActualDeviceType(), Kind::Gamepad);
}

TEST_F(InputManagerTest, AnUnmatchedReleaseIsAnErrorAndTheCountStaysAtZero) {
    Frame();
    auto* finger = reinterpret_cast<Finger*>(0x20);
    // Neither call has a matching acquire or stop before it. Each logs one error, which makes the
    // two counted below.
    InputManager::ReleaseFingerLock(finger);
    InputManager::ResumeUpdatingDetectedDeviceType();
    // A count that went below zero would swallow later stops: from -1, the stop below would only
    // reach 0 and detection would go on running.
    EXPECT_EQ(manager->deviceUpdateLockCount(), 0);
    EXPECT_EQ(log.Count(LogType::Error), 2u);
    // The next stop still stops the icons helper.
    InputManager::StopUpdatingDetectedDeviceType();
    EXPECT_EQ(manager->deviceUpdateLockCount(), 1);
    EXPECT_FALSE(input.icons().isDetecting());
}

TEST_F(InputManagerTest, ACursorWarpOnTheGamepadFreezesThreeFrames) {
    Frame();
    // The warp moves the pointer by code, so input right after it says nothing about what the
    // player uses. The events of three frames are dropped and the fourth frame counts again.
    manager->NotifyCursorWarpDuringSwitchToGamepad();
    for (int frame = 0; frame < 3; ++frame) {
        gamepad->QueueButtonEvent(GamepadButton::South, frame % 2 == 0);
        Frame();
        EXPECT_EQ(InputManager::CurrentActualDeviceType(), Kind::KeyboardAndMouse) << frame;
    }
    gamepad->QueueButtonEvent(GamepadButton::North, true);
    Frame();
    EXPECT_EQ(InputManager::CurrentActualDeviceType(), Kind::Gamepad);
}

TEST_F(InputManagerTest, TheDisplayedKindFollowsTheIconsHelper) {
    Frame();
    gamepad->QueueButtonEvent(GamepadButton::South, true);
    // Eight frames of 0.05 s make 0.4 s, well past the icons helper's delay of 0.1 s. The
    // displayed kind would not be certain to have followed after a single frame.
    Frames(8, 0.05f);
    EXPECT_EQ(InputManager::CurrentDisplayedDeviceType(), Kind::Gamepad);
    keyboard->QueueKeyEvent(Key::A, true);
    Frames(8, 0.05f);
    EXPECT_EQ(InputManager::CurrentDisplayedDeviceType(), Kind::KeyboardAndMouse);
    // Only the two real changes are raised, although the helper ran through sixteen frames.
    EXPECT_EQ(displayedChanges, (std::vector<Kind>{Kind::Gamepad, Kind::KeyboardAndMouse}));
    EXPECT_TRUE(log.Contains(LogType::Log, "InputManager: Displayed device changed to Gamepad"));
}

// Edge queries sampled where game code samples them: in an input-update callback.
TEST_F(InputManagerTest, ClickEdgesCompareWithTheLateStepRecording) {
    // One string per frame, with a fixed place for each query: UI click, UI release, task click,
    // task release. A dash means no edge.
    std::vector<std::string> seen;
    manager->RegisterInputUpdateCallback(engine::Unowned([&] {
        std::string s;
        s += InputManager::WasUiCursorJustClicked() ? "C" : "-";
        s += InputManager::WasUiCursorJustReleased() ? "R" : "-";
        s += InputManager::WasTasksCursorJustClicked() ? "c" : "-";
        s += InputManager::WasTasksCursorJustReleased() ? "r" : "-";
        seen.push_back(s);
    }));
    Frame();
    mouse->QueueButtonEvent(MouseButton::Left, true);
    Frame();
    Frame();
    mouse->QueueButtonEvent(MouseButton::Left, false);
    Frame();
    Frame();
    // The five frames are idle, press, hold, release and idle. An edge is the difference between
    // the button now and the state recorded at the end of the previous frame, so the press shows
    // in frame two only and the held frame reads as no change.
    EXPECT_EQ(seen, (std::vector<std::string>{"----", "C-c-", "----", "-R-r", "----"}));
    EXPECT_FALSE(InputManager::WasUiCursorJustClicked()); // after the frame: already recorded
}

TEST_F(InputManagerTest, OnTheGamepadTheTaskClickIsTheVirtualCursorClick) {
    Frame();
    gamepad->QueueButtonEvent(GamepadButton::South, true);
    Frames(8, 0.05f);
    ASSERT_EQ(InputManager::CurrentDisplayedDeviceType(), Kind::Gamepad);
    // Sampled inside the callback, because the end of the frame records the button state and a
    // query made after Frame would no longer see the edge.
    bool clicked = false, justClicked = false;
    manager->RegisterInputUpdateCallback(engine::Unowned([&] {
        clicked = InputManager::IsTasksCursorClicked();
        justClicked = InputManager::WasTasksCursorJustClicked();
    }));
    mouse->QueueButtonEvent(MouseButton::Left, true); // Task/Click does not count here
    Frame();
    EXPECT_FALSE(clicked);
    // With the gamepad displayed, West drives the task click instead of the left mouse button,
    // which is still held here.
    gamepad->QueueButtonEvent(GamepadButton::West, true);
    Frame();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(justClicked);
    // West stays down, but its state was recorded at the end of the previous frame, so the edge is
    // gone.
    Frame();
    EXPECT_FALSE(justClicked);
}

TEST_F(InputManagerTest, PerTickModeRunsCallbacksAndRecordsOnlyInTheNetworkStep) {
    int calls = 0;
    bool justClicked = false;
    manager->RegisterInputUpdateCallback(engine::Unowned([&] {
        ++calls;
        justClicked = InputManager::WasUiCursorJustClicked();
    }));
    // The manager picks up the new value in its next frame, which also puts the input system in
    // manual mode. From then on a frame neither processes events nor runs the callbacks.
    manager->updateType = InputManager::InputManagerUpdateType::OnNetworkTick;
    Frame();
    EXPECT_EQ(input.updateMode(), InputSettings::UpdateMode::ProcessEventsManually);
    EXPECT_EQ(calls, 0);
    mouse->QueueButtonEvent(MouseButton::Left, true);
    // Does by hand what the pump does in a session: the event is processed here, and the edge then
    // survives the following Frame because nothing records it.
    input.Update();
    Frame(); // no recording at the end of the frame in this mode
    EXPECT_TRUE(InputManager::WasUiCursorJustClicked());
    // Runs the callbacks first and records afterwards: the callback still sees the click, while
    // the query after the call does not. Swapping the two would hide each edge from game code.
    manager->OnNetworkInputUpdate();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(justClicked);
    EXPECT_FALSE(InputManager::WasUiCursorJustClicked());
    // Going back also takes a frame, and that same frame already runs the callbacks again, hence
    // the second call.
    manager->updateType = InputManager::InputManagerUpdateType::Managed;
    Frame();
    EXPECT_EQ(input.updateMode(), InputSettings::UpdateMode::ProcessEventsInDynamicUpdate);
    EXPECT_EQ(calls, 2);
}

TEST_F(InputManagerTest, TheTouchDragFallsBackToPositionDifferences) {
    Frame();
    touchscreen->QueueTouchEvent(1, TouchPhase::Began, {100, 100});
    Frame();
    ASSERT_EQ(InputManager::CurrentActualDeviceType(), Kind::Touchscreen);
    // The query has state: it compares with the position kept by the previous call. The first call
    // has no position to compare with, so it returns zero and keeps (100, 100).
    EXPECT_EQ(InputManager::GetTasksMouseDelta(), Vector2::zero); // remembers the position
    touchscreen->QueueTouchEvent(1, TouchPhase::Moved, {130, 110});
    Frame();
    Frame(); // the delta control reads zero again; the position moved by (30, 10)
    // The difference (30, 10) is scaled by 0.001 to (0.03, 0.01). The call also keeps the new
    // position, which is why asking again without a move returns zero.
    Vector2 d = InputManager::GetTasksMouseDelta();
    EXPECT_NEAR(d.x, 0.03f, 1e-6f);
    EXPECT_NEAR(d.y, 0.01f, 1e-6f);
    EXPECT_EQ(InputManager::GetTasksMouseDelta(), Vector2::zero);
    // A delta of its own is passed on and forgets the position.
    touchscreen->QueueTouchEvent(1, TouchPhase::Moved, {140, 110});
    // One frame only, so the delta control still holds the move of 10 pixels, which becomes 0.01.
    Frame();
    EXPECT_NEAR(InputManager::GetTasksMouseDelta().x, 0.01f, 1e-6f);
}

TEST_F(InputManagerTest, LookOverridesCarryThePlayersSensitivityAndInversion) {
    auto& look = *InputManager::Maps()->Player.Look;
    int mouseBinding = look.GetBindingIndex("Keyboard&Mouse", "<Mouse>/delta");
    int padBinding = look.GetBindingIndex("Gamepad", "<Gamepad>/rightStick");
    // With no preferences stored, sensitivity falls back to 7 and both inversions are off. These
    // two steps are appended after the processors each binding already has.
    InputManager::InitializeLookSensitivity();
    EXPECT_EQ(look.binding(mouseBinding).effectiveProcessors(),
              "ScaleVector2(x=0.02,y=0.02),ScaleVector2MacOnly(x=2.5,y=2.5),InvertVector2(invertX=false,invertY=false),"
              "ScaleVector2(x=7,y=7),invertVector2(invertX=false,invertY=false)");
    EXPECT_EQ(look.binding(padBinding).effectiveProcessors(),
              "ScaleVector2(x=23,y=16),InvertVector2(invertX=false,invertY=false),"
              "ScaleVector2(x=7,y=7),invertVector2(invertX=false,invertY=false)");

    // A locale with a decimal comma does not change the text; only 1 turns an inversion on.
    NumberFormatInfo comma;
    // With this separator 2.5 would be written as 2,5, and the comma also separates the parameters
    // inside a processor, so the text would be read wrongly.
    comma.NumberDecimalSeparator = ",";
    comma.NumberGroupSeparator = ".";
    NumberFormatInfo::SetCurrentInfo(comma);
    PlayerPrefs::SetFloat(InputManager::MousePrefKey, 2.5f);
    PlayerPrefs::SetInt(InputManager::MouseLookInvertYPrefKey, 1);
    // Any other number than 1 leaves the axis alone, so 2 must still give invertX=false.
    PlayerPrefs::SetInt(InputManager::MouseLookInvertXPrefKey, 2);
    // NaN is not usable as a factor, so the gamepad binding keeps the default 7 while the mouse
    // binding gets its stored 2.5.
    PlayerPrefs::SetFloat(InputManager::GamepadPrefKey, std::numeric_limits<float>::quiet_NaN());
    InputManager::InitializeLookSensitivity();
    InputManager::InitializeLookSensitivity(); // replaces, does not append
    NumberFormatInfo::SetCurrentInfo(NumberFormatInfo::InvariantInfo());
    EXPECT_EQ(look.binding(mouseBinding).effectiveProcessors(),
              "ScaleVector2(x=0.02,y=0.02),ScaleVector2MacOnly(x=2.5,y=2.5),InvertVector2(invertX=false,invertY=false),"
              "ScaleVector2(x=2.5,y=2.5),invertVector2(invertX=false,invertY=true)");
    EXPECT_NE(look.binding(padBinding).effectiveProcessors().find("ScaleVector2(x=7,y=7)"), std::string::npos);

    // The processors really run: raw delta x 0.02 x 2.5, y inverted.
    Frame();
    // 10 x 0.02 gives 0.2 and the player's 2.5 makes it 0.5. The Mac-only step also carries 2.5
    // but must do nothing here; if it ran, the result would be 1.25.
    mouse->QueueMoveEvent({500, 500}, {10, 10});
    Frame();
    Vector2 v = look.ReadValue<Vector2>();
    EXPECT_NEAR(v.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v.y, -0.5f, 1e-5f);

    // Negative, zero, huge and infinite values all fall back to 7 instead of being clamped, so a
    // damaged preference can't stop the camera or make it spin.
    for (float bad : {-1.0f, 0.0f, 1e9f, std::numeric_limits<float>::infinity()}) {
        PlayerPrefs::SetFloat(InputManager::MousePrefKey, bad);
        InputManager::InitializeLookSensitivity();
        EXPECT_NE(look.binding(mouseBinding).effectiveProcessors().find("ScaleVector2(x=7,y=7)"), std::string::npos)
            << bad;
    }
}

TEST_F(InputManagerTest, RebindsAreCopiedByActionIdAndIndexOnly) {
    // Built from the same JSON, so its actions carry the same ids as the game's, but its overrides
    // are separate.
    auto copy = InputActionAsset::FromJson(GameInputActions::EmbeddedJson());
    auto* jump = copy->FindAction("Player/Jump", true);
    jump->AddBinding("<Keyboard>/j"); // an index the game's action does not have
    jump->ApplyBindingOverride(0, "<Keyboard>/k");
    jump->ApplyBindingOverride(jump->bindingCount() - 1, "<Keyboard>/l");
    // Overrides on Look are not carried over: the game's binding 0 must stay without one.
    copy->FindAction("Player/Look", true)->ApplyBindingOverride(0, "<Gamepad>/leftStick");
    input.icons().usedActionAssets = {copy};

    auto* maps = InputManager::Maps();
    maps->Player.Move->ApplyBindingOverride(1, "<Keyboard>/i"); // removed: the copy has none there
    // Makes the game's overrides match the assets listed in the icons helper, in both directions:
    // it sets those found there and clears those missing there. An index the game's action lacks
    // is passed over without an error.
    InputManager::InitializeFromInputIconsBindings();
    EXPECT_EQ(maps->Player.Jump->binding(0).overridePath, "<Keyboard>/k");
    EXPECT_FALSE(maps->Player.Jump->binding(1).overridePath.has_value());
    EXPECT_FALSE(maps->Player.Move->binding(1).overridePath.has_value());
    EXPECT_FALSE(maps->Player.Look->binding(0).overridePath.has_value());
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_F(InputManagerTest, TheCursorRayMeetsACameraFacingPlane) {
    // Without a main camera there is no ray to cast, so the answer is zero and an error is logged.
    EXPECT_EQ(InputManager::RaycastCursorToCameraFacingPlane({0, 0, 5}), Vector3::zero);
    EXPECT_TRUE(log.Contains(LogType::Error, "Camera.main is null!"));
    auto* camGo = GameObject::Create("Camera");
    camGo->SetTag("MainCamera");
    camGo->AddComponent<render::Camera>();
    Frame();
    mouse->QueueMoveEvent({960, 540}, {0, 0});
    Frame();
    // The point only places the plane, here at depth 10. The pointer ray runs straight ahead and
    // meets it at (0, 0, 10), so the 3 and 4 don't show in the result.
    Vector3 p = InputManager::RaycastCursorToCameraFacingPlane({3, 4, 10});
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_NEAR(p.y, 0, 1e-3f);
    EXPECT_NEAR(p.z, 10, 1e-3f);
}

// Never calls MakeManager, so the static functions have no instance to ask.
class NoManagerTest : public GameInputFixture {};

TEST_F(NoManagerTest, StaticQueriesAnswerDefaults) {
    auto screen = Add<Touchscreen>("Screen");
    EXPECT_EQ(InputManager::Maps(), nullptr);
    EXPECT_EQ(InputManager::CurrentActualDeviceType(), Kind::Touchscreen);
    EXPECT_EQ(InputManager::CurrentDisplayedDeviceType(), Kind::Touchscreen);
    EXPECT_FALSE(InputManager::CurrentDeviceTypeIsGamepad());
    EXPECT_EQ(InputManager::CurrentActualDeviceName(), "Device Unknown");
    EXPECT_EQ(InputManager::LastInputTime(), 0.0f);
    // Without a manager each finger query answers locked, while click edges answer false.
    EXPECT_TRUE(InputManager::IsFingerLocked(nullptr));
    EXPECT_FALSE(InputManager::WasTasksCursorJustClicked());
    EXPECT_FALSE(InputManager::WasTasksCursorJustReleased());
    // These calls must do nothing at all without a manager, not even log an error.
    InputManager::AcquireFingerLock(nullptr);
    InputManager::ReleaseFingerLock(nullptr);
    InputManager::StopUpdatingDetectedDeviceType();
    InputManager::ResetTaskTouchDelta();
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST(GameInputActionsTest, EveryActionIsReachableAndNoneIsEnabled) {
    engine::World world("actions");
    engine::World::Scope scope(world);
    Orvane::Input::RegisterInputProcessors();
    GameInputActions maps;
    EXPECT_EQ(maps.asset().actionMaps().size(), 6u);
    int actions = 0;
    for (auto* map : maps.asset().actionMaps()) actions += int(map->actions().size());
    // One term per action map, 40 in total, so adding or removing an action means changing its
    // map's term.
    EXPECT_EQ(actions, 1 + 3 + 19 + 8 + 3 + 6);
    EXPECT_EQ(maps.Player.PushToTalk->name(), "PushToTalk");
    EXPECT_EQ(maps.UI.SummaryDetails->name(), "SummaryDetails");
    EXPECT_FALSE(maps.enabled());
    EXPECT_EQ(maps.TouchScheme().bindingGroup(), "Touch");
    EXPECT_EQ(maps.controlSchemes().size(), 5u);
    // Valid JSON that lacks the expected maps is an argument error, while text that isn't JSON is
    // a format error. Callers can tell the two apart.
    EXPECT_THROW(GameInputActions(R"({"version": 1, "name": "x", "maps": []})"), engine::ArgumentException);
    EXPECT_THROW(GameInputActions("{not json"), engine::FormatException);
    world.Shutdown();
}

} // namespace
