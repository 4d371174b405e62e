/*
 * Builds a gamepad's controls and turns button, axis and whole-pad input into queued events. The
 * constructor fills a table with one control for each GamepadButton, and the accessors and queue
 * functions find their buttons through it. Single buttons and axes are sent as delta events for
 * one control, while a GamepadState is expanded into a full array of state slots. Nothing is
 * applied to the controls here; the input system receives the events.
 */
#include "engine/input/Gamepad.h"

#include "engine/input/InputSystem.h"

namespace engine::input {

GamepadState& GamepadState::WithButton(GamepadButton button, bool pressed) {
    // The enumerator's position is its bit number: North is 4, so its mask is 1 << 4 = 16.
    // Releasing clears just that bit and leaves the other buttons alone.
    auto bit = std::uint32_t(1u << int(button));
    buttons = pressed ? (buttons | bit) : (buttons & ~bit);
    return *this;
}

Gamepad::Gamepad() {
    PrependLayout("Gamepad");
    dpad_ = &AddDpad(this, "dpad", {"Hatswitch"});
    // These entries point at the dpad's own child buttons, so pressing DpadUp through the table
    // also moves the dpad's vector.
    buttons_[size_t(GamepadButton::DpadUp)] = &dpad_->up();
    buttons_[size_t(GamepadButton::DpadDown)] = &dpad_->down();
    buttons_[size_t(GamepadButton::DpadLeft)] = &dpad_->left();
    buttons_[size_t(GamepadButton::DpadRight)] = &dpad_->right();
    buttons_[size_t(GamepadButton::North)] = &AddButton(this, "buttonNorth");
    buttons_[size_t(GamepadButton::East)] = &AddButton(this, "buttonEast", {"Cancel", "Back"});
    buttons_[size_t(GamepadButton::South)] = &AddButton(this, "buttonSouth", {"Submit", "PrimaryAction"});
    buttons_[size_t(GamepadButton::West)] = &AddButton(this, "buttonWest");
    leftStick_ = &AddStick(this, "leftStick", {"Primary2DMotion"});
    rightStick_ = &AddStick(this, "rightStick", {"Secondary2DMotion"});
    buttons_[size_t(GamepadButton::LeftStick)] = &AddButton(this, "leftStickPress");
    buttons_[size_t(GamepadButton::RightStick)] = &AddButton(this, "rightStickPress");
    buttons_[size_t(GamepadButton::LeftShoulder)] = &AddButton(this, "leftShoulder");
    buttons_[size_t(GamepadButton::RightShoulder)] = &AddButton(this, "rightShoulder");
    buttons_[size_t(GamepadButton::Start)] = &AddButton(this, "start", {"Menu"});
    buttons_[size_t(GamepadButton::Select)] = &AddButton(this, "select");
    buttons_[size_t(GamepadButton::LeftTrigger)] = &AddButton(this, "leftTrigger");
    buttons_[size_t(GamepadButton::RightTrigger)] = &AddButton(this, "rightTrigger");
}

Gamepad* Gamepad::current() {
    auto* s = InputSystem::Find();
    // Gives null both when there is no input system and when the system returns no gamepad.
    return s ? s->GetDevice<Gamepad>() : nullptr;
}

void Gamepad::QueueButtonEvent(GamepadButton button, bool pressed, double time) {
    RequireSystem().QueueDeltaStateEvent((*this)[button], pressed ? 1.0f : 0.0f, time);
}

void Gamepad::QueueAxisEvent(GamepadAxis axis, float value, double time) {
    AxisControl* control = nullptr;
    switch (axis) {
    case GamepadAxis::LeftStickX: control = &leftStick_->x(); break;
    case GamepadAxis::LeftStickY: control = &leftStick_->y(); break;
    case GamepadAxis::RightStickX: control = &rightStick_->x(); break;
    case GamepadAxis::RightStickY: control = &rightStick_->y(); break;
    // A trigger is a ButtonControl and so an AxisControl too, which lets it take any value in
    // between as well as 0 or 1.
    case GamepadAxis::LeftTrigger: control = &leftTrigger(); break;
    case GamepadAxis::RightTrigger: control = &rightTrigger(); break;
    }
    RequireSystem().QueueDeltaStateEvent(*control, value, time);
}

void Gamepad::QueueStateEvent(const GamepadState& state, double time) {
    std::vector<InputEvent::SlotValue> w;
    for (int b = 0; b < 16; ++b) {
        auto button = GamepadButton(b);
        // The trigger's button and its analog value are the same control. Its value is written
        // from leftTrigger or rightTrigger below, so a trigger bit set by WithButton has no effect
        // here.
        if (button == GamepadButton::LeftTrigger || button == GamepadButton::RightTrigger) continue;
        buttons_[size_t(b)]->Write(InputValue::FromFloat(state.IsButtonPressed(button) ? 1.0f : 0.0f), w);
    }
    leftStick_->Write(InputValue::FromVector2(state.leftStick), w);
    rightStick_->Write(InputValue::FromVector2(state.rightStick), w);
    leftTrigger().Write(InputValue::FromFloat(state.leftTrigger), w);
    rightTrigger().Write(InputValue::FromFloat(state.rightTrigger), w);
    // The event replaces the whole state, so it starts from zeros: a control that GamepadState
    // does not describe, such as the touchpad button of a DualShockGamepad, is released by it.
    std::vector<float> full(size_t(stateSize()), 0.0f);
    for (const auto& v : w) full[size_t(v.slot)] = v.value;
    RequireSystem().QueueStateEvent(*this, std::move(full), time);
}

DualShockGamepad::DualShockGamepad() {
    // The base constructor has already prepended "Gamepad", so this more specific layout ends up
    // in front of it.
    PrependLayout("DualShockGamepad");
    touchpadButton_ = &AddButton(this, "touchpadButton");
}

} // namespace engine::input
