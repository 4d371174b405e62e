// The watering station on three peers: plants dried by the dealt task and watered full, the
// tank filled by its wheel and drained by the second, the task completed once enough plants
// are full; and the hose's node count.
#include "tests/game/interactable/InteractableFixture.h"

#include "game/stations/botany/WaterPlants.h"
#include "game/stations/botany/WateringHoseComponent.h"

#include <string>

using namespace Orvane::Interactable;

namespace {

// One station with a tank and four plants, spawned from peer 0 and present on each peer. Tests
// change it on peer 0 and read every peer's own copy through Plants and Everywhere.
struct Garden : interact_test::Crew {
    std::vector<WaterPlantsTaskSO*> watering;
    // Finds the current peer by comparing world addresses, so that the prefab builder below takes
    // that peer's own config. It throws when nothing matches rather than wire another peer's
    // asset.
    size_t Peer() {
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return static_cast<size_t>(i);
        throw std::logic_error("no peer's world is current");
    }
    testkit::ScopedPrefab garden{"test/Garden", [this](engine::GameObject& go) {
                                     // The object stays inactive until the tank, the plants and
                                     // their back references are set, so that nothing on it wakes
                                     // half wired.
                                     go.SetActive(false);
                                     go.AddComponent<AuthorityHandler>();
                                     auto* station = go.AddComponent<WaterPlantsTaskComponent>();
                                     station->TaskConfig = watering.at(Peer());
                                     auto child = [&](const char* name) {
                                         auto* g = engine::GameObject::Create(name);
                                         g->transform()->SetParent(go.transform());
                                         return g;
                                     };
                                     auto* tank = child("Tank")->AddComponent<WaterTankComponent>();
                                     tank->taskComponent = station;
                                     station->waterTank = tank;
                                     for (int i = 0; i < 4; ++i) {
                                         auto* plant = child("Plant")->AddComponent<WaterablePlantComponent>();
                                         plant->waterTask = station;
                                         // child parents to the station's root, so the leaves are
                                         // siblings of the plant, and the local scale that Plants
                                         // prints is relative to the root.
                                         auto* leaves = child("Leaves");
                                         plant->scalablePlantVisuals.push_back(leaves->transform());
                                         station->plants.push_back(plant);
                                     }
                                     go.SetActive(true);
                                 }};
    Garden() {
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/Match")); });
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                auto* w = engine::Asset::CreateInstance<WaterPlantsTaskSO>();
                w->SetName("WaterPlants");
                w->TankWheelConfig.ClockwiseValuePerDegrees = 0.05f;
                w->TankWheelConfig.CounterClockwiseValuePerDegrees = 0.05f;
                // Each peer lists its own instance in its own manifest. The loop runs in peer
                // order, so watering[i] belongs to peer i, which the index from Peer relies on.
                content[static_cast<size_t>(i)].manifest->Tasks.push_back(w);
                watering.push_back(w);
            });
    }
    WaterPlantsTaskComponent* Station(int peer, engine::net::NetworkId at) {
        return testkit::Find<WaterPlantsTaskComponent>(c.Runner(peer), at);
    }
    // Each plant's water and leaf scale as peer `peer` sees them.
    std::string Plants(int peer, engine::net::NetworkId at) {
        return c.In(peer, [&] {
            std::string out;
            for (auto& p : Station(peer, at)->plants) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%s%.2g@%.2f", out.empty() ? "" : " ", p->WaterAmount.Get(),
                              p->scalablePlantVisuals[0]->localScale().x);
                out += buf;
            }
            return out;
        });
    }
    bool Everywhere(engine::net::NetworkId at, const std::string& look) {
        // All three peers must show the look at the same moment; passing through it at different
        // times is not enough. The result is false when the steps run out.
        return c.StepUntil([&] { return Plants(0, at) == look && Plants(1, at) == look && Plants(2, at) == look; });
    }
};

TEST(Watering, RatesOfTankAndPlantsAndCompletionAtTheGoal) {
    Garden g;
    const auto at = g.Spawn(0, g.garden);
    ASSERT_TRUE(g.Everywhere(at, "3@1.00 3@1.00 3@1.00 3@1.00")) << "plants start full";
    const std::uint16_t task = g.c.In(0, [&] {
        std::vector<TaskSystem::Station*> pool{g.Station(0, at)};
        return TaskSystem::Instance()->CreateNewTask(g.watering[0], 120, pool).TaskId;
    });
    ASSERT_NE(task, 0);
    ASSERT_TRUE(g.Everywhere(at, "0@0.70 0@0.70 0@0.70 0@0.70")) << "the dealt task dries every plant";
    g.c.In(0, [&] {
        auto* s = g.Station(0, at);
        EXPECT_EQ(s->TaskGoalValue.Get(), 3);
        WaterTankComponent* tank = s->waterTank.Get();
        // The first wheel report after spawning (or starting a use) is skipped.
        tank->wheelAngleChanged(nullptr, 90);
        EXPECT_FLOAT_EQ(tank->TankAmount(), 0);
        tank->wheelAngleChanged(nullptr, 90);
        EXPECT_FLOAT_EQ(tank->TankAmount(), 4.5f);
        // The report before this one added 90 x 0.05 = 4.5. This one would add 50 more, but the
        // tank stops at 10.
        tank->wheelAngleChanged(nullptr, 1000);
        EXPECT_FLOAT_EQ(tank->TankAmount(), 10) << "never above the capacity";
        for (int second = 1; second <= 10; ++second) {
            tank->Tick(1.0f);
            EXPECT_FLOAT_EQ(tank->TankAmount(), static_cast<float>(10 - second)) << second;
        }
        tank->Tick(1.0f);
        EXPECT_FLOAT_EQ(tank->TankAmount(), 0) << "an empty tank stays empty";

        // Half, full, and water on a full plant ignored.
        s->plants[0]->AddWater(1.5f);
        // Plant 1 goes from 2 to 3, since 4 is over its limit, and the third pour changes nothing.
        s->plants[1]->AddWater(2.0f);
        s->plants[1]->AddWater(2.0f);
        s->plants[1]->AddWater(2.0f);
    });
    // 1.5 of 3 units puts the scale halfway between 0.70 and 1.00, hence 0.85.
    ASSERT_TRUE(g.Everywhere(at, "1.5@0.85 3@1.00 0@0.70 0@0.70"));
    auto progress = [&] { return g.c.In(0, [&] { return std::pair{g.Station(0, at)->GetProgress(task), g.Station(0, at)->GetValue(task)}; }); };
    // Plant 1 is full and plant 0 half full: the half counts for nothing, and one plant of three
    // is still progress 0.
    EXPECT_EQ(progress(), (std::pair<std::uint16_t, std::int32_t>{0, 0}));
    g.c.In(0, [&] { g.Station(0, at)->plants[2]->AddWater(3); });
    g.c.Step(30);
    EXPECT_EQ(g.c.In(0, [&] { return TaskSystem::Instance()->GetNumTimesTaskSoWasCompletedByTeam(g.watering[0]); }), 0)
        << "two plants of three: not done, whatever RequiredProgressPerTask says";
    // Plant 0 already held 1.5 and is topped up to 3. It is the third full plant, which meets the
    // goal while plant 3 is still dry.
    g.c.In(0, [&] { g.Station(0, at)->plants[0]->AddWater(3); });
    ASSERT_TRUE(g.c.StepUntil([&] {
        return g.c.In(0, [&] { return TaskSystem::Instance()->GetNumTimesTaskSoWasCompletedByTeam(g.watering[0]); }) == 1;
    }));
}

TEST(Watering, ProgressMapsThePlantGoalOntoTheRequiredProgress) {
    Garden g;
    const auto at = g.Spawn(0, g.garden);
    g.c.In(0, [&] {
        auto* s = g.Station(0, at);
        // No task is dealt here: the goal is set by hand and the id passed below is 0.
        s->TaskGoalValue = 3;
        // The expected progress is the watered plants times perTask over the goal of 3, rounded
        // down and held at perTask: 2 x 1 / 3 gives 0, 2 x 3 / 3 gives 2, and four watered plants
        // still give 3. The value turns 1 only once three plants are full.
        struct Case {
            int perTask, watered;
            std::uint16_t progress;
            std::int32_t value;
        } cases[] = {{1, 2, 0, 0}, {1, 3, 1, 1}, {1, 4, 1, 1}, {3, 1, 1, 0}, {3, 2, 2, 0}, {3, 3, 3, 1}, {3, 4, 3, 1}};
        for (const auto& k : cases) {
            SCOPED_TRACE(std::to_string(k.perTask) + " per task, " + std::to_string(k.watered) + " watered");
            g.watering[0]->RequiredProgressPerTask = k.perTask;
            // All four plants are written anew for each case, so nothing carries over from the one
            // before.
            for (int i = 0; i < 4; ++i) s->plants[static_cast<size_t>(i)]->WaterAmount = i < k.watered ? 3.0f : 0.0f;
            EXPECT_EQ(s->GetProgress(0), k.progress);
            EXPECT_EQ(s->GetValue(0), k.value);
        }
    });
}

TEST(WateringHose, NodeCountFollowsTheNozzleDistance) {
    // One node for every 0.2 of distance plus one for the end: 3 gives 15 + 1 = 16. A distance of
    // 1 gives 6 and is raised to the minimum of 8; 30 is first cut to the length limit of 12,
    // giving 61.
    struct Case {
        float distance;
        int nodes;
    } cases[] = {{0, 8}, {1, 8}, {3, 16}, {12, 61}, {30, 61}};
    for (const auto& k : cases)
        EXPECT_EQ(WateringHoseComponent::NodeCountFor(k.distance, 0.2f, 12, 8, 128), k.nodes) << k.distance;
    // With the length limit at 100, a distance of 30 would need 151 nodes, so here the last
    // argument decides.
    EXPECT_EQ(WateringHoseComponent::NodeCountFor(30, 0.2f, 100, 8, 128), 128) << "capped at the array";
}

} // namespace
