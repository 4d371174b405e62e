#pragma once
// A named set of actions and their bindings ("Player", "UI"), enabled and disabled as one.
#include "engine/input/InputAction.h"
#include "engine/input/InputBinding.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

class InputActionAsset;
class InputSystem;

class InputActionMap {
public:
    explicit InputActionMap(std::string name, std::string id = {});
    ~InputActionMap();
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionAsset* asset() const { return asset_; }
    std::vector<InputAction*> actions() const;
    const std::vector<InputBinding>& bindings() const { return bindings_; }

    // By name (case-insensitive) or id. With throwIfNotFound an absent action raises
    // ArgumentException, otherwise it gives null.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // A new action, optionally with one binding (not while the map is enabled).
    InputAction& AddAction(std::string name, InputActionType type = InputActionType::Value, std::string binding = {},
                           std::string id = {});

    void Enable();
    void Disable();
    // Some action of the map is enabled.
    bool enabled() const;

    // Only bindings in this group resolve (the asset's mask applies when the map has none).
    const std::optional<std::string>& bindingMask() const { return bindingMask_; }
    void SetBindingMask(std::optional<std::string> group);

    std::string ToString() const;

private:
    friend class InputAction;
    friend class InputActionAsset;
    friend class InputSystem;
    friend struct InputActionAssetReader;

    InputSystem* system() const;
    InputSystem* BindSystem();
    void CheckNotEnabled(const char* what) const;
    void MarkUnresolved();
    void EnsureResolved();
    void Resolve();
    void OnSystemGone();
    // Resolution problems are logged once each, not on every device change.
    void ReportOnce(const std::string& message);

    std::string name_;
    std::string id_;
    InputActionAsset* asset_ = nullptr;
    std::vector<std::unique_ptr<InputAction>> actions_;
    std::vector<InputBinding> bindings_;
    std::optional<std::string> bindingMask_;
    std::weak_ptr<InputSystem*> system_;
    bool resolved_ = false;
    std::set<std::string> reported_;
};

} // namespace engine::input
