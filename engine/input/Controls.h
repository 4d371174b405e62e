#pragma once
// The concrete control kinds devices are built from.
#include "engine/input/InputControl.h"
#include "engine/input/Key.h"

namespace engine::input {

// One float. Derived axes (a stick's "up") clamp and invert another control's slot.
class AxisControl : public InputControlT<float> {
public:
    AxisControl() { SetLayouts({"Axis"}); }
    InputValue Compute(const float* state, bool processed) const override;
    void Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const override;

    bool clamp = false;
    float clampMin = 0;
    float clampMax = 0;
    bool invert = false;
};

// An axis with a press point: digital buttons read 0 or 1, triggers anything in between.
class ButtonControl : public AxisControl {
public:
    ButtonControl() { SetLayouts({"Button", "Axis"}); }

    // Negative means the system's default press point.
    float pressPoint = -1;
    float pressPointOrDefault() const;

    bool isPressed() const;
    // Whether the button went down / up during the current input update.
    bool wasPressedThisFrame() const;
    bool wasReleasedThisFrame() const;

private:
    friend class InputDevice;
    bool trackedPressed_ = false;
    int lastPressUpdate_ = -1;
    int lastReleaseUpdate_ = -1;
};

class KeyControl : public ButtonControl {
public:
    KeyControl() { SetLayouts({"Key", "Button", "Axis"}); }
    Key keyCode = Key::None;
};

class IntegerControl : public InputControlT<int> {
public:
    IntegerControl() { SetLayouts({"Integer"}); }
    InputValue Compute(const float* state, bool processed) const override;
    void Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const override;
};

class Vector2Control : public InputControlT<Vector2> {
public:
    Vector2Control() { SetLayouts({"Vector2"}); }
    AxisControl& x() const { return *x_; }
    AxisControl& y() const { return *y_; }
    InputValue Compute(const float* state, bool processed) const override;
    void Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const override;

private:
    friend class InputDevice;
    AxisControl* x_ = nullptr;
    AxisControl* y_ = nullptr;
};

// A thumbstick: a 2D value with a radial dead zone, and four direction buttons.
class StickControl : public Vector2Control {
public:
    StickControl() { SetLayouts({"Stick", "Vector2"}); }
    ButtonControl& up() const { return *up_; }
    ButtonControl& down() const { return *down_; }
    ButtonControl& left() const { return *left_; }
    ButtonControl& right() const { return *right_; }
    InputValue Compute(const float* state, bool processed) const override;

    // Zero means the system's defaults.
    float deadzoneMin = 0;
    float deadzoneMax = 0;

private:
    friend class InputDevice;
    ButtonControl* up_ = nullptr;
    ButtonControl* down_ = nullptr;
    ButtonControl* left_ = nullptr;
    ButtonControl* right_ = nullptr;
};

// Four buttons read as a 2D direction (diagonals normalized).
class DpadControl : public InputControlT<Vector2> {
public:
    DpadControl() { SetLayouts({"Dpad", "Vector2"}); }
    ButtonControl& up() const { return *up_; }
    ButtonControl& down() const { return *down_; }
    ButtonControl& left() const { return *left_; }
    ButtonControl& right() const { return *right_; }
    InputValue Compute(const float* state, bool processed) const override;
    // A vector presses the buttons its components point to.
    void Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const override;

private:
    friend class InputDevice;
    ButtonControl* up_ = nullptr;
    ButtonControl* down_ = nullptr;
    ButtonControl* left_ = nullptr;
    ButtonControl* right_ = nullptr;
};

class Vector3Control : public InputControlT<Vector3> {
public:
    Vector3Control() { SetLayouts({"Vector3"}); }
    InputValue Compute(const float* state, bool processed) const override;
    void Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const override;
};

class QuaternionControl : public InputControlT<Quaternion> {
public:
    QuaternionControl() { SetLayouts({"Quaternion"}); }
    InputValue Compute(const float* state, bool processed) const override;
    void Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const override;
};

// What a touch slot holds.
struct TouchState {
    int touchId = 0;
    TouchPhase phase = TouchPhase::None;
    bool pressed = false;
    Vector2 position;
    Vector2 delta;
    Vector2 startPosition;
    float startTime = 0;
};

// One touch slot of a touchscreen; its children are bound like any other control.
class TouchControl : public InputControl {
public:
    TouchControl() { SetLayouts({"Touch"}); }
    InputValueType valueType() const override { return InputValueType::None; }
    InputValue Compute(const float* state, bool processed) const override;
    float EvaluateMagnitude() const override;

    IntegerControl& touchId() const { return *touchId_; }
    IntegerControl& phase() const { return *phase_; }
    ButtonControl& press() const { return *press_; }
    Vector2Control& position() const { return *position_; }
    Vector2Control& delta() const { return *delta_; }
    Vector2Control& startPosition() const { return *startPosition_; }
    AxisControl& startTime() const { return *startTime_; }

    TouchState ReadTouch() const;
    bool isInProgress() const;

private:
    friend class InputDevice;
    friend class Touchscreen;
    IntegerControl* touchId_ = nullptr;
    IntegerControl* phase_ = nullptr;
    ButtonControl* press_ = nullptr;
    Vector2Control* position_ = nullptr;
    Vector2Control* delta_ = nullptr;
    Vector2Control* startPosition_ = nullptr;
    AxisControl* startTime_ = nullptr;
};

} // namespace engine::input
