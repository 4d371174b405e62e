#pragma once
// A control of an input device: a button, an axis, a stick, a key, a touch... Controls
// form a tree under their device (which is itself the root control). Each leaf owns float
// slots of the device's state; composed controls (sticks, vectors) read their children.
#include "engine/input/InputEvent.h"
#include "engine/input/InputValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

class InputDevice;
class InputSystem;

class InputControl {
public:
    InputControl(const InputControl&) = delete;
    InputControl& operator=(const InputControl&) = delete;
    virtual ~InputControl() = default;

    const std::string& name() const { return name_; }
    const std::string& displayName() const { return displayName_.empty() ? name_ : displayName_; }
    // The most derived control layout: "Button", "Key", "Axis", "Stick", "Vector2", "Dpad" ...
    const std::string& layout() const { return layouts_.front(); }
    // True when `layoutName` is this control's layout or one it derives from.
    bool IsLayout(std::string_view layoutName) const;
    // "/Mouse/leftButton".
    std::string path() const;
    InputDevice& device() const { return *device_; }
    InputControl* parent() const { return parent_; }
    const std::vector<InputControl*>& children() const { return children_; }
    const std::vector<std::string>& usages() const { return usages_; }
    bool HasUsage(std::string_view usage) const;
    // Reads another control's state instead of owning its own (stick directions, aliases).
    bool synthetic() const { return synthetic_; }
    int stateSlot() const { return slot_; }
    int slotCount() const { return slotCount_; }

    virtual InputValueType valueType() const = 0;

    // The value with the control's own processing (a stick's dead zone, for example).
    InputValue ReadValueAsInputValue() const;
    InputValue ReadUnprocessedValueAsInputValue() const;
    InputValue ReadDefaultValueAsInputValue() const { return InputValue::Default(valueType()); }
    // The value the event gives this control; none when the event does not carry all of
    // the control's state, or is of another device.
    std::optional<InputValue> ReadValueFromEventAsInputValue(const InputEventPtr& eventPtr) const;

    // How far the control is actuated: |value| for buttons and axes, the length for vectors.
    virtual float EvaluateMagnitude() const;
    bool IsActuated(float threshold = 0) const;
    // Actuated at least to `pressPoint` (the default press point when negative).
    bool IsPressed(float pressPoint = -1) const;

    // A descendant by relative path ("leftStick/x"), case-insensitive; null when absent.
    InputControl* TryGetChildControl(std::string_view relativePath) const;

    // "Button:/Mouse/leftButton".
    std::string ToString() const;

    // The value computed from a state block of the device (used for events and state reads).
    virtual InputValue Compute(const float* state, bool processed) const = 0;
    // The slot writes that give this control `value`; NotSupportedException for synthetic
    // controls and InvalidOperationException for a value of another type.
    virtual void Write(const InputValue& value, std::vector<InputEvent::SlotValue>& out) const;

protected:
    InputControl() = default;
    void SetLayouts(std::vector<std::string> layouts) { layouts_ = std::move(layouts); }
    void CheckWriteType(const InputValue& value) const;
    InputSystem* system() const;

private:
    friend class InputDevice;
    friend class InputSystem;
    std::string name_;
    std::string displayName_;
    std::vector<std::string> layouts_{"Control"};
    std::vector<std::string> usages_;
    InputDevice* device_ = nullptr;
    InputControl* parent_ = nullptr;
    std::vector<InputControl*> children_;
    int slot_ = -1;
    int slotCount_ = 0;
    bool synthetic_ = false;
};

// A control whose value is of C++ type T.
template <class T>
class InputControlT : public InputControl {
public:
    InputValueType valueType() const override { return InputValueTraits<T>::kType; }
    T ReadValue() const { return InputValueTraits<T>::Get(ReadValueAsInputValue()); }
    T ReadUnprocessedValue() const { return InputValueTraits<T>::Get(ReadUnprocessedValueAsInputValue()); }
    T ReadDefaultValue() const { return T{}; }
    std::optional<T> ReadValueFromEvent(const InputEventPtr& eventPtr) const {
        auto v = ReadValueFromEventAsInputValue(eventPtr);
        if (!v) return std::nullopt;
        return InputValueTraits<T>::Get(*v);
    }
};

} // namespace engine::input
