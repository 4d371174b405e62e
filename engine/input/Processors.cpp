/*
 * Holds the processors that need more than one expression: the clamp and the two dead zones. The
 * dead zones take each limit from their own parameter when it is positive, otherwise from the
 * input settings.
 */
#include "engine/input/Processors.h"

#include "engine/input/InputControl.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>

namespace engine::input {

namespace {
// Prefers the settings of the system that owns the control's device, then the current system's,
// then built-in defaults, so processing also works with no input system.
const InputSettings& SettingsOf(const InputControl* control) {
    static const InputSettings defaults;
    if (control && control->device().inputSystem()) return control->device().inputSystem()->settings();
    if (auto* s = InputSystem::Find()) return s->settings();
    return defaults;
}
} // namespace

float ClampProcessor::Process(float value, const InputControl*) {
    // Sorting the limits accepts them in either order; std::clamp is undefined when the low one is
    // larger.
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

float AxisDeadzoneProcessor::Process(float value, const InputControl* control) {
    const auto& s = SettingsOf(control);
    float lo = min > 0 ? min : s.defaultDeadzoneMin;
    float hi = max > 0 ? max : s.defaultDeadzoneMax;
    float a = std::fabs(value);
    if (a < lo) return 0;
    if (a > hi || hi <= lo) return std::copysign(1.0f, value);
    // With limits 0.2 and 1.0, -0.6 becomes -(0.4 / 0.8) = -0.5.
    return std::copysign((a - lo) / (hi - lo), value);
}

Vector2 StickDeadzoneProcessor::Process(Vector2 value, const InputControl* control) {
    const auto& s = SettingsOf(control);
    float lo = min > 0 ? min : s.defaultDeadzoneMin;
    float hi = max > 0 ? max : s.defaultDeadzoneMax;
    float length = value.magnitude();
    // The second test avoids dividing by zero when the lower limit is 0.
    if (length < lo || length <= 0) return {};
    float scaled = hi > lo ? std::min(1.0f, (length - lo) / (hi - lo)) : 1.0f;
    // With limits 0.4 and 0.8, (0.3, 0.4) has length 0.5 and scales to 0.25, giving (0.15, 0.2).
    return value / length * scaled;
}

} // namespace engine::input
