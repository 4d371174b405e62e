/*
 * Owns a set of actions and keeps them resolved against the devices of an input system. Changes go
 * through MarkUnresolved, which resolves again at once while the map is enabled and has a system,
 * and otherwise leaves the work to EnsureResolved. The system is held by a weak link and bound on
 * demand, so a map can outlive it and later bind to another.
 */
#include "engine/input/InputActionMap.h"

#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputText.h"

namespace engine::input {

InputActionMap::InputActionMap(std::string name, std::string id)
    : name_(std::move(name)), id_(id.empty() ? text::NewGuid() : std::move(id)) {}

InputActionMap::~InputActionMap() {
    // No callbacks while going away: their subscribers may be gone already.
    if (auto* s = system()) s->UnregisterMap(this);
}

std::vector<InputAction*> InputActionMap::actions() const {
    std::vector<InputAction*> out;
    for (auto& a : actions_) out.push_back(a.get());
    return out;
}

// Names are tried across the whole map before ids, so a name match wins even over an earlier
// action whose id matches.
InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    for (auto& a : actions_)
        if (text::EqualsIgnoreCase(a->name(), nameOrId)) return a.get();
    for (auto& a : actions_)
        if (text::SameId(a->id(), nameOrId)) return a.get();
    if (throwIfNotFound)
        throw ArgumentException("Cannot find action '" + std::string(nameOrId) + "' in map '" + name_ + "'",
                                "nameOrId");
    return nullptr;
}

InputAction& InputActionMap::AddAction(std::string name, InputActionType type, std::string binding, std::string id) {
    CheckNotEnabled("add an action");
    if (text::Trim(name).empty()) throw ArgumentException("An action needs a name", "name");
    if (FindAction(name)) throw ArgumentException("Map '" + name_ + "' already has an action '" + name + "'", "name");
    // Each action has its own allocation, so references handed out earlier survive growth of the
    // list.
    actions_.push_back(std::make_unique<InputAction>(std::move(name), type, std::move(id)));
    InputAction& action = *actions_.back();
    // The owner must be set before a binding is added, because bindings are stored in the map.
    action.map_ = this;
    if (!binding.empty()) action.AddBinding(std::move(binding));
    MarkUnresolved();
    return action;
}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}

bool InputActionMap::enabled() const {
    for (auto& a : actions_)
        if (a->enabled()) return true;
    return false;
}

void InputActionMap::SetBindingMask(std::optional<std::string> group) {
    bindingMask_ = std::move(group);
    MarkUnresolved();
}

std::string InputActionMap::ToString() const { return asset_ ? asset_->name() + ":" + name_ : name_; }

// Null when the link has expired or when it still exists but holds a null pointer.
InputSystem* InputActionMap::system() const {
    auto link = system_.lock();
    return link ? *link : nullptr;
}

// A live system is kept even if another one is current. A new link drops the earlier resolution,
// which was made without this system's devices.
InputSystem* InputActionMap::BindSystem() {
    if (auto* s = system()) return s;
    InputSystem& s = InputSystem::Current();
    system_ = s.Link();
    s.RegisterMap(this);
    resolved_ = false;
    return &s;
}

void InputActionMap::CheckNotEnabled(const char* what) const {
    if (enabled())
        throw InvalidOperationException(std::string("Cannot ") + what + " while map '" + name_ + "' is enabled");
}

void InputActionMap::MarkUnresolved() {
    resolved_ = false;
    if (enabled() && system()) Resolve();
}

// Without a world the map resolves against no devices and counts as resolved; BindSystem clears
// that mark once a system is there.
void InputActionMap::EnsureResolved() {
    if (!system() && World::Current()) BindSystem();
    if (!resolved_) Resolve();
}

void InputActionMap::Resolve() {
    auto* s = system();
    std::vector<InputDevice*> devices = s ? s->deviceList() : std::vector<InputDevice*>{};
    // The map's mask replaces the asset's, they are not combined: "Gamepad" here and "Keyboard" on
    // the asset leave only "Gamepad".
    std::optional<std::string> mask = bindingMask_ ? bindingMask_ : (asset_ ? asset_->bindingMask() : std::nullopt);
    for (auto& a : actions_) a->Resolve(devices, mask);
    resolved_ = true;
    if (s) s->MarkMonitorsDirty();
    // A second loop, so that no action gets AfterResolve before the whole map is resolved and
    // marked so.
    for (auto& a : actions_) a->AfterResolve();
}

void InputActionMap::OnSystemGone() {
    for (auto& a : actions_) {
        a->ClearResolution();
        a->phase_ = InputActionPhase::Disabled;
        a->activeControl_ = nullptr;
        a->driving_ = {};
        a->value_ = {};
        a->pressed_ = false;
    }
    system_.reset();
    resolved_ = false;
}

// Messages are compared by their full text, so one that differs in a single name is logged
// separately.
void InputActionMap::ReportOnce(const std::string& message) {
    if (reported_.insert(message).second) Debug::LogError("Input actions '" + ToString() + "': " + message);
}

} // namespace engine::input
