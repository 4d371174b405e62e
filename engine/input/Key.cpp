/*
 * Converts between keys and control names through one table indexed by the key's numeric value.
 * KeyControlName indexes it directly, while KeyFromControlName scans it and takes the first match.
 * The two stay inverse only while the names are distinct and in the enum's order.
 */
#include "engine/input/Key.h"

#include "engine/input/InputText.h"

#include <array>

namespace engine::input {

namespace {
// Entry i names Key(i): Key::A has value 15 and entry 15 is "a". A name left out still compiles,
// but shifts the names after it onto the wrong keys.
constexpr std::array<std::string_view, size_t(Key::Count)> kNames = {
    "",
    "space", "enter", "tab", "backquote", "quote", "semicolon", "comma", "period", "slash", "backslash",
    "leftBracket", "rightBracket", "minus", "equals",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z",
    "digit1", "digit2", "digit3", "digit4", "digit5", "digit6", "digit7", "digit8", "digit9", "digit0",
    "leftShift", "rightShift", "leftAlt", "rightAlt", "leftCtrl", "rightCtrl", "leftMeta", "rightMeta",
    "contextMenu",
    "escape", "leftArrow", "rightArrow", "upArrow", "downArrow",
    "backspace", "pageDown", "pageUp", "home", "end", "insert", "delete", "capsLock", "numLock",
    "printScreen", "scrollLock", "pause",
    "numpadEnter", "numpadDivide", "numpadMultiply", "numpadPlus", "numpadMinus", "numpadPeriod",
    "numpadEquals",
    "numpad0", "numpad1", "numpad2", "numpad3", "numpad4", "numpad5", "numpad6", "numpad7", "numpad8",
    "numpad9",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
};
} // namespace

std::string_view KeyControlName(Key key) {
    // The unsigned cast turns a negative value into a huge index, so one comparison covers both
    // ends.
    auto index = size_t(key);
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

Key KeyFromControlName(std::string_view name) {
    if (name.empty()) return Key::None;
    // Entry 0 belongs to None, so the search starts at the first real key.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (text::EqualsIgnoreCase(kNames[i], name)) return Key(i);
    return Key::None;
}

} // namespace engine::input
