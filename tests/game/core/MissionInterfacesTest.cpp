// The per-world records through which the mission loop reaches the ship and this peer's ape:
// they follow their object's life, refuse what does not implement the interface, and a
// stale clear leaves a newer record alone.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "game/core/MissionInterfaces.h"
#include "tests/support/WorldFixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace Orvane;
using namespace Orvane::Core;

namespace {

// Checks which ship and which crew member the per-world records return after being set, replaced,
// cleared or destroyed. The fakes answer with constants or do nothing, because only the identity
// of the returned pointer is compared. The fixture puts one ship, the ape and a component without
// either interface on a single object, and a second ship on its own object, so destroying the
// first object takes both recorded components with it.
class FakeShip : public engine::Behaviour, public IMissionShip {
    ENGINE_COMPONENT(FakeShip)
public:
    void StartMission() override {}
    void DamageShip(float) override {}
    void MoveShip(float) override {}
    bool IsAtDestination() const override { return false; }
    bool IsShipDestroyed() const override { return false; }
    double GetDistanceToDestinationPercent() const override { return 0; }
    void SetTotalTravelTime(float) override {}
    float GetShipHealth() const override { return 0; }
    float GetShipHealthPercent() const override { return 0; }
    double GetDistanceTraveled() const override { return 0; }
    float GetTotalTravelTime() const override { return 0; }
};

// None of these answers is read by the tests. The class only has to be a component and a crew
// member at once, so that the local record will accept it.
class FakeApe : public engine::Behaviour, public IMissionCrewMember {
    ENGINE_COMPONENT(FakeApe)
public:
    bool IsDowned() const override { return false; }
    bool CanHaveTask(const BaseTaskSO*) const override { return true; }
    void TakeoffEnd() override {}
    void NotifyTaskWithCooldownGroup(TaskCooldownGroup) override {}
    void PrepareForLaunch() override {}
    void TakeoffStart() override {}
    void SetCameraLookRotation(engine::Vector2) override {}
    void SetCameraBasedCullingEnabled(bool) override {}
    void DownIfNotSeated() override {}
    void WarpTo(engine::Vector3) override {}
    void WarpToSummaryScreen(engine::Vector3, engine::Quaternion, bool, std::int32_t, float, float) override {}
    void SetPlayerInputEnabled(bool) override {}
    void StartSummary() override {}
    bool DisableCameraEffects() override { return false; }
};

// Implements neither mission interface, yet the setters accept it as an argument at compile time.
// The refusal therefore has to happen at run time, which is what the table below checks.
class Plain : public engine::Behaviour {
    ENGINE_COMPONENT(Plain)
};

class MissionInterfacesTest : public testkit::WorldFixture {
protected:
    // Members are initialised in the order they are declared, so this object must stand before the
    // components that are added to it.
    engine::GameObject* go = engine::GameObject::Create("Ship");
    FakeShip* ship = go->AddComponent<FakeShip>();
    FakeShip* other = engine::GameObject::Create("Other")->AddComponent<FakeShip>();
    FakeApe* ape = go->AddComponent<FakeApe>();
    Plain* plain = go->AddComponent<Plain>();
};

TEST_F(MissionInterfacesTest, TheRecordsFollowWhatWasSetAndRefuseOtherComponents) {
    struct Step {
        std::string what;
        std::function<void()> act;
        // Held as interface pointers, the same type the records return, so the comparison is
        // between like addresses although the fakes have two bases.
        IMissionShip* ship;
        IMissionCrewMember* local;
    };
    // The steps build on each other, each starting from the records the one before it left, so
    // they cannot be reordered freely. The third, for example, begins with the first ship
    // recorded, replaces it by the other, and clearing the first then has no effect. In the fifth,
    // a refused component leaves the record empty; the ship set just before it is not kept.
    const std::vector<Step> steps = {
        {"nothing recorded yet", [] {}, nullptr, nullptr},
        {"both recorded", [&] { IMissionShip::SetCurrent(ship); IMissionCrewMember::SetLocal(ape); }, ship, ape},
        {"a stale clear leaves the newer ship", [&] { IMissionShip::SetCurrent(other); IMissionShip::ClearCurrent(ship); },
         other, ape},
        {"its own clear removes it", [&] { IMissionShip::ClearCurrent(other); }, nullptr, ape},
        {"a component that is no ship or ape is refused",
         [&] { IMissionShip::SetCurrent(ship); IMissionShip::SetCurrent(plain); IMissionCrewMember::SetLocal(plain); },
         nullptr, nullptr},
        {"a null local clears it", [&] { IMissionCrewMember::SetLocal(ape); IMissionCrewMember::SetLocal(nullptr); },
         nullptr, nullptr},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(IMissionShip::Current(), step.ship) << step.what;
        EXPECT_EQ(IMissionCrewMember::Local(), step.local) << step.what;
    }
}

TEST_F(MissionInterfacesTest, ADestroyedObjectReadsAsNoneAndEachWorldKeepsItsOwn) {
    IMissionShip::SetCurrent(ship);
    IMissionCrewMember::SetLocal(ape);
    {
        engine::World peer{"peer"};
        // While this scope lives, the records are read from the new world, although the fixture's
        // world still holds both. It is declared after the world and so ends before it, and the
        // check below the block finds the first ship again.
        engine::World::Scope inPeer(peer);
        EXPECT_EQ(IMissionShip::Current(), nullptr) << "another world has its own record";
        EXPECT_EQ(IMissionCrewMember::Local(), nullptr);
        peer.Shutdown();
    }
    EXPECT_EQ(IMissionShip::Current(), ship);
    // Only the object is destroyed and nothing is cleared by hand. The records are read after a
    // frame, so the test makes no promise about what they return between the call and that frame.
    engine::Object::Destroy(go);
    Frame();
    EXPECT_EQ(IMissionShip::Current(), nullptr);
    EXPECT_EQ(IMissionCrewMember::Local(), nullptr);
}

} // namespace
