/*
 * Feeds device and input calls into the sink and reads the result back from the world's input
 * devices. The caller's device ids lead to devices through DeviceFor; input changes are read after
 * a Frame, whereas adding and removing devices shows at once. The sink depends on the world's
 * systems, and its calls have no effect after Shutdown.
 */
#include "engine/platform/InputSystemSink.h"

#include "engine/input/Gamepad.h"
#include "engine/input/Joystick.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Pointer.h"
#include "engine/input/Touchscreen.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::platform;
namespace in = engine::input;

class InputSystemSinkTest : public testkit::WorldFixture {
protected:
    // Ids 1 and 2 are therefore taken in each test, and the device counts below start from two.
    InputSystemSinkTest() {
        sink.OnDeviceAdded({1, DeviceKind::Keyboard, "Keyboard"}, 0);
        sink.OnDeviceAdded({2, DeviceKind::Mouse, "Mouse"}, 0);
    }
    InputSystemSink sink{world};
};

TEST_F(InputSystemSinkTest, DevicesBecomeNativeInputDevices) {
    auto& input = in::InputSystem::Of(world);
    sink.OnDeviceAdded({3, DeviceKind::Gamepad, "Pad", GamepadStyle::PlayStation}, 0);
    sink.OnDeviceAdded({4, DeviceKind::Touchscreen, "Touchscreen"}, 0);
    // Keyboard and mouse from the fixture plus the two added here.
    ASSERT_EQ(input.devices().size(), 4u);
    auto* pad = sink.DeviceFor(3);
    // The PlayStation style picks the DualShock layout.
    ASSERT_TRUE(dynamic_cast<in::DualShockGamepad*>(pad));
    EXPECT_TRUE(pad->description().native);
    EXPECT_EQ(pad->description().interfaceName, "SDL");
    sink.OnDeviceRemoved(3, 0);
    EXPECT_EQ(input.devices().size(), 3u);
    EXPECT_FALSE(sink.DeviceFor(3));
    {
        InputSystemSink other(world);
        // Id 1 is also in use by the first sink, yet a new device appears: ids are local to a
        // sink.
        other.OnDeviceAdded({1, DeviceKind::Keyboard, "Keyboard"}, 0);
        EXPECT_EQ(input.devices().size(), 4u);
    }
    EXPECT_EQ(input.devices().size(), 3u); // a sink takes its devices along
}

TEST_F(InputSystemSinkTest, NothingHappensOnceTheWorldDroppedItsSystems) {
    auto* keyboard = sink.DeviceFor(1);
    ASSERT_TRUE(keyboard);
    world.Shutdown();
    EXPECT_FALSE(sink.DeviceFor(1));
    // None of these calls may touch the dropped systems; it is enough that they return quietly.
    sink.OnKey(1, "space", true, 0);
    sink.OnDeviceAdded({3, DeviceKind::Gamepad, "Pad"}, 0);
    sink.OnDeviceRemoved(2, 0);
}

TEST_F(InputSystemSinkTest, ChangesArriveAtTheNextInputUpdate) {
    sink.OnDeviceAdded({3, DeviceKind::Gamepad, "Pad"}, 0);
    sink.OnDeviceAdded({5, DeviceKind::Joystick, "Stick"}, 0);
    std::u32string typed;
    auto* keyboard = dynamic_cast<in::Keyboard*>(sink.DeviceFor(1));
    ASSERT_TRUE(keyboard);
    auto onText = [&](char32_t c) { typed += c; };
    keyboard->onTextInput.Add(engine::Unowned(onText));

    sink.OnKey(1, "space", true, 0);
    // An unknown key name is ignored, and the calls after it still take effect.
    sink.OnKey(1, "noSuchKey", true, 0);
    // Valid UTF-8 for two characters, then a stray 0xFF byte, which arrives as U+FFFD instead of
    // cutting the text off.
    sink.OnText(1, "a\xc3\xa4\xff", 0);
    sink.OnMouseMove(2, engine::Vector2(10, 20), engine::Vector2(1, -1), 0);
    sink.OnMouseButton(2, MouseButton::Right, true, 0);
    sink.OnGamepadButton(3, GamepadButton::South, true, 0);
    sink.OnGamepadButton(3, GamepadButton::Touchpad, true, 0); // no touchpad on this layout
    sink.OnGamepadAxis(3, GamepadAxis::RightTrigger, 1, 0);
    // The raw axis value -1 is flipped on its way to the stick, whose y then reads above 0.9,
    // while the hat's y of 1 keeps its sign.
    sink.OnJoystickAxis(5, 1, -1, 0);
    sink.OnJoystickHat(5, 0, engine::Vector2(0, 1), 0);
    Frame();

    EXPECT_TRUE(keyboard->spaceKey().isPressed());
    EXPECT_EQ(typed, U"a\u00e4\ufffd");
    auto* mouse = dynamic_cast<in::Mouse*>(sink.DeviceFor(2));
    EXPECT_EQ(mouse->position().ReadValue(), engine::Vector2(10, 20));
    EXPECT_TRUE(mouse->rightButton().isPressed());
    auto* pad = dynamic_cast<in::Gamepad*>(sink.DeviceFor(3));
    EXPECT_TRUE(pad->buttonSouth().isPressed());
    EXPECT_TRUE(pad->rightTrigger().isPressed());
    auto* joystick = dynamic_cast<in::Joystick*>(sink.DeviceFor(5));
    EXPECT_GT(joystick->stick().ReadValue().y, 0.9f); // up when pushed away
    EXPECT_GT(joystick->hat().ReadValue().y, 0.5f);

    sink.OnDeviceAdded({4, DeviceKind::Touchscreen, "Touchscreen"}, 0);
    sink.OnTouch(4, 1, TouchPhase::Began, engine::Vector2(5, 6), 1, 0);
    Frame();
    auto* screen = dynamic_cast<in::Touchscreen*>(sink.DeviceFor(4));
    EXPECT_TRUE(screen->press().isPressed());
}

} // namespace
