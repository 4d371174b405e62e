#pragma once
// A binding ties an action to controls by path. Composite bindings (isComposite) name a
// composite type as their path; the part bindings after them (isPartOfComposite) feed it.
// Overrides replace the authored path, interactions and processors while keeping them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

struct InputBinding {
    std::string name; // the part name inside a composite, or the composite's own name
    std::string id;
    std::string path;
    std::string interactions;
    std::string processors;
    std::string groups; // binding groups separated by ';', empty entries allowed
    std::string action;
    bool isComposite = false;
    bool isPartOfComposite = false;

    // None means "not overridden"; an empty override path unbinds the binding.
    std::optional<std::string> overridePath;
    std::optional<std::string> overrideInteractions;
    std::optional<std::string> overrideProcessors;

    const std::string& effectivePath() const { return overridePath ? *overridePath : path; }
    const std::string& effectiveInteractions() const { return overrideInteractions ? *overrideInteractions : interactions; }
    const std::string& effectiveProcessors() const { return overrideProcessors ? *overrideProcessors : processors; }
    bool hasOverrides() const { return overridePath || overrideInteractions || overrideProcessors; }

    // The non-empty group names.
    std::vector<std::string> groupList() const;
    bool IsInGroup(std::string_view group) const;

    std::string ToString() const;
};

} // namespace engine::input
