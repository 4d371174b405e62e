/*
 * Turns the window's raw input callbacks into queued events on the input system's devices.
 * OnDeviceAdded makes a device of the matching class and files it in devices_ under the window's
 * id; the event callbacks look it up by that id and drop the event when they get no device of the
 * class they need. A device must therefore be added before its events count. Joystick axes arrive
 * one at a time and are merged in joystickSticks_. The destructor takes the remaining devices out
 * of the input system.
 */
#include "engine/platform/InputSystemSink.h"

#include "engine/core/World.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Joystick.h"
#include "engine/input/Key.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Pointer.h"
#include "engine/input/Touchscreen.h"

namespace engine::platform {

namespace {

// Code points of UTF-8 text; a malformed sequence gives U+FFFD and resumes at the next byte.
std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length of the sequence. 0 marks a byte that
        // cannot start one, such as a stray continuation byte.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // For the euro sign, E2 82 AC, the length is 3 and c goes from 0x2 to 0x82 to 0x20AC, as
        // each further byte adds six bits.
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it.
        bool ok = length > 0 && i + size_t(length) <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // The smallest value that needs each length, indexed by length. C0 80 decodes to 0, below
        // 0x80, so it is rejected; as one byte is then skipped, it gives two U+FFFD. Surrogates
        // and values above 0x10FFFF are rejected as well.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && c >= kMin[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        out.push_back(ok ? c : U'\uFFFD');
        i += ok ? size_t(length) : 1;
    }
    return out;
}

input::GamepadButton ToInput(GamepadButton b) {
    using In = input::GamepadButton;
    switch (b) {
    case GamepadButton::South: return In::South;
    case GamepadButton::East: return In::East;
    case GamepadButton::West: return In::West;
    case GamepadButton::North: return In::North;
    case GamepadButton::LeftShoulder: return In::LeftShoulder;
    case GamepadButton::RightShoulder: return In::RightShoulder;
    case GamepadButton::LeftStick: return In::LeftStick;
    case GamepadButton::RightStick: return In::RightStick;
    case GamepadButton::Start: return In::Start;
    case GamepadButton::Select: return In::Select;
    case GamepadButton::DpadUp: return In::DpadUp;
    case GamepadButton::DpadDown: return In::DpadDown;
    case GamepadButton::DpadLeft: return In::DpadLeft;
    case GamepadButton::DpadRight: return In::DpadRight;
    default: return In::South; // not reached: Home and Touchpad are handled before
    }
}

input::GamepadAxis ToInput(GamepadAxis a) {
    using In = input::GamepadAxis;
    switch (a) {
    case GamepadAxis::LeftStickX: return In::LeftStickX;
    case GamepadAxis::LeftStickY: return In::LeftStickY;
    case GamepadAxis::RightStickX: return In::RightStickX;
    case GamepadAxis::RightStickY: return In::RightStickY;
    case GamepadAxis::LeftTrigger: return In::LeftTrigger;
    case GamepadAxis::RightTrigger: return In::RightTrigger;
    }
    return In::LeftStickX;
}

input::MouseButton ToInput(MouseButton b) {
    using In = input::MouseButton;
    switch (b) {
    case MouseButton::Left: return In::Left;
    case MouseButton::Right: return In::Right;
    case MouseButton::Middle: return In::Middle;
    case MouseButton::Forward: return In::Forward;
    case MouseButton::Back: return In::Back;
    }
    return In::Left;
}

input::TouchPhase ToInput(TouchPhase p) {
    using In = input::TouchPhase;
    switch (p) {
    case TouchPhase::Began: return In::Began;
    case TouchPhase::Moved: return In::Moved;
    case TouchPhase::Ended: return In::Ended;
    case TouchPhase::Canceled: return In::Canceled;
    }
    return In::Canceled;
}

} // namespace

InputSystemSink::InputSystemSink(World& world) : world_(world) { input::InputSystem::Of(world); }

InputSystemSink::~InputSystemSink() {
    // The input system is looked up afresh on each use and may be null, in which case there is
    // nothing to take the devices out of.
    if (auto* input = Input())
        for (auto& [id, device] : devices_) input->RemoveDevice(*device);
}

input::InputSystem* InputSystemSink::Input() const { return world_.GetSystem<input::InputSystem>(); }

input::InputDevice* InputSystemSink::DeviceFor(int deviceId) const { return Find<input::InputDevice>(deviceId); }

void InputSystemSink::OnDeviceAdded(const DeviceInfo& device, double) {
    auto* input = Input();
    // A second arrival under a known id is ignored. Replacing the entry would leave the first
    // device in the input system with no id to remove it by.
    if (!input || devices_.count(device.id)) return;
    input::InputDeviceDescription description{device.product, "", "SDL", true};
    std::shared_ptr<input::InputDevice> made;
    switch (device.kind) {
    case DeviceKind::Keyboard: made = input->AddDevice<input::Keyboard>("", description); break;
    case DeviceKind::Mouse: made = input->AddDevice<input::Mouse>("", description); break;
    case DeviceKind::Gamepad:
        // OnGamepadButton reaches the touchpad button by a cast to DualShockGamepad, so the class
        // chosen here decides whether those presses get through.
        if (device.style == GamepadStyle::PlayStation)
            made = input->AddDevice<input::DualShockGamepad>("", description);
        else
            made = input->AddDevice<input::Gamepad>("", description);
        break;
    case DeviceKind::Joystick: made = input->AddDevice<input::Joystick>("", description); break;
    case DeviceKind::Touchscreen: made = input->AddDevice<input::Touchscreen>("", description); break;
    }
    devices_[device.id] = std::move(made);
}

void InputSystemSink::OnDeviceRemoved(int deviceId, double) {
    auto it = devices_.find(deviceId);
    if (it == devices_.end()) return;
    // RemoveDevice is given a reference to the object the map holds, so the entry is erased after
    // the call.
    if (auto* input = Input()) input->RemoveDevice(*it->second);
    devices_.erase(it);
    // Otherwise a later joystick with the same id would start from the old stick position.
    joystickSticks_.erase(deviceId);
}

void InputSystemSink::OnKey(int deviceId, std::string_view key, bool pressed, double time) {
    auto* keyboard = Find<input::Keyboard>(deviceId);
    input::Key k = input::KeyFromControlName(key);
    // A key name that gives Key::None is dropped.
    if (keyboard && k != input::Key::None) keyboard->QueueKeyEvent(k, pressed, time);
}

void InputSystemSink::OnText(int deviceId, std::string_view text, double time) {
    // One event per code point: "é" arrives as the bytes C3 A9 and is queued once, as U+00E9.
    if (auto* keyboard = Find<input::Keyboard>(deviceId))
        for (char32_t c : CodePoints(text)) keyboard->QueueTextEvent(c, time);
}

void InputSystemSink::OnMouseMove(int deviceId, Vector2 position, Vector2 delta, double time) {
    if (auto* mouse = Find<input::Mouse>(deviceId)) mouse->QueueMoveEvent(position, delta, time);
}

void InputSystemSink::OnMouseButton(int deviceId, MouseButton button, bool pressed, double time) {
    if (auto* mouse = Find<input::Mouse>(deviceId)) mouse->QueueButtonEvent(ToInput(button), pressed, time);
}

void InputSystemSink::OnScroll(int deviceId, Vector2 delta, double time) {
    if (auto* mouse = Find<input::Mouse>(deviceId)) mouse->QueueScrollEvent(delta, time);
}

void InputSystemSink::OnGamepadButton(int deviceId, GamepadButton button, bool pressed, double time) {
    auto* pad = Find<input::Gamepad>(deviceId);
    // Home and Touchpad must be dealt with before ToInput, whose default would report them as
    // South.
    if (!pad || button == GamepadButton::Home) return;
    if (button == GamepadButton::Touchpad) {
        auto* dualShock = dynamic_cast<input::DualShockGamepad*>(pad);
        // The press is queued as a new value of that one control, 1 for down and 0 for up. On a
        // pad of another class it is dropped.
        if (auto* input = Input(); input && dualShock)
            input->QueueDeltaStateEvent(dualShock->touchpadButton(), pressed ? 1.0f : 0.0f, time);
        return;
    }
    pad->QueueButtonEvent(ToInput(button), pressed, time);
}

void InputSystemSink::OnGamepadAxis(int deviceId, GamepadAxis axis, float value, double time) {
    if (auto* pad = Find<input::Gamepad>(deviceId)) pad->QueueAxisEvent(ToInput(axis), value, time);
}

void InputSystemSink::OnJoystickButton(int deviceId, int button, bool pressed, double time) {
    // The layout has one button, the trigger; it is the first.
    if (auto* joystick = Find<input::Joystick>(deviceId); joystick && button == 0)
        joystick->QueueTriggerEvent(pressed, time);
}

void InputSystemSink::OnJoystickAxis(int deviceId, int axis, float value, double time) {
    auto* joystick = Find<input::Joystick>(deviceId);
    // Axes 0 and 1 make up the stick; higher ones are ignored.
    if (!joystick || axis > 1) return;
    // The queued event carries both components but the device reports one axis, so the other is
    // remembered. Axis 0 at 0.5 and then axis 1 at -0.25 queue 0.5 with the old y, then (0.5,
    // 0.25).
    Vector2& stick = joystickSticks_[deviceId];
    if (axis == 0)
        stick.x = value;
    else
        stick.y = -value; // devices report y towards the player
    joystick->QueueStickEvent(stick, time);
}

void InputSystemSink::OnJoystickHat(int deviceId, int hat, Vector2 direction, double time) {
    // As with the buttons, just the first hat is passed on.
    if (auto* joystick = Find<input::Joystick>(deviceId); joystick && hat == 0) joystick->QueueHatEvent(direction, time);
}

void InputSystemSink::OnTouch(int deviceId, int touchId, TouchPhase phase, Vector2 position, float, double time) {
    // The pressure is not part of the queued event; the touch id goes through unchanged, so it
    // ties the phases of one touch together.
    if (auto* screen = Find<input::Touchscreen>(deviceId))
        screen->QueueTouchEvent(touchId, ToInput(phase), position, time);
}

} // namespace engine::platform
