#pragma once
// An input device: the root of its control tree, with its state as float slots. Devices
// live in shared pointers; the input system holds those it has added, and game code may
// keep one to remove a device and add it again later.
#include "engine/base/Exceptions.h"
#include "engine/input/Controls.h"
#include "engine/input/InputControl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::input {

enum class InputDeviceChange { Added, Removed, Enabled, Disabled };

struct InputDeviceDescription {
    std::string product;       // the display name when set ("Wireless Controller")
    std::string manufacturer;
    std::string interfaceName; // the backend that made it ("SDL")
    // Devices reported by the platform (the window) are native; devices made by game code
    // (the virtual mouse, on-screen controls) are not.
    bool native = false;
};

class InputDevice : public InputControl, public std::enable_shared_from_this<InputDevice> {
public:
    ~InputDevice() override;

    InputValueType valueType() const override { return InputValueType::None; }
    InputValue Compute(const float*, bool) const override { return {}; }

    // 0 until added; unique within the input system afterwards.
    int deviceId() const { return deviceId_; }
    const InputDeviceDescription& description() const { return description_; }
    bool native() const { return description_.native; }
    bool enabled() const { return enabled_; }
    bool added() const { return system_ != nullptr; }
    // Input time of the last event applied to the device.
    double lastUpdateTime() const { return lastUpdateTime_; }

    // Every control of the device, depth first, the device excluded.
    const std::vector<InputControl*>& allControls() const { return allControls_; }
    // A control by relative path, or InvalidOperationException naming the path.
    InputControl& GetChildControl(std::string_view relativePath) const;
    template <class C>
    C& GetChildControl(std::string_view relativePath) const;

    const std::vector<float>& state() const { return state_; }
    int stateSize() const { return int(state_.size()); }

    // "Mouse:/VirtualMouse": the layout, then the device's path.
    std::string ToString() const;

    // The input system that added the device, or null.
    InputSystem* inputSystem() const { return system_; }
    // The same, or InvalidOperationException when the device is not added.
    InputSystem& RequireSystem() const;

    // Slot behaviour: accumulating slots add event values (mouse delta, scroll) and reset
    // to zero at the start of every input update.
    enum SlotFlags : std::uint8_t { kNone = 0, kAccumulate = 1, kResetEachUpdate = 2 };

protected:
    InputDevice();
    // Device layouts build on each other: the constructor of a derived device prepends its own.
    void PrependLayout(std::string layout);

    AxisControl& AddAxis(InputControl* parent, std::string name, std::uint8_t flags = kNone);
    ButtonControl& AddButton(InputControl* parent, std::string name, std::vector<std::string> usages = {});
    KeyControl& AddKey(InputControl* parent, Key key, std::vector<std::string> usages = {});
    IntegerControl& AddInteger(InputControl* parent, std::string name);
    Vector2Control& AddVector2(InputControl* parent, std::string name, std::uint8_t flags = kNone);
    StickControl& AddStick(InputControl* parent, std::string name, std::vector<std::string> usages = {});
    DpadControl& AddDpad(InputControl* parent, std::string name, std::vector<std::string> usages = {});
    Vector3Control& AddVector3(InputControl* parent, std::string name);
    QuaternionControl& AddQuaternion(InputControl* parent, std::string name);
    TouchControl& AddTouch(InputControl* parent, std::string name);
    // A control reading the slots of `source` under another name (a touchscreen's position).
    Vector2Control& AddVector2Alias(InputControl* parent, std::string name, const Vector2Control& source);
    ButtonControl& AddButtonAlias(InputControl* parent, std::string name, const ButtonControl& source);
    void AddUsage(InputControl& control, std::string usage) { control.usages_.push_back(std::move(usage)); }

    // Devices that place event data themselves (touches) rewrite the event here, before
    // raw-event listeners see it.
    virtual void PreprocessEvent(InputEvent&) {}
    // After an event or state change was applied.
    virtual void OnStateApplied(const std::vector<int>& /*changedSlots*/) {}
    // A text event for this device (keyboards pass typed characters on).
    virtual void OnText(char32_t) {}

    const std::vector<float>& defaultState() const { return defaultState_; }

private:
    friend class InputSystem;
    template <class C>
    C& Make(InputControl* parent, std::string name);
    int AllocateSlots(int count, std::uint8_t flags);
    void BuildSlotIndex();
    // Writes values; returns the slots whose value changed.
    std::vector<int> Apply(const std::vector<InputEvent::SlotValue>& writes, bool accumulate);
    std::vector<int> ApplyFullState(const std::vector<float>& state, bool accumulate);
    std::vector<int> ResetPerUpdateSlots();
    void TrackButtons(const std::vector<int>& changedSlots, int updateCount);
    const std::vector<InputControl*>& ControlsOnSlot(int slot) const;

    int deviceId_ = 0;
    InputDeviceDescription description_;
    bool enabled_ = true;
    InputSystem* system_ = nullptr;
    double lastUpdateTime_ = 0;
    std::vector<std::unique_ptr<InputControl>> owned_;
    std::vector<InputControl*> allControls_;
    std::vector<float> state_;
    std::vector<float> defaultState_;
    std::vector<std::uint8_t> slotFlags_;
    std::vector<std::vector<InputControl*>> slotControls_;
    bool slotIndexBuilt_ = false;
};

template <class C>
C& InputDevice::GetChildControl(std::string_view relativePath) const {
    InputControl& control = GetChildControl(relativePath);
    auto* typed = dynamic_cast<C*>(&control);
    if (!typed) throw InvalidOperationException("Control '" + control.path() + "' is a '" + control.layout() + "'");
    return *typed;
}

} // namespace engine::input
