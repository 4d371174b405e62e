#pragma once
// Control paths: "<Gamepad>/leftStick", "<Touchscreen>/touch*/position", "*/{Submit}",
// "/VirtualMouse/position", "<Keyboard>". Each component may name a layout in <...>, a
// usage in {...}, a display name in #(...) and a name with '*' wildcards. A component of
// only a usage finds that usage anywhere below; other components match direct children.
// Everything compares case-insensitively.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

class InputControl;
class InputDevice;

class InputControlPath {
public:
    struct Component {
        std::string layout;
        std::string usage;
        std::string name;
        std::string displayName;
        bool IsUsageOnly() const { return !usage.empty() && layout.empty() && name.empty() && displayName.empty(); }
    };

    // FormatException naming the path when it is malformed.
    static std::vector<Component> Parse(std::string_view path);

    // Controls the path names on the given devices, in device order, depth first.
    static std::vector<InputControl*> Match(std::string_view path, const std::vector<InputDevice*>& devices);
    static std::vector<InputControl*> Match(std::string_view path, InputDevice& device);
    static bool Matches(std::string_view path, const InputControl& control);
    // Whether the path's first component accepts the device.
    static bool MatchesDevice(std::string_view path, const InputDevice& device);
    // The layout named by the first component ("Gamepad" for "<Gamepad>/leftStick"), or empty.
    static std::string TryGetDeviceLayout(std::string_view path);
};

} // namespace engine::input
