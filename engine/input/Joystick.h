#pragma once
// A flight-style joystick: a stick, a trigger (with the "Submit" usage) and a hat switch
// (usage "Hatswitch").
#include "engine/input/InputDevice.h"

namespace engine::input {

class Joystick : public InputDevice {
public:
    Joystick();
    StickControl& stick() const { return *stick_; }
    ButtonControl& trigger() const { return *trigger_; }
    DpadControl& hat() const { return *hat_; }

    static Joystick* current();

    // Feeding.
    void QueueStickEvent(Vector2 value, double time = -1);
    void QueueTriggerEvent(bool pressed, double time = -1);
    // A direction; each component beyond ±0.35 presses that side of the hat.
    void QueueHatEvent(Vector2 direction, double time = -1);

private:
    StickControl* stick_ = nullptr;
    ButtonControl* trigger_ = nullptr;
    DpadControl* hat_ = nullptr;
};

// A tracked hand controller.
class XRController : public InputDevice {
public:
    XRController();
    Vector3Control& devicePosition() const { return *position_; }
    QuaternionControl& deviceRotation() const { return *rotation_; }
    ButtonControl& trigger() const { return *trigger_; }
    ButtonControl& grip() const { return *grip_; }
    Vector2Control& primary2DAxis() const { return *axis_; }
    ButtonControl& primaryButton() const { return *primaryButton_; }
    ButtonControl& secondaryButton() const { return *secondaryButton_; }

private:
    Vector3Control* position_ = nullptr;
    QuaternionControl* rotation_ = nullptr;
    ButtonControl* trigger_ = nullptr;
    ButtonControl* grip_ = nullptr;
    Vector2Control* axis_ = nullptr;
    ButtonControl* primaryButton_ = nullptr;
    ButtonControl* secondaryButton_ = nullptr;
};

} // namespace engine::input
