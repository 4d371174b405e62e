#pragma once
// What the drawing benchmarks share: a window that draws without vsync, the time a frame
// takes, and a main that runs itself again under a virtual display where none is named.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace gl_bench {

// A `width` x `height` window drawn by the renderer, without vsync (drawing is measured, not
// the display's refresh); null, with the benchmark skipped and the world shut down, when none.
inline engine::gl::GlRenderer* OpenWindow(engine::World& world, benchmark::State& state, int width, int height) {
    engine::platform::WindowOptions options;
    options.width = width;
    options.height = height;
    options.resizable = false;
    options.openGL = true;
    std::string why;
    auto* system = engine::platform::Window::DisplayNamed() ? engine::platform::WindowSystem::Install(world, options, why) : nullptr;
    auto* renderer = system ? engine::gl::GlRenderer::Install(*system, why) : nullptr;
    if (!renderer) {
        state.SkipWithError(("no window that draws: " + (why.empty() ? std::string("no display") : why)).c_str());
        world.Shutdown();
        return nullptr;
    }
    engine::render::QualitySettings::SetVSyncCount(0);
    return renderer;
}

// The deck's camera, looking down over the rows of renderers.
inline void BuildCamera() {
    auto* cam = engine::GameObject::Create("Camera")->AddComponent<engine::render::Camera>();
    cam->transform()->SetPosition(engine::Vector3(0, 18, -30));
    cam->transform()->SetRotation(engine::Quaternion::Euler(35, 0, 0));
    cam->farClipPlane = 200;
}

// Renderers `from` .. `to` - 1 of the deck, 50 a row: four shapes times four paints (16
// mesh-material pairs); with `cubesOnly` every renderer draws the 12-triangle cube instead.
inline void BuildThings(int from, int to, bool cubesOnly = false) {
    using namespace engine;
    using namespace engine::render;
    static std::vector<std::shared_ptr<Material>> paints;
    if (paints.empty())
        for (Color c : {Color(0.8f, 0.3f, 0.2f, 1), Color(0.3f, 0.6f, 0.9f, 1), Color(0.6f, 0.6f, 0.6f, 1), Color(0.4f, 0.8f, 0.4f, 1)}) {
            auto m = std::make_shared<Material>("Standard");
            m->renderQueue = 2000;
            m->SetColor(c);
            paints.push_back(m);
        }
    const PrimitiveType shapes[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Capsule};
    for (int i = from; i < to; ++i) {
        auto* go = GameObject::Create("Thing");
        go->transform()->SetPosition(Vector3(float(i % 50) * 1.2f - 30, 0.5f, float(i / 50) * 1.2f - 10));
        go->transform()->SetLocalScale(Vector3(0.8f, 0.8f, 0.8f));
        go->AddComponent<MeshFilter>()->sharedMesh = Mesh::SharedPrimitive(cubesOnly ? PrimitiveType::Cube : shapes[i % 4]);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(paints[size_t(i / 4) % paints.size()]);
    }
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
