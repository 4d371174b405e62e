#pragma once
// Turns SDL events into input-sink calls and window notices. It keeps the device ids
// (keyboard 1, mouse 2, then one new id per gamepad, joystick and touch surface, never
// reused) and converts SDL's window coordinates (origin top left, points) into screen
// pixels (origin bottom left). Opening and closing SDL's controllers is left to the
// caller, which is told through the notices; that keeps this class free of SDL state, so
// tests drive it with hand-made events.
#include "engine/platform/InputSink.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine::platform {

struct WindowNotice {
    enum class Kind {
        None,
        QuitRequested,
        FocusGained,
        FocusLost,
        Minimized,
        Restored,
        // The window's size in points changed (`width`, `height`).
        Resized,
        // The window moved to another display (its DPI may differ).
        DisplayChanged,
        // A device appeared at SDL device index `index`: a gamepad to open, or a joystick
        // to open when it is no gamepad.
        GamepadAttached,
        JoystickAttached,
        // An open gamepad or joystick went away (SDL instance `instance`): close it, then
        // call RemoveController.
        ControllerDetached,
    };
    Kind kind = Kind::None;
    int width = 0;
    int height = 0;
    int index = 0;
    SDL_JoystickID instance = -1;
};

class SdlEventTranslator {
public:
    static constexpr int kKeyboardId = 1;
    static constexpr int kMouseId = 2;

    explicit SdlEventTranslator(IInputSink* sink = nullptr) : sink_(sink) {}

    // May be null: input events are then dropped (window notices still come back). A new
    // sink is told of every device already known.
    void SetSink(IInputSink* sink, double time = 0);
    IInputSink* sink() const { return sink_; }

    // The window's size in points and its drawable's size in pixels.
    void SetSurfaceSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    // From SDL window coordinates to screen pixels.
    Vector2 ToScreen(float x, float y) const;
    // From screen pixels to SDL window coordinates (for warping the pointer).
    Vector2 FromScreen(Vector2 position) const;

    // Reports the keyboard and the mouse; the window has both from the start.
    void AddKeyboardAndMouse(double time);
    // After the caller opened the controller; returns the device id.
    int AddGamepad(SDL_JoystickID instance, const std::string& product, GamepadStyle style, double time);
    int AddJoystick(SDL_JoystickID instance, const std::string& product, double time);
    // After the caller closed it; false when the instance was not known.
    bool RemoveController(SDL_JoystickID instance, double time);
    // Every device goes (the window closes).
    void RemoveAll(double time);
    bool IsGamepad(SDL_JoystickID instance) const;
    bool IsJoystick(SDL_JoystickID instance) const;

    WindowNotice Translate(const SDL_Event& event, double time);

private:
    void Key(const SDL_KeyboardEvent& key, double time);
    void Touch(const SDL_TouchFingerEvent& finger, double time);
    int Add(DeviceKind kind, const std::string& product, GamepadStyle style, double time);
    void Remove(int id, double time);

    IInputSink* sink_ = nullptr;
    bool keyboardAndMouse_ = false;
    std::vector<DeviceInfo> devices_;
    float scaleX_ = 1, scaleY_ = 1;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    int nextId_ = 3;
    std::map<SDL_JoystickID, int> gamepads_;
    std::map<SDL_JoystickID, int> joysticks_;
    std::map<SDL_TouchID, int> touchscreens_;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> touches_;
    int nextTouchId_ = 1;
};

// The family of an SDL controller type.
GamepadStyle GamepadStyleOf(SDL_GameControllerType type);

// The control name of the key at an SDL scancode; empty for keys the keyboard layout has no control for.
std::string_view KeyControlNameForScancode(SDL_Scancode scancode);

} // namespace engine::platform
