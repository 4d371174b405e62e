#pragma once
// What the window hands to the input devices: device arrivals and departures and each
// raw change, already in the engine's conventions. Positions are screen pixels with the
// origin at the bottom left; a stick's y and a scroll's y are positive upwards (away from
// the player); times are seconds of real time since start-up.
//
// Keys are named by the control name of their position on a US layout ("a", "space",
// "leftArrow", "numpadEnter"), whatever the user's layout types.
#include "engine/math/Vector2.h"

#include <string>
#include <string_view>

namespace engine::platform {

enum class DeviceKind { Keyboard, Mouse, Gamepad, Joystick, Touchscreen };

// The maker's family of a gamepad, for button glyphs and maker-specific controls (the
// touchpad button of one family).
enum class GamepadStyle { Generic, Xbox, PlayStation, Nintendo };

struct DeviceInfo {
    int id = 0;
    DeviceKind kind = DeviceKind::Keyboard;
    // What the system calls it ("Xbox 360 Controller"); may be empty.
    std::string product;
    GamepadStyle style = GamepadStyle::Generic; // gamepads only
};

enum class MouseButton { Left, Right, Middle, Forward, Back };

// By position: South is the bottom face button (A on one maker's pads, Cross on another's).
enum class GamepadButton {
    South, East, West, North,
    LeftShoulder, RightShoulder, LeftStick, RightStick,
    Start, Select, Home,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Touchpad,
};

// Sticks in -1..1, triggers in 0..1.
enum class GamepadAxis { LeftStickX, LeftStickY, RightStickX, RightStickY, LeftTrigger, RightTrigger };

enum class TouchPhase { Began, Moved, Ended, Canceled };

// Every callback does nothing unless overridden, so a sink takes only what it needs.
class IInputSink {
public:
    virtual ~IInputSink() = default;

    virtual void OnDeviceAdded(const DeviceInfo& /*device*/, double /*time*/) {}
    virtual void OnDeviceRemoved(int /*deviceId*/, double /*time*/) {}

    // Key repeats are not reported: a held key is one down, one up.
    virtual void OnKey(int /*deviceId*/, std::string_view /*key*/, bool /*pressed*/, double /*time*/) {}
    // Typed text, UTF-8 (one or more characters, repeats included).
    virtual void OnText(int /*deviceId*/, std::string_view /*text*/, double /*time*/) {}

    // `delta` is the motion since the last event; while the pointer is locked only the
    // delta changes.
    virtual void OnMouseMove(int /*deviceId*/, Vector2 /*position*/, Vector2 /*delta*/, double /*time*/) {}
    virtual void OnMouseButton(int /*deviceId*/, MouseButton /*button*/, bool /*pressed*/, double /*time*/) {}
    // In wheel notches (fractions from smooth wheels and touchpads).
    virtual void OnScroll(int /*deviceId*/, Vector2 /*delta*/, double /*time*/) {}

    virtual void OnGamepadButton(int /*deviceId*/, GamepadButton /*button*/, bool /*pressed*/, double /*time*/) {}
    virtual void OnGamepadAxis(int /*deviceId*/, GamepadAxis /*axis*/, float /*value*/, double /*time*/) {}

    // Joysticks that are not gamepads: numbered buttons, numbered axes in -1..1 as the
    // device reports them (a stick's y is usually positive towards the player), and hats
    // as a direction with components -1, 0 or 1 (y positive upwards).
    virtual void OnJoystickButton(int /*deviceId*/, int /*button*/, bool /*pressed*/, double /*time*/) {}
    virtual void OnJoystickAxis(int /*deviceId*/, int /*axis*/, float /*value*/, double /*time*/) {}
    virtual void OnJoystickHat(int /*deviceId*/, int /*hat*/, Vector2 /*direction*/, double /*time*/) {}

    // `touchId` is new for every touch (it is not the finger's slot); pressure in 0..1.
    virtual void OnTouch(int /*deviceId*/, int /*touchId*/, TouchPhase /*phase*/, Vector2 /*position*/,
                         float /*pressure*/, double /*time*/) {}
};

} // namespace engine::platform
