// Penalties across two peers (peer 0 is the master): an ape's sickness screens on its own
// client, a virus's units to its vitals, its movement speed following a speed effect, the
// world's oxygen states on every peer, a station's lockout and broken states with their
// events, and a broken station kept broken while its repair tasks are active.
#include "engine/core/GameObject.h"
#include "engine/kcc/EnvironmentProcessor.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcessing.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/core/IRoomStatusListener.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/BrokenStationTaskComponent.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/InteractablePenaltyController.h"
#include "game/interactable/WorldSystem.h"
#include "game/mission/InteractablesManager.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"
#include "game/player/CameraPenaltyController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerPenaltyController.h"
#include "game/player/PlayerSystem.h"
#include "game/presentation/VisualIntensitySetter.h"
#include "game/utilities/AuthorityHandler.h"
#include "tests/support/NetTestObjects.h"
#include "tests/support/game/GameKit.h"
#include "tests/support/game/MatchPeer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::net::NetworkId;
using engine::net::PlayerRef;
using Orvane::Interactable::InteractablePenaltyController;
using Orvane::Interactable::InteractFailureType;

// What the ape's vitals hear, one line per report.
class PenaltyVitals : public engine::Behaviour, public Orvane::Map::IRoomStatusListener {
    ENGINE_COMPONENT(PenaltyVitals)
public:
    // Kept in arrival order as kind, space, units, so add("LowO2", 5) is stored as "LowO2 5".
    // Tests compare whole strings and clear the list when they need a fresh window.
    std::vector<std::string> reports;
    void NotifyLowO2Environment(std::int16_t u) override { add("LowO2", u); }
    void NotifyHighO2Environment(std::int16_t u) override { add("HighO2", u); }
    void NotifyLowTemperatureEnvironment(std::int16_t u) override { add("LowTemperature", u); }
    void NotifyHighTemperatureEnvironment(std::int16_t u) override { add("HighTemperature", u); }
    // A virus blames nobody.
    void NotifyLowO2Environment(std::int16_t, const Orvane::Map::RoomBlameList&) override { add("blamed", 0); }
    // These overloads store "blamed 0", a string no test expects, so a report arriving with a
    // blame list fails the comparison instead of passing as an ordinary one.
    void NotifyHighO2Environment(std::int16_t, const Orvane::Map::RoomBlameList&) override { add("blamed", 0); }
    void NotifyLowTemperatureEnvironment(std::int16_t, const Orvane::Map::RoomBlameList&) override { add("blamed", 0); }
    void NotifyHighTemperatureEnvironment(std::int16_t, const Orvane::Map::RoomBlameList&) override { add("blamed", 0); }

private:
    void add(const char* kind, int units) { reports.push_back(std::string(kind) + " " + std::to_string(units)); }
};

// A minimal concrete station. Its own hook accepts each ape, so when CanInteract gives a reason
// other than None, that reason comes from the penalty state and not from this class.
class PenaltyConsole : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(PenaltyConsole)
public:
    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t) override { return 0; }

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController*) override { return true; }
    void onInteractStart(Orvane::Interactable::PlayerInteractController*) override {}
    void recalculateGoal() override { TaskGoalValue = 1; }
};

// One peer's set of assets. Each peer builds its own in its own world, so a pointer from one
// peer's set must not be handed to another peer's objects; go through Here() instead.
struct PenaltyContent {
    BaseTaskSO* repair = nullptr;
    // A task whose failure lowers the ship's oxygen.
    BaseTaskSO* vent = nullptr;
    SicknessLowOxygenTaskSideEffectSo* sickLow = nullptr;
    SicknessVirusSideEffectSo* virus = nullptr;
    MovementMultiplierSideEffectSO* fast = nullptr;
    OxygenRegulatorMultiplierSideEffectSO* regulator = nullptr;
    LowOxygenTaskSideEffectSo* lowO2 = nullptr;
    LockoutTaskSideEffectSo* lockout = nullptr;
    BrokenTaskSideEffectSo* broken = nullptr;
    InteractableTaskSideEffectSo* plain = nullptr;
    RepairTaskSideEffectSo* repairEffect = nullptr;
    TaskManifestSO* manifest = nullptr;
};

// Builds the asset in whichever world is current, so call it inside a peer's scope. The tests use
// a Duration of 0 for effects that stay until they are removed, and 0.5 for one that expires by
// itself.
template <class T>
T* Make(const char* name, float duration, float value = 0, bool stackable = true) {
    auto* e = engine::Asset::CreateInstance<T>();
    e->SetName(name);
    e->Duration = duration;
    e->Value = value;
    e->IsStackable = stackable;
    return e;
}

// Two peers with apes (speed 8, vitals that record), the scheduler, the world, and on each peer
// a main camera whose penalty controller has sickness and oxygen screens.
struct PenaltyShip {
    // Indexed by peer, in step with the cluster. The constructor fills it before anything is
    // spawned, because several prefab builders read it.
    std::vector<PenaltyContent> content;
    // Finds the caller's peer by comparing the address of the current world with each peer's. It
    // therefore works only inside c.In(...) or in a builder running in a peer's world. The at()
    // call throws if that peer's content has not been pushed yet.
    PenaltyContent& Here() {
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return content.at(static_cast<size_t>(i));
        throw std::logic_error("no peer's world is current");
    }
    testkit::ScopedPrefab ape{"test/PenaltyApe", [](engine::GameObject& go) {
                                  // The object stays inactive while its components are added and
                                  // linked, so that it becomes active with Env, the animator, the
                                  // interact controller and the penalty controller already set.
                                  go.SetActive(false);
                                  auto* env = go.AddComponent<engine::kcc::EnvironmentProcessor>();
                                  // The base speed that the speed test calculates from: 8 with an
                                  // effect of 0.5 becomes 12, and returns to 8 afterwards.
                                  env->KinematicSpeed = 8;
                                  auto* a = go.AddComponent<::Player::PlayerController>();
                                  a->Env = env;
                                  a->animatorController = go.AddComponent<Orvane::Player::PlayerAnimatorController>();
                                  a->interactController = go.AddComponent<Orvane::Interactable::PlayerInteractController>();
                                  a->PenaltyController = go.AddComponent<PlayerPenaltyController>();
                                  go.AddComponent<PenaltyVitals>();
                                  go.SetActive(true);
                              }};
    testkit::ScopedPrefab scheduler{"test/PenaltyTasks", [this](engine::GameObject& go) {
                                        go.GetComponent<engine::net::NetworkObject>()->IsMasterClientObject = true;
                                        // The builder runs on each peer that creates the object,
                                        // and Here() is resolved at that moment, so each copy of
                                        // the scheduler gets the manifest of its own peer.
                                        go.AddComponent<TaskSystem>()->TaskManifestSO = Here().manifest;
                                        go.AddComponent<Orvane::Interactable::InteractablesManager>();
                                    }};
    testkit::ScopedPrefab world{"test/World", [](engine::GameObject& go) {
                                    // The master holds the world's state. Peer 0 can add or remove
                                    // world penalties directly, while peer 1 has to send a
                                    // request.
                                    go.GetComponent<engine::net::NetworkObject>()->IsMasterClientObject = true;
                                    auto* controller = go.AddComponent<WorldPenaltyController>();
                                    // This link is how World(i) reaches the controller from the
                                    // WorldSystem instance.
                                    go.AddComponent<::WorldSystem>()->PenaltyController = controller;
                                }};
    // A station with its own penalty controller and a broken-station component.
    testkit::ScopedPrefab station{"test/GuardedStation", [this](engine::GameObject& go) {
                                      go.SetActive(false);
                                      go.AddComponent<AuthorityHandler>();
                                      auto* console = go.AddComponent<PenaltyConsole>();
                                      auto* controller = go.AddComponent<InteractablePenaltyController>();
                                      // The console and the broken-station component share this
                                      // one controller, so a penalty the component adds or drops
                                      // is the one the console reports through IsBroken().
                                      console->InteractablePenaltyController = controller;
                                      auto* broken = go.AddComponent<Orvane::Interactable::BrokenStationTaskComponent>();
                                      // RepairInteractables is left empty here. The consoles it
                                      // would list are spawned objects, so a test that wants the
                                      // station to break has to fill the list after spawning them.
                                      broken->RepairTask = Here().repair;
                                      broken->PenaltyController = controller;
                                      broken->sideEffectType = Here().broken;
                                      go.SetActive(true);
                                  }};
    // A station with only its own penalty controller.
    testkit::ScopedPrefab plainStation{"test/PenaltyStation", [](engine::GameObject& go) {
                                           go.SetActive(false);
                                           go.AddComponent<AuthorityHandler>();
                                           go.AddComponent<PenaltyConsole>()->InteractablePenaltyController =
                                               go.AddComponent<InteractablePenaltyController>();
                                           go.SetActive(true);
                                       }};
    // Where the repair tasks go.
    testkit::ScopedPrefab repairConsole{"test/RepairConsole", [this](engine::GameObject& go) {
                                            go.SetActive(false);
                                            go.AddComponent<AuthorityHandler>();
                                            // The same asset as the station's RepairTask on this
                                            // peer, which is what lets a dealt repair task land on
                                            // this console.
                                            go.AddComponent<PenaltyConsole>()->TaskConfig = Here().repair;
                                            go.SetActive(true);
                                        }};
    // Declared after the content and the prefabs, so it is destroyed before them. The builders
    // above capture this and read content, and both outlive the peers that use them.
    testkit::GameCluster c{2};
    std::vector<CameraPenaltyController*> cameras;

    PenaltyShip() {
        for (int i = 0; i < c.Count(); ++i)
            content.push_back(c.In(i, [] {
                PenaltyContent k;
                k.repair = engine::Asset::CreateInstance<BaseTaskSO>();
                k.repair->SetName("Repair");
                k.sickLow = Make<SicknessLowOxygenTaskSideEffectSo>("SickLow", 0);
                k.virus = Make<SicknessVirusSideEffectSo>("Virus", 0);
                // Half a second long, half as fast again, and not stackable: 8 * (1 + 0.5) = 12.
                k.fast = Make<MovementMultiplierSideEffectSO>("Fast", 0.5f, 0.5f, false);
                k.regulator = Make<OxygenRegulatorMultiplierSideEffectSO>("Regulator", 0, 0.5f);
                k.lowO2 = Make<LowOxygenTaskSideEffectSo>("LowO2", 0);
                k.lockout = Make<LockoutTaskSideEffectSo>("Lockout", 0);
                k.broken = Make<BrokenTaskSideEffectSo>("Broken", 0);
                k.plain = Make<InteractableTaskSideEffectSo>("Plain", 0);
                k.repairEffect = Make<RepairTaskSideEffectSo>("RepairIt", 0);
                k.manifest = engine::Asset::CreateInstance<TaskManifestSO>();
                k.vent = engine::Asset::CreateInstance<BaseTaskSO>();
                k.vent->SetName("Vent");
                k.vent->FailureSideEffects = {k.lowO2};
                k.manifest->Tasks = {k.repair, k.vent};
                // Add requests carry an index into this list. Both peers run the same lambda, so
                // an index names the matching effect on each. There are nine entries, so 0 to 8
                // are valid and 99 names nothing.
                k.manifest->TaskSideEffects = {k.sickLow, k.virus,  k.fast,  k.regulator,   k.lowO2,
                                               k.lockout, k.broken, k.plain, k.repairEffect};
                return k;
            }));
        testkit::MatchPeer::RegisterPrefabs();
        // EXPECT and not ASSERT, because gtest's fatal assertions do not compile in a constructor.
        // Setup carries on after a failure here, so read the first reported failure before the
        // later ones.
        EXPECT_TRUE(c.StartAll());
        // The cameras are made before any ape is spawned, and cameras[i] belongs to peer i. The
        // pointers are not owned; they are good only as long as the cluster lives.
        for (int i = 0; i < c.Count(); ++i) cameras.push_back(c.In(i, [] { return MainCamera(); }));
        c.In(0, [&] {
            c.Runner(0)->Spawn(std::string("testkit/PlayerSystem"));
            c.Runner(0)->Spawn(scheduler.id());
            c.Runner(0)->Spawn(world.id());
        });
        c.Step(2);
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                // Each peer spawns its own ape and passes its own LocalPlayer, which makes that
                // peer the one running the ape's ticks. They stand 3 units apart: peer 0 at x = 0,
                // peer 1 at x = 3.
                c.Runner(i)->Spawn(ape.id(), engine::Vector3(3.0f * static_cast<float>(i), 0, 0),
                                   engine::Quaternion::identity, c.Runner(i)->LocalPlayer());
            });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.In(i, [&] {
                        // Each peer must have its own ape, the world, and the other peer's ape
                        // registered. The tests dereference these without null checks. The 1 - i
                        // picks the other peer and holds for exactly two peers.
                        return ::Player::PlayerController::Local() != nullptr && ::WorldSystem::Instance() != nullptr &&
                               PlayerSystem::Instance() && PlayerSystem::Instance()->GetPlayer(c.Runner(1 - i)->LocalPlayer());
                    }))
                    return false;
            return true;
        }));
    }

    // Must run inside a peer's scope, since the objects go into the current world. All the volumes
    // start inactive, so one that is later found active was switched on by a flag.
    static CameraPenaltyController* MainCamera() {
        auto* go = engine::GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->AddComponent<engine::render::Camera>();
        auto* p = go->AddComponent<CameraPenaltyController>();
        // The flags' screens are watched as they are switched; the vitals update stays out.
        p->ManualControl = true;
        auto volume = [](const char* name) {
            auto* v = engine::GameObject::Create(name);
            v->AddComponent<engine::render::Volume>();
            v->SetActive(false);
            return v->AddComponent<Orvane::Presentation::VisualIntensitySetter>();
        };
        p->LowOxygenVolume = volume("LowO2");
        p->HighOxygenVolume = volume("HighO2");
        // A bare object with no intensity setter, unlike the two oxygen volumes. That is why Shown
        // has two overloads.
        p->SicknessLowOxygenVolume = engine::GameObject::Create("SickLow");
        p->SicknessLowOxygenVolume->SetActive(false);
        return p;
    }

    // Returns the network id and not a pointer, because each peer has its own copy of the object;
    // tests look up the copy they need by id. It waits until every peer can find the object, then
    // steps twice more.
    NetworkId Spawn(int peer, const testkit::ScopedPrefab& prefab) {
        NetworkId id = c.In(peer, [&] { return c.Runner(peer)->Spawn(prefab.id())->Id(); });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.Runner(i)->FindObject(id)) return false;
            return true;
        }));
        c.Step(2);
        return id;
    }
    // Peer `viewer`'s copy of peer `owner`'s ape.
    ::Player::PlayerController* Ape(int viewer, int owner) {
        return c.In(viewer, [&] { return PlayerSystem::Instance()->GetPlayer(c.Runner(owner)->LocalPlayer()); });
    }
    // The order of the arguments matters: Penalties(1, 1) is peer 1's controller for its own ape,
    // while Penalties(0, 1) is peer 0's replicated copy of that same ape.
    PlayerPenaltyController* Penalties(int viewer, int owner) { return Ape(viewer, owner)->PenaltyController.Get(); }
    WorldPenaltyController* World(int i) {
        return c.In(i, [] { return ::WorldSystem::Instance()->PenaltyController.Get(); });
    }
    bool Shown(const engine::Ref<engine::GameObject>& go) { return go->activeSelf(); }
    bool Shown(const engine::Ref<Orvane::Presentation::VisualIntensitySetter>& v) { return v->gameObject()->activeSelf(); }
    template <class F>
    bool OnBoth(F&& f) {
        // Runs f in each peer's own scope. Both answers must be true in the same step when this is
        // used as a wait condition; peer 1 is not asked if peer 0 already said no.
        return c.In(0, [&] { return f(0); }) && c.In(1, [&] { return f(1); });
    }
};

TEST(Penalties, SicknessScreensFollowTheFlagOnTheApesOwnClientUntilTheLastEffectEnds) {
    PenaltyShip ship;
    PlayerPenaltyController* mine = ship.Penalties(1, 1);
    // Both effects come from the same asset, so only their UIDs tell them apart when one is
    // removed.
    std::uint32_t first = 0, second = 0;
    ship.c.In(1, [&] {
        first = mine->AddTaskPenalty(ship.Here().sickLow).UID;
        second = mine->AddTaskPenalty(ship.Here().sickLow).UID;
    });
    // Reads peer 0's copy of peer 1's ape, so a true result also shows that the flag crossed the
    // network.
    auto seenSick = [&] { return ship.c.In(0, [&] { return ship.Penalties(0, 1)->isSicknessLowOxygenActive.Get(); }); };
    ASSERT_TRUE(ship.c.StepUntil(seenSick));
    // Extra steps after the flag has arrived give peer 0's camera a chance to react, so that
    // finding its screen off means more than having looked too early.
    ship.c.Step(2);
    EXPECT_TRUE(ship.Shown(ship.cameras[1]->SicknessLowOxygenVolume)) << "the ape's own client shows it";
    EXPECT_FALSE(ship.Shown(ship.cameras[0]->SicknessLowOxygenVolume)) << "another peer's camera is not touched";

    // The first of two ends: still sick.
    ship.c.In(1, [&] { mine->RemoveTaskPenalty(first); });
    // A fixed number of steps, because the expected outcome is that nothing changes and there is
    // no event to wait for.
    ship.c.Step(4);
    EXPECT_TRUE(seenSick());
    EXPECT_TRUE(ship.Shown(ship.cameras[1]->SicknessLowOxygenVolume));
    // The last one ends.
    ship.c.In(1, [&] { mine->RemoveTaskPenalty(second); });
    ASSERT_TRUE(ship.c.StepUntil([&] { return !seenSick(); }));
    ship.c.Step(2);
    EXPECT_FALSE(ship.Shown(ship.cameras[1]->SicknessLowOxygenVolume));
    EXPECT_FALSE(ship.c.In(1, [&] { return mine->isSicknessHighOxygenActive.Get(); }));
}

TEST(Penalties, AVirusGivesItsUnitsToTheVitalsEveryTickUntilItEnds) {
    PenaltyShip ship;
    PlayerPenaltyController* mine = ship.Penalties(1, 1);
    auto* vitals = ship.c.In(1, [&] { return ship.Ape(1, 1)->GetComponent<PenaltyVitals>(); });
    auto* remoteVitals = ship.c.In(0, [&] { return ship.Ape(0, 1)->GetComponent<PenaltyVitals>(); });
    ship.c.In(1, [&] {
        // The sign picks the report and the size is passed on as a positive number: temperature 5
        // gives "HighTemperature 5", oxygen -5 gives "LowO2 5". Only peer 1's asset needs the
        // values, since the virus ticks there.
        ship.Here().virus->TemperatureValue = 5;
        ship.Here().virus->OxygenValue = -5;
        mine->AddTaskPenalty(ship.Here().virus);
    });
    ship.c.Step(10);
    // A lower bound, as the exact number of ticks is not the point. It also keeps the loop below
    // from passing on an empty list. Reports come in pairs, temperature first, which is what the
    // step of two relies on.
    ASSERT_GE(vitals->reports.size(), 10u);
    for (size_t k = 0; k < vitals->reports.size(); k += 2) {
        EXPECT_EQ(vitals->reports[k], "HighTemperature 5");
        EXPECT_EQ(vitals->reports[k + 1], "LowO2 5");
    }
    EXPECT_TRUE(remoteVitals->reports.empty()) << "only the ape's own client runs its ticks";
    // Peer 0 knows that the ape is sick even though its copy of the vitals heard nothing: the
    // state is replicated, the ticking is not.
    EXPECT_TRUE(ship.c.In(0, [&] { return ship.Penalties(0, 1)->IsSicknessEffectActive(); }));

    ship.c.In(1, [&] { mine->RemoveTaskPenalty(ship.Here().virus); });
    // One step lets the removal settle before the list is cleared; after that, ten steps must add
    // nothing.
    ship.c.Step();
    vitals->reports.clear();
    ship.c.Step(10);
    EXPECT_TRUE(vitals->reports.empty());
}

TEST(Penalties, ASpeedEffectSetsTheCharactersKinematicSpeedWhenItStartsAndEnds) {
    PenaltyShip ship;
    PlayerPenaltyController* mine = ship.Penalties(1, 1);
    engine::kcc::EnvironmentProcessor* env = ship.Ape(1, 1)->Env.Get();
    auto speedEffect = [&] { return ship.c.In(1, [&] { return mine->IsSpeedEffectActive(); }); };
    ASSERT_FLOAT_EQ(env->KinematicSpeed, 8);
    // An oxygen regulator changes no speed and sets no flag.
    ship.c.In(1, [&] { mine->AddTaskPenalty(ship.Here().regulator); });
    EXPECT_FLOAT_EQ(env->KinematicSpeed, 8);
    EXPECT_FALSE(speedEffect());
    // The regulator is read on demand and not written to a field: a base of 1 with a Value of 0.5
    // gives 1.5.
    EXPECT_FLOAT_EQ(ship.c.In(1, [&] { return mine->GetBuffedValue(BasePenaltyController::BaseValueType::OxygenRegulator, 1); }),
                    1.5f);
    EXPECT_FALSE(mine->isSicknessLowOxygenActive.Get());

    // No step is taken before the next check, so the speed has to be written within this call and
    // not on a later tick.
    ship.c.In(1, [&] { mine->AddTaskPenalty(ship.Here().fast); });
    EXPECT_FLOAT_EQ(env->KinematicSpeed, 12) << "as soon as it is added";
    EXPECT_TRUE(speedEffect());
    // It lasts half a second, then expires on the ape's own client.
    ASSERT_TRUE(ship.c.StepUntil([&] { return !speedEffect(); }, 240));
    // Also checked without a further step: by the time the flag reads false, the speed must
    // already be back at its base.
    EXPECT_FLOAT_EQ(env->KinematicSpeed, 8);
}

TEST(Penalties, TheWorldsLowOxygenReachesEveryPeerWhoeverAppliesIt) {
    PenaltyShip ship;
    // Peer 1 takes a station whose task names the low oxygen.
    NetworkId id = ship.Spawn(0, ship.plainStation);
    // Set by hand on both peers, because each has its own vent asset and the prefab leaves
    // TaskConfig unset.
    for (int i = 0; i < 2; ++i)
        ship.c.In(i, [&] { testkit::Find<PenaltyConsole>(ship.c.Runner(i), id)->TaskConfig = ship.Here().vent; });
    ship.c.In(0, [&] {
        std::vector<Orvane::Core::IInteractable*> one{testkit::Find<PenaltyConsole>(ship.c.Runner(0), id)};
        ASSERT_TRUE(TaskSystem::Instance()->CreateNewTask(ship.Here().vent, 300, one).IsValid());
    });
    ship.c.In(1, [&] { ship.c.Runner(1)->FindObject(id)->RequestStateAuthority(); });
    const PlayerRef taker = ship.c.In(1, [&] { return ship.c.Runner(1)->LocalPlayer(); });
    // Authority is handed over asynchronously, so the test waits until the master itself sees peer
    // 1 as the holder before peer 1 applies the penalty.
    ASSERT_TRUE(ship.c.StepUntil([&] { return ship.c.In(0, [&] { return ship.c.Runner(0)->FindObject(id)->StateAuthority(); }) == taker; }));
    // Peer 1 does not hold the world: it asks the master, who adds it.
    ship.c.In(1, [&] { testkit::Find<PenaltyConsole>(ship.c.Runner(1), id)->HandleTaskPenalty(ship.Here().lowO2, {}); });
    ASSERT_TRUE(ship.c.StepUntil([&] { return ship.OnBoth([&](int i) { return ship.World(i)->isLowOxygenActive.Get(); }); }));
    ship.c.Step(2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(ship.Shown(ship.cameras[static_cast<size_t>(i)]->LowOxygenVolume));
        EXPECT_FLOAT_EQ(ship.cameras[static_cast<size_t>(i)]->LowOxygenVolume->Intensity(), 1);
        EXPECT_FALSE(ship.Shown(ship.cameras[static_cast<size_t>(i)]->HighOxygenVolume));
        // One effect on each peer: the request was added once by the master and then replicated,
        // not added again by each receiver.
        EXPECT_EQ(ship.c.In(i, [&] { return ship.World(i)->ActiveEffects.Count(); }), 1);
    }
    // Applied again by the master it stays one state; removed, it clears everywhere.
    ship.c.In(0, [&] { testkit::Find<PenaltyConsole>(ship.c.Runner(0), id)->HandleTaskPenalty(ship.Here().lowO2, {}); });
    ship.c.Step(4);
    // Removing by asset takes away one matching effect per call. The count goes from 2 to 1 here
    // and the flag stays set; the second call below brings it to 0 and clears the flag.
    ship.c.In(0, [&] { ship.World(0)->RemoveTaskPenalty(ship.Here().lowO2); });
    ship.c.Step(4);
    EXPECT_TRUE(ship.c.In(1, [&] { return ship.World(1)->isLowOxygenActive.Get(); })) << "the second effect holds it";
    ship.c.In(0, [&] { ship.World(0)->RemoveTaskPenalty(ship.Here().lowO2); });
    ASSERT_TRUE(ship.c.StepUntil([&] { return ship.OnBoth([&](int i) { return !ship.World(i)->isLowOxygenActive.Get(); }); }));
    ship.c.Step(2);
    EXPECT_FALSE(ship.Shown(ship.cameras[0]->LowOxygenVolume));
    EXPECT_FALSE(ship.Shown(ship.cameras[1]->LowOxygenVolume));

    // A request naming no side effect adds nothing.
    ship.c.In(1, [&] { ship.World(1)->Rpc_RequestAddTaskPenalty(99); });
    ship.c.Step(4);
    // Zero shows that both low-oxygen effects are gone and that the refused request left nothing
    // behind.
    EXPECT_EQ(ship.c.In(0, [&] { return ship.World(0)->ActiveEffects.Count(); }), 0);
    EXPECT_TRUE(ship.c.log.Contains(engine::LogType::Warning, "Rpc_RequestAddTaskPenalty refused: no side effect at index 99"));
}

TEST(Penalties, AStationsLockoutAndBrokenStatesRaiseTheirEventsOnEveryPeer) {
    PenaltyShip ship;
    NetworkId id = ship.Spawn(0, ship.plainStation);
    auto at = [&](int i) { return testkit::Find<PenaltyConsole>(ship.c.Runner(i), id); };
    auto controller = [&](int i) { return at(i)->InteractablePenaltyController.Get(); };
    // Asks with the peer's own ape and returns only the reason, so a test can tell Lockout from
    // Broken.
    auto refusal = [&](int i) {
        return ship.c.In(i, [&] {
            InteractFailureType f;
            at(i)->CanInteract(Orvane::Interactable::PlayerInteractController::Of(::Player::PlayerController::Local()), f);
            return f;
        });
    };
    std::vector<std::string> events;
    // The listeners sit on peer 1 while the penalties are added on peer 0, so the events recorded
    // come from replicated state and not from the local call.
    ship.c.In(1, [&] {
        controller(1)->OnIsLockoutActive.AddListener(engine::Unowned([&] { events.push_back("locked"); }));
        controller(1)->OnIsLockoutInactive.AddListener(engine::Unowned([&] { events.push_back("unlocked"); }));
        controller(1)->OnIsBrokenActive.AddListener(engine::Unowned([&] { events.push_back("broken"); }));
        controller(1)->OnIsBrokenInactive.AddListener(engine::Unowned([&] { events.push_back("working"); }));
    });
    // A plain station effect is held but blocks nothing.
    ship.c.In(0, [&] { at(0)->HandleTaskPenalty(ship.Here().plain, {}); });
    ship.c.Step(4);
    EXPECT_EQ(ship.c.In(1, [&] { return controller(1)->ActiveEffects.Count(); }), 1);
    EXPECT_EQ(refusal(1), InteractFailureType::None);

    // Two stackable lockouts: locked until the second ends.
    std::uint32_t first = 0, second = 0;
    ship.c.In(0, [&] {
        at(0)->HandleTaskPenalty(ship.Here().lockout, {});
        at(0)->HandleTaskPenalty(ship.Here().lockout, {});
        // The plain effect from above is still held at index 0, so the two lockouts are at 1 and
        // 2. Changing what is applied before this point shifts these indexes.
        first = controller(0)->ActiveEffects[1].UID;
        second = controller(0)->ActiveEffects[2].UID;
    });
    ASSERT_TRUE(ship.c.StepUntil([&] { return refusal(1) == InteractFailureType::Lockout; }));
    ship.c.In(0, [&] { controller(0)->RemoveTaskPenalty(first); });
    ship.c.Step(4);
    EXPECT_EQ(refusal(1), InteractFailureType::Lockout);
    EXPECT_TRUE(ship.c.In(1, [&] { return controller(1)->isLockoutActive.Get(); }));
    ship.c.In(0, [&] { controller(0)->RemoveTaskPenalty(second); });
    ASSERT_TRUE(ship.c.StepUntil([&] { return refusal(1) == InteractFailureType::None; }));
    // The refusal reads the state, while the list records events; these steps give "unlocked" time
    // to be raised before the next penalty starts.
    ship.c.Step(2);

    // Broken, then repaired by removal.
    ship.c.In(0, [&] { at(0)->HandleTaskPenalty(ship.Here().broken, {}); });
    ASSERT_TRUE(ship.c.StepUntil([&] { return refusal(1) == InteractFailureType::Broken; }));
    ship.c.Step(2);
    EXPECT_TRUE(ship.c.In(1, [&] { return controller(1)->isBrokenActive.Get(); }));
    ship.c.In(0, [&] { controller(0)->RemoveTaskPenalty(ship.Here().broken); });
    ASSERT_TRUE(ship.c.StepUntil([&] { return refusal(1) == InteractFailureType::None; }));
    ship.c.Step(2);
    // An exact match, so repeats fail too: two lockouts give one "locked", and ending the first of
    // them gives no "unlocked".
    EXPECT_EQ(events, (std::vector<std::string>{"locked", "unlocked", "broken", "working"}));
}

TEST(Penalties, ABrokenStationKeepsItsPenaltyWhileARepairTaskIsActive) {
    PenaltyShip ship;
    NetworkId id = ship.Spawn(0, ship.station);
    NetworkId repairA = ship.Spawn(0, ship.repairConsole);
    NetworkId repairB = ship.Spawn(0, ship.repairConsole);
    auto at = [&](int i, NetworkId which) { return testkit::Find<PenaltyConsole>(ship.c.Runner(i), which); };
    auto broken = [&](int i) { return ship.c.In(i, [&] { return at(i, id)->IsBroken(); }); };
    ship.c.In(0, [&] {
        auto* component = at(0, id)->GetComponent<Orvane::Interactable::BrokenStationTaskComponent>();
        // Filled on peer 0, where the penalties and repair effects of this test are applied, and
        // only after both consoles have been spawned.
        component->RepairInteractables = {at(0, repairA), at(0, repairB)};
        Orvane::Interactable::InteractablesManager::Instance()->CollectInteractables();
    });
    // A penalty added by other means with no repair task active is dropped on the next tick.
    ship.c.In(0, [&] { at(0, id)->InteractablePenaltyController->AddTaskPenalty(ship.Here().broken); });
    ship.c.Step(3);
    EXPECT_FALSE(broken(0));
    // Lets the dropped penalty settle on peer 1 before listening there, so that the short broken
    // spell does not end up in the events.
    ship.c.Step(6);
    std::vector<std::string> events;
    ship.c.In(1, [&] {
        auto* controller = at(1, id)->InteractablePenaltyController.Get();
        controller->OnIsBrokenActive.AddListener(engine::Unowned([&] { events.push_back("broken"); }));
        controller->OnIsBrokenInactive.AddListener(engine::Unowned([&] { events.push_back("working"); }));
    });

    // Two repair side effects deal a repair task to each repair console.
    ship.c.In(0, [&] {
        at(0, id)->HandleTaskPenalty(ship.Here().repairEffect, {});
        at(0, id)->HandleTaskPenalty(ship.Here().repairEffect, {});
    });
    ASSERT_TRUE(ship.c.StepUntil([&] { return broken(1); }));
    const std::uint16_t taskA = ship.c.In(0, [&] { return at(0, repairA)->BoundTaskId(); });
    const std::uint16_t taskB = ship.c.In(0, [&] { return at(0, repairB)->BoundTaskId(); });
    // Zero means no task is bound. The ids are needed for the removals below, so the test stops
    // here if either console got none.
    ASSERT_NE(taskA, 0);
    ASSERT_NE(taskB, 0);
    // Two repair tasks but a single broken penalty: the component holds one for as long as any
    // listed console has a repair task, and does not add one per task.
    EXPECT_EQ(ship.c.In(0, [&] { return at(0, id)->InteractablePenaltyController->ActiveEffects.Count(); }), 1);

    // The first repair done: still broken.
    ship.c.In(0, [&] { TaskSystem::Instance()->RemoveTask(taskA); });
    ASSERT_TRUE(ship.c.StepUntil([&] { return ship.c.In(0, [&] { return !at(0, repairA)->IsActiveTask(); }); }));
    ship.c.Step(4);
    EXPECT_TRUE(broken(0));
    EXPECT_TRUE(broken(1));
    // The second done: working again.
    ship.c.In(0, [&] { TaskSystem::Instance()->RemoveTask(taskB); });
    ASSERT_TRUE(ship.c.StepUntil([&] { return !broken(1); }));
    EXPECT_FALSE(broken(0));
    ship.c.Step(2);
    EXPECT_EQ(events, (std::vector<std::string>{"broken", "working"}));
}

TEST(Penalties, ABrokenStationWithoutRepairInteractablesNeverBreaks) {
    PenaltyShip ship;
    NetworkId id = ship.Spawn(0, ship.station);
    ship.Spawn(0, ship.repairConsole);
    auto* station = ship.c.In(0, [&] { return testkit::Find<PenaltyConsole>(ship.c.Runner(0), id); });
    // The repair task goes to the console, which this station does not list.
    ship.c.In(0, [&] {
        Orvane::Interactable::InteractablesManager::Instance()->CollectInteractables();
        station->HandleTaskPenalty(ship.Here().repairEffect, {});
    });
    ship.c.Step(6);
    // Shows that the repair task really was created, so the station being unbroken is due to its
    // empty list and not to a missing task.
    EXPECT_EQ(ship.c.In(0, [&] { return TaskSystem::Instance()->Tasks.Count(); }), 1);
    EXPECT_FALSE(ship.c.In(0, [&] { return station->IsBroken(); }));
}

} // namespace
