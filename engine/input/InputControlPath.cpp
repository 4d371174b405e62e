/*
 * Turns control path text into components and walks device trees to find the controls they select.
 * Parse splits the text at slashes; the first component is then tested against the device itself
 * and the rest against the controls below it. Matching a single control runs the same search and
 * looks for that control in the result, so both forms obey the same rules. Malformed text raises
 * FormatException, except in the layout query, which returns an empty string.
 */
#include "engine/input/InputControlPath.h"

#include "engine/base/Exceptions.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputText.h"

#include <algorithm>

namespace engine::input {

namespace {

[[noreturn]] void Fail(std::string_view path, const std::string& reason) {
    throw FormatException("Invalid control path '" + std::string(path) + "': " + reason);
}

InputControlPath::Component ParseComponent(std::string_view path, std::string_view part) {
    InputControlPath::Component c;
    size_t i = 0;
    // Expects i just past the opening mark and leaves it just past the closing one. Missing
    // closers and empty contents both fail, so a section that was written is never stored as
    // empty, which would mean "no constraint".
    auto readUntil = [&](char close, const char* what) {
        size_t end = part.find(close, i);
        if (end == std::string_view::npos) Fail(path, std::string("missing '") + close + "' after " + what);
        std::string out(part.substr(i, end - i));
        i = end + 1;
        if (out.empty()) Fail(path, std::string("empty ") + what);
        return out;
    };
    while (i < part.size()) {
        char ch = part[i];
        if (ch == '<') {
            ++i;
            c.layout = readUntil('>', "layout");
        } else if (ch == '{') {
            ++i;
            c.usage = readUntil('}', "usage");
        } else if (ch == '#' && i + 1 < part.size() && part[i + 1] == '(') {
            i += 2;
            c.displayName = readUntil(')', "display name");
        } else if (ch == '>' || ch == '}' || ch == ')') {
            Fail(path, std::string("unexpected '") + ch + "'");
        } else {
            // Characters outside the marked sections gather into one name, so "<Button>fire*"
            // gives layout "Button" and name "fire*". A '#' without '(' after it also lands here.
            c.name += ch;
            ++i;
        }
    }
    return c;
}

// An empty field places no constraint, and those that are set must all hold. Wildcards work in
// names and display names; layouts and usages go through IsLayout and HasUsage.
bool ComponentMatches(const InputControlPath::Component& c, const InputControl& control) {
    if (!c.layout.empty() && !control.IsLayout(c.layout)) return false;
    if (!c.usage.empty() && !control.HasUsage(c.usage)) return false;
    if (!c.name.empty() && !text::GlobMatch(c.name, control.name())) return false;
    if (!c.displayName.empty() && !text::GlobMatch(c.displayName, control.displayName())) return false;
    return true;
}

// One control can be reached by several routes: with "{A}/{B}", a B below two nested A controls is
// found from each of them.
void AddUnique(std::vector<InputControl*>& out, InputControl* c) {
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
}

void CollectDescendantsWithUsage(const InputControl& at, const InputControlPath::Component& c,
                                 std::vector<InputControl*>& out) {
    for (auto* child : at.children()) {
        if (ComponentMatches(c, *child)) out.push_back(child);
        // The search goes on below a match too, so nested controls with the same usage are all
        // collected.
        CollectDescendantsWithUsage(*child, c, out);
    }
}

void Descend(const std::vector<InputControlPath::Component>& comps, size_t index, InputControl& at,
             std::vector<InputControl*>& out) {
    if (index == comps.size()) {
        AddUnique(out, &at);
        return;
    }
    const auto& c = comps[index];
    std::vector<InputControl*> next;
    if (c.IsUsageOnly()) {
        CollectDescendantsWithUsage(at, c, next);
    } else {
        for (auto* child : at.children())
            if (ComponentMatches(c, *child)) next.push_back(child);
    }
    for (auto* n : next) Descend(comps, index + 1, *n, out);
}

} // namespace

std::vector<InputControlPath::Component> InputControlPath::Parse(std::string_view path) {
    std::string_view trimmed = text::Trim(path);
    if (trimmed.empty()) Fail(path, "the path is empty");
    if (trimmed.front() == '/') trimmed.remove_prefix(1);
    std::vector<Component> out;
    for (auto part : text::Split(trimmed, '/')) {
        if (part.empty()) Fail(path, "empty component");
        out.push_back(ParseComponent(path, part));
    }
    return out;
}

std::vector<InputControl*> InputControlPath::Match(std::string_view path, const std::vector<InputDevice*>& devices) {
    auto comps = Parse(path);
    std::vector<InputControl*> out;
    // The device consumes the first component, so the descent starts at index 1. A path of one
    // component, such as "<Keyboard>", therefore returns the device itself.
    for (auto* device : devices)
        if (device && ComponentMatches(comps.front(), *device)) Descend(comps, 1, *device, out);
    return out;
}

std::vector<InputControl*> InputControlPath::Match(std::string_view path, InputDevice& device) {
    return Match(path, std::vector<InputDevice*>{&device});
}

bool InputControlPath::Matches(std::string_view path, const InputControl& control) {
    auto found = Match(path, control.device());
    return std::find(found.begin(), found.end(), &control) != found.end();
}

bool InputControlPath::MatchesDevice(std::string_view path, const InputDevice& device) {
    // The whole path is parsed, so an error in a later component still throws although just the
    // first is compared.
    auto comps = Parse(path);
    return ComponentMatches(comps.front(), device);
}

std::string InputControlPath::TryGetDeviceLayout(std::string_view path) {
    try {
        return Parse(path).front().layout;
    } catch (const FormatException&) {
        return {};
    }
}

} // namespace engine::input
