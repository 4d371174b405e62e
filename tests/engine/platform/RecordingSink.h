/*
 * Turns input calls into short text so that a whole sequence can be checked with one string
 * comparison. Each override formats its arguments through F and appends the result to lines; Take
 * joins what has gathered and empties the list. Timestamps are left unnamed and dropped, so
 * expectations do not depend on them. The Name overloads translate enum values to the words used
 * in the text.
 */
#pragma once
// An input sink that writes each call as one line, for comparing against expectations.
#include "engine/text/Format.h"
#include "engine/platform/InputSink.h"

#include <string>
#include <vector>

namespace platform_testing {

using namespace engine::platform;

// The table is indexed by the enum's integer value without a bounds check, so its order has to
// match the enum's declaration and a new enumerator needs an entry here. The same holds for the
// overloads below.
inline const char* Name(DeviceKind k) {
    static const char* names[] = {"Keyboard", "Mouse", "Gamepad", "Joystick", "Touchscreen"};
    return names[int(k)];
}
inline const char* Name(MouseButton b) {
    static const char* names[] = {"Left", "Right", "Middle", "Forward", "Back"};
    return names[int(b)];
}
inline const char* Name(GamepadButton b) {
    static const char* names[] = {"South",    "East",      "West",     "North",     "LeftShoulder", "RightShoulder",
                                  "LeftStick", "RightStick", "Start",   "Select",    "Home",         "DpadUp",
                                  "DpadDown", "DpadLeft",  "DpadRight", "Touchpad"};
    return names[int(b)];
}
inline const char* Name(GamepadAxis a) {
    static const char* names[] = {"LeftStickX", "LeftStickY", "RightStickX", "RightStickY", "LeftTrigger",
                                  "RightTrigger"};
    return names[int(a)];
}
inline const char* Name(TouchPhase p) {
    static const char* names[] = {"Began", "Moved", "Ended", "Canceled"};
    return names[int(p)];
}

class RecordingSink : public IInputSink {
public:
    // Public so that a test can drop setup output with clear().
    std::vector<std::string> lines;

    // Joins with "; " and clears, so the next call returns just what came after. Lines A and B
    // give "A; B"; no lines give an empty string.
    std::string Take() {
        std::string out;
        for (auto& l : lines) out += (out.empty() ? "" : "; ") + l;
        lines.clear();
        return out;
    }

    void OnDeviceAdded(const DeviceInfo& d, double) override {
        // The names bring their own leading space, so a device with style value 0 leaves no
        // trailing blank.
        static const char* styles[] = {"", " Xbox", " PlayStation", " Nintendo"};
        Add(F("added {0} {1} '{2}'{3}", d.id, Name(d.kind), d.product, styles[int(d.style)]));
    }
    void OnDeviceRemoved(int id, double) override { Add(F("removed {0}", id)); }
    void OnKey(int id, std::string_view key, bool pressed, double) override {
        Add(F("key {0} {1} {2}", id, std::string(key), pressed ? "down" : "up"));
    }
    void OnText(int id, std::string_view text, double) override { Add(F("text {0} '{1}'", id, std::string(text))); }
    void OnMouseMove(int id, engine::Vector2 p, engine::Vector2 d, double) override {
        Add(F("move {0} ({1},{2}) d({3},{4})", id, p.x, p.y, d.x, d.y));
    }
    void OnMouseButton(int id, MouseButton b, bool pressed, double) override {
        Add(F("button {0} {1} {2}", id, Name(b), pressed ? "down" : "up"));
    }
    void OnScroll(int id, engine::Vector2 d, double) override { Add(F("scroll {0} ({1},{2})", id, d.x, d.y)); }
    void OnGamepadButton(int id, GamepadButton b, bool pressed, double) override {
        Add(F("pad {0} {1} {2}", id, Name(b), pressed ? "down" : "up"));
    }
    void OnGamepadAxis(int id, GamepadAxis a, float v, double) override {
        // At most three decimals: 0.99997 is written as 1, which hides small rounding differences
        // in scaling.
        Add(F("pad {0} {1} {2:0.###}", id, Name(a), v));
    }
    void OnJoystickButton(int id, int b, bool pressed, double) override {
        Add(F("joy {0} button{1} {2}", id, b, pressed ? "down" : "up"));
    }
    void OnJoystickAxis(int id, int a, float v, double) override { Add(F("joy {0} axis{1} {2:0.###}", id, a, v)); }
    void OnJoystickHat(int id, int h, engine::Vector2 d, double) override {
        Add(F("joy {0} hat{1} ({2},{3})", id, h, d.x, d.y));
    }
    void OnTouch(int id, int touch, TouchPhase phase, engine::Vector2 p, float pressure, double) override {
        Add(F("touch {0} #{1} {2} ({3},{4}) p{5}", id, touch, Name(phase), p.x, p.y, pressure));
    }

private:
    // Formats with the invariant culture, so the decimal sign stays a point whatever locale the
    // machine uses.
    template <class... A>
    static std::string F(const char* format, const A&... args) {
        return engine::Format(engine::NumberFormatInfo::InvariantInfo(), format, args...);
    }
    void Add(std::string line) { lines.push_back(std::move(line)); }
};

} // namespace platform_testing
