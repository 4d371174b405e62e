#pragma once
// A gamepad: face buttons named by compass direction (buttonSouth has the "Submit" usage,
// buttonEast "Cancel" and "Back"), shoulders, analog triggers, two sticks with a radial
// dead zone, a dpad, start and select.
#include "engine/input/InputDevice.h"

#include <array>
#include <cstdint>

namespace engine::input {

enum class GamepadButton {
    DpadUp, DpadDown, DpadLeft, DpadRight,
    North, East, South, West,
    LeftStick, RightStick, LeftShoulder, RightShoulder,
    Start, Select, LeftTrigger, RightTrigger,
};

enum class GamepadAxis { LeftStickX, LeftStickY, RightStickX, RightStickY, LeftTrigger, RightTrigger };

// A whole gamepad state. The trigger buttons follow the trigger values.
struct GamepadState {
    Vector2 leftStick;
    Vector2 rightStick;
    float leftTrigger = 0;
    float rightTrigger = 0;
    std::uint32_t buttons = 0; // bit per GamepadButton

    GamepadState& WithButton(GamepadButton button, bool pressed = true);
    bool IsButtonPressed(GamepadButton button) const { return (buttons >> int(button)) & 1u; }
};

class Gamepad : public InputDevice {
public:
    Gamepad();

    DpadControl& dpad() const { return *dpad_; }
    StickControl& leftStick() const { return *leftStick_; }
    StickControl& rightStick() const { return *rightStick_; }
    ButtonControl& buttonNorth() const { return (*this)[GamepadButton::North]; }
    ButtonControl& buttonEast() const { return (*this)[GamepadButton::East]; }
    ButtonControl& buttonSouth() const { return (*this)[GamepadButton::South]; }
    ButtonControl& buttonWest() const { return (*this)[GamepadButton::West]; }
    ButtonControl& leftShoulder() const { return (*this)[GamepadButton::LeftShoulder]; }
    ButtonControl& rightShoulder() const { return (*this)[GamepadButton::RightShoulder]; }
    ButtonControl& leftTrigger() const { return (*this)[GamepadButton::LeftTrigger]; }
    ButtonControl& rightTrigger() const { return (*this)[GamepadButton::RightTrigger]; }
    ButtonControl& startButton() const { return (*this)[GamepadButton::Start]; }
    ButtonControl& selectButton() const { return (*this)[GamepadButton::Select]; }
    ButtonControl& operator[](GamepadButton button) const { return *buttons_[size_t(button)]; }

    static Gamepad* current();

    // Feeding. A trigger given as a button reads 1 or 0.
    void QueueButtonEvent(GamepadButton button, bool pressed, double time = -1);
    void QueueAxisEvent(GamepadAxis axis, float value, double time = -1);
    void QueueStateEvent(const GamepadState& state, double time = -1);

private:
    DpadControl* dpad_ = nullptr;
    StickControl* leftStick_ = nullptr;
    StickControl* rightStick_ = nullptr;
    std::array<ButtonControl*, 16> buttons_{};
};

// A gamepad with a touchpad button.
class DualShockGamepad : public Gamepad {
public:
    DualShockGamepad();
    ButtonControl& touchpadButton() const { return *touchpadButton_; }

private:
    ButtonControl* touchpadButton_ = nullptr;
};

} // namespace engine::input
