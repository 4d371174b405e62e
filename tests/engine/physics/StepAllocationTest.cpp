// A step over a steady scene, bodies resting and sensors sitting in triggers, allocates
// nothing on the heap: the sync, the contact bookkeeping and the messages reuse their buffers.
#include "PhysicsFixture.h"

#include <array>
#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (its interface header is not installed here).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#define COUNTS_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

#if COUNTS_ALLOCATIONS
void OnMalloc(const volatile void*, size_t) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}
bool InstallHooks() {
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return hooked;
}
#endif
} // namespace

// Counts from here on, or skips the test where allocations cannot be counted.
#if COUNTS_ALLOCATIONS
#define REQUIRE_ALLOCATION_COUNTING() ASSERT_TRUE(InstallHooks())
#else
#define REQUIRE_ALLOCATION_COUNTING() GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks"
#endif

using namespace engine;
using namespace engine::physics;
using namespace physics_test;

namespace {
class StepAllocation : public PhysicsFixture {};
} // namespace

TEST_F(StepAllocation, ASteadySceneStepsWithoutHeapAllocations) {
    REQUIRE_ALLOCATION_COUNTING();
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Box("Zone", {0, 2, 20}, {10, 2, 10}, 0, true);
    std::vector<Rigidbody*> resting;
    for (int i = 0; i < 6; ++i) resting.push_back(Body(Box("Crate", {3.0f * static_cast<float>(i), 0.5f, 0}, {1, 1, 1})));
    for (int i = 0; i < 6; ++i) {
        auto* rig = GameObject::Create("Rig")->transform();
        rig->SetPosition({2.0f * static_cast<float>(i) - 5, 2, 20});
        auto* sensor = Sphere("Sensor", {}, 0.3f);
        sensor->transform()->SetParent(rig, false);
        Body(sensor, true);
    }
    // Static scenery that never moves: the sync passes over it.
    for (int i = 0; i < 50; ++i) Box("Wall", {-30, 1, static_cast<float>(i)}, {1, 2, 1});
    PhysicsWorld& physics = PhysicsWorld::Get(world);
    for (int i = 0; i < 60; ++i) Frame();
    auto step = [&] {
        for (auto* rb : resting) rb->WakeUp(); // lasting collisions send Stay with their contacts
        physics.Simulate(0.02f);
    };
    step();
    step();
    allocations = 0;
    counting = true;
    for (int i = 0; i < 20; ++i) step();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

// The handlers run before each step (a character controller's) are not copied for the step:
// a closure too big for the function's own buffer costs no allocation per step.
TEST_F(StepAllocation, PreSimulationHandlersRunWithoutCopiesOfTheirClosures) {
    REQUIRE_ALLOCATION_COUNTING();
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    PhysicsWorld& physics = PhysicsWorld::Get(world);
    int calls = 0;
    std::array<void*, 6> padding{}; // makes the closure larger than a small-buffer slot
    for (int h = 0; h < 3; ++h)
        physics.AddPreSimulationHandler([&calls, padding](float) {
            (void)padding;
            ++calls;
        });
    for (int i = 0; i < 60; ++i) Frame();
    physics.Simulate(0.02f);
    allocations = 0;
    counting = true;
    for (int i = 0; i < 20; ++i) physics.Simulate(0.02f);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GE(calls, 63);
}

// A handler removed by another during the step still runs in that step; one added runs from
// the next step on.
TEST_F(StepAllocation, PreSimulationHandlersAddedOrRemovedDuringAStepApplyFromTheNext) {
    PhysicsWorld& physics = PhysicsWorld::Get(world);
    int first = 0, late = 0, victim = 0, victimId = 0;
    physics.AddPreSimulationHandler([&](float) {
        ++first;
        if (first > 1) return;
        physics.RemovePreSimulationHandler(victimId);
        physics.AddPreSimulationHandler([&](float) { ++late; });
    });
    victimId = physics.AddPreSimulationHandler([&](float) { ++victim; });
    physics.Simulate(0.02f);
    EXPECT_EQ(victim, 1);
    EXPECT_EQ(late, 0);
    physics.Simulate(0.02f);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(victim, 1);
    EXPECT_EQ(late, 1);
}
