/*
 * Splits the group text anew on each query, trimming entries and skipping blank ones, and formats
 * a binding as text.
 */
#include "engine/input/InputBinding.h"

#include "engine/input/InputText.h"

namespace engine::input {

std::vector<std::string> InputBinding::groupList() const {
    std::vector<std::string> out;
    for (auto g : text::Split(groups, ';')) {
        g = text::Trim(g);
        if (!g.empty()) out.emplace_back(g);
    }
    return out;
}

bool InputBinding::IsInGroup(std::string_view group) const {
    for (auto g : text::Split(groups, ';'))
        if (!text::Trim(g).empty() && text::EqualsIgnoreCase(text::Trim(g), group)) return true;
    return false;
}

// A composite "WASD" of action "Move" in group "Keyboard" gives "Move:WASD[Keyboard]"; other
// bindings show their effective path.
std::string InputBinding::ToString() const {
    std::string out = action.empty() ? std::string() : action + ":";
    out += isComposite ? name : effectivePath();
    if (!groups.empty()) out += "[" + groups + "]";
    return out;
}

} // namespace engine::input
