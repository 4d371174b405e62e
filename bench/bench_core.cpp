// Frame cost of the object model and the routine runner.
#include "engine/core/Behaviour.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Each Update does a single addition, so the measured time is mostly the engine's own cost of
// reaching the component.
struct Spinner : Behaviour {
    float angle = 0;
    void Update() override { angle += 1.0f; }
};

struct Waiter : Behaviour {};

// Never finishes: each resume adds one and yields, so every routine stays alive for the whole run.
// `counter` must stay valid as long as routines are resumed.
Routine Loop(int* counter) {
    for (;;) {
        ++*counter;
        co_yield nullptr;
    }
}

void BM_Frame10kUpdateComponents(benchmark::State& state) {
    World world("bench");
    World::Scope scope(world);
    for (int i = 0; i < 10000; ++i) GameObject::Create("o")->AddComponent<Spinner>();
    // One untimed step keeps first-frame work out of the measurement.
    world.Step(0.016f);
    for (auto _ : state) world.Step(0.016f);
    // Counts one item per component and frame: 50 iterations report 500,000 items.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Frame10kUpdateComponents)->Unit(benchmark::kMicrosecond);

void BM_Frame10kRoutines(benchmark::State& state) {
    World world("bench");
    World::Scope scope(world);
    int counter = 0;
    auto* host = GameObject::Create("host")->AddComponent<Waiter>();
    for (int i = 0; i < 10000; ++i) host->StartCoroutine(Loop(&counter));
    for (auto _ : state) world.Step(0.016f);
    // Makes the count observable, so the compiler cannot discard the increments.
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Frame10kRoutines)->Unit(benchmark::kMicrosecond);

void BM_CreateAndDestroy1kObjects(benchmark::State& state) {
    World world("bench");
    World::Scope scope(world);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) Object::Destroy(GameObject::Create("o")->AddComponent<Spinner>()->gameObject());
        // Stepping inside the timed loop includes the frame that follows the 1,000 Destroy calls.
        world.Step(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CreateAndDestroy1kObjects)->Unit(benchmark::kMicrosecond);

} // namespace

// A main of its own, so that console logging is off before any benchmark runs.
int main(int argc, char** argv) {
    Debug::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
