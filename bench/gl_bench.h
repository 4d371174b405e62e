#pragma once
// What the drawing benchmarks share: a window that draws without vsync, the time a frame
// takes, and a main that runs itself again under a virtual display where none is named.
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/QualitySettings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace gl_bench {

// A `width` x `height` window drawn by the renderer, without vsync (drawing is measured, not
// the display's refresh); null, with the benchmark skipped and the world shut down, when none.
inline engine::render::gl::GlRenderer* OpenWindow(engine::World& world, benchmark::State& state, int width, int height) {
    engine::platform::WindowOptions options;
    options.width = width;
    options.height = height;
    options.resizable = false;
    options.openGL = true;
    std::string why;
    auto* system = engine::platform::Window::DisplayNamed() ? engine::platform::WindowSystem::Install(world, options, why) : nullptr;
    auto* renderer = system ? engine::render::gl::GlRenderer::Install(*system, why) : nullptr;
    if (!renderer) {
        state.SkipWithError(("no window that draws: " + (why.empty() ? std::string("no display") : why)).c_str());
        world.Shutdown();
        return nullptr;
    }
    engine::render::QualitySettings::SetVSyncCount(0);
    return renderer;
}

inline double SecondsPerFrame(engine::World& world, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

// Runs the benchmarks; without a display, runs again under a virtual one when xvfb-run is there.
inline int Main(int argc, char** argv) {
    if (!engine::platform::Window::DisplayNamed() && !std::getenv("ORVANE_BENCH_XVFB") && ::access("/usr/bin/xvfb-run", X_OK) == 0) {
        setenv("ORVANE_BENCH_XVFB", "1", 1);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1280x720x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execv("/usr/bin/xvfb-run", args.data());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace gl_bench
