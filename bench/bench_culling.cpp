// What room culling saves: the shipped map drawn into a 1280 x 720 window from the galley
// (whose walls hide four rooms from it), its frame time and draw calls with the culling
// hiding those rooms against the same view with every room shown.
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/rig/CameraBrain.h"
#include "game/presentation/RoomCulling.h"
#include "bench/gl_bench.h"
#include "game/setup/GameSetup.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace engine;
using namespace engine::physics;
using namespace engine::render;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

using gl_bench::SecondsPerFrame;

void BM_MapFromTheGalleyCulledAgainstAllRoomsShown(benchmark::State& state) {
    const char* content = std::getenv("ORVANE_CONTENT_DIR");
    World world("window");
    World::Scope scope(world);
    auto* renderer = gl_bench::OpenWindow(world, state, kWidth, kHeight);
    if (!renderer) return;
    Orvane::Setup::RegisterGameTypes();
    SetContentRoot(content ? content : "content");
    PhysicsWorld::Get(world);
    SceneRegistry::Register("bench/Moon", [](World&, Scene&) { BuildContentScene("scenes/MoonMap.scene.json"); });
    SceneManager::LoadScene("bench/Moon");
    world.Step(1.0f / 60.0f);
    auto* manager = Orvane::Presentation::OcclusionVolumeManager::Instance();
    Camera* camera = Camera::main();
    if (!manager || !camera) {
        state.SkipWithError("the map has no culling manager or no main camera");
        world.Shutdown();
        return;
    }
    // The galley, looking across the ship towards the quarters and the machine room.
    for (auto* brain : FindObjectsOfType<CameraBrain>()) brain->SetEnabled(false);
    camera->transform()->SetPositionAndRotation(Vector3(12, 2, -9), Quaternion::Euler(5, -90, 0));
    constexpr int kFrames = 60;
    double culled = 0, shown = 0;
    gl::FrameStats culledStats, shownStats;
    size_t hiddenRooms = 0;
    for (auto _ : state) {
        SecondsPerFrame(world, 20);
        hiddenRooms = manager->previousHiddenRoomRenders.size();
        culled = SecondsPerFrame(world, kFrames);
        culledStats = renderer->stats();
        // Every room back and the culling off, from the same place.
        manager->gameObject()->SetActive(false);
        for (auto* room : FindObjectsOfType<Orvane::Presentation::RoomRendererList>()) room->SetDefaultLayer();
        SecondsPerFrame(world, 20);
        shown = SecondsPerFrame(world, kFrames);
        shownStats = renderer->stats();
    }
    state.counters["rooms_hidden"] = double(hiddenRooms);
    state.counters["ms_culled"] = culled * 1000.0;
    state.counters["ms_all_shown"] = shown * 1000.0;
    state.counters["ratio_culled_to_shown"] = shown > 0 ? culled / shown : 0;
    state.counters["draw_calls_culled"] = culledStats.drawCalls;
    state.counters["draw_calls_all_shown"] = shownStats.drawCalls;
    state.counters["renderers_culled"] = culledStats.renderers;
    state.counters["renderers_all_shown"] = shownStats.renderers;
    world.Shutdown();
    SetContentRoot("");
}
BENCHMARK(BM_MapFromTheGalleyCulledAgainstAllRoomsShown)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    Debug::SetConsoleEnabled(false);
    return gl_bench::Main(argc, argv);
}
