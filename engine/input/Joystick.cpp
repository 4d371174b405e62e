/*
 * Defines two devices whose constructors create their controls and keep pointers to them. The
 * joystick's queue methods pass those controls to the input system as delta-state events. Control
 * state therefore changes when an update processes the queue, not during the call.
 */
#include "engine/input/Joystick.h"

#include "engine/input/InputSystem.h"

namespace engine::input {

Joystick::Joystick() {
    PrependLayout("Joystick");
    stick_ = &AddStick(this, "stick", {"Primary2DMotion"});
    trigger_ = &AddButton(this, "trigger", {"PrimaryTrigger", "PrimaryAction", "Submit"});
    hat_ = &AddDpad(this, "hat", {"Hatswitch"});
}

// Null without an input system or a joystick; otherwise the most recently used or added one.
Joystick* Joystick::current() {
    auto* s = InputSystem::Find();
    return s ? s->GetDevice<Joystick>() : nullptr;
}

void Joystick::QueueStickEvent(Vector2 value, double time) {
    RequireSystem().QueueDeltaStateEvent(*stick_, value, time);
}

void Joystick::QueueTriggerEvent(bool pressed, double time) {
    // Sent as a float because the event's value type must match the control's.
    RequireSystem().QueueDeltaStateEvent(*trigger_, pressed ? 1.0f : 0.0f, time);
}

void Joystick::QueueHatEvent(Vector2 direction, double time) {
    RequireSystem().QueueDeltaStateEvent(*hat_, direction, time);
}

XRController::XRController() {
    PrependLayout("XRController");
    position_ = &AddVector3(this, "devicePosition");
    rotation_ = &AddQuaternion(this, "deviceRotation");
    trigger_ = &AddButton(this, "trigger", {"Trigger"});
    grip_ = &AddButton(this, "grip", {"Grip"});
    axis_ = &AddVector2(this, "primary2DAxis");
    // Tagged separately, since the call that creates this control passes no usages, unlike those
    // for the buttons.
    AddUsage(*axis_, "Primary2DAxis");
    primaryButton_ = &AddButton(this, "primaryButton", {"PrimaryButton"});
    secondaryButton_ = &AddButton(this, "secondaryButton", {"SecondaryButton"});
}

} // namespace engine::input
