#pragma once
// The base of on-screen controls: a UI element that writes the value of one control of a
// virtual device ("<Gamepad>/leftStick"), so actions bound to that control see ordinary
// device input. Controls naming the same layout share one device, added when the first
// of them is enabled and removed when the last is disabled. Values are queued as events
// and arrive with the next input update.
#include "engine/core/Behaviour.h"
#include "engine/math/Vector2.h"
#include "engine/input/InputValue.h"

#include <memory>
#include <string>

namespace engine::input {

class InputControl;
class InputDevice;

class OnScreenControl : public Behaviour {
public:
    std::string controlPath() const { return controlPathInternal(); }
    // Re-binds at once when enabled.
    void SetControlPath(std::string path);
    // The control written to while enabled, else null.
    InputControl* control() const { return control_; }

protected:
    virtual std::string controlPathInternal() const = 0;
    virtual void SetControlPathInternal(std::string path) = 0;

    void OnEnable() override;
    void OnDisable() override;

    void SendValueToControl(float value);
    void SendValueToControl(Vector2 value);
    void SendValueToControl(const InputValue& value);
    // The control's resting value (zero).
    void SendDefaultValueToControl();

private:
    void SetupControl();
    void ReleaseControl();

    std::shared_ptr<InputDevice> device_;
    InputControl* control_ = nullptr;
};

} // namespace engine::input
