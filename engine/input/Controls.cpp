/*
 * Converts between the flat array of float slots that holds input state and the typed values
 * callers read. Compute turns slots into a value, while Write goes the other way and appends slot
 * and value pairs to `out`, leaving the state array itself untouched. Vector2 controls work
 * through their child axes, the d-pad goes straight to its children's slots, and vector3 and
 * quaternion controls use consecutive slots from their own. A control's two directions must agree
 * on slots and their order.
 */
#include "engine/input/Controls.h"

#include "engine/base/Exceptions.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>

namespace engine::input {

InputValue AxisControl::Compute(const float* state, bool) const {
    float v = state[stateSlot()];
    // Clamping comes before inversion, so the limits apply to the stored value: with limits 0 to 1
    // and invert on, a stored 1.5 becomes 1 and then -1.
    if (clamp) v = std::clamp(v, clampMin, clampMax);
    if (invert) v = -v;
    return InputValue::FromFloat(v);
}

void AxisControl::Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const {
    if (synthetic() || clamp || invert) InputControl::Write(value, out);
    CheckWriteType(value);
    out.push_back({stateSlot(), value.AsFloat()});
}

float ButtonControl::pressPointOrDefault() const {
    // Zero is a valid press point of the control's own; only a negative one falls back to the
    // settings.
    if (pressPoint >= 0) return pressPoint;
    auto* s = system();
    return s ? s->settings().defaultButtonPressPoint : InputSettings{}.defaultButtonPressPoint;
}

bool ButtonControl::isPressed() const { return ReadValue() >= pressPointOrDefault(); }

bool ButtonControl::wasPressedThisFrame() const {
    auto* s = system();
    // Comparing update counts makes the answer lapse by itself at the next update, with no flag to
    // reset. Without a system it is false.
    return s && lastPressUpdate_ == s->updateCount();
}

bool ButtonControl::wasReleasedThisFrame() const {
    auto* s = system();
    return s && lastReleaseUpdate_ == s->updateCount();
}

InputValue IntegerControl::Compute(const float* state, bool) const {
    // Rounds to nearest, so a slot holding 2.9999 reads as 3 where a plain cast would give 2.
    return InputValue::FromInt(int(std::lround(state[stateSlot()])));
}

void IntegerControl::Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const {
    if (synthetic()) InputControl::Write(value, out);
    CheckWriteType(value);
    out.push_back({stateSlot(), float(value.i)});
}

InputValue Vector2Control::Compute(const float* state, bool processed) const {
    return InputValue::FromVector2({x_->Compute(state, processed).AsFloat(), y_->Compute(state, processed).AsFloat()});
}

void Vector2Control::Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const {
    if (synthetic()) InputControl::Write(value, out);
    CheckWriteType(value);
    out.push_back({x_->stateSlot(), value.v[0]});
    out.push_back({y_->stateSlot(), value.v[1]});
}

InputValue StickControl::Compute(const float* state, bool processed) const {
    // Asks for the unprocessed vector because the deadzone depends on the length of both axes
    // together.
    InputValue raw = Vector2Control::Compute(state, false);
    if (!processed) return raw;
    auto* s = system();
    InputSettings defaults;
    const InputSettings& settings = s ? s->settings() : defaults;
    // A deadzone limit of zero or less on the control means the settings' value is used.
    float min = deadzoneMin > 0 ? deadzoneMin : settings.defaultDeadzoneMin;
    float max = deadzoneMax > 0 ? deadzoneMax : settings.defaultDeadzoneMax;
    Vector2 v = raw.AsVector2();
    float length = v.magnitude();
    // The zero-length test still matters when the minimum is 0, as the division by length below
    // would otherwise produce NaN.
    if (length < min || length <= 0) return InputValue::FromVector2({});
    // Rescales so that output starts from 0 at the inner edge: with limits 0.2 and 0.8, a length
    // of 0.35 gives 0.25, and 0.9 is capped at 1. If the limits meet or cross, the result is full
    // length, which avoids dividing by zero.
    float scaled = max > min ? std::min(1.0f, (length - min) / (max - min)) : 1.0f;
    return InputValue::FromVector2(v / length * scaled);
}

namespace {
Vector2 MakeDpadVector(float up, float down, float left, float right) {
    // Opposite directions held together cancel to 0 on their axis.
    Vector2 v{(right > 0.5f ? 1.0f : 0.0f) - (left > 0.5f ? 1.0f : 0.0f),
              (up > 0.5f ? 1.0f : 0.0f) - (down > 0.5f ? 1.0f : 0.0f)};
    // Keeps diagonals at unit length: up and right give about (0.707, 0.707), not (1, 1).
    if (v.x != 0 && v.y != 0) v = v / std::sqrt(2.0f);
    return v;
}
} // namespace

InputValue DpadControl::Compute(const float* state, bool) const {
    return InputValue::FromVector2(MakeDpadVector(state[up_->stateSlot()], state[down_->stateSlot()],
                                                  state[left_->stateSlot()], state[right_->stateSlot()]));
}

void DpadControl::Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const {
    CheckWriteType(value);
    // A diagonal of unit length (0.707 per axis) presses both of its buttons.
    constexpr float kThreshold = 0.35f;
    float x = value.v[0], y = value.v[1];
    // All four slots are written each time, so directions the value does not point in are
    // released.
    out.push_back({up_->stateSlot(), y > kThreshold ? 1.0f : 0.0f});
    out.push_back({down_->stateSlot(), y < -kThreshold ? 1.0f : 0.0f});
    out.push_back({left_->stateSlot(), x < -kThreshold ? 1.0f : 0.0f});
    out.push_back({right_->stateSlot(), x > kThreshold ? 1.0f : 0.0f});
}

InputValue Vector3Control::Compute(const float* state, bool) const {
    int s = stateSlot();
    return InputValue::FromVector3({state[s], state[s + 1], state[s + 2]});
}

void Vector3Control::Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const {
    CheckWriteType(value);
    for (int i = 0; i < 3; ++i) out.push_back({stateSlot() + i, value.v[size_t(i)]});
}

InputValue QuaternionControl::Compute(const float* state, bool) const {
    int s = stateSlot();
    return InputValue::FromQuaternion({state[s], state[s + 1], state[s + 2], state[s + 3]});
}

void QuaternionControl::Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const {
    CheckWriteType(value);
    for (int i = 0; i < 4; ++i) out.push_back({stateSlot() + i, value.v[size_t(i)]});
}

// Yields an empty value; the touch's contents come from ReadTouch, which gathers them from the
// child controls.
InputValue TouchControl::Compute(const float*, bool) const { return {}; }

float TouchControl::EvaluateMagnitude() const { return press_->ReadValue(); }

TouchState TouchControl::ReadTouch() const {
    TouchState t;
    t.touchId = touchId_->ReadValue();
    t.phase = TouchPhase(phase_->ReadValue());
    t.pressed = press_->isPressed();
    t.position = position_->ReadValue();
    t.delta = delta_->ReadValue();
    t.startPosition = startPosition_->ReadValue();
    t.startTime = startTime_->ReadValue();
    return t;
}

bool TouchControl::isInProgress() const {
    // Goes by the phase alone, not by the press control; any phase but these three counts as not
    // in progress.
    auto phase = TouchPhase(phase_->ReadValue());
    return phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary;
}

} // namespace engine::input
