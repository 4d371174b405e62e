/*
 * Ties a UI element to one control of a virtual device that several elements can share.
 * SetupControl resolves the path, finds or adds the device and counts itself as a user;
 * ReleaseControl undoes this, and the last user removes the device. The members device_ and
 * control_ are set and cleared together, and the send methods do nothing without them. Setup
 * problems are logged rather than thrown, leaving the element unbound.
 */
#include "engine/input/OnScreenControl.h"

#include "engine/text/AsciiCase.h"
#include "engine/log/Log.h"
#include "engine/base/WorldLocal.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputText.h"

#include <map>

namespace engine::input {

namespace {

// The user count covers bound elements only: it rises after a control has been found and falls in
// ReleaseControl.
struct SharedDevice {
    std::shared_ptr<InputDevice> device;
    int users = 0;
};

// On-screen devices of the current world by lower-case layout name.
std::map<std::string, SharedDevice>& SharedDevices() { return WorldStatic<std::map<std::string, SharedDevice>>(); }

} // namespace

void OnScreenControl::SetControlPath(std::string path) {
    SetControlPathInternal(std::move(path));
    if (isActiveAndEnabled() && device_) {
        // The release must come first, because SetupControl returns at once while device_ is set.
        ReleaseControl();
        SetupControl();
    }
}

void OnScreenControl::OnEnable() { SetupControl(); }

void OnScreenControl::OnDisable() { ReleaseControl(); }

void OnScreenControl::SetupControl() {
    if (device_) return;
    std::string path = controlPathInternal();
    if (text::Trim(path).empty()) {
        Debug::LogError("On-screen control '" + name() + "' has no control path", this);
        return;
    }
    std::string layout = InputControlPath::TryGetDeviceLayout(path);
    if (layout.empty()) {
        Debug::LogError("On-screen control path '" + path + "' names no device layout, as in \"<Gamepad>/leftStick\"",
                        this);
        return;
    }
    auto& system = InputSystem::Current();
    // Lower-casing the key lets "<Gamepad>" and "<gamepad>" share one device. The reference stays
    // valid below because map entries do not move.
    auto& shared = SharedDevices()[AsciiLower(layout)];
    // A device that was removed from the system elsewhere is replaced here, and the count restarts
    // at zero for the new one.
    if (!shared.device || !shared.device->added()) {
        try {
            shared.device = system.AddDevice(layout, "OnScreen" + layout);
        } catch (const std::exception& e) {
            Debug::LogError("On-screen control '" + name() + "' cannot make a '" + layout + "' device: " + e.what(),
                            this);
            shared = {};
            return;
        }
        shared.users = 0;
    }
    std::vector<InputControl*> found;
    try {
        found = InputControlPath::Match(path, *shared.device);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("On-screen control '") + name() + "': " + e.what(), this);
    }
    if (found.empty()) {
        Debug::LogError("On-screen control '" + name() + "': no control '" + path + "' on '" +
                            shared.device->ToString() + "'",
                        this);
        // No users means that no bound element needs this device, so it is removed instead of
        // staying behind without a writer. With other users it stays.
        if (shared.users == 0) {
            system.RemoveDevice(*shared.device);
            shared = {};
        }
        return;
    }
    device_ = shared.device;
    // A path that matches several controls binds to the first match only.
    control_ = found.front();
    ++shared.users;
}

void OnScreenControl::ReleaseControl() {
    if (!device_) return;
    // Other controls may keep the device; this one's control goes back to rest.
    SendDefaultValueToControl();
    // Moving the pointer out marks this element as unbound, while the local copy keeps the device
    // alive through the removal below.
    auto device = std::move(device_);
    control_ = nullptr;
    auto& devices = SharedDevices();
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        // The search goes by device rather than layout name, since the path may have changed by
        // now. An element still holding a replaced device finds no entry and so cannot lower the
        // new device's count.
        if (it->second.device != device) continue;
        if (--it->second.users <= 0) {
            if (device->added()) device->inputSystem()->RemoveDevice(*device);
            devices.erase(it);
        }
        break;
    }
}

void OnScreenControl::SendValueToControl(float value) { SendValueToControl(InputValue::FromFloat(value)); }

void OnScreenControl::SendValueToControl(Vector2 value) { SendValueToControl(InputValue::FromVector2(value)); }

void OnScreenControl::SendValueToControl(const InputValue& value) {
    if (!control_ || !device_ || !device_->added()) return;
    try {
        device_->inputSystem()->QueueDeltaStateEvent(*control_, value);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("On-screen control '") + name() + "': " + e.what(), this);
    }
}

void OnScreenControl::SendDefaultValueToControl() {
    if (control_) SendValueToControl(control_->ReadDefaultValueAsInputValue());
}

} // namespace engine::input
