/*
 * Decides whether a set of devices can serve a control scheme and which of them to use.
 * Requirements are handled in order as groups, and each group claims at most one device that no
 * earlier group has taken.
 */
#include "engine/input/InputControlScheme.h"

#include "engine/input/InputControlPath.h"
#include "engine/input/InputDevice.h"

#include <algorithm>

namespace engine::input {

InputControlScheme::InputControlScheme(std::string name, std::vector<DeviceRequirement> requirements,
                                       std::string bindingGroup)
    : name_(std::move(name)),
      bindingGroup_(bindingGroup.empty() ? name_ : std::move(bindingGroup)),
      requirements_(std::move(requirements)) {}

bool InputControlScheme::SupportsDevice(const InputDevice& device) const {
    for (const auto& r : requirements_)
        if (InputControlPath::MatchesDevice(r.controlPath, device)) return true;
    return false;
}

InputControlScheme::MatchResult InputControlScheme::PickDevicesFrom(const std::vector<InputDevice*>& devices) const {
    MatchResult result;
    std::vector<InputDevice*> used;
    auto pick = [&](const DeviceRequirement& r) -> InputDevice* {
        // The first unused match in the caller's order wins and is not reconsidered later, so the
        // order of devices and requirements affects the outcome.
        for (auto* d : devices)
            if (d && std::find(used.begin(), used.end(), d) == used.end() &&
                InputControlPath::MatchesDevice(r.controlPath, *d))
                return d;
        return nullptr;
    };
    // Requirements joined by isOR form one alternative group: any member satisfies it.
    bool ok = true;
    for (size_t i = 0; i < requirements_.size();) {
        // For keyboard, gamepad (isOR), mouse, the groups are indices 0 to 1 and then 2 alone.
        size_t end = i + 1;
        while (end < requirements_.size() && requirements_[end].isOR) ++end;
        InputDevice* found = nullptr;
        bool optional = true;
        for (size_t k = i; k < end && !found; ++k) {
            found = pick(requirements_[k]);
            // If nothing is found, every member has been visited, so the group is optional only
            // when all its members are.
            optional = optional && requirements_[k].isOptional;
        }
        if (found) {
            used.push_back(found);
            result.devices.push_back(found);
        } else if (!optional) {
            ok = false;
        }
        i = end;
    }
    // A scheme without requirements never matches. On failure, the devices found so far stay in
    // the result.
    result.isSuccessfulMatch = ok && !requirements_.empty();
    return result;
}

} // namespace engine::input
