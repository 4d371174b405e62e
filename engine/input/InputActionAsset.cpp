/*
 * Keeps action maps and control schemes in insertion order, looks them up by name or id, and
 * passes asset-wide changes on to the maps. The asset owns its maps and sets itself as their back
 * pointer when it adds them. Binding overrides travel as JSON: saving walks maps, actions and
 * bindings for those with overrides, and loading matches entries back by binding id. Loading reads
 * the whole text before it changes a binding.
 */
#include "engine/input/InputActionAsset.h"

#include "engine/base/Exceptions.h"
#include "engine/input/InputParameters.h"
#include "engine/input/InputText.h"

#include <nlohmann/json.hpp>

namespace engine::input {

InputActionAsset::InputActionAsset(std::string name) : name_(std::move(name)) {}

InputActionAsset::~InputActionAsset() = default;

std::vector<InputActionMap*> InputActionAsset::actionMaps() const {
    std::vector<InputActionMap*> out;
    for (auto& m : maps_) out.push_back(m.get());
    return out;
}

// Names are tried across all maps before ids, so a map whose name matches wins over an earlier map
// whose id does.
InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
    for (auto& m : maps_)
        if (text::EqualsIgnoreCase(m->name(), nameOrId)) return m.get();
    for (auto& m : maps_)
        if (text::SameId(m->id(), nameOrId)) return m.get();
    if (throwIfNotFound)
        throw ArgumentException("Cannot find action map '" + std::string(nameOrId) + "' in asset '" + name_ + "'",
                                "nameOrId");
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view actionNameOrId, bool throwIfNotFound) const {
    InputAction* found = nullptr;
    size_t slash = actionNameOrId.find('/');
    // "Player/Jump" splits at the first slash: "Player" picks the map and "Jump" is sought in that
    // map alone. Without a slash, the first map in order that knows the action wins.
    if (slash != std::string_view::npos) {
        if (auto* map = FindActionMap(actionNameOrId.substr(0, slash)))
            found = map->FindAction(actionNameOrId.substr(slash + 1));
    } else {
        for (auto& m : maps_)
            if (!found) found = m->FindAction(actionNameOrId);
    }
    if (!found && throwIfNotFound)
        throw ArgumentException("Cannot find action '" + std::string(actionNameOrId) + "' in asset '" + name_ + "'",
                                "actionNameOrId");
    return found;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
    for (size_t i = 0; i < controlSchemes_.size(); ++i)
        if (text::EqualsIgnoreCase(controlSchemes_[i].name(), name)) return int(i);
    return -1;
}

const InputControlScheme* InputActionAsset::FindControlScheme(std::string_view name) const {
    int i = FindControlSchemeIndex(name);
    // Points into controlSchemes_ itself, so do not hold it across AddControlScheme, whose
    // push_back may move the elements.
    return i < 0 ? nullptr : &controlSchemes_[size_t(i)];
}

InputActionMap& InputActionAsset::AddActionMap(std::string name, std::string id) {
    if (text::Trim(name).empty()) throw ArgumentException("An action map needs a name", "name");
    // The lookup also compares ids, so a new name equal to an existing map's id is refused too.
    if (FindActionMap(name)) throw ArgumentException("Asset '" + name_ + "' already has a map '" + name + "'", "name");
    maps_.push_back(std::make_unique<InputActionMap>(std::move(name), std::move(id)));
    maps_.back()->asset_ = this;
    // Stays valid as more maps are added, since maps_ holds pointers rather than the maps
    // themselves.
    return *maps_.back();
}

void InputActionAsset::AddControlScheme(InputControlScheme scheme) {
    if (FindControlSchemeIndex(scheme.name()) >= 0)
        throw ArgumentException("Asset '" + name_ + "' already has a control scheme '" + scheme.name() + "'");
    controlSchemes_.push_back(std::move(scheme));
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}

// One enabled map is enough, so true does not mean that they all are.
bool InputActionAsset::enabled() const {
    for (auto& m : maps_)
        if (m->enabled()) return true;
    return false;
}

void InputActionAsset::SetBindingMask(std::optional<std::string> group) {
    // Stored before the maps are marked, so whatever they do in response already finds the new
    // mask.
    bindingMask_ = std::move(group);
    for (auto& m : maps_) m->MarkUnresolved();
}

void InputActionAsset::RemoveAllBindingOverrides() {
    for (auto& m : maps_)
        for (auto* a : m->actions()) a->RemoveAllBindingOverrides();
}

std::string InputActionAsset::SaveBindingOverridesAsJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (auto& m : maps_)
        for (auto* a : m->actions())
            for (int i = 0; i < a->bindingCount(); ++i) {
                const auto& b = a->binding(i);
                if (!b.hasOverrides()) continue;
                nlohmann::json entry{{"action", a->ToString()}, {"id", b.id}};
                // A key is written only for a field that is overridden. An override with empty
                // text is still written, which keeps it distinct from no override.
                if (b.overridePath) entry["path"] = *b.overridePath;
                if (b.overrideInteractions) entry["interactions"] = *b.overrideInteractions;
                if (b.overrideProcessors) entry["processors"] = *b.overrideProcessors;
                list.push_back(std::move(entry));
            }
    return nlohmann::json{{"bindings", list}}.dump();
}

void InputActionAsset::LoadBindingOverridesFromJson(std::string_view json, bool removeExisting) {
    struct Pending {
        InputAction* action;
        int index;
        InputBinding overrides;
    };
    // Collects matches without applying them, so an entry that fails to parse leaves the current
    // overrides untouched.
    std::vector<Pending> pending;
    try {
        auto root = nlohmann::json::parse(json);
        const auto& list = root.at("bindings");
        if (!list.is_array()) throw FormatException("'bindings' is not a list");
        for (const auto& entry : list) {
            std::string id = entry.at("id").get<std::string>();
            InputBinding o;
            // The entry is const, and operator[] must not be used on a const object for a missing
            // key, hence the contains checks. A key holding null still fails, because get expects
            // a string.
            if (entry.contains("path")) o.overridePath = entry["path"].get<std::string>();
            if (entry.contains("interactions")) o.overrideInteractions = entry["interactions"].get<std::string>();
            if (entry.contains("processors")) o.overrideProcessors = entry["processors"].get<std::string>();
            // Parsed only for the exception; the result is dropped.
            if (o.overrideProcessors) NameAndParameters::ParseMultiple(*o.overrideProcessors);
            if (o.overrideInteractions) NameAndParameters::ParseMultiple(*o.overrideInteractions);
            // Bindings this asset does not have (an older layout) are skipped.
            for (auto& m : maps_)
                for (auto* a : m->actions())
                    for (int i = 0; i < a->bindingCount(); ++i)
                        if (text::SameId(a->binding(i).id, id)) pending.push_back({a, i, o});
        }
    } catch (const nlohmann::json::exception& e) {
        throw FormatException("Binding overrides of '" + name_ + "' are not valid: " + e.what());
    } catch (const FormatException& e) {
        throw FormatException("Binding overrides of '" + name_ + "' are not valid: " + e.what());
    }
    // Without removal, bindings not listed keep their overrides, while listed ones are replaced
    // whole: a stored path override is lost if the entry has only "processors".
    if (removeExisting) RemoveAllBindingOverrides();
    for (auto& p : pending) p.action->ApplyBindingOverride(p.index, p.overrides);
}

} // namespace engine::input
