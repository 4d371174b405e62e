// The map's fires across two peers: lit by the scheduler's deal, they grow through their
// bands, spread to their children at the children's levels, hold one unit of heat each on
// their room, starve in a room short of oxygen, go out under foam sent from the other peer,
// and complete their task only once the whole family is out.
#include "game/stations/hazards/FireComponent.h"
#include "tests/game/stations/HazardPeers.h"

#include <gtest/gtest.h>

namespace {

using Orvane::Interactable::FireComponent;
using engine::net::PlayerRef;

struct FirePeers : hazard_test::HazardPeers {
    FireComponent* Fire(int i, const char* name = "FireStation") { return Find<FireComponent>(i, name); }
    int Heat(int i) {
        return In(i, [&] { return static_cast<int>(Room(i, "Cockpit")->TemperatureValue.Get()); });
    }
    // Seconds of simulation until `done`, counted in ticks of the master.
    float SecondsUntil(const std::function<bool()>& done, int maxFrames) {
        const int start = Tick(0);
        EXPECT_TRUE(c.StepUntil(done, maxFrames));
        return static_cast<float>(Tick(0) - start) * Dt();
    }
};

TEST(Fire, TheFirstBandHoldingTheIntensityGivesTheLevel) {
    FirePeers s;
    FireComponent* fire = s.Fire(0);
    ASSERT_NE(fire, nullptr);
    fire->intensityRanges = {{0, 2}, {2, 5}, {5, 10}};
    struct Case {
        float intensity;
        int current, level;
    } cases[] = {{0, 1, 1}, {2, 3, 1}, {2.5f, 1, 2}, {5, 1, 2}, {7, 1, 3}, {10, 1, 3}, {11, 2, 2}, {-1, 3, 3}};
    for (const Case& k : cases) EXPECT_EQ(fire->LevelFor(k.intensity, k.current), k.level) << k.intensity;
}

TEST(Fire, ALitFireGrowsToItsLastBandSpreadsAtItsChildrensLevelsAndHeatsItsRoomPerFire) {
    FirePeers s;
    FireComponent* fire = s.Fire(0);
    FireComponent* first = s.Fire(0, "FireSpread1");
    FireComponent* second = s.Fire(0, "FireSpread2");
    ASSERT_TRUE(fire && first && second);
    ASSERT_TRUE(s.In(0, [&] { return fire->HasStateAuthority(); }));
    fire->intensityRanges = {{0, 2}, {2, 5}, {5, 10}};
    fire->spawnChildrenIntenityLevels = {2, 3};
    EXPECT_EQ(s.Heat(0), 0);

    std::uint16_t task = s.Deal(fire);
    ASSERT_NE(task, 0);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Fire(1)->IsActive.Get(); }, 30)) << "the client sees it lit";
    EXPECT_EQ(s.In(0, [&] { return fire->GetValue(task); }), 0);
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Heat(1) == 1; }, 30)) << "one unit for the burning fire";

    // Level 2 starts above intensity 2 (about 2 s): the first child lights then, not before.
    float toFirst = s.SecondsUntil([&] { return first->IsActive.Get(); }, 400);
    EXPECT_NEAR(toFirst, 2.0f, 0.1f);
    EXPECT_EQ(fire->IntensityLevel.Get(), 2);
    EXPECT_FALSE(second->IsActive.Get());
    float toSecond = s.SecondsUntil([&] { return second->IsActive.Get(); }, 400);
    EXPECT_NEAR(toFirst + toSecond, 5.0f, 0.1f) << "the second child waits for level 3";
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Heat(1) == 3; }, 30)) << "each burning fire adds its unit";

    // It stops at the last band's maximum and never loses oxygen in a normal room.
    ASSERT_TRUE(s.c.StepUntil([&] { return fire->Intensity.Get() >= 10.0f; }, 600));
    s.c.Step(30);
    EXPECT_FLOAT_EQ(fire->Intensity.Get(), 10.0f);
    EXPECT_EQ(fire->IntensityLevel.Get(), 3);
    EXPECT_FLOAT_EQ(fire->Oxygen.Get(), 0.0f);
    EXPECT_EQ(s.In(1, [&] { return s.Fire(1)->IntensityLevel.Get(); }), 3);
    EXPECT_EQ(fire->SpawnChildrenCount.Get(), 2);
}

TEST(Fire, ChildrenLightOnePerTickAndTheLastLevelServesEveryFurtherChild) {
    FirePeers s;
    FireComponent* fire = s.Fire(0);
    FireComponent* first = s.Fire(0, "FireSpread1");
    FireComponent* second = s.Fire(0, "FireSpread2");
    fire->spawnChildrenIntenityLevels = {1};
    s.Deal(fire);
    ASSERT_TRUE(s.c.StepUntil([&] { return fire->SpawnChildrenCount.Get() >= 1; }, 30));
    EXPECT_EQ(fire->SpawnChildrenCount.Get(), 1);
    EXPECT_TRUE(first->IsActive.Get());
    EXPECT_FALSE(second->IsActive.Get()) << "at most one child per tick";
    ASSERT_TRUE(s.c.StepUntil([&] { return second->IsActive.Get(); }, 30));
    EXPECT_EQ(fire->SpawnChildrenCount.Get(), 2);
}

TEST(Fire, ATenUnitBreachStarvesTheFireAfterSixteenSecondsAndItDiesFiveSecondsLater) {
    FirePeers s;
    FireComponent* fire = s.Fire(0);
    fire->childrenFire.clear();
    fire->intensityRanges = {{0, 2}, {2, 5}, {5, 10}};
    s.Send(1, [&] { s.Room(1, "Cockpit")->RPC_DecrementO2(10, PlayerRef::None(), false); });
    ASSERT_EQ(s.In(0, [&] { return s.Room(0, "Cockpit")->OxygenValue.Get(); }), -10);

    std::uint16_t task = s.Deal(fire);
    ASSERT_TRUE(s.c.StepUntil([&] { return fire->IsActive.Get(); }, 30));
    // 0.00625 per unit and second: 0.0625 a second, starved at -1 after 16 s.
    float toStarved = s.SecondsUntil([&] { return fire->Oxygen.Get() <= -1.0f; }, 1200);
    EXPECT_NEAR(toStarved, 16.0f, 0.1f);
    // Full until then; the starving tick already takes its first share.
    EXPECT_NEAR(fire->Intensity.Get(), 10.0f - 2.0f * s.Dt(), 1e-4f);
    // Then 2 intensity a second, no growth.
    float toOut = s.SecondsUntil([&] { return !fire->IsActive.Get(); }, 600);
    EXPECT_NEAR(toOut, 5.0f, 0.1f);
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Heat(1) == 0; }, 30)) << "its heat unit goes with it";
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Task(task).IsComplete(); }, 60)) << "an out fire meets its task";
    EXPECT_EQ(s.In(0, [&] { return s.Room(0, "Cockpit")->OxygenValue.Get(); }), -10) << "the fire takes no oxygen itself";
}

TEST(Fire, FoamFromTheOtherPeerKnocksItDownAndItGoesOutTheNextTick) {
    FirePeers s;
    FireComponent* fire = s.Fire(0);
    fire->childrenFire.clear();
    fire->intensityRate = 0;
    s.Deal(fire);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Fire(1)->IsActive.Get(); }, 30));
    s.In(0, [&] { fire->Intensity = 7.0f; });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Heat(1) == 1; }, 30));

    // The client holds no authority: its hits travel to the master.
    FireComponent* seen = s.Fire(1);
    ASSERT_FALSE(s.In(1, [&] { return seen->HasStateAuthority(); }));
    s.In(1, [&] { seen->FireExtinguisherFoamEnter(); });
    ASSERT_TRUE(s.c.StepUntil([&] { return fire->Intensity.Get() < 7.0f; }, 30));
    EXPECT_FLOAT_EQ(fire->Intensity.Get(), 3.0f);
    EXPECT_TRUE(fire->IsActive.Get());
    s.In(1, [&] { seen->FireExtinguisherFoamEnter(); });
    ASSERT_TRUE(s.c.StepUntil([&] { return !fire->IsActive.Get(); }, 30));
    EXPECT_FLOAT_EQ(fire->Intensity.Get(), 0.0f) << "not below 0";
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Heat(0) == 0 && s.Heat(1) == 0; }, 30));

    // Foam on a fire that is out changes nothing, on either peer.
    s.In(0, [&] { fire->FireExtinguisherFoamEnter(); });
    s.In(1, [&] { seen->FireExtinguisherFoamEnter(); });
    s.c.Step(5);
    EXPECT_FLOAT_EQ(fire->Intensity.Get(), 0.0f);
    EXPECT_FALSE(fire->IsActive.Get());
}

TEST(Fire, ATaskStaysOpenWhileAChildBurnsAndItsCompletionPutsOutTheWholeFamily) {
    FirePeers s;
    FireComponent* fire = s.Fire(0);
    FireComponent* first = s.Fire(0, "FireSpread1");
    FireComponent* second = s.Fire(0, "FireSpread2");
    // A grandchild: the second child spreads from the first.
    fire->childrenFire = {first};
    fire->spawnChildrenIntenityLevels = {1};
    first->childrenFire = {second};
    first->spawnChildrenIntenityLevels = {1};
    std::uint16_t task = s.Deal(fire);
    ASSERT_TRUE(s.c.StepUntil([&] { return second->IsActive.Get(); }, 60));
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Heat(1) == 3; }, 30));

    s.In(0, [&] { fire->Intensity = 0.0f; });
    ASSERT_TRUE(s.c.StepUntil([&] { return !fire->IsActive.Get(); }, 30));
    s.c.Step(10);
    EXPECT_EQ(s.In(0, [&] { return fire->GetValue(task); }), 0) << "out itself, but its family burns";
    EXPECT_TRUE(s.Task(task).IsActive());

    s.In(0, [&] { TaskSystem::Instance()->CompleteTask(task); });
    EXPECT_TRUE(s.c.StepUntil([&] { return !first->IsActive.Get() && !second->IsActive.Get(); }, 60));
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Heat(0) == 0 && s.Heat(1) == 0; }, 60)) << "no heat left behind";
    EXPECT_FALSE(s.In(1, [&] { return s.Fire(1, "FireSpread2")->IsActive.Get(); }));
}

} // namespace
