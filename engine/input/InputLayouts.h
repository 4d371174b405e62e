#pragma once
// Device layouts by name, for adding devices by layout ("Gamepad") and for on-screen
// controls, which make a device of the layout their control path names.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

class InputDevice;

class InputLayouts {
public:
    using Factory = std::function<std::shared_ptr<InputDevice>()>;
    // Registers or replaces a device layout.
    static void Register(std::string name, Factory factory);
    template <class T>
    static void Register(std::string name) {
        Register(std::move(name), [] { return std::shared_ptr<InputDevice>(std::make_shared<T>()); });
    }
    // A new device of the layout (case-insensitive), or null for an unknown one.
    static std::shared_ptr<InputDevice> Create(std::string_view name);
    static std::vector<std::string> Names();
};

} // namespace engine::input
