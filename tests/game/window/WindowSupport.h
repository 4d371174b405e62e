#pragma once
// What the game's window tests share: one virtual X display for the test program, kept
// until it ends, and a pause of the leak checker while X and GL drivers run.
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/NetCluster.h"
#include "tests/support/VirtualDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define ORVANE_WINDOW_LSAN 1
#endif

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace window_test {

// The display, started on first use; null with `why` where none can start.
inline const testkit::VirtualDisplay* SharedDisplay(std::string& why) {
    static std::string error;
    static std::unique_ptr<testkit::VirtualDisplay> display = [] {
        auto d = std::make_unique<testkit::VirtualDisplay>();
        if (!d->Start(error, 1280, 720)) d.reset();
        return d;
    }();
    why = error;
    return display.get();
}

// The X and GL drivers keep allocations the leak checker cannot follow into them.
class LeakCheckPause {
public:
    LeakCheckPause() {
#ifdef ORVANE_WINDOW_LSAN
        __lsan_disable();
#endif
    }
    ~LeakCheckPause() {
#ifdef ORVANE_WINDOW_LSAN
        __lsan_enable();
#endif
    }
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

// Options for a cluster whose first world opens a small GL window (320 x 180 unless given) that
// keeps its frames; `renderer` stays null, with `why`, where no window opens. `windows`, when
// given, receives the window system.
inline testkit::ClusterOptions CapturingWindow(engine::gl::GlRenderer*& renderer, std::string& why,
                                               engine::platform::WindowSystem** windows = nullptr, int width = 320,
                                               int height = 180) {
    testkit::ClusterOptions options;
    options.setUpWorld = [&renderer, &why, windows, width, height, done = std::make_shared<bool>(false)](engine::World& world) {
        if (*done) return;
        *done = true;
        engine::World::Scope scope(world);
        engine::platform::WindowOptions window;
        window.width = width;
        window.height = height;
        window.resizable = false;
        window.openGL = true;
        std::string error;
        auto* system = engine::platform::WindowSystem::Install(world, window, error);
        if (system) renderer = engine::gl::GlRenderer::Install(*system, error);
        if (renderer) renderer->SetCaptureFrames(true);
        if (windows) *windows = system;
        why = error;
    };
    return options;
}

// Keeps a frame for a person to look at when ORVANE_WINDOW_SHOTS names a folder.
template <class Frame>
void KeepFrame(const Frame& frame, const std::string& name) {
    const char* dir = std::getenv("ORVANE_WINDOW_SHOTS");
    if (!dir) return;
    const auto png = frame.EncodeToPNG();
    std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// An SDL event as the devices make it, stamped with the current time.
inline void PushEvent(SDL_Event event) {
    event.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A left click at (x, y) in window points (origin top left): the pointer moves there, then
// presses and lets go, with `frames(2)` after each event so the UI sees each one.
inline void ClickAt(Uint32 window, int x, int y, const std::function<void(int)>& frames) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = window;
    move.motion.x = x;
    move.motion.y = y;
    PushEvent(move);
    frames(2);
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        PushEvent(e);
        frames(2);
    }
}

// The middle of a UI element in window points (origin top left).
inline SDL_Point MiddleOf(engine::Component* target, int windowHeight) {
    auto corners = engine::ui::RectTransform::Of(target)->GetWorldCorners();
    return {int((corners[0].x + corners[2].x) * 0.5f), int(float(windowHeight) - (corners[0].y + corners[2].y) * 0.5f)};
}

// A left click at the middle of `target`.
inline void ClickMiddleOf(engine::platform::WindowSystem& windows, engine::Component* target, int windowHeight,
                          const std::function<void(int)>& frames) {
    const SDL_Point at = MiddleOf(target, windowHeight);
    ClickAt(SDL_GetWindowID(windows.window().sdlWindow()), at.x, at.y, frames);
}

// A key pressed and let go, with `frames(2)` after each.
inline void PressKey(Uint32 window, SDL_Scancode code, const std::function<void(int)>& frames) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        PushEvent(e);
        frames(2);
    }
}

// A virtual gamepad that SDL reports like a plugged-in one; the window opens it.
class VirtualPad {
public:
    ~VirtualPad() { Detach(); }
    // Unplugs it; before the window system goes.
    void Detach() {
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }
    // `framesUntil` steps until its condition holds (a generous bound) and answers it.
    bool Attach(const std::function<bool(const std::function<bool()>&)>& framesUntil) {
        if (index_ >= 0) return true;
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ < 0) return false;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index_);
        return framesUntil([id] { return SDL_JoystickFromInstanceID(id) != nullptr; });
    }
    // A button pressed and let go, with `frames(3)` after each.
    void Press(SDL_GameControllerButton button, const std::function<void(int)>& frames) {
        SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_));
        ASSERT_NE(pad, nullptr);
        for (Uint8 value : {Uint8(1), Uint8(0)}) {
            ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, button, value), 0) << SDL_GetError();
            frames(3);
        }
    }

private:
    int index_ = -1;
};

} // namespace window_test
