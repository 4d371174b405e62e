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

// Options for a cluster whose world opens a small GL window that keeps its frames; `renderer`
// stays null, with `why`, where no window opens.
inline testkit::ClusterOptions CapturingWindow(engine::render::gl::GlRenderer*& renderer, std::string& why, int width = 320,
                                               int height = 180) {
    testkit::ClusterOptions options;
    options.setUpWorld = [&renderer, &why, width, height](engine::World& world) {
        engine::World::Scope scope(world);
        engine::platform::WindowOptions window;
        window.width = width;
        window.height = height;
        window.resizable = false;
        window.openGL = true;
        std::string error;
        if (auto* system = engine::platform::WindowSystem::Install(world, window, error))
            renderer = engine::render::gl::GlRenderer::Install(*system, error);
        if (renderer) renderer->SetCaptureFrames(true);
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

// A left click at the middle of `target`, in window points (origin top left): the pointer moves
// there, then presses and lets go, with `frames(2)` after each event so the UI sees each one.
inline void ClickMiddleOf(engine::platform::WindowSystem& windows, engine::Component* target, int windowHeight,
                          const std::function<void(int)>& frames) {
    const Uint32 window = SDL_GetWindowID(windows.window().sdlWindow());
    auto corners = engine::ui::RectTransform::Of(target)->GetWorldCorners();
    const int x = int((corners[0].x + corners[2].x) * 0.5f);
    const int y = int(float(windowHeight) - (corners[0].y + corners[2].y) * 0.5f);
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

} // namespace window_test
