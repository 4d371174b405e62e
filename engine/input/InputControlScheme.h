#pragma once
// A control scheme: a binding group and the devices it needs ("Keyboard&Mouse" needs a
// keyboard and a mouse).
#include <string>
#include <vector>

namespace engine::input {

class InputDevice;

class InputControlScheme {
public:
    struct DeviceRequirement {
        std::string controlPath; // "<Keyboard>"
        bool isOptional = false;
        bool isOR = false;       // satisfied together with the requirement before it
    };

    InputControlScheme() = default;
    InputControlScheme(std::string name, std::vector<DeviceRequirement> requirements, std::string bindingGroup = {});

    const std::string& name() const { return name_; }
    // Equal to the name unless set otherwise.
    const std::string& bindingGroup() const { return bindingGroup_; }
    const std::vector<DeviceRequirement>& deviceRequirements() const { return requirements_; }

    // Some requirement of the scheme accepts the device.
    bool SupportsDevice(const InputDevice& device) const;

    struct MatchResult {
        bool isSuccessfulMatch = false;
        std::vector<InputDevice*> devices; // one per satisfied requirement
    };
    // Picks a device for each requirement from `devices` (each device used once).
    MatchResult PickDevicesFrom(const std::vector<InputDevice*>& devices) const;

private:
    std::string name_;
    std::string bindingGroup_;
    std::vector<DeviceRequirement> requirements_;
};

} // namespace engine::input
