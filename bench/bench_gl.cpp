// Frame cost of drawing: a deck of 2,000 mesh renderers (four primitive shapes, four
// materials) under a full HUD canvas (bars, fills, crew cards with text, a masked log),
// headless and drawn into a 1280 x 720 window, and the drawn frame as a multiple of the
// headless one; then the same deck drawn with 200 renderers and with 2,000 in one run,
// with the draw calls of each (the deck has 16 mesh-material pairs), and once more with
// cubes only (same renderers, calls and uploads, a thirtieth of the triangles). Without a
// display it runs itself again under xvfb-run when there is one.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/gl/GlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"

#include "bench/gl_bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::render;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

using gl_bench::BuildCamera;
using gl_bench::BuildThings;

void BuildDeck() {
    BuildCamera();
    BuildThings(0, 2000);
}

ui::RectTransform* Box(ui::RectTransform* parent, Vector2 at, Vector2 size, Color colour) {
    auto* rt = ui::RectTransform::Create("Box", parent);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(at);
    rt->gameObject()->AddComponent<ui::Image>()->SetColor(colour);
    return rt;
}

void Label(ui::RectTransform* parent, const std::string& text, float size) {
    auto* rt = ui::RectTransform::Create("Label", parent);
    rt->SetSizeDelta(parent->rect().size());
    auto* t = rt->gameObject()->AddComponent<ui::Text>();
    t->SetFontSize(size);
    t->SetText(text);
}

void BuildHud() {
    auto* canvas = ui::RectTransform::Create("HUD");
    canvas->gameObject()->AddComponent<ui::Canvas>();
    Label(Box(canvas, Vector2(0, 330), Vector2(1280, 60), Color(0, 0, 0, 0.6f)), "ORVANE  <b>deck one</b>  <color=#7fd4ff>crew 8/8</color>", 28);
    for (int i = 0; i < 8; ++i) {
        auto* card = Box(canvas, Vector2(-560 + float(i) * 160, -300), Vector2(150, 100), Color(0.1f, 0.1f, 0.15f, 0.8f));
        Box(card, Vector2(-40, 10), Vector2(50, 50), Color(0.6f, 0.4f, 0.2f, 1));
        Label(card, "Ape " + std::to_string(i + 1) + "\n<size=70%>oxygen 82%</size>", 18);
        auto* fill = Box(card, Vector2(0, -40), Vector2(130, 10), Color(0.3f, 0.9f, 0.5f, 1))->gameObject()->GetComponent<ui::Image>();
        fill->type = ui::Image::Type::Filled;
        fill->fillMethod = ui::Image::FillMethod::Horizontal;
        fill->SetFillAmount(0.2f + 0.1f * float(i));
    }
    auto* timer = Box(canvas, Vector2(560, 200), Vector2(100, 100), Color(1, 0.8f, 0.2f, 1))->gameObject()->GetComponent<ui::Image>();
    timer->type = ui::Image::Type::Filled;
    timer->SetFillAmount(0.6f);
    auto* log = Box(canvas, Vector2(-480, 150), Vector2(300, 160), Color(0, 0, 0, 0.5f));
    log->gameObject()->AddComponent<ui::Mask>();
    auto* lines = ui::RectTransform::Create("Lines", log);
    lines->SetSizeDelta(Vector2(290, 400));
    auto* t = lines->gameObject()->AddComponent<ui::Text>();
    t->SetFontSize(18);
    t->SetText("Hull patched\nReactor at 92%\n<color=#ff6a5a>Oxygen leak in bay 2</color>\nBanana delivered\nDoor 3 stuck\n"
               "Thrusters warm\nShields up\nCargo secured\nCourse set");
}

using gl_bench::SecondsPerFrame;

gl::GlRenderer* OpenWindow(World& world, benchmark::State& state) { return gl_bench::OpenWindow(world, state, kWidth, kHeight); }

double HeadlessSecondsPerFrame() {
    World world("headless");
    World::Scope scope(world);
    Screen::SetSize(kWidth, kHeight);
    BuildDeck();
    BuildHud();
    SecondsPerFrame(world, 5);
    const double seconds = SecondsPerFrame(world, 60);
    world.Shutdown();
    return seconds;
}

void BM_HeadlessFrame2000MeshesAndHud(benchmark::State& state) {
    World world("headless");
    World::Scope scope(world);
    Screen::SetSize(kWidth, kHeight);
    BuildDeck();
    BuildHud();
    for (auto _ : state) world.Step(1.0f / 60.0f);
    world.Shutdown();
}
BENCHMARK(BM_HeadlessFrame2000MeshesAndHud)->Unit(benchmark::kMillisecond);

void BM_DrawnFrame2000MeshesAndHud(benchmark::State& state) {
    const double headless = HeadlessSecondsPerFrame();
    World world("window");
    World::Scope scope(world);
    auto* renderer = OpenWindow(world, state);
    if (!renderer) return;
    BuildDeck();
    BuildHud();
    SecondsPerFrame(world, 5);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.Step(1.0f / 60.0f);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double drawn = total / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["headless_ms"] = headless * 1000.0;
    state.counters["ratio_to_headless"] = headless > 0 ? drawn / headless : 0;
    state.counters["draw_calls"] = renderer->stats().drawCalls;
    state.counters["renderers"] = renderer->stats().renderers;
    world.Shutdown();
}
BENCHMARK(BM_DrawnFrame2000MeshesAndHud)->Unit(benchmark::kMillisecond)->Iterations(60);

// The same deck and HUD with 200 renderers, then grown to 2,000, in one window: the
// ratio is what counts (both frames on the same machine at the same moment). Argument 1
// draws cubes only: the same calls, instances and uploads with a fraction of the triangles,
// which tells the driver's per-triangle cost from the renderer's per-instance cost.
void BM_DrawnFrame200Against2000(benchmark::State& state) {
    const bool cubesOnly = state.range(0) != 0;
    World world("window");
    World::Scope scope(world);
    auto* renderer = OpenWindow(world, state);
    if (!renderer) return;
    BuildCamera();
    BuildHud();
    BuildThings(0, 200, cubesOnly);
    constexpr int kFrames = 40;
    double small = 0, large = 0;
    gl::FrameStats smallStats, largeStats;
    for (auto _ : state) {
        SecondsPerFrame(world, 5);
        small = SecondsPerFrame(world, kFrames);
        smallStats = renderer->stats();
        BuildThings(200, 2000, cubesOnly);
        SecondsPerFrame(world, 5);
        large = SecondsPerFrame(world, kFrames);
        largeStats = renderer->stats();
    }
    state.counters["ms_200"] = small * 1000.0;
    state.counters["ms_2000"] = large * 1000.0;
    state.counters["ratio_2000_to_200"] = small > 0 ? large / small : 0;
    state.counters["draw_calls_200"] = smallStats.drawCalls;
    state.counters["draw_calls_2000"] = largeStats.drawCalls;
    state.counters["renderers_2000"] = largeStats.renderers;
    world.Shutdown();
}
BENCHMARK(BM_DrawnFrame200Against2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    Debug::SetConsoleEnabled(false);
    return gl_bench::Main(argc, argv);
}
