#pragma once
// What the game's window tests share: one virtual X display for the test program, kept
// until it ends, and a pause of the leak checker while X and GL drivers run.
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/WindowSystem.h"
#include "tests/support/NetCluster.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define ORVANE_WINDOW_LSAN 1
#endif

#include <cstdlib>
#include <fstream>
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
inline testkit::ClusterOptions CapturingWindow(engine::render::gl::GlRenderer*& renderer, std::string& why) {
    testkit::ClusterOptions options;
    options.setUpWorld = [&renderer, &why](engine::World& world) {
        engine::World::Scope scope(world);
        engine::platform::WindowOptions window;
        window.width = 320;
        window.height = 180;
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

} // namespace window_test
