// A station bound to a task of the scheduler: binding and release, the configuration it
// serves, what every peer is told, and where the task's side effects go.
#include "tests/game/interactable/InteractableFixture.h"

#include "game/interactable/SimpleStations.h"
#include "game/interactable/TaskZones.h"
#include "game/mission/InteractablesManager.h"
#include "game/mission/TaskDecks.h"

using namespace interact_test;
using engine::LogType;
using engine::net::NetworkId;
using engine::net::PlayerRef;

namespace {

// The station's task events on one peer, in order.
struct Heard {
    // The listeners added by Listen point back at this object and are not removed, so a Heard has
    // to outlive the console. The tests therefore declare it before the Crew, which is then
    // destroyed first.
    std::vector<std::string> events;
    void Listen(Console* console) {
        console->onTaskActive.AddListener(engine::Unowned([this] { events.push_back("active"); }));
        console->onTaskInactive.AddListener(engine::Unowned([this] { events.push_back("inactive"); }));
        console->onHasTaskForPlayer.AddListener(engine::Unowned([this] { events.push_back("mine"); }));
        console->onHasTaskForOtherPlayer.AddListener(engine::Unowned([this] { events.push_back("other"); }));
        console->onDoesNotHaveTaskForPlayer.AddListener(engine::Unowned([this] { events.push_back("none"); }));
        console->onCompletedTask.AddListener(engine::Unowned([this] { events.push_back("completed"); }));
        console->onSucceededTask.AddListener(engine::Unowned([this] { events.push_back("succeeded"); }));
    }
    std::string Take() {
        std::string out;
        // Joins the events with single spaces and then empties the list, so each call reports what
        // came after the one before.
        for (auto& s : events) out += (out.empty() ? "" : " ") + s;
        events.clear();
        return out;
    }
};

} // namespace

TEST(InteractableTasks, TheMastersTaskBindsTheStationEndsItsUseAndItsEndReleasesIt) {
    Heard heard[3];
    Crew crew;
    NetworkId id = crew.Spawn(0, crew.focusedWiring);
    crew.Interact(1, id);
    // The use has to be seen by the master first; otherwise the later check that binding ends it
    // could pass without any use.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Focus(0, id) == crew.Player(1); }));
    for (int i = 0; i < 3; ++i) heard[i].Listen(crew.At(i, id));

    // A peer that is not the master cannot bind.
    crew.c.In(1, [&] { crew.At(1, id)->AssignTask(7); });
    // Three steps give a binding accepted from peer 1 time to show on the master before the id is
    // read. An id of 0 means unbound.
    crew.c.Step(3);
    EXPECT_EQ(crew.c.In(0, [&] { return crew.At(0, id)->BoundTaskId(); }), 0);

    const std::uint16_t task = crew.c.In(0, [&] {
        // The pool holds this one station, so the scheduler has no other to choose.
        std::vector<TaskSystem::Station*> pool{crew.At(0, id)};
        return TaskSystem::Instance()->CreateNewTask(crew.Here().wiring, 30, pool).TaskId;
    });
    ASSERT_NE(task, 0);
    // Waits for both effects of binding: the task's id on all three copies, and player 2's hands
    // letting go of the station.
    ASSERT_TRUE(crew.c.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (crew.c.In(i, [&] { return crew.At(i, id)->BoundTaskId(); }) != task) return false;
        return crew.Using(1) == nullptr;
    }));
    crew.c.Step(2);
    EXPECT_TRUE(crew.Focus(0, id).IsNone()) << "binding takes the user out";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A bound station counts as active and is not eligible, so it is not offered a second
        // task.
        EXPECT_TRUE(crew.c.In(i, [&] { return crew.At(i, id)->IsActiveTask() && !crew.At(i, id)->IsTaskEligible(); }));
        EXPECT_TRUE(crew.c.In(i, [&] { return crew.At(i, id)->GetTaskConfig() == crew.Here().wiring; }));
        const std::string events = heard[i].Take();
        // Searched for and not compared whole, since other events may surround the pair. No player
        // was assigned to this task, which is why all three peers hear "mine".
        EXPECT_NE(events.find("active mine"), std::string::npos) << "a team task is everybody's: " << events;
    }

    // The station reaches its goal; the scheduler completes the task and releases it.
    crew.c.In(0, [&] { TaskSystem::Instance()->CompleteTask(task); });
    // This waits for the release, the id back at 0 on each peer, and not just for completion, so
    // it is allowed 360 steps (60 * 6).
    ASSERT_TRUE(crew.c.StepUntil(
        [&] {
            for (int i = 0; i < 3; ++i)
                if (crew.c.In(i, [&] { return crew.At(i, id)->BoundTaskId(); }) != 0) return false;
            return true;
        },
        60 * 6));
    crew.c.Step(3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string events = heard[i].Take();
        // "completed" has to be followed directly by "succeeded". "inactive" is looked for
        // separately, so its place among the events is left open.
        EXPECT_NE(events.find("completed succeeded"), std::string::npos) << events;
        EXPECT_NE(events.find("inactive"), std::string::npos) << events;
        // Released, the station can take a task again.
        EXPECT_TRUE(crew.c.In(i, [&] { return crew.At(i, id)->IsTaskEligible(); }));
    }
}

TEST(InteractableTasks, AStationServesItsOwnConfigurationOrAConnectedOneByName) {
    Crew crew;
    crew.c.In(0, [&] {
        // Created directly in peer 0's world and not spawned through a runner, since comparing
        // configurations needs no other peer.
        auto* go = engine::GameObject::Create("Bench");
        Console* bench = go->AddComponent<Console>();
        auto* other = engine::Asset::CreateInstance<BaseTaskSO>();
        other->SetName("Other");
        // Same name as the station's own configuration but a different object. Asked for directly
        // it is refused; reached through linked's ConnectedTask it is accepted. A name counts only
        // across a connection.
        auto* sameName = engine::Asset::CreateInstance<BaseTaskSO>();
        sameName->SetName("Wiring");
        auto* linked = engine::Asset::CreateInstance<BaseTaskSO>();
        linked->SetName("Linked");
        linked->ConnectedTask = sameName;
        auto* sibling = engine::Asset::CreateInstance<BaseTaskSO>();
        sibling->SetName("Sibling");
        auto* hub = engine::Asset::CreateInstance<BaseTaskSO>();
        hub->SetName("Hub");
        sibling->ConnectedTask = hub;
        auto* ownLinked = engine::Asset::CreateInstance<BaseTaskSO>();
        ownLinked->SetName("OwnLinked");
        // A second asset named Hub, distinct from the one sibling connects to, so a match between
        // ownLinked and sibling can come only from the name.
        auto* hubCopy = engine::Asset::CreateInstance<BaseTaskSO>();
        hubCopy->SetName("Hub");
        ownLinked->ConnectedTask = hubCopy;
        struct Case {
            const char* what;
            BaseTaskSO* own;
            BaseTaskSO* asked;
            bool served;
        };
        // In the last connected case ownLinked leads to Hub and linked leads to Wiring; the names
        // differ, so it is refused. A null request is refused as well.
        const Case cases[] = {
            {"its own configuration", crew.Here().wiring, crew.Here().wiring, true},
            {"another one", crew.Here().wiring, other, false},
            {"a copy by name only", crew.Here().wiring, sameName, false},
            {"connected to one named like its own", crew.Here().wiring, linked, true},
            {"both connected to the same name", ownLinked, sibling, true},
            {"connected elsewhere", ownLinked, linked, false},
            {"none", crew.Here().wiring, nullptr, false},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            bench->TaskConfig = k.own;
            EXPECT_EQ(bench->CheckSupportedConfig(k.asked), k.served);
        }
        // Without a configuration the station is not eligible, although no task is bound to it.
        bench->TaskConfig = nullptr;
        EXPECT_FALSE(bench->IsTaskEligible()) << "nothing to serve";
    });
}

TEST(InteractableTasks, APlayersTaskShowsItsPipToThatPlayerAndOffersTheOthersToAssist) {
    Heard heard[3];
    Crew crew;
    NetworkId id = crew.Spawn(0, crew.focusedWiring);
    const std::uint16_t task = crew.c.In(0, [&] {
        std::vector<TaskSystem::Station*> pool{crew.At(0, id)};
        std::uint16_t made = TaskSystem::Instance()->CreateNewTask(crew.Here().wiring, 30, pool).TaskId;
        // Assigned right after creation. This is what sets the task apart from a team task, which
        // has no assigned players and belongs to everybody.
        TaskSystem::Instance()->AssignPlayerToTask(made, crew.Player(1));
        return made;
    });
    ASSERT_NE(task, 0);
    // The assignment is read from the scheduler and the bound id from the station. These are
    // separate network objects, so both are checked on each peer.
    ASSERT_TRUE(crew.c.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (crew.c.In(i, [&] {
                    return TaskSystem::Instance()->GetTask(task).AssignedPlayers.Count() == 1 &&
                           crew.At(i, id)->BoundTaskId() == task;
                }) == false)
                return false;
        return true;
    }));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Listening starts after the binding has settled, so the events of the binding itself are
        // missed and the next check can compare the whole text.
        heard[i].Listen(crew.At(i, id));
        // Evaluated again, as when a user leaves it.
        crew.c.In(i, [&] { crew.At(i, id)->EndInteract(); });
        // Exactly one event per peer: "mine" on peer 1, whose player is assigned, and "other" on
        // peers 0 and 2, whose players can assist.
        EXPECT_EQ(heard[i].Take(), i == 1 ? "mine" : "other");
        EXPECT_EQ(crew.c.In(i, [&] { return crew.At(i, id)->IsForAssist(); }), i != 1);
    }
    // At its goal already: no pip for anybody.
    crew.c.In(1, [&] {
        // Set on peer 1's copy alone. The value now equals the console's goal of 1, so even the
        // assigned player is told "other".
        crew.At(1, id)->value = 1;
        crew.At(1, id)->EndInteract();
    });
    EXPECT_EQ(heard[1].Take(), "other");
}

TEST(InteractableTasks, SideEffectsReachTheAssignedPlayersTheStationsOwnControllerOrAreReported) {
    Crew crew;
    testkit::ScopedPrefab guarded{"test/GuardedConsole", [](engine::GameObject& go) {
                                      go.AddComponent<AuthorityHandler>();
                                      auto* console = go.AddComponent<Console>();
                                      // Linking the controller gives effects meant for the
                                      // station, such as the lockout, somewhere to go.
                                      console->InteractablePenaltyController =
                                          go.AddComponent<Orvane::Interactable::InteractablePenaltyController>();
                                  }};
    NetworkId id = crew.Spawn(0, guarded);
    crew.c.Step(2);

    // Dispatched on the master for player 2's task: player 2's own ape takes it.
    crew.c.In(0, [&] {
        // Peers count from 0 and players from 1, so Player(1) is the player 2 named above.
        const PlayerRef players[] = {crew.Player(1)};
        crew.At(0, id)->HandleTaskPenalty(crew.Here().dizzy, players);
    });
    // Read in the master's world although the ape belongs to peer 1, so this also shows that the
    // effect replicates.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.EffectsOn(0, 1) == 1; }));
    EXPECT_EQ(crew.EffectsOn(0, 0), 0) << "not the master's own ape";
    EXPECT_EQ(crew.EffectsOn(1, 2), 0);
    // Without assigned players the dispatching peer's own ape takes it.
    crew.c.In(2, [&] { crew.At(2, id)->HandleTaskPenalty(crew.Here().dizzy, {}); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.EffectsOn(0, 2) == 1; }));

    // A lockout goes to the station's own controller and keeps everybody out.
    int lockedEvents = 0, unlockedEvents = 0;
    crew.c.In(1, [&] {
        // Listens on peer 1, which does not dispatch the lockout, so the events counted are those
        // of a peer that learns of it over the network.
        auto* controller = crew.At(1, id)->InteractablePenaltyController.Get();
        controller->OnIsLockoutActive.AddListener(engine::Unowned([&] { ++lockedEvents; }));
        controller->OnIsLockoutInactive.AddListener(engine::Unowned([&] { ++unlockedEvents; }));
    });
    // Each peer has its own copy of the asset, so all three are shortened and it does not matter
    // which of them is read.
    for (int i = 0; i < 3; ++i) crew.c.In(i, [&] { crew.Here().lockout->Duration = 1; });
    crew.c.In(0, [&] { crew.At(0, id)->HandleTaskPenalty(crew.Here().lockout, {}); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Refusal(1, id) == InteractFailureType::Lockout; }));
    crew.c.Step(2);
    // One lockout raises one event on this peer, even though the wait above polls the station
    // repeatedly.
    EXPECT_EQ(lockedEvents, 1);
    EXPECT_EQ(crew.Refusal(2, id), InteractFailureType::Lockout);
    EXPECT_EQ(crew.EffectsOn(0, 0), 0) << "no ape takes a station's effect";
    // It expires on its own.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Refusal(1, id) == InteractFailureType::None; }, 60 * 3));
    crew.c.Step(2);
    EXPECT_EQ(unlockedEvents, 1);

    // This console has no BrokenStationTaskComponent, so the repair effect has nowhere to go and
    // must be logged as an error. The check depends on the wording of the message, prefab name
    // included.
    crew.c.In(0, [&] { crew.At(0, id)->HandleTaskPenalty(crew.Here().repair, {}); });
    EXPECT_TRUE(crew.c.log.Contains(LogType::Error, "Interactable test/GuardedConsole has a RepairTaskSideEffectSo but no "
                                                    "BrokenStationTaskComponent attached or a null RepairTask."));
}

TEST(InteractableTasks, ASwitchTaskIsTurnedOffByItsTaskAndOnByItsUser) {
    Crew crew;
    testkit::ScopedPrefab lever{"test/Lever", [this_crew = &crew](engine::GameObject& go) {
                                    // Inactive until TaskConfig is set, so the switch wakes
                                    // already knowing which task it serves.
                                    go.SetActive(false);
                                    go.AddComponent<AuthorityHandler>();
                                    go.AddComponent<Orvane::Interactable::ActivateSwitchTask>()->TaskConfig = this_crew->Here().wiring;
                                    go.SetActive(true);
                                }};
    NetworkId id = crew.Spawn(0, lever);
    // Crew::At looks for a Console, so the switch needs its own lookup.
    auto at = [&](int i) { return testkit::Find<Orvane::Interactable::ActivateSwitchTask>(crew.c.Runner(i), id); };
    const std::uint16_t task = crew.c.In(0, [&] {
        std::vector<TaskSystem::Station*> pool{at(0)};
        return TaskSystem::Instance()->CreateNewTask(crew.Here().wiring, 30, pool).TaskId;
    });
    ASSERT_NE(task, 0);
    // Waits on peer 2 because that is where the switch is read and used next.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(2, [&] { return at(2)->BoundTaskId(); }) == task; }));
    EXPECT_FALSE(crew.c.In(2, [&] { return at(2)->isActive.Get(); })) << "a task turns it off";
    // Progress mirrors the switch: 0 while it is off and 1 once it has been turned on.
    EXPECT_EQ(crew.c.In(0, [&] { return at(0)->GetProgress(task); }), 0);

    crew.c.In(2, [&] { at(2)->Interact(crew.Hands(2)); });
    // Peer 2 turns the switch on and the master has to see the progress, since the task is
    // completed from there.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(0, [&] { return at(0)->GetProgress(task); }) == 1; }));
    // Either answer counts as done, because the finished task may already have been removed by the
    // time it is polled.
    ASSERT_TRUE(crew.c.StepUntil([&] {
        return crew.c.In(0, [&] { return TaskSystem::Instance()->GetTask(task).IsComplete() ||
                                         !TaskSystem::Instance()->DoesTaskExist(task); });
    }));
    // Completion comes first and the release later, so this wait for the id to return to 0 has its
    // own limit of 360 steps.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return at(1)->BoundTaskId(); }) == 0; }, 60 * 6));
    crew.c.Step(3);
    EXPECT_TRUE(crew.c.In(1, [&] { return at(1)->isActive.Get(); })) << "on again once the task ended";
}

TEST(InteractableTasks, AnEmergencyRaisesTasksOnFreeStationsOfItsRoomOrOfTheShip) {
    Crew crew;
    // The instant console has no TaskConfig, so the emergency's fuel task cannot land on the alarm
    // itself.
    NetworkId alarm = crew.Spawn(0, crew.instant);
    NetworkId near = crew.Spawn(0, crew.fuelConsole);
    NetworkId far = crew.Spawn(0, crew.fuelConsole);
    auto boundTo = [&](NetworkId id) { return crew.c.In(0, [&] { return crew.At(0, id)->BoundTaskId(); }); };
    crew.c.In(0, [&] {
        auto& k = crew.Here();
        crew.At(0, alarm)->RoomSO = k.bridge;
        crew.At(0, near)->RoomSO = k.bridge;
        crew.At(0, far)->RoomSO = k.hold;
        // Collected after the three stations are spawned and given their rooms, so the registry
        // has them all when the emergency looks for a free one.
        engine::GameObject::Create("Registry")->AddComponent<Orvane::Interactable::InteractablesManager>()->CollectInteractables();
        auto* table = engine::Asset::CreateInstance<TaskTableSO>();
        // A single roll leaves nothing to chance: any draw from this table gives the fuel task.
        table->Rolls.push_back({k.fuel, 1.0f});
        auto* fire = engine::Asset::CreateInstance<EmergencyTaskSideEffectSo>();
        fire->TaskTable = table;
        fire->TaskTime = 60;
        fire->RoomInteractablesOnly = true;
        crew.At(0, alarm)->HandleTaskPenalty(fire, {});
        // Read within the same call, without a step: on the master the station is bound as soon as
        // the effect is handled.
        EXPECT_NE(crew.At(0, near)->BoundTaskId(), 0) << "the station in the alarm's room";
        EXPECT_EQ(crew.At(0, far)->BoundTaskId(), 0);
        // Anywhere on the ship: the one free station left.
        fire->RoomInteractablesOnly = false;
        // The near station is still bound from the first emergency, so the far one is the sole
        // free station that serves fuel.
        crew.At(0, alarm)->HandleTaskPenalty(fire, {});
    });
    EXPECT_NE(boundTo(far), 0);
    // Different ids show that a second task was raised and that the first was not moved.
    EXPECT_NE(boundTo(far), boundTo(near));
    EXPECT_EQ(boundTo(alarm), 0) << "the alarm serves another task";
}

TEST(InteractableTasks, AFailZoneAppliesTheLowOrTheHighPenaltiesAndNoneBetween) {
    Crew crew;
    testkit::ScopedPrefab guarded{"test/ZonedConsole", [](engine::GameObject& go) {
                                      go.AddComponent<AuthorityHandler>();
                                      auto* console = go.AddComponent<Console>();
                                      console->InteractablePenaltyController =
                                          go.AddComponent<Orvane::Interactable::InteractablePenaltyController>();
                                  }};
    NetworkId id = crew.Spawn(0, guarded);
    crew.c.Step(2);
    // Must be called in a peer's world, because Here() picks the penalties. With a length of 10,
    // the low zone lies below 1 and the high zone above 10 - 1 = 9. The test's values 5, 0.5 and
    // 9.5 fall between, low and high; the exact limits are not tried.
    auto zone = [&] {
        Orvane::Interactable::TaskFailZoneConfig config;
        config.MinFromZero = 1;
        config.MaxFromTotalLength = 1;
        config.LowPenalties = {crew.Here().dizzy};
        config.HighPenalties = {crew.Here().lockout};
        return config;
    };
    // Between the zones nothing applies; the low zone never applies the high penalties.
    crew.c.In(0, [&] { crew.At(0, id)->HandleTaskPenalties(zone(), 5.0f, 10.0f); });
    // Five steps give a wrongly applied penalty time to show before both are checked to be absent.
    crew.c.Step(5);
    EXPECT_EQ(crew.EffectsOn(0, 0), 0);
    EXPECT_EQ(crew.Refusal(1, id), InteractFailureType::None);
    crew.c.In(0, [&] { crew.At(0, id)->HandleTaskPenalties(zone(), 0.5f, 10.0f); });
    // No players are passed, so the low penalty lands on the ape of the dispatching peer 0.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.EffectsOn(0, 0) == 1; }));
    // Checked before the high zone is tried, since the lockout it applies would hide one raised by
    // mistake here.
    EXPECT_EQ(crew.Refusal(1, id), InteractFailureType::None);
    crew.c.In(0, [&] { crew.At(0, id)->HandleTaskPenalties(zone(), 9.5f, 10.0f); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Refusal(1, id) == InteractFailureType::Lockout; }));
}
