#pragma once
// The input system of one world: its devices, the queue of raw device events, the actions
// that listen to device state, finger tracking and the icons helper. The window (or a
// test) adds devices and queues events; each input update applies the queued events in
// order, tells raw-event listeners first, then moves the actions. In the dynamic update
// mode the update runs at the start of every frame (EarlyUpdate); in the manual mode
// only when Update() is called.
//
// Feeding devices (what the window does; tests do the same):
//   auto& input = InputSystem::Of(world);            // add it when the world is made
//   InputDeviceDescription d{.product = "Wireless Controller", .interfaceName = "SDL", .native = true};
//   auto pad = input.AddDevice<Gamepad>("", d);      // device added: onDeviceChange(Added)
//   pad->QueueButtonEvent(GamepadButton::South, true);
//   pad->QueueAxisEvent(GamepadAxis::LeftStickX, 0.7f); // sticks -1..1 (y up), triggers 0..1
//   keyboard->QueueKeyEvent(Key::A, true);  keyboard->QueueTextEvent(U'a');
//   mouse->QueueMoveEvent(position, delta);  mouse->QueueButtonEvent(MouseButton::Left, true);
//   mouse->QueueScrollEvent({0, 1});
//   touchscreen->QueueTouchEvent(fingerId, TouchPhase::Began / Moved / Ended, position);
//   joystick->QueueStickEvent(v);  joystick->QueueHatEvent(v);  joystick->QueueTriggerEvent(true);
//   input.RemoveDevice(*pad);                       // device removed: onDeviceChange(Removed)
// Screen positions are in pixels with the origin at the bottom-left of the window; mouse
// deltas have y up as well. The OS cursor the game wants is in engine::input::Cursor (Cursor.h).
#include "engine/core/Event.h"
#include "engine/base/WorldSystem.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputEvent.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {
class World;
}

namespace engine::input {

class InputAction;
class InputActionMap;
class InputIcons;
class TouchTracking;

struct InputSettings {
    enum class UpdateMode {
        ProcessEventsInDynamicUpdate, // once per rendered frame, before the frame's callbacks
        ProcessEventsManually,        // only when InputSystem::Update() is called
    };
    UpdateMode updateMode = UpdateMode::ProcessEventsInDynamicUpdate;
    float defaultButtonPressPoint = 0.5f;
    // A pressed control releases below press point x this.
    float buttonReleaseThreshold = 0.75f;
    // Radial dead zone of gamepad and joystick sticks.
    float defaultDeadzoneMin = 0.125f;
    float defaultDeadzoneMax = 0.925f;
};

class InputSystem : public WorldSystem {
public:
    InputSystem();
    ~InputSystem() override;

    // The current world's input system, added to the world on first use.
    static InputSystem& Current();
    // The current world's input system if it has one.
    static InputSystem* Find();
    static InputSystem& Of(World& world);

    // ---- settings and updates
    const InputSettings& settings() const { return settings_; }
    InputSettings& settings() { return settings_; }
    InputSettings::UpdateMode updateMode() const { return settings_.updateMode; }
    void SetUpdateMode(InputSettings::UpdateMode mode) { settings_.updateMode = mode; }
    // Processes the queued events. Runs by itself each frame in the dynamic mode.
    void Update();
    // Counts updates; "this frame" of pressed and released queries means the latest update.
    int updateCount() const { return updateCount_; }
    // The input clock: the world's real time since start-up, in seconds.
    double currentTime() const;
    Event<> onBeforeUpdate;
    Event<> onAfterUpdate;

    // ---- devices
    template <class T>
    std::shared_ptr<T> AddDevice(std::string name = {}, InputDeviceDescription description = {}) {
        auto device = std::make_shared<T>();
        AddDevice(device, std::move(name), std::move(description));
        return device;
    }
    // By layout name ("Gamepad", "Mouse" ...); ArgumentException for an unknown layout.
    std::shared_ptr<InputDevice> AddDevice(std::string_view layout, std::string name = {},
                                           InputDeviceDescription description = {});
    // Adds a device made earlier (also one removed before). A name already taken gets a
    // number appended.
    void AddDevice(const std::shared_ptr<InputDevice>& device, std::string name = {},
                   std::optional<InputDeviceDescription> description = {});
    // Its queued events are dropped; actions it drove cancel.
    void RemoveDevice(InputDevice& device);
    // A disabled device ignores events and drives no action; its state is kept.
    void EnableDevice(InputDevice& device);
    void DisableDevice(InputDevice& device);
    const std::vector<std::shared_ptr<InputDevice>>& devices() const { return devices_; }
    std::vector<InputDevice*> deviceList() const;
    InputDevice* GetDeviceById(int deviceId) const;
    // By name or layout, most recently used first.
    InputDevice* GetDevice(std::string_view nameOrLayout) const;
    // The most recently used (or added) device of type T.
    template <class T>
    T* GetDevice() const {
        for (auto it = recent_.rbegin(); it != recent_.rend(); ++it)
            if (auto* t = dynamic_cast<T*>(*it)) return t;
        return nullptr;
    }
    Event<InputDevice*, InputDeviceChange> onDeviceChange;

    // ---- events
    // Events queued during an update are processed by the next one.
    void QueueEvent(InputEvent event);
    // The device's whole state (one value per slot).
    void QueueStateEvent(InputDevice& device, std::vector<float> state, double time = -1);
    // One control's value; InvalidOperationException when the value's type is not the control's.
    void QueueDeltaStateEvent(InputControl& control, const InputValue& value, double time = -1);
    template <class T>
    void QueueDeltaStateEvent(InputControl& control, T value, double time = -1) {
        QueueDeltaStateEvent(control, InputValueTraits<T>::Make(value), time);
    }
    void QueueTextEvent(InputDevice& device, char32_t character, double time = -1);
    int queuedEventCount() const { return int(queue_.size()); }
    // Raw-event listeners: each state, delta-state and text event of an enabled device,
    // before it is applied. Setting the event handled keeps it from being applied.
    Event<InputEventPtr, InputDevice*> onEvent;

    // ---- writing state directly (no raw event; actions see the change at once)
    void ChangeState(InputControl& control, const InputValue& value);
    template <class T>
    void ChangeState(InputControl& control, T value) {
        ChangeState(control, InputValueTraits<T>::Make(value));
    }
    void ChangeState(InputDevice& device, const std::vector<InputEvent::SlotValue>& writes);

    // ---- helpers of other parts of the input system
    TouchTracking& touchTracking() { return *touch_; }
    InputIcons& icons() { return *icons_; }

    // ---- world hooks
    void EarlyUpdate() override;
    void Shutdown() override;

private:
    friend class InputActionMap;
    friend class InputAction;
    friend class InputDevice;

    std::weak_ptr<InputSystem*> Link() const { return link_; }
    void RegisterMap(InputActionMap* map);
    void UnregisterMap(InputActionMap* map);
    void MarkMonitorsDirty() { monitorsDirty_ = true; }
    void RebuildMonitors();
    void ResolveAllMaps();
    void ProcessEvent(InputEvent& event);
    void ApplyWrites(InputDevice& device, const std::vector<int>& changed, double time);
    void NotifyActions(InputDevice& device, const std::vector<int>& changed, double time);
    void MakeRecent(InputDevice* device);
    double ResolveTime(double time) const;
    std::string UniqueName(std::string name) const;
    void DetachAll();

    World* world_ = nullptr;
    InputSettings settings_;
    int updateCount_ = 0;
    bool updating_ = false;
    int nextDeviceId_ = 1;
    std::vector<std::shared_ptr<InputDevice>> devices_;
    std::vector<InputDevice*> recent_;
    std::deque<InputEvent> queue_;
    std::vector<InputActionMap*> maps_;
    std::unordered_map<std::uint64_t, std::vector<InputAction*>> monitors_;
    std::unordered_set<InputAction*> monitoredActions_;
    bool monitorsDirty_ = true;
    std::shared_ptr<InputSystem*> link_;
    std::unique_ptr<TouchTracking> touch_;
    std::unique_ptr<InputIcons> icons_;
};

// Writes state without an event, for the current world's input system.
class InputState {
public:
    template <class T>
    static void Change(InputControl& control, T value) {
        Require(control).ChangeState(control, value);
    }

private:
    static InputSystem& Require(InputControl& control);
};

} // namespace engine::input
