// Loading a generated ship of 8,000 objects (decks of rooms of parts: meshes, materials,
// colliders, some parts prefab instances) from a content scene file, as the loading screen
// sees it: every frame's wall time while the load runs, the longest of them, how many
// frames it took, and the same scene loaded whole in one frame. Run at the loading
// priorities the game uses (normal, and high behind its loading screens), with and without
// a box collider on every part: a frame of its own after the last steps wakes every object
// at once, and their colliders join the physics world's broadphase over the frames after it
// (counted as loading frames until the last one is in).
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>
#include <string>
#include <thread>

using namespace engine;
using namespace engine::physics;

namespace {

constexpr int kDecks = 20, kRooms = 20, kParts = 19; // 20 x 20 x (1 + 19) = 8,000, and the decks and ship

std::string Part(int id, int index, bool colliders) {
    const char* shapes[] = {"Cube", "Sphere", "Cylinder", "Capsule"};
    const std::string at = "[" + std::to_string(index % 5) + ", " + std::to_string(index / 5) + ", 0.5]";
    if (index % 10 == 9)
        return "{\"id\": " + std::to_string(id) + ", \"prefab\": \"prefabs/Lamp.prefab.json\", \"overrides\": {\"name\": \"Lamp " +
               std::to_string(index) + "\", \"transform\": {\"localPosition\": " + at + "}}}";
    return "{\"id\": " + std::to_string(id) + ", \"name\": \"Part " + std::to_string(index) +
           "\", \"transform\": {\"localPosition\": " + at + ", \"localEulerAngles\": [0, " + std::to_string(index * 7) +
           ", 0]}, \"components\": [" + "{\"type\": \"engine::render::MeshFilter\", \"fields\": {\"mesh\": {\"primitive\": \"" +
           shapes[index % 4] + "\"}}}, {\"type\": \"engine::render::MeshRenderer\", \"fields\": {\"materials\": [{\"asset\": " +
           "\"materials/Hull.material.json\"}]}}" + (colliders ? ", {\"type\": \"engine::BoxCollider\"}" : "") + "]}";
}

std::vector<std::string>& Folders() {
    static std::vector<std::string> folders;
    return folders;
}

// The content folder of the generated ship (its parts with colliders or without), written
// once per run.
const std::string& ShipContent(bool colliders) {
    static std::map<bool, std::string> roots;
    if (auto it = roots.find(colliders); it != roots.end()) return it->second;
    const std::string root = [colliders] {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("orvane-bench-ship-" + std::to_string(::getpid()) + (colliders ? "-colliders" : ""));
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "materials");
        std::filesystem::create_directories(dir / "prefabs");
        std::ofstream(dir / "manifest.json") << R"({"scenes": ["scenes/Ship.scene.json"]})";
        std::ofstream(dir / "materials/Hull.material.json")
            << R"({"type": "material", "name": "Hull", "shader": "Standard", "properties": {"_Color": {"color": [0.7, 0.7, 0.75, 1]}}})";
        std::ofstream(dir / "prefabs/Lamp.prefab.json") << R"({"type": "prefab", "root": {"name": "Lamp",
            "components": [{"type": "engine::render::MeshFilter", "fields": {"mesh": {"primitive": "Cylinder"}}},
                           {"type": "engine::render::MeshRenderer", "fields": {"materials": [{"asset": "materials/Hull.material.json"}]}}],
            "children": [{"name": "Bulb", "transform": {"localPosition": [0, 1, 0]},
                          "components": [{"type": "engine::render::MeshFilter", "fields": {"mesh": {"primitive": "Sphere"}}},
                                         {"type": "engine::render::MeshRenderer"}]}]}})";
        std::string scene = R"({"type": "scene", "objects": [{"id": 1, "name": "Ship", "children": [)";
        int id = 2;
        for (int d = 0; d < kDecks; ++d) {
            scene += std::string(d ? "," : "") + "{\"id\": " + std::to_string(id++) + ", \"name\": \"Deck " + std::to_string(d) +
                     "\", \"transform\": {\"localPosition\": [0, " + std::to_string(d * 4) + ", 0]}, \"children\": [";
            for (int r = 0; r < kRooms; ++r) {
                scene += std::string(r ? "," : "") + "{\"id\": " + std::to_string(id++) + ", \"name\": \"Room " +
                         std::to_string(r) + "\", \"transform\": {\"localPosition\": [" + std::to_string(r * 6) +
                         ", 0, 0]}, \"children\": [";
                for (int p = 0; p < kParts; ++p) scene += std::string(p ? "," : "") + Part(id++, p, colliders);
                scene += "]}";
            }
            scene += "]}";
        }
        scene += "]}]}";
        std::ofstream(dir / "scenes/Ship.scene.json") << scene;
        return dir.string();
    }();
    Folders().push_back(root);
    return roots[colliders] = root;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Ready {
    explicit Ready(bool colliders) {
        static bool once = [] {
            render::RegisterRenderTypes();
            RegisterPhysicsTypes();
            return true;
        }();
        (void)once;
        SetContentRoot(ShipContent(colliders));
        RegisterContentScenes();
    }
};

// Frames of a 60 Hz loop (each frame waits out the rest of its 1/60 s, as a loading screen
// does) until the asynchronous load is done; each frame's wall time before its wait.
void BM_LoadShip8000Async(benchmark::State& state) {
    Ready ready(state.range(1) != 0);
    double longest = 0, total = 0, frames = 0, objects = 0, intake = 0;
    for (auto _ : state) {
        World world("ship");
        World::Scope scope(world);
        auto& physics = PhysicsWorld::Get(world); // installed with the world, as the game does
        Application::SetBackgroundLoadingPriority(static_cast<ThreadPriority>(state.range(0)));
        world.Step(1.0f / 60.0f);
        const auto start = std::chrono::steady_clock::now();
        auto load = SceneManager::LoadSceneAsync("scenes/Ship.scene.json", LoadSceneMode::Additive);
        int count = 0;
        const auto guard = start + std::chrono::minutes(5);
        // The frames after the last step count while colliders still join the physics world.
        while ((!load->isDone() || physics.pendingIntake() > 0) && std::chrono::steady_clock::now() < guard) {
            if (load->isDone()) ++intake;
            const auto frame = std::chrono::steady_clock::now();
            world.Step(1.0f / 60.0f);
            longest = std::max(longest, Seconds(frame));
            ++count;
            std::this_thread::sleep_until(frame + std::chrono::microseconds(16667));
        }
        total += Seconds(start);
        frames += count;
        objects = world.ObjectCount();
        state.PauseTiming();
        world.Shutdown();
        state.ResumeTiming();
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["longest_frame_ms"] = longest * 1000.0;
    state.counters["frames"] = frames / n;
    state.counters["intake_frames"] = intake / n;
    state.counters["load_ms"] = total / n * 1000.0;
    state.counters["objects"] = objects;
}
// Arguments: the loading priority, and whether the parts have colliders.
BENCHMARK(BM_LoadShip8000Async)
    ->Args({int(ThreadPriority::Normal), 0})
    ->Args({int(ThreadPriority::High), 0})
    ->Args({int(ThreadPriority::Normal), 1})
    ->Args({int(ThreadPriority::High), 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same scene made whole at the start of one frame.
void BM_LoadShip8000Whole(benchmark::State& state) {
    Ready ready(state.range(0) != 0);
    double longest = 0;
    for (auto _ : state) {
        World world("ship");
        World::Scope scope(world);
        PhysicsWorld::Get(world);
        world.Step(1.0f / 60.0f);
        SceneManager::LoadScene("scenes/Ship.scene.json", LoadSceneMode::Additive);
        const auto frame = std::chrono::steady_clock::now();
        world.Step(1.0f / 60.0f);
        longest = std::max(longest, Seconds(frame));
        state.PauseTiming();
        world.Shutdown();
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest * 1000.0;
}
BENCHMARK(BM_LoadShip8000Whole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    Debug::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    for (const auto& folder : Folders()) std::filesystem::remove_all(folder, ec);
    return 0;
}
