#pragma once
// The window's input into a world's input system: each platform device becomes an input
// device of that world (native, interface "SDL"), and each change is queued on it as a raw
// event stamped with the window's time.
#include "engine/input/InputSystem.h"
#include "engine/platform/InputSink.h"

#include <map>
#include <memory>

namespace engine {
class World;
}

namespace engine::platform {

class InputSystemSink : public IInputSink {
public:
    // Adds the world's input system when it has none. Calls after the world dropped its
    // systems do nothing. The window must lose the sink (Window::SetInputSink) before it goes.
    explicit InputSystemSink(World& world);
    // The devices it made leave the input system.
    ~InputSystemSink() override;

    void OnDeviceAdded(const DeviceInfo& device, double time) override;
    void OnDeviceRemoved(int deviceId, double time) override;
    void OnKey(int deviceId, std::string_view key, bool pressed, double time) override;
    void OnText(int deviceId, std::string_view text, double time) override;
    void OnMouseMove(int deviceId, Vector2 position, Vector2 delta, double time) override;
    void OnMouseButton(int deviceId, MouseButton button, bool pressed, double time) override;
    void OnScroll(int deviceId, Vector2 delta, double time) override;
    void OnGamepadButton(int deviceId, GamepadButton button, bool pressed, double time) override;
    void OnGamepadAxis(int deviceId, GamepadAxis axis, float value, double time) override;
    void OnJoystickButton(int deviceId, int button, bool pressed, double time) override;
    void OnJoystickAxis(int deviceId, int axis, float value, double time) override;
    void OnJoystickHat(int deviceId, int hat, Vector2 direction, double time) override;
    void OnTouch(int deviceId, int touchId, TouchPhase phase, Vector2 position, float pressure, double time) override;

    // The input device made for a platform device, or null.
    input::InputDevice* DeviceFor(int deviceId) const;

private:
    template <class T>
    T* Find(int deviceId) const {
        if (!Input()) return nullptr;
        auto it = devices_.find(deviceId);
        return it == devices_.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }

    input::InputSystem* Input() const;

    World& world_;
    std::map<int, std::shared_ptr<input::InputDevice>> devices_;
    std::map<int, Vector2> joystickSticks_;
};

} // namespace engine::platform
