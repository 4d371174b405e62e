/*
 * Checks how device events travel from the queue through listeners into control state, and how
 * devices come, go and change. Most tests queue events on a device, run one update and then read
 * the controls, since queued input shows only after an update. Others cover the exceptions to that
 * path: handled events, disabled or removed devices, manual updates and state written directly.
 * The last part of the concern is isolation, where devices and cursor state belong to one world.
 */
#include "InputFixture.h"

#include "engine/base/Exceptions.h"
#include "engine/core/TypeName.h"
#include "engine/input/Cursor.h"

using namespace engine;
using namespace engine::input;
using input_test::InputFixture;
using input_test::Native;

namespace {

class DeviceEventTest : public InputFixture {};

TEST_F(DeviceEventTest, RawEventsCarryTheirControlsOnly) {
    auto mouse = Add<Mouse>();
    // What the listener saw in one event. An empty optional means the event did not carry that
    // control, which is different from carrying it with the value 0.
    struct Seen {
        bool state = false, delta = false;
        std::optional<float> left, right;
        std::optional<Vector2> position, scroll;
    };
    std::vector<Seen> seen;
    // The values are read inside the callback, from the event itself and not from the mouse's
    // current state, so each entry shows what that one event held.
    input.onEvent += engine::Unowned([&](InputEventPtr e, InputDevice* device) {
        ASSERT_EQ(device, mouse.get());
        seen.push_back({e.IsStateEvent(), e.IsDeltaStateEvent(), mouse->leftButton().ReadValueFromEvent(e),
                        mouse->rightButton().ReadValueFromEvent(e), mouse->position().ReadValueFromEvent(e),
                        mouse->scroll().ReadValueFromEvent(e)});
    });
    mouse->QueueMoveEvent({5, 6}, {1, 1});
    mouse->QueueButtonEvent(MouseButton::Left, true);
    // A full state event: position (7, 8), no delta, scroll (0, 2) and no buttons pressed.
    mouse->QueueStateEvent(MouseState{{7, 8}, {}, {0, 2}, 0});
    Update();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].delta);
    EXPECT_EQ(seen[0].position, Vector2(5, 6));
    EXPECT_FALSE(seen[0].left.has_value());
    EXPECT_FALSE(seen[1].position.has_value());
    EXPECT_EQ(seen[1].left, 1.0f);
    EXPECT_TRUE(seen[2].state);
    // The full state covers every button, so an unpressed one reads 0 here, while the move event
    // above gave no value at all.
    EXPECT_EQ(seen[2].left, 0.0f);
    EXPECT_EQ(seen[2].right, 0.0f);
    EXPECT_EQ(seen[2].scroll, Vector2(0, 2));
    // The events apply in queue order, so the state event's position replaces the (5, 6) of the
    // move event.
    EXPECT_EQ(mouse->position().ReadValue(), Vector2(7, 8));
}

TEST_F(DeviceEventTest, ListenersSeeTheEventBeforeItAppliesAndMayHandleIt) {
    auto keyboard = Add<Keyboard>();
    std::vector<float> before;
    input.onEvent += engine::Unowned([&](InputEventPtr e, InputDevice*) {
        before.push_back(keyboard->spaceKey().ReadValue());
        // The test is whether the event carries the escape key, not whether the key is down.
        // Marking the event handled keeps it from changing the keyboard, which is why escape stays
        // up below.
        if (keyboard->escapeKey().ReadValueFromEvent(e)) e.SetHandled(true);
    });
    keyboard->QueueKeyEvent(Key::Space, true);
    keyboard->QueueKeyEvent(Key::Escape, true);
    Update();
    // Events are announced and applied one at a time: space still reads 0 during its own event and
    // already 1 during the escape event.
    EXPECT_EQ(before, (std::vector<float>{0, 1}));
    EXPECT_TRUE(keyboard->spaceKey().isPressed());
    EXPECT_FALSE(keyboard->escapeKey().isPressed());
}

TEST_F(DeviceEventTest, MouseDeltaAndScrollAddUpWithinAnUpdateAndRestAfterIt) {
    auto mouse = Add<Mouse>();
    mouse->QueueMoveEvent({1, 1}, {1, 1});
    mouse->QueueMoveEvent({4, 3}, {3, 2});
    mouse->QueueScrollEvent({0, 1});
    mouse->QueueScrollEvent({0, 1});
    Update();
    // Deltas are summed, (1, 1) + (3, 2) = (4, 3), and so are the two scroll steps, while position
    // simply takes the last value.
    EXPECT_EQ(mouse->delta().ReadValue(), Vector2(4, 3));
    EXPECT_EQ(mouse->scroll().ReadValue(), Vector2(0, 2));
    // An update without events brings delta and scroll back to zero but leaves the position alone.
    Update();
    EXPECT_EQ(mouse->delta().ReadValue(), Vector2());
    EXPECT_EQ(mouse->scroll().ReadValue(), Vector2());
    EXPECT_EQ(mouse->position().ReadValue(), Vector2(4, 3));
}

TEST_F(DeviceEventTest, DeviceChangesAreAnnounced) {
    std::vector<std::string> changes;
    input.onDeviceChange += engine::Unowned([&](InputDevice* d, InputDeviceChange c) {
        changes.push_back(d->name() + ":" + EnumName(c));
    });
    // With an empty name the device is named after its layout, as the expected "Gamepad:Added"
    // shows.
    auto pad = input.AddDevice<Gamepad>("", Native("Wireless Controller"));
    auto virtualMouse = input.AddDevice<Mouse>("VirtualMouse");
    input.DisableDevice(*virtualMouse);
    input.EnableDevice(*virtualMouse);
    input.RemoveDevice(*virtualMouse);
    input.AddDevice(virtualMouse); // the same device again
    EXPECT_EQ(changes, (std::vector<std::string>{"Gamepad:Added", "VirtualMouse:Added", "VirtualMouse:Disabled",
                                                  "VirtualMouse:Enabled", "VirtualMouse:Removed",
                                                  "VirtualMouse:Added"}));
    EXPECT_TRUE(pad->native());
    EXPECT_EQ(pad->displayName(), "Wireless Controller");
    EXPECT_FALSE(virtualMouse->native());
    EXPECT_TRUE(virtualMouse->added());
    // A device that is already added can't be added again; the call above worked because it had
    // been removed first.
    EXPECT_THROW(input.AddDevice(virtualMouse), InvalidOperationException);
    EXPECT_THROW(input.AddDevice("Spaceship"), ArgumentException);
}

TEST_F(DeviceEventTest, RemovedAndDisabledDevicesDropTheirEvents) {
    auto keyboard = Add<Keyboard>();
    keyboard->QueueKeyEvent(Key::A, true);
    // Disabling comes after queueing, so this shows that an event already waiting is dropped too.
    input.DisableDevice(*keyboard);
    Update();
    EXPECT_FALSE(keyboard->operator[](Key::A).isPressed());
    input.EnableDevice(*keyboard);
    keyboard->QueueKeyEvent(Key::A, true);
    input.RemoveDevice(*keyboard);
    // Removal takes the device's waiting events out of the queue at once, without an update.
    EXPECT_EQ(input.queuedEventCount(), 0);
    EXPECT_THROW(keyboard->QueueKeyEvent(Key::A, true), InvalidOperationException);
}

TEST_F(DeviceEventTest, CurrentDeviceIsTheOneUsedLast) {
    auto first = Add<Gamepad>();
    auto second = Add<Gamepad>();
    // Before any input the device added last is the current one. An event from the first pad then
    // makes that one current.
    EXPECT_EQ(Gamepad::current(), second.get());
    first->QueueButtonEvent(GamepadButton::South, true);
    Update();
    EXPECT_EQ(Gamepad::current(), first.get());
    // With no keyboard added there is no current one, so callers must expect null.
    EXPECT_EQ(Keyboard::current(), nullptr);
}

TEST_F(DeviceEventTest, UpdateModes) {
    auto keyboard = Add<Keyboard>();
    int after = 0;
    input.onAfterUpdate += engine::Unowned([&] { ++after; });
    keyboard->QueueKeyEvent(Key::Space, true);
    Frame();
    EXPECT_TRUE(keyboard->spaceKey().isPressed());
    EXPECT_EQ(after, 1);

    input.SetUpdateMode(InputSettings::UpdateMode::ProcessEventsManually);
    keyboard->QueueKeyEvent(Key::Space, false);
    // In manual mode frames don't process input: the release stays queued, space still reads as
    // pressed, and the after-update count stays at 1 until Update is called directly.
    Frames(3);
    EXPECT_TRUE(keyboard->spaceKey().isPressed());
    EXPECT_EQ(after, 1);
    input.Update();
    EXPECT_FALSE(keyboard->spaceKey().isPressed());
    EXPECT_TRUE(keyboard->spaceKey().wasReleasedThisFrame());
    EXPECT_EQ(after, 2);
    Frame(); // no update, so "this frame" still means the last one
    EXPECT_TRUE(keyboard->spaceKey().wasReleasedThisFrame());
}

TEST_F(DeviceEventTest, UpdateInsideAnUpdateIsRefused) {
    // The nested call is refused with a logged error instead of recursing, so the update count
    // rises by one only.
    input.onAfterUpdate += engine::Unowned([&] { input.Update(); });
    int before = input.updateCount();
    Update();
    EXPECT_EQ(input.updateCount(), before + 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "during an input update"));
}

TEST_F(DeviceEventTest, VirtualMouseStateIsWrittenDirectly) {
    auto virtualMouse = input.AddDevice<Mouse>("VirtualMouse");
    auto systemMouse = Add<Mouse>();
    InputActionAsset asset("Test");
    auto& click = asset.AddActionMap("Map").AddAction("Click", InputActionType::Button, "<Mouse>/leftButton");
    int events = 0;
    input.onEvent += engine::Unowned([&](InputEventPtr, InputDevice*) { ++events; });
    click.Enable();

    MouseState state = virtualMouse->ReadState();
    state.position = {100, 50};
    state.delta = {3, 0};
    // ChangeState writes the whole state, so the code reads it first and changes just what it
    // needs. The write goes round the event queue: the action reacts immediately and onEvent
    // listeners hear nothing.
    virtualMouse->ChangeState(state.WithButton(MouseButton::Left));
    EXPECT_TRUE(click.IsPressed()); // at once, without an update
    EXPECT_EQ(events, 0);
    EXPECT_EQ(virtualMouse->ReadState().position, Vector2(100, 50));
    EXPECT_TRUE(virtualMouse->ReadState().IsButtonPressed(MouseButton::Left));

    // Read again before releasing the button, which keeps the position at (100, 50).
    state = virtualMouse->ReadState();
    virtualMouse->ChangeState(state.WithButton(MouseButton::Left, false));
    EXPECT_FALSE(click.IsPressed());
    EXPECT_EQ(virtualMouse->ReadState().position, Vector2(100, 50));

    // Warping a virtual mouse moves only its state; a native one also asks for the OS cursor.
    virtualMouse->WarpCursorPosition({10, 10});
    EXPECT_EQ(virtualMouse->position().ReadValue(), Vector2(10, 10));
    EXPECT_FALSE(Cursor::pendingWarp().has_value());
    systemMouse->WarpCursorPosition({640, 360});
    EXPECT_EQ(systemMouse->position().ReadValue(), Vector2(640, 360));
    EXPECT_EQ(Cursor::TakeWarpRequest(), Vector2(640, 360));
    // Taking the request also clears it, so a second call gives nothing.
    EXPECT_FALSE(Cursor::TakeWarpRequest().has_value());
}

TEST_F(DeviceEventTest, CursorStateIsPerWorld) {
    Cursor::SetVisible(false);
    Cursor::SetLockState(CursorLockMode::Confined);
    {
        World other("other");
        // While the scope lives, the static Cursor calls act on the other world, which starts with
        // a visible, unlocked cursor. Once it ends, the settings made above are back.
        World::Scope scope(other);
        EXPECT_TRUE(Cursor::visible());
        EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
    }
    EXPECT_FALSE(Cursor::visible());
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::Confined);
}

TEST_F(DeviceEventTest, GamepadStateEventsAndButtonTypedControls) {
    auto pad = Add<Gamepad>();
    GamepadState s;
    s.leftStick = {0, 1};
    s.rightTrigger = 0.8f;
    // One state event sets sticks, triggers and buttons together. Derived controls follow from it:
    // DpadLeft reads as (-1, 0) on the dpad, and a left stick at (0, 1) presses its "up" button.
    pad->QueueStateEvent(s.WithButton(GamepadButton::North).WithButton(GamepadButton::DpadLeft));
    Update();
    EXPECT_TRUE(pad->buttonNorth().isPressed());
    EXPECT_EQ(pad->dpad().ReadValue(), Vector2(-1, 0));
    EXPECT_EQ(pad->leftStick().ReadValue(), Vector2(0, 1));
    EXPECT_TRUE(pad->leftStick().up().isPressed());
    EXPECT_FLOAT_EQ(pad->rightTrigger().ReadValue(), 0.8f);
    // Triggers are buttons with an analog value; sticks are not buttons.
    EXPECT_NE(dynamic_cast<ButtonControl*>(&pad->rightTrigger()), nullptr);
    EXPECT_EQ(dynamic_cast<ButtonControl*>(static_cast<InputControl*>(&pad->leftStick())), nullptr);
}

TEST_F(DeviceEventTest, KeyboardTextReachesItsListeners) {
    auto keyboard = Add<Keyboard>();
    std::u32string typed;
    keyboard->onTextInput += engine::Unowned([&](char32_t c) { typed += c; });
    keyboard->QueueTextEvent(U'h');
    // A character outside ASCII arrives as one char32_t, not as a run of bytes.
    keyboard->QueueTextEvent(U'\u00e9');
    Update();
    EXPECT_EQ(typed, U"h\u00e9");
}

TEST_F(DeviceEventTest, TwoWorldsHaveTheirOwnDevices) {
    auto keyboard = Add<Keyboard>();
    World other("other");
    auto& otherInput = InputSystem::Of(other);
    auto otherKeyboard = otherInput.AddDevice<Keyboard>();
    EXPECT_EQ(input.devices().size(), 1u);
    EXPECT_EQ(otherInput.devices().size(), 1u);
    // A device belongs to the world it was added to and can't be added to a second one.
    EXPECT_THROW(otherInput.AddDevice(keyboard), InvalidOperationException);
    // No scope was opened for the other world, so its later keyboard does not become the current
    // one here.
    EXPECT_EQ(Keyboard::current(), keyboard.get());
}

} // namespace
