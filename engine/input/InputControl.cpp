/*
 * Holds the behaviour controls share: naming, lookup among children, value reads and press tests.
 * Reads hand a block of device state to the virtual Compute, which turns it into a value; for an
 * event, the block is a copy of the state with the event's values laid over it. The magnitude,
 * actuation and press tests build on the plain read, so they follow the device state at the moment
 * of the call.
 */
#include "engine/input/InputControl.h"

#include "engine/base/Exceptions.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputText.h"

namespace engine::input {

bool InputControl::IsLayout(std::string_view layoutName) const {
    for (const auto& l : layouts_)
        if (text::EqualsIgnoreCase(l, layoutName)) return true;
    return false;
}

std::string InputControl::path() const {
    if (!parent_) return "/" + name_;
    return parent_->path() + "/" + name_;
}

bool InputControl::HasUsage(std::string_view usage) const {
    for (const auto& u : usages_)
        if (text::EqualsIgnoreCase(u, usage)) return true;
    return false;
}

InputSystem* InputControl::system() const { return device_ ? device_->inputSystem() : nullptr; }

InputValue InputControl::ReadValueAsInputValue() const { return Compute(device_->state().data(), true); }

InputValue InputControl::ReadUnprocessedValueAsInputValue() const { return Compute(device_->state().data(), false); }

std::optional<InputValue> InputControl::ReadValueFromEventAsInputValue(const InputEventPtr& eventPtr) const {
    if (!eventPtr.valid() || !device_ || eventPtr.deviceId() != device_->deviceId()) return std::nullopt;
    const InputEvent& e = eventPtr.event();
    if (!e.Covers(slot_, slotCount_)) return std::nullopt;
    // The control's value as the event would leave it, without accumulation: the event's
    // own delta rather than the running sum.
    std::vector<float> view = device_->state();
    // Compute expects a block laid out like the whole device, hence the full copy with just this
    // control's slots replaced. The dereference relies on the Covers check above.
    for (int s = slot_; s < slot_ + slotCount_; ++s) view[size_t(s)] = *e.ValueAt(s);
    return Compute(view.data(), true);
}

float InputControl::EvaluateMagnitude() const { return ReadValueAsInputValue().Magnitude(); }

bool InputControl::IsActuated(float threshold) const {
    float m = EvaluateMagnitude();
    // A negative magnitude is taken as no usable measure: the threshold is ignored and any value
    // other than the default counts as actuated.
    if (m < 0) return !ReadValueAsInputValue().IsDefault();
    // At threshold 0 the test is strict, since m >= 0 would report a control resting at 0 as
    // actuated.
    return threshold <= 0 ? m > 0 : m >= threshold;
}

bool InputControl::IsPressed(float pressPoint) const {
    if (pressPoint < 0) {
        auto* s = system();
        pressPoint = s ? s->settings().defaultButtonPressPoint : InputSettings{}.defaultButtonPressPoint;
    }
    return EvaluateMagnitude() >= pressPoint;
}

InputControl* InputControl::TryGetChildControl(std::string_view relativePath) const {
    const InputControl* at = this;
    for (auto part : text::Split(relativePath, '/')) {
        // Empty parts are skipped, so "leftStick//x" finds the same control as "leftStick/x". A
        // path without any names ends where it began and yields null.
        if (part.empty()) continue;
        const InputControl* next = nullptr;
        for (auto* child : at->children_)
            if (text::EqualsIgnoreCase(child->name_, part)) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return at == this ? nullptr : const_cast<InputControl*>(at);
}

std::string InputControl::ToString() const { return layout() + ":" + path(); }

void InputControl::Write(const InputValue&, std::vector<InputEvent::SlotValue>&) const {
    throw NotSupportedException("Control '" + path() + "' cannot be written");
}

void InputControl::CheckWriteType(const InputValue& value) const {
    if (value.type != valueType())
        throw InvalidOperationException(std::string("Cannot write a value of type '") + ValueTypeName(value.type) +
                                        "' to control '" + path() + "' of type '" + ValueTypeName(valueType()) +
                                        "'");
}

} // namespace engine::input
