/*
 * Carries device input from a queue to actions, touch tracking and icon detection. The Queue
 * methods store events; Update takes them in order, and ProcessEvent shows each to the listeners
 * before writing it to its device. ApplyWrites then passes the changed slots on, and ChangeState
 * enters at that same point without an event. NotifyActions finds the actions concerned through
 * monitors, a map from device and slot to actions, which is rebuilt when maps or devices have
 * changed. Callbacks may alter devices and maps at many points, so loops work on copies and
 * recheck what they hold.
 */
#include "engine/input/InputSystem.h"

#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/input/EnhancedTouch.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputIcons.h"
#include "engine/input/InputLayouts.h"
#include "engine/input/InputText.h"
#include "engine/input/Touchscreen.h"

#include <algorithm>

namespace engine::input {

namespace {

// Keeps an exception from one listener or action from ending the whole update. Only exceptions
// derived from std::exception are caught.
template <class Fn>
void Guarded(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}

// The device id fills the upper 32 bits and the slot the lower: device 2, slot 5 gives 8589934597.
// Casting through uint32_t stops a negative int from spreading its sign bits over the other half.
std::uint64_t MonitorKey(int deviceId, int slot) {
    return (std::uint64_t(std::uint32_t(deviceId)) << 32) | std::uint32_t(slot);
}

// The control's range excludes its end: with stateSlot 4 and two slots it matches 4 and 5, not 6.
bool Intersects(const InputControl& control, const std::vector<int>& slots) {
    for (int s : slots)
        if (s >= control.stateSlot() && s < control.stateSlot() + control.slotCount()) return true;
    return false;
}

} // namespace

InputSystem::InputSystem()
    : link_(std::make_shared<InputSystem*>(this)),
      touch_(std::make_unique<TouchTracking>(*this)),
      icons_(std::make_unique<InputIcons>(*this)) {
    // Input runs before the other systems of the frame.
    order = -1000;
}

InputSystem::~InputSystem() { DetachAll(); }

InputSystem& InputSystem::Current() { return Of(World::Require()); }

InputSystem* InputSystem::Find() {
    World* w = World::Current();
    return w ? w->GetSystem<InputSystem>() : nullptr;
}

// Adds the system to the world on first use. Setting world_ here is what gives the system a clock;
// without a world currentTime() is 0.
InputSystem& InputSystem::Of(World& world) {
    InputSystem* s = world.GetSystem<InputSystem>();
    if (!s) s = &world.AddSystem<InputSystem>();
    s->world_ = &world;
    return *s;
}

double InputSystem::currentTime() const { return world_ ? world_->time().realtimeSinceStartup : 0.0; }

double InputSystem::ResolveTime(double time) const { return time < 0 ? currentTime() : time; }

void InputSystem::DetachAll() {
    // Holders of the shared link see null from here on, even if they outlive the system.
    if (link_) *link_ = nullptr;
    link_.reset();
    // The list is copied and cleared first, so a map that unregisters itself in OnSystemGone does
    // not disturb the loop.
    auto maps = maps_;
    maps_.clear();
    for (auto* m : maps) m->OnSystemGone();
    for (auto& d : devices_) d->system_ = nullptr;
    devices_.clear();
    recent_.clear();
    queue_.clear();
}

// In other update modes nothing is processed here, and queued events wait until Update() is
// called.
void InputSystem::EarlyUpdate() {
    if (settings_.updateMode == InputSettings::UpdateMode::ProcessEventsInDynamicUpdate) Update();
}

void InputSystem::Shutdown() { queue_.clear(); }

// ---------------------------------------------------------------- updates

void InputSystem::Update() {
    // A listener or action callback could call back into Update, and a nested run would process
    // newer events in the middle of older ones.
    if (updating_) {
        Debug::LogError("InputSystem.Update() was called during an input update; the call is ignored");
        return;
    }
    updating_ = true;
    // Raised before the first callback, so button changes made by onBeforeUpdate listeners are
    // tracked under this update's number.
    ++updateCount_;
    Guarded([&] { onBeforeUpdate.Invoke(); });
    double now = currentTime();
    // The copied pointers keep the devices alive while callbacks add or remove some; the system_
    // test skips those already removed.
    auto devices = devices_;
    for (auto& d : devices) {
        if (d->system_ != this) continue;
        // Done before the queued events, so the reset cannot wipe what they write in this update.
        auto changed = d->ResetPerUpdateSlots();
        ApplyWrites(*d, changed, now);
    }
    // Events queued by callbacks land in the emptied queue_ and wait for the next update, so a
    // callback that keeps queueing cannot make this loop endless.
    std::deque<InputEvent> events;
    events.swap(queue_);
    for (auto& e : events) ProcessEvent(e);
    // Runs after the events, so a device used in this update can already be switched to when the
    // delay is zero.
    icons_->Tick(currentTime());
    Guarded([&] { onAfterUpdate.Invoke(); });
    updating_ = false;
}

// Events for devices that are gone or disabled are dropped silently. That also covers events
// already taken out of queue_ when a callback removes their device.
void InputSystem::ProcessEvent(InputEvent& e) {
    InputDevice* d = GetDeviceById(e.deviceId);
    if (!d || !d->enabled_) return;
    // A listener may remove the device, which could otherwise destroy it while it is still used
    // below.
    auto keep = d->shared_from_this();
    if (e.touch) {
        // The device signals that it placed the touch by clearing e.touch.
        d->PreprocessEvent(e);
        if (e.touch) return; // no device placed it
    }
    InputEventPtr ptr(&e);
    Guarded([&] { onEvent.Invoke(ptr, d); });
    if (d->system_ != this || !d->enabled_) return; // a listener removed or disabled it
    // Comes before the handled test, so input that a listener consumed still counts as use of the
    // device.
    icons_->OnEvent(ptr, *d);
    if (e.handled) return;
    // Handled events have returned by now, so they change neither the device's place in recent_
    // nor its update time.
    MakeRecent(d);
    d->lastUpdateTime_ = e.time;
    if (e.type == InputEventType::Text) {
        Guarded([&] { d->OnText(e.character); });
        return;
    }
    auto changed = e.type == InputEventType::State ? d->ApplyFullState(e.state, true) : d->Apply(e.deltas, true);
    ApplyWrites(*d, changed, e.time);
}

// Buttons are tracked first, so action callbacks already see this change's presses and releases.
// Touch tracking follows the actions, and the device's own hook runs last. An empty change list
// triggers none of them.
void InputSystem::ApplyWrites(InputDevice& device, const std::vector<int>& changed, double time) {
    if (changed.empty()) return;
    device.TrackButtons(changed, updateCount_);
    NotifyActions(device, changed, time);
    if (auto* screen = dynamic_cast<Touchscreen*>(&device)) touch_->OnTouchscreenChanged(*screen, changed, time);
    device.OnStateApplied(changed);
}

void InputSystem::NotifyActions(InputDevice& device, const std::vector<int>& changed, double time) {
    if (!device.enabled_) return;
    if (monitorsDirty_) RebuildMonitors();
    // Actions are collected before the first one runs, because a callback can cause monitors_ to
    // be rebuilt. The search keeps an action listed once even if several of its slots changed, as
    // with both axes of a stick.
    std::vector<InputAction*> affected;
    for (int slot : changed) {
        auto it = monitors_.find(MonitorKey(device.deviceId_, slot));
        if (it == monitors_.end()) continue;
        for (auto* a : it->second)
            if (std::find(affected.begin(), affected.end(), a) == affected.end()) affected.push_back(a);
    }
    for (auto* a : affected) {
        // Earlier callbacks may have disabled or destroyed actions of this list.
        if (!monitoredActions_.count(a) || !a->enabled()) continue;
        for (size_t i = 0; i < a->controls_.size(); ++i) {
            const auto* c = a->controls_[i].control;
            if (&c->device() != &device || !Intersects(*c, changed)) continue;
            // The callback may destroy the action, so the set is asked about the pointer before
            // a->type() is read. Ending the loop there also avoids touching controls_ of a
            // destroyed action.
            Guarded([&] { a->Evaluate(int(i), time); });
            // Pass-through actions perform once for every control that changed.
            if (!monitoredActions_.count(a) || a->type() != InputActionType::PassThrough) break;
        }
    }
}

// Only enabled actions are entered, each under every slot its controls cover.
void InputSystem::RebuildMonitors() {
    monitors_.clear();
    monitoredActions_.clear();
    for (auto* m : maps_)
        for (auto& a : m->actions_) {
            if (!a->enabled()) continue;
            monitoredActions_.insert(a.get());
            for (const auto& bc : a->controls_) {
                const InputControl& c = *bc.control;
                for (int s = c.stateSlot(); s < c.stateSlot() + c.slotCount(); ++s) {
                    auto& list = monitors_[MonitorKey(c.device().deviceId_, s)];
                    // Actions are visited one after another, so a duplicate could only be the last
                    // element and one comparison is enough.
                    if (list.empty() || list.back() != a.get()) list.push_back(a.get());
                }
            }
        }
    monitorsDirty_ = false;
}

// Registering a map again adds no second entry but still forces a rebuild of the monitors.
void InputSystem::RegisterMap(InputActionMap* map) {
    if (std::find(maps_.begin(), maps_.end(), map) == maps_.end()) maps_.push_back(map);
    monitorsDirty_ = true;
}

void InputSystem::UnregisterMap(InputActionMap* map) {
    maps_.erase(std::remove(maps_.begin(), maps_.end(), map), maps_.end());
    // Removed at once instead of at the next rebuild, because NotifyActions may be partway through
    // a list that holds these actions.
    for (auto& a : map->actions_) monitoredActions_.erase(a.get());
    monitorsDirty_ = true;
}

void InputSystem::ResolveAllMaps() {
    auto maps = maps_;
    // Marking one map may unregister another, so each is looked up again before it is used.
    for (auto* m : maps)
        if (std::find(maps_.begin(), maps_.end(), m) != maps_.end()) m->MarkUnresolved();
    monitorsDirty_ = true;
}

// ---------------------------------------------------------------- devices

std::shared_ptr<InputDevice> InputSystem::AddDevice(std::string_view layout, std::string name,
                                                    InputDeviceDescription description) {
    auto device = InputLayouts::Create(layout);
    if (!device) throw ArgumentException("No device layout '" + std::string(layout) + "'", "layout");
    AddDevice(device, std::move(name), std::move(description));
    return device;
}

// Names compare without regard to case. If "Gamepad" is taken, "Gamepad1" is tried, then
// "Gamepad2", until one is free.
std::string InputSystem::UniqueName(std::string name) const {
    auto taken = [&](const std::string& n) {
        return std::any_of(devices_.begin(), devices_.end(),
                           [&](const auto& d) { return text::EqualsIgnoreCase(d->name(), n); });
    };
    if (!taken(name)) return name;
    for (int i = 1;; ++i)
        if (!taken(name + std::to_string(i))) return name + std::to_string(i);
}

void InputSystem::AddDevice(const std::shared_ptr<InputDevice>& device, std::string name,
                            std::optional<InputDeviceDescription> description) {
    // The checks come before any change, so a refused device is left as it was.
    if (!device) throw ArgumentNullException("No device given", "device");
    if (device->system_ == this) throw InvalidOperationException("Device '" + device->ToString() + "' is already added");
    if (device->system_) throw InvalidOperationException("Device '" + device->ToString() + "' belongs to another world");
    if (description) device->description_ = std::move(*description);
    // A given name comes first, then the name the device already has, for instance from an earlier
    // add, and last its layout.
    std::string base = !name.empty() ? std::move(name) : (device->name_.empty() ? device->layout() : device->name_);
    device->name_ = UniqueName(base);
    device->displayName_ = device->description_.product;
    // Each added device takes a new number, even one added again, so events meant for its earlier
    // id do not reach it.
    device->deviceId_ = nextDeviceId_++;
    device->system_ = this;
    device->enabled_ = true;
    device->BuildSlotIndex();
    devices_.push_back(device);
    recent_.push_back(device.get());
    // The device must have its id, slot index and place in devices_ by now, since maps resolve
    // their bindings against the added devices. Listeners are told last and see the finished
    // result.
    ResolveAllMaps();
    if (auto* screen = dynamic_cast<Touchscreen*>(device.get())) touch_->OnTouchscreenAdded(*screen);
    Guarded([&] { onDeviceChange.Invoke(device.get(), InputDeviceChange::Added); });
}

void InputSystem::RemoveDevice(InputDevice& device) {
    if (device.system_ != this) throw InvalidOperationException("Device '" + device.ToString() + "' is not added");
    // devices_ may hold the last reference, and the device is still needed after it is erased.
    auto keep = device.shared_from_this();
    int id = device.deviceId_;
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const InputEvent& e) { return e.deviceId == id; }),
                 queue_.end());
    // Touch tracking is told while the device is still added, with the current time for closing
    // its touches.
    if (auto* screen = dynamic_cast<Touchscreen*>(&device)) touch_->OnTouchscreenRemoved(*screen, currentTime());
    devices_.erase(std::remove(devices_.begin(), devices_.end(), keep), devices_.end());
    recent_.erase(std::remove(recent_.begin(), recent_.end(), &device), recent_.end());
    device.system_ = nullptr;
    // Comes after the device has left the lists, so bindings are not resolved to it again.
    ResolveAllMaps();
    icons_->OnDeviceRemoved(device);
    Guarded([&] { onDeviceChange.Invoke(&device, InputDeviceChange::Removed); });
}

void InputSystem::EnableDevice(InputDevice& device) {
    if (device.system_ != this) throw InvalidOperationException("Device '" + device.ToString() + "' is not added");
    if (device.enabled_) return;
    device.enabled_ = true;
    double now = currentTime();
    // Input that arrived while the device was disabled was dropped, so actions in progress are
    // evaluated again. The index -1 stands for no particular control. The map list is copied
    // because callbacks may register or unregister maps.
    for (auto* m : std::vector<InputActionMap*>(maps_))
        for (auto& a : m->actions_)
            if (a->enabled() && a->IsInProgress()) Guarded([&] { a->Evaluate(-1, now); });
    Guarded([&] { onDeviceChange.Invoke(&device, InputDeviceChange::Enabled); });
}

void InputSystem::DisableDevice(InputDevice& device) {
    if (device.system_ != this) throw InvalidOperationException("Device '" + device.ToString() + "' is not added");
    if (!device.enabled_) return;
    // Cleared before the actions are evaluated, so they already see the device as disabled.
    device.enabled_ = false;
    double now = currentTime();
    // Actions it drives let go; the device keeps its state.
    for (auto* m : std::vector<InputActionMap*>(maps_))
        for (auto& a : m->actions_)
            if (a->enabled() && a->activeControl_ && &a->activeControl_->device() == &device) {
                // Pass-through actions are cancelled outright; the other types are evaluated again
                // without a changed control.
                if (a->type() == InputActionType::PassThrough) Guarded([&] { a->Cancel(now); });
                else Guarded([&] { a->Evaluate(-1, now); });
            }
    Guarded([&] { onDeviceChange.Invoke(&device, InputDeviceChange::Disabled); });
}

std::vector<InputDevice*> InputSystem::deviceList() const {
    std::vector<InputDevice*> out;
    for (auto& d : devices_) out.push_back(d.get());
    return out;
}

InputDevice* InputSystem::GetDeviceById(int deviceId) const {
    for (auto& d : devices_)
        if (d->deviceId_ == deviceId) return d.get();
    return nullptr;
}

// recent_ has the latest used device at its end, so both searches run backwards. A name match wins
// over a layout match, even when the device matching by layout was used more recently.
InputDevice* InputSystem::GetDevice(std::string_view nameOrLayout) const {
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it)
        if (text::EqualsIgnoreCase((*it)->name(), nameOrLayout)) return *it;
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it)
        if ((*it)->IsLayout(nameOrLayout)) return *it;
    return nullptr;
}

void InputSystem::MakeRecent(InputDevice* device) {
    // Consecutive events mostly come from one device, and this spares them the search.
    if (!recent_.empty() && recent_.back() == device) return;
    recent_.erase(std::remove(recent_.begin(), recent_.end(), device), recent_.end());
    recent_.push_back(device);
}

// ---------------------------------------------------------------- events

void InputSystem::QueueEvent(InputEvent event) {
    // An unknown id is an error when queueing, whereas a device removed afterwards just takes its
    // queued events with it.
    if (!GetDeviceById(event.deviceId))
        throw InvalidOperationException("Cannot queue an event for device id " + std::to_string(event.deviceId) +
                                        ", which is not added");
    // "Now" means the moment of queueing, not of processing, so the event keeps its time while it
    // waits.
    event.time = ResolveTime(event.time);
    // An event copied from a listener may still be marked handled and would then not be applied.
    event.handled = false;
    queue_.push_back(std::move(event));
}

void InputSystem::QueueStateEvent(InputDevice& device, std::vector<float> state, double time) {
    if (device.system_ != this) throw InvalidOperationException("Device '" + device.ToString() + "' is not added");
    // State values are matched to slots by position, so a list of another length is refused before
    // it is queued.
    if (int(state.size()) != device.stateSize())
        throw ArgumentException("A state event for '" + device.ToString() + "' needs " +
                                    std::to_string(device.stateSize()) + " values, not " + std::to_string(state.size()),
                                "state");
    InputEvent e;
    e.type = InputEventType::State;
    e.deviceId = device.deviceId_;
    e.time = time;
    e.state = std::move(state);
    QueueEvent(std::move(e));
}

void InputSystem::QueueDeltaStateEvent(InputControl& control, const InputValue& value, double time) {
    InputDevice& device = control.device();
    if (device.system_ != this) throw InvalidOperationException("Device '" + device.ToString() + "' is not added");
    InputEvent e;
    e.type = InputEventType::DeltaState;
    e.deviceId = device.deviceId_;
    e.time = time;
    // The control translates the value into slot writes, so the event carries just the slots that
    // control writes.
    control.Write(value, e.deltas);
    QueueEvent(std::move(e));
}

void InputSystem::QueueTextEvent(InputDevice& device, char32_t character, double time) {
    if (device.system_ != this) throw InvalidOperationException("Device '" + device.ToString() + "' is not added");
    InputEvent e;
    e.type = InputEventType::Text;
    e.deviceId = device.deviceId_;
    e.time = time;
    e.character = character;
    QueueEvent(std::move(e));
}

void InputSystem::ChangeState(InputControl& control, const InputValue& value) {
    std::vector<InputEvent::SlotValue> writes;
    control.Write(value, writes);
    ChangeState(control.device(), writes);
}

// Takes effect at once, without the queue, onEvent listeners or icon detection, and it does not
// make the device the most recent. Actions and touch tracking still react to the changed slots.
void InputSystem::ChangeState(InputDevice& device, const std::vector<InputEvent::SlotValue>& writes) {
    auto changed = device.Apply(writes, false);
    if (device.system_ != this) return; // a device that is not added only keeps the values
    double now = currentTime();
    device.lastUpdateTime_ = now;
    ApplyWrites(device, changed, now);
}

InputSystem& InputState::Require(InputControl& control) { return control.device().RequireSystem(); }

} // namespace engine::input
