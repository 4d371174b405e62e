/*
 * Checks how InputIcons detects the device in use and stores rebinds, and when a text prompt
 * raises its change event. The fixture adds a keyboard, a mouse and a gamepad and records the name
 * of each newly detected device in changes. The detection tests queue events, run frames past the
 * 0.1 second delay and compare that list. The rebind test saves, clears and reloads an override,
 * then feeds the loader broken text.
 */
#include "InputFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/input/InputIcons.h"
#include "engine/input/InputIconsTextPrompt.h"

using namespace engine;
using namespace engine::input;
using input_test::ContentPath;
using input_test::InputFixture;

namespace {

class InputIconsTest : public InputFixture {
public:
    // The members below are initialised before this body runs, so the three devices are added
    // before the handler is attached, and changes is ready when the handler first writes to it.
    InputIconsTest() {
        icons.deviceChangeDelay = 0.1f;
        icons.onDetectedDeviceChanged += engine::Unowned([this](InputDevice* d) { changes.push_back(d ? d->name() : "none"); });
    }
    InputIcons& icons = input.icons();
    std::vector<std::string> changes;
    std::shared_ptr<Keyboard> keyboard = Add<Keyboard>();
    std::shared_ptr<Mouse> mouse = Add<Mouse>();
    std::shared_ptr<Gamepad> gamepad = Add<Gamepad>();
};

TEST_F(InputIconsTest, ADeviceIsDetectedAfterTheDelay) {
    gamepad->QueueButtonEvent(GamepadButton::South, true);
    Frame(0.05f);
    EXPECT_TRUE(changes.empty());
    // The first 0.05 seconds fall short of the 0.1 second delay; this second step brings the sum
    // to 0.1, and the switch happens.
    Frame(0.05f);
    EXPECT_EQ(changes, std::vector<std::string>{"Gamepad"});
    EXPECT_EQ(icons.detectedDevice(), gamepad.get());
    // Going back to the detected device before the delay keeps it.
    keyboard->QueueKeyEvent(Key::A, true);
    Frame(0.05f);
    input.QueueDeltaStateEvent(gamepad->leftStick(), Vector2(1, 0));
    // These 0.15 seconds would be enough for the keyboard to win, but the stick input from the
    // detected gamepad has ended its pending switch.
    Frames(3, 0.05f);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(InputIconsTest, NoiseAndVirtualDevicesDoNotCount) {
    auto virtualMouse = input.AddDevice<Mouse>("VirtualMouse");
    virtualMouse->QueueButtonEvent(MouseButton::Left, true);
    mouse->QueueMoveEvent({500, 500}, {1, 1});                       // a small move
    input.QueueDeltaStateEvent(gamepad->leftStick(), Vector2(0.3f, 0)); // inside the dead zone
    gamepad->QueueAxisEvent(GamepadAxis::LeftTrigger, 0.2f);
    keyboard->QueueKeyEvent(Key::A, false);
    Frames(5, 0.05f);
    EXPECT_TRUE(changes.empty());
    // A move of 10 counts as use of the mouse, where the move of about 1.4 above did not.
    mouse->QueueMoveEvent({510, 500}, {10, 0});
    Frames(3, 0.05f);
    EXPECT_EQ(changes, std::vector<std::string>{"Mouse"});
}

TEST_F(InputIconsTest, StoppedDetectionIgnoresInputUntilRestarted) {
    icons.StopDeviceDetection();
    gamepad->QueueButtonEvent(GamepadButton::South, true);
    Frames(5, 0.05f);
    EXPECT_TRUE(changes.empty());
    icons.RestartDeviceDetection();
    gamepad->QueueButtonEvent(GamepadButton::South, false);
    gamepad->QueueButtonEvent(GamepadButton::North, true);
    Frames(3, 0.05f);
    EXPECT_EQ(changes, std::vector<std::string>{"Gamepad"});
    // A pending switch is dropped by stopping.
    keyboard->QueueKeyEvent(Key::Space, true);
    Frame(0.05f);
    icons.StopDeviceDetection();
    icons.RestartDeviceDetection();
    Frames(3, 0.05f);
    EXPECT_EQ(changes.size(), 1u);
    input.RemoveDevice(*gamepad);
    EXPECT_EQ(changes.back(), "none");
    EXPECT_EQ(icons.detectedDevice(), nullptr);
}

TEST_F(InputIconsTest, RebindsAreStoredPerAsset) {
    auto path = ContentPath("input/GameInput.inputactions.json");
    auto rebinds = InputActionAsset::LoadFromFile(path);
    icons.usedActionAssets.push_back(rebinds);
    auto* talk = rebinds->FindAction("Player/PushToTalk");
    EXPECT_EQ(icons.FindActionById(talk->id()), talk);
    EXPECT_EQ(icons.FindActionById("00000000-0000-0000-0000-000000000000"), nullptr);

    talk->ApplyBindingOverride(1, std::string("<Keyboard>/v"));
    icons.SaveRebinds();
    // With the override cleared in memory, the value checked below has to come back through
    // LoadRebinds.
    talk->RemoveAllBindingOverrides();
    icons.LoadRebinds();
    EXPECT_EQ(*talk->binding(1).overridePath, "<Keyboard>/v");

    PlayerPrefs::SetString(InputIcons::RebindsKey(*rebinds), "{broken");
    // Unreadable saved text leads to a warning and leaves the override from the earlier load in
    // place.
    icons.LoadRebinds();
    EXPECT_TRUE(log.Contains(LogType::Warning, "Saved rebinds of 'GameInputActions' could not be read"));
    EXPECT_EQ(*talk->binding(1).overridePath, "<Keyboard>/v");
}

TEST_F(InputIconsTest, TextPromptRaisesItsChangeEventWhenAsked) {
    auto* prompt = GameObject::Create("Prompt")->AddComponent<InputIconsTextPrompt>();
    int raised = 0;
    prompt->onTextChanged += engine::Unowned([&](InputIconsTextPrompt* p) {
        ++raised;
        EXPECT_EQ(p->text(), "Press <Jump>");
    });
    prompt->SetText("Press <Jump>");
    // Asking explicitly raises the event even though the text is the same, so two calls give two
    // events.
    prompt->SetText("Press <Jump>", true);
    EXPECT_EQ(raised, 2);
    prompt->SetText("quiet", false);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(prompt->text(), "quiet");
}

} // namespace
