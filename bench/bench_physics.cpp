// Physics and character cost per fixed step in a ship-sized static world: a 60 x 24 m deck
// with walls, rooms of crates and consoles, a ramp, steps and trigger volumes.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/core/World.h"
#include "engine/kcc/CharacterController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace engine;
using namespace engine::physics;

namespace {

// Builds a fresh ship world for each benchmark run and times character steps, queries, or both
// together. Bench owns the world and prepares it: BuildShip places the colliders, Crew adds the
// characters, and stepping goes on until the physics intake is empty. Only then do the timed loops
// steer, query and step. The random generator is shared: BuildShip seeds it, and the queries carry
// on from where the crates left it, so adding or reordering a draw changes both the layout and the
// query positions.
void Solid(const char* name, Vector3 center, Vector3 size, Quaternion rotation = Quaternion::identity, bool trigger = false) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPositionAndRotation(center, rotation);
    auto* c = go->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
}

// The deck: a triangle-mesh floor in 1 m cells, outer walls, twelve rooms of clutter.
void BuildShip() {
    std::vector<Vector3> verts;
    std::vector<int> idx;
    const int nx = 60, nz = 24;
    // Both bounds are inclusive, because 60 x 24 cells need 61 x 25 = 1,525 corners. The offsets
    // centre the deck on the origin.
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x) verts.push_back({static_cast<float>(x) - 30, 0, static_cast<float>(z) - 12});
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            // A row holds nx + 1 vertices. For x = 2, z = 1: a = 63, b = 64, c = 124, d = 125.
            // Both triangles are wound the same way, with their normals up.
            int a = z * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
            idx.insert(idx.end(), {a, c, d, a, d, b});
        }
    auto* deck = GameObject::Create("Deck");
    deck->AddComponent<MeshCollider>()->SetSharedMesh(std::make_shared<CollisionMesh>(verts, idx, "Deck"));
    // The walls are 1 m thick and centred half a metre outside the deck, so their inner faces lie
    // exactly on its edge.
    Solid("Hull N", {0, 2, 12.5f}, {61, 4, 1});
    Solid("Hull S", {0, 2, -12.5f}, {61, 4, 1});
    Solid("Hull E", {30.5f, 2, 0}, {1, 4, 24});
    Solid("Hull W", {-30.5f, 2, 0}, {1, 4, 24});
    // A fixed seed, set before the first draw, gives every Bench the same crates.
    Random::InitState(7);
    for (int room = 0; room < 12; ++room) {
        // Two rows of six: room 8 is column 2 of the second row, so cx = -5 and cz = 7.
        float cx = -25 + static_cast<float>(room % 6) * 10, cz = room < 6 ? -7 : 7;
        Solid("Partition", {cx + 5, 2, cz}, {0.2f, 4, 6});
        for (int i = 0; i < 100; ++i) {
            float x = cx + Random::Range(-4.0f, 4.0f), z = cz + Random::Range(-3.5f, 3.5f);
            float s = Random::Range(0.2f, 0.8f);
            // A centre height of half the size rests the crate on the deck. Crates may overlap, as
            // positions are not checked against each other.
            Solid("Crate", {x, s / 2, z}, {s, s, s}, Quaternion::Euler(0, Random::Range(0.0f, 90.0f), 0));
        }
        // The room's box is a trigger, so it adds a volume around the crates without blocking the
        // characters.
        Solid("Room", {cx, 2, cz}, {9, 4, 7}, Quaternion::identity, true);
    }
    // The centre is low enough that the tilted slab's lower end sinks about half a metre into the
    // deck, leaving no lip at its foot.
    Solid("Ramp", {0, 0.5f, 0}, {6, 0.2f, 8}, Quaternion::Euler(-15, 0, 0));
    // Each step is 0.2 m higher and 0.5 m further along z than the last; the tops are at 0.2, 0.4,
    // 0.6 and 0.8 m.
    for (int s = 0; s < 4; ++s) Solid("Step", {10, 0.1f + 0.2f * static_cast<float>(s), -2.0f + static_cast<float>(s) * 0.5f}, {3, 0.2f, 0.5f});
}

struct Crew {
    // Plain pointers that own nothing; the controllers belong to objects in the world.
    std::vector<kcc::CharacterController*> apes;
    void Spawn() {
        for (int i = 0; i < 8; ++i) {
            auto* go = GameObject::Create("Ape");
            go->transform()->SetPosition({-20 + static_cast<float>(i) * 5, 0.05f, 0});
            apes.push_back(go->AddComponent<kcc::CharacterController>());
        }
    }
    void Steer(int tick) {
        for (size_t i = 0; i < apes.size(); ++i) {
            // The characters' headings are one radian apart and turn 0.01 radian a tick, a full
            // circle in about 628 ticks. Cosine and sine keep the input at unit length.
            float a = static_cast<float>(tick) * 0.01f + static_cast<float>(i);
            apes[i]->SetInputDirection({std::cos(a), 0, std::sin(a)});
        }
    }
};

// 1,000 queries of the kinds the game issues each tick.
int Queries() {
    std::array<RaycastHit, 16> hits;
    // The buffers hold 16 entries, so a query that reports into them adds at most 16 to the total.
    std::array<Collider*, 16> found{};
    int total = 0;
    for (int i = 0; i < 1000; ++i) {
        Vector3 p{Random::Range(-29.0f, 29.0f), Random::Range(0.3f, 2.0f), Random::Range(-11.0f, 11.0f)};
        Vector3 d = Vector3(Random::Range(-1.0f, 1.0f), Random::Range(-0.3f, 0.3f), Random::Range(-1.0f, 1.0f)).normalized();
        // The five kinds take turns, 200 queries each. The total mixes yes/no answers with hit
        // counts and serves to keep the results in use.
        switch (i % 5) {
        case 0: total += Physics::Raycast(p, d, 8) ? 1 : 0; break;
        case 1: total += Physics::RaycastNonAlloc(p, d, hits, 8); break;
        case 2: {
            RaycastHit hit;
            total += Physics::SphereCast(p, 0.2f, d, hit, 4) ? 1 : 0;
            break;
        }
        case 3: total += Physics::OverlapCapsuleNonAlloc(p, p + Vector3::up, 0.35f, found); break;
        default: total += Physics::CheckSphere(p, 0.5f) ? 1 : 0; break;
        }
    }
    return total;
}

struct Bench {
    World world{"ship"};
    // Declared after world, so it opens once the world exists and closes before the world is
    // destroyed. It stays open for the whole run, which is why the benchmarks open no scope.
    World::Scope scope{world};
    Crew crew;
    Bench() {
        Debug::SetConsoleEnabled(false);
        PhysicsWorld::Get(world);
        BuildShip();
        crew.Spawn();
        // The ship's colliders join the broadphase over a few frames, as after a load.
        auto& physics = PhysicsWorld::Get(world);
        // The loop steps at least once before it reads the intake count. Without it, the first
        // measurements would run against a partly filled broadphase.
        do world.Step(0.02f);
        while (physics.pendingIntake() > 0);
    }
};

void BM_FixedStepEightCharacters(benchmark::State& state) {
    Bench b;
    int tick = 0;
    for (auto _ : state) {
        b.crew.Steer(++tick);
        b.world.Step(0.02f);
    }
    // An item is one character stepped once, so the reported rate is eight times the steps per
    // second.
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_FixedStepEightCharacters)->Unit(benchmark::kMicrosecond);

void BM_ThousandQueries(benchmark::State& state) {
    Bench b;
    for (auto _ : state) benchmark::DoNotOptimize(Queries());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandQueries)->Unit(benchmark::kMicrosecond);

void BM_QueryKind(benchmark::State& state) {
    Bench b;
    // The numbers match the cases in Queries, but one run repeats a single kind so that its cost
    // shows alone. DenseRange includes both ends, and 4 falls to the default case.
    int kind = static_cast<int>(state.range(0));
    std::array<RaycastHit, 16> hits;
    std::array<Collider*, 16> found{};
    for (auto _ : state) {
        int total = 0;
        for (int i = 0; i < 200; ++i) {
            // The same six draws are made for every kind, so their cost is in each timing alike
            // and does not favour one kind.
            Vector3 p{Random::Range(-29.0f, 29.0f), Random::Range(0.3f, 2.0f), Random::Range(-11.0f, 11.0f)};
            Vector3 d = Vector3(Random::Range(-1.0f, 1.0f), Random::Range(-0.3f, 0.3f), Random::Range(-1.0f, 1.0f)).normalized();
            RaycastHit hit;
            switch (kind) {
            case 0: total += Physics::Raycast(p, d, 8) ? 1 : 0; break;
            case 1: total += Physics::RaycastNonAlloc(p, d, hits, 8); break;
            case 2: total += Physics::SphereCast(p, 0.2f, d, hit, 4) ? 1 : 0; break;
            case 3: total += Physics::OverlapCapsuleNonAlloc(p, p + Vector3::up, 0.35f, found); break;
            default: total += Physics::CheckSphere(p, 0.5f) ? 1 : 0; break;
            }
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_QueryKind)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_FixedStepEightCharactersAndThousandQueries(benchmark::State& state) {
    Bench b;
    int tick = 0;
    for (auto _ : state) {
        b.crew.Steer(++tick);
        // The queries run before the step, so they see the characters where the previous step left
        // them.
        benchmark::DoNotOptimize(Queries());
        b.world.Step(0.02f);
    }
}
BENCHMARK(BM_FixedStepEightCharactersAndThousandQueries)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
