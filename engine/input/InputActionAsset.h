#pragma once
// A set of action maps and control schemes, read from JSON (format version 1):
//   {"version": 1, "name": "...", "maps": [{"name", "id", "actions": [{"name", "type",
//    "id", "expectedControlType", "processors", "interactions", "initialStateCheck"}],
//    "bindings": [{"name", "id", "path", "interactions", "processors", "groups", "action",
//    "isComposite", "isPartOfComposite"}]}], "controlSchemes": [{"name", "bindingGroup",
//    "devices": [{"devicePath", "isOptional", "isOR"}]}]}
#include "engine/input/InputActionMap.h"
#include "engine/input/InputControlScheme.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

class InputActionAsset {
public:
    explicit InputActionAsset(std::string name = {});
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    // FormatException with the reason when the text is not a valid asset.
    static std::shared_ptr<InputActionAsset> FromJson(std::string_view json);
    // FileNotFoundException or IOException when the file cannot be read.
    static std::shared_ptr<InputActionAsset> LoadFromFile(const std::string& path);

    const std::string& name() const { return name_; }
    std::vector<InputActionMap*> actionMaps() const;
    const std::vector<InputControlScheme>& controlSchemes() const { return controlSchemes_; }

    // By name (case-insensitive) or id; ArgumentException with throwIfNotFound, else null.
    InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // "Map/Action", an action name searched in every map, or an action id.
    InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const;
    // -1 when there is no scheme of that name.
    int FindControlSchemeIndex(std::string_view name) const;
    const InputControlScheme* FindControlScheme(std::string_view name) const;

    InputActionMap& AddActionMap(std::string name, std::string id = {});
    void AddControlScheme(InputControlScheme scheme);

    void Enable();
    void Disable();
    bool enabled() const;

    const std::optional<std::string>& bindingMask() const { return bindingMask_; }
    void SetBindingMask(std::optional<std::string> group);

    // The overrides of every binding as JSON: {"bindings":[{"action":"Map/Action","id":...,
    // "path":...,"interactions":...,"processors":...}]} with only the overridden fields.
    std::string SaveBindingOverridesAsJson() const;
    // Applies overrides saved by SaveBindingOverridesAsJson, matching bindings by id.
    // FormatException when the text is not such JSON; nothing changes then.
    void LoadBindingOverridesFromJson(std::string_view json, bool removeExisting = true);
    void RemoveAllBindingOverrides();

private:
    friend class InputActionMap;
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<InputControlScheme> controlSchemes_;
    std::optional<std::string> bindingMask_;
};

} // namespace engine::input
