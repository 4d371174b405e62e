// Frame cost of the game's screens: the map's HUD canvas (task rows, urgent rows, the action
// log, ship status, pips, a timer whose text changes every frame) and the main menu, each
// over the deck with 200 and then 2,000 renderers in one 1280 x 720 window: frame time, draw
// calls (all, and the canvases' own), and the glyphs written into the atlas per frame, which
// stay at zero while a screen is shown. Then the shipped map with its HUD from the galley,
// frame by frame: mean, 95th percentile and worst frame against the 16.7 ms of 60 frames a
// second, and the same view without the HUD, then without the post effects too. Each run also
// gives the CPU time of the whole process per frame (a software driver's threads included) and
// the main thread's part of it, which a loaded machine distorts less than the wall clock. Without a
// display it runs itself again under xvfb-run when there is one.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/ui/TextComponent.h"
#include "game/core/ActionLogType.h"
#include "game/hud/ActionLogUIController.h"
#include "game/setup/GameSetup.h"
#include "bench/gl_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <time.h>
#include <vector>

using namespace engine;
using namespace engine::physics;
using namespace engine::render;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct FrameRun {
    double meanMs = 0, p95Ms = 0, worstMs = 0;
    // CPU time of every thread of the process (the software driver's too) per frame: the
    // work a frame takes, which a loaded machine stretches less than the wall clock.
    double cpuMs = 0;
    double mainCpuMs = 0; // of that, the main thread's: the game, the walk, the driver's vertices and binning
    int overBudget = 0; // frames longer than 1/60 s
    int drawCalls = 0, uiDrawCalls = 0, graphics = 0, renderers = 0;
    double glyphUploadsPerFrame = 0;
    int atlasPagesCleared = 0;
};

double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// `frames` frames timed one by one; `beforeFrame(i)` changes what the screen shows.
FrameRun Measure(World& world, const gl::GlRenderer& renderer, int frames, const std::function<void(int)>& beforeFrame) {
    std::vector<double> ms;
    FrameRun run;
    long uploads = 0;
    const double cpuStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID), mainStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < frames; ++i) {
        if (beforeFrame) beforeFrame(i);
        const auto start = std::chrono::steady_clock::now();
        world.Step(1.0f / 60.0f);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        const auto& stats = renderer.stats();
        uploads += stats.glyphUploads;
        run.atlasPagesCleared += stats.atlasPagesCleared;
        run.drawCalls = std::max(run.drawCalls, stats.drawCalls);
        run.uiDrawCalls = std::max(run.uiDrawCalls, stats.uiDrawCalls);
        run.graphics = std::max(run.graphics, stats.graphics);
        run.renderers = std::max(run.renderers, stats.renderers);
    }
    run.cpuMs = (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / double(frames);
    run.mainCpuMs = (CpuMs(CLOCK_THREAD_CPUTIME_ID) - mainStart) / double(frames);
    for (double m : ms) run.meanMs += m / double(frames);
    for (double m : ms) run.overBudget += m > 1000.0 / 60.0;
    std::sort(ms.begin(), ms.end());
    run.p95Ms = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
    run.worstMs = ms.back();
    run.glyphUploadsPerFrame = double(uploads) / double(frames);
    return run;
}

void Report(benchmark::State& state, const std::string& suffix, const FrameRun& run) {
    state.counters["ms" + suffix] = run.meanMs;
    state.counters["cpu_ms" + suffix] = run.cpuMs;
    state.counters["main_cpu_ms" + suffix] = run.mainCpuMs;
    state.counters["draw_calls" + suffix] = run.drawCalls;
    state.counters["ui_draw_calls" + suffix] = run.uiDrawCalls;
    state.counters["graphics" + suffix] = run.graphics;
    state.counters["glyph_uploads_per_frame" + suffix] = run.glyphUploadsPerFrame;
    state.counters["atlas_pages_cleared" + suffix] = run.atlasPagesCleared;
}

bool OpenContent() {
    const char* content = std::getenv("ORVANE_CONTENT_DIR");
    Orvane::Setup::RegisterGameTypes();
    SetContentRoot(content ? content : "content");
    return true;
}

ui::Text* LabelAt(Transform* root, const std::string& path) {
    auto* t = root ? root->Find(path) : nullptr;
    return t ? t->gameObject()->GetComponent<ui::Text>() : nullptr;
}

// The HUD as a mission fills it: rows from its own templates and entries in the log; the
// label to change every frame. Null when the HUD has no task list or rows.
ui::Text* FillHud(Transform* hud) {
    auto* list = hud->Find("TaskList");
    if (!list) return nullptr;
    struct Rows {
        const char* templ;
        const char* into;
        int count;
    };
    const char* titles[] = {"Refuel the reactor", "Feed the crew", "Patch the hull", "Sort the cargo", "Water the garden"};
    const char* places[] = {"Machine room", "Galley", "Airlock", "Cargo bay", "Quarters"};
    ui::Text* ticking = nullptr; // the first row's timer: the task list writes its own header's
    for (const Rows& rows : {Rows{"Templates/TaskRow", "MissionTasks", 5}, Rows{"Templates/UrgentTaskRow", "UrgentTasks", 2}}) {
        auto* templ = list->Find(rows.templ);
        auto* into = list->Find(rows.into);
        if (!templ || !into) continue;
        for (int i = 0; i < rows.count; ++i) {
            auto* row = Instantiate(templ->gameObject(), into);
            row->SetActive(true);
            if (auto* title = LabelAt(row->transform(), "Title")) title->SetText(titles[i]);
            if (auto* place = LabelAt(row->transform(), "Location")) place->SetText(places[i]);
            if (auto* timer = LabelAt(row->transform(), "Timer/TimerText")) {
                timer->SetText("0:4" + std::to_string(i));
                if (!ticking) ticking = timer;
            }
        }
    }
    using Orvane::Core::ActionLogType;
    for (auto type : {ActionLogType::NewTasksAvailable, ActionLogType::UrgentTask, ActionLogType::PlayerDown})
        Orvane::Hud::ActionLogUIController::AddLogEntry(type, std::string("Galley"));
    return ticking;
}

// A countdown as the task timer shows it, new text every frame.
std::function<void(int)> Countdown(ui::Text* label) {
    return [label](int frame) {
        if (!label) return;
        const int tenths = 9000 - frame;
        label->SetText(std::to_string(tenths / 600) + ":" + std::to_string(tenths / 100 % 6) + std::to_string(tenths / 10 % 10) +
                       "." + std::to_string(tenths % 10));
    };
}

// Argument 0: the HUD canvas; 1: the main menu (its cameras off, the deck's camera on).
void BM_ScreenOverDeck200And2000(benchmark::State& state) {
    const bool menu = state.range(0) != 0;
    World world("window");
    World::Scope scope(world);
    auto* renderer = gl_bench::OpenWindow(world, state, kWidth, kHeight);
    if (!renderer) return;
    OpenContent();
    PhysicsWorld::Get(world);
    ui::Text* ticking = nullptr;
    if (menu) {
        SceneRegistry::Register("bench/Menu", [](World&, Scene&) { BuildContentScene("scenes/Menu.scene.json"); });
        SceneManager::LoadScene("bench/Menu");
        world.Step(1.0f / 60.0f);
        for (auto* camera : FindObjectsOfType<Camera>()) camera->SetEnabled(false);
    } else {
        GameObject* prefab = AssetDatabase::LoadPrefab("prefabs/ui/Hud.prefab.json");
        if (!prefab) {
            state.SkipWithError("no HUD prefab in the content");
            world.Shutdown();
            return;
        }
        ticking = FillHud(Instantiate(prefab)->transform());
    }
    gl_bench::BuildCamera();
    gl_bench::BuildThings(0, 200);
    constexpr int kFrames = 60;
    FrameRun small, large;
    for (auto _ : state) {
        Measure(world, *renderer, 30, Countdown(ticking)); // the log's entries slide in; glyphs are packed
        small = Measure(world, *renderer, kFrames, Countdown(ticking));
        gl_bench::BuildThings(200, 2000);
        Measure(world, *renderer, 5, Countdown(ticking));
        large = Measure(world, *renderer, kFrames, Countdown(ticking));
    }
    Report(state, "_200", small);
    Report(state, "_2000", large);
    state.counters["ratio_2000_to_200"] = small.meanMs > 0 ? large.meanMs / small.meanMs : 0;
    world.Shutdown();
    SetContentRoot("");
}
BENCHMARK(BM_ScreenOverDeck200And2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The shipped map with its own HUD, filled, from the galley, frame by frame, at the game's
// quality level given (its samples and render scale; the game starts at the last, "High").
void BM_WindowedMapWithHudFrameTimes(benchmark::State& state) {
    World world("window");
    World::Scope scope(world);
    auto* renderer = gl_bench::OpenWindow(world, state, kWidth, kHeight);
    if (!renderer) return;
    OpenContent();
    if (std::string why; !QualitySettings::Load("settings/Quality.quality.json", why)) {
        state.SkipWithError(("no quality levels: " + why).c_str());
        world.Shutdown();
        return;
    }
    QualitySettings::SetQualityLevel(int(state.range(0)));
    QualitySettings::SetVSyncCount(0); // drawing is measured, not the display's refresh
    PhysicsWorld::Get(world);
    SceneRegistry::Register("bench/Moon", [](World&, Scene&) { BuildContentScene("scenes/MoonMap.scene.json"); });
    SceneManager::LoadScene("bench/Moon");
    world.Step(1.0f / 60.0f);
    GameObject* hud = GameObject::Find("Hud");
    Camera* camera = Camera::main();
    ui::Text* ticking = hud ? FillHud(hud->transform()) : nullptr;
    if (!camera || !ticking) {
        state.SkipWithError("the map has no main camera or no HUD with a task list");
        world.Shutdown();
        return;
    }
    for (auto* brain : FindObjectsOfType<CameraBrain>()) brain->SetEnabled(false);
    camera->transform()->SetPositionAndRotation(Vector3(12, 2, -9), Quaternion::Euler(5, -90, 0));
    FrameRun run, bare, worldOnly;
    for (auto _ : state) {
        Measure(world, *renderer, 30, Countdown(ticking));
        run = Measure(world, *renderer, 240, Countdown(ticking));
        // The same view without the HUD: what the HUD itself costs.
        hud->SetActive(false);
        Measure(world, *renderer, 10, nullptr);
        bare = Measure(world, *renderer, 120, nullptr);
        // And without the post effects' volumes: what is left is the world's own drawing.
        std::vector<Volume*> volumes;
        for (auto* volume : FindObjectsOfType<Volume>())
            if (volume->enabled()) volumes.push_back(volume);
        for (auto* volume : volumes) volume->SetEnabled(false);
        Measure(world, *renderer, 10, nullptr);
        worldOnly = Measure(world, *renderer, 120, nullptr);
        for (auto* volume : volumes) volume->SetEnabled(true);
        hud->SetActive(true);
    }
    // ORVANE_BENCH_FRAME=file.png keeps the last frame of the run, to look at.
    if (const char* keep = std::getenv("ORVANE_BENCH_FRAME")) {
        std::string why;
        renderer->SetCaptureFrames(true);
        world.Step(1.0f / 60.0f);
        if (!renderer->WriteLastFrame(keep, why)) std::fprintf(stderr, "The frame was not kept: %s\n", why.c_str());
    }
    Report(state, "", run);
    state.counters["p95_ms"] = run.p95Ms;
    state.counters["worst_ms"] = run.worstMs;
    state.counters["fps"] = run.meanMs > 0 ? 1000.0 / run.meanMs : 0;
    state.counters["frames_over_16.7ms"] = run.overBudget;
    state.counters["renderers"] = run.renderers;
    state.counters["ms_without_hud"] = bare.meanMs;
    state.counters["ms_without_hud_or_post"] = worldOnly.meanMs;
    state.counters["cpu_ms_without_hud"] = bare.cpuMs;
    state.counters["cpu_ms_without_hud_or_post"] = worldOnly.cpuMs;
    state.counters["main_cpu_ms_without_hud"] = bare.mainCpuMs;
    state.counters["ratio_to_without_hud"] = bare.meanMs > 0 ? run.meanMs / bare.meanMs : 0;
    state.counters["samples"] = renderer->stats().samples;
    state.counters["pixel_samples"] = renderer->stats().pixelSamples;
    state.counters["target_width"] = renderer->stats().targetWidth;
    world.Shutdown();
    SetContentRoot("");
}
BENCHMARK(BM_WindowedMapWithHudFrameTimes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    Debug::SetConsoleEnabled(false);
    return gl_bench::Main(argc, argv);
}
