// The task scheduler on 2–3 peers in one process: creating tasks on stations and giving them to
// players, progress, completion, failure and the resolve delay, team counts, the request RPC's
// checks, what every peer sees of the list, a player leaving and the master client changing.
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkPrefabTable.h"
#include "engine/net/NetworkRunner.h"
#include "game/core/IInteractable.h"
#include "game/mission/InteractablesManager.h"
#include "game/mission/TaskSystem.h"
#include "tests/game/mission/TaskTestKit.h"
#include "vellora/telemetry/TelemetryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using engine::LogType;
using engine::net::PlayerRef;
using TaskStateType = TaskProgress::TaskStateType;
using Telemetry = Vellora::Telemetry::TelemetryManager;

namespace {

using tasktest::Sched;

// The cases run on one scheduler with the same three stations, the last of them always available.
// Each compares the stations listed in the new record with those left in the list passed in.
TEST(TaskScheduler, ATaskTakesRequiredFreeStationsAndTheCallersListShrinks) {
    Sched s(1);
    auto stations = s.Stations(3);
    s.In(0, [&] {
        stations[2]->alwaysAvailable = true;
        struct Case {
            const char* config;
            std::vector<int> offered;
            bool created;
            size_t stationsListed;
            std::vector<int> leftInList;
        } cases[] = {
            // Required 2 with one supported free station: not created, the list untouched.
            {"Pair", {0}, false, 0, {0}},
            // Two plain stations: both used and gone from the caller's list.
            {"Pair", {0, 1}, true, 2, {}},
            // Fewer than Required, but an always-available one fills every slot and stays listed.
            {"Pair", {2}, true, 2, {2}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.config);
            // An earlier case may have bound these stations to its task, and a bound one would not
            // count as free for the next case.
            for (auto* st : stations) st->Reset();
            std::vector<Orvane::Core::IInteractable*> list;
            for (int i : c.offered) list.push_back(stations[static_cast<size_t>(i)]);
            // The list is changed in place, so each case builds its own. A refusal shows as a
            // record that is not valid.
            TaskProgress made = s.Tasks(0)->CreateNewTask(s.Config(0, c.config), 30, list);
            EXPECT_EQ(made.IsValid(), c.created);
            EXPECT_EQ(static_cast<size_t>(made.AssignedInteractables.Count()), c.stationsListed);
            std::vector<int> left;
            // The pointers are turned back into station indices, so a mismatch prints small
            // numbers that can be compared with the table.
            for (auto* st : list) left.push_back(static_cast<int>(std::find(stations.begin(), stations.end(), st) - stations.begin()));
            EXPECT_EQ(left, c.leftInList);
            if (made.IsValid()) {
                EXPECT_TRUE(made.IsActive());
                EXPECT_EQ(made.Progress, 0);
                EXPECT_EQ(s.Tasks(0)->GetTask(made.TaskId).TaskId, made.TaskId) << "stored";
            }
        }
        // Ids rise per attempt, the refused one included.
        EXPECT_EQ(s.Tasks(0)->NextTaskId.Get(), 3);
    });
}

// Ids start at 1 in a new session, so ids[i] is i + 1 throughout. The later parts rely on this
// when they name the ids still in the list.
TEST(TaskScheduler, TheThirtyThirdTaskPushesOutTheOldestWhichFreesItsStationAndIdsSkipZero) {
    Sched s(1);
    auto stations = s.Stations(33);
    s.In(0, [&] {
        auto* tasks = s.Tasks(0);
        std::vector<std::uint16_t> ids;
        for (int i = 0; i < 33; ++i) {
            std::vector<Orvane::Core::IInteractable*> one{stations[static_cast<size_t>(i)]};
            ids.push_back(tasks->CreateNewTask(s.Config(0, "Mission"), 30, one).TaskId);
        }
        EXPECT_EQ(tasks->Tasks.Count(), 32);
        EXPECT_FALSE(tasks->DoesTaskExist(ids[0]));
        EXPECT_TRUE(tasks->DoesTaskExist(ids[32]));
        EXPECT_EQ(stations[0]->BoundTaskId(), 0) << "the evicted task's station is free again";
        EXPECT_EQ(stations[0]->cancelled, std::vector<std::uint16_t>{ids[0]}) << "and told it is cancelled";
        // Thirty-three were assigned and the eviction takes one back, so the counter agrees with
        // the 32 records in the list.
        EXPECT_EQ(tasks->NumMissionTasksAssigned(), 32) << "the evicted task is taken back";
        EXPECT_EQ(stations[1]->BoundTaskId(), ids[1]);

        // A record already on its way out gives way before an active one.
        tasks->CompleteTask(ids[10]);
        // The task is completed and then marked, so it is waiting for its removal. That puts it
        // ahead of ids[1], the oldest active task, when room is needed for the next one.
        tasks->MarkForRemoval(ids[10], false);
        stations[0]->Reset();
        std::vector<Orvane::Core::IInteractable*> one{stations[0]};
        std::uint16_t next = tasks->CreateNewTask(s.Config(0, "Mission"), 30, one).TaskId;
        EXPECT_FALSE(tasks->DoesTaskExist(ids[10]));
        EXPECT_TRUE(tasks->DoesTaskExist(ids[1]));
        EXPECT_TRUE(tasks->DoesTaskExist(next));

        // At the top of its range the id counter goes on at 1, never 0.
        tasks->NextTaskId = 0xFFFF;
        // This frees the station for another task and opens a place in the list, so the creation
        // below does not have to evict anything.
        tasks->RemoveTask(next);
        std::vector<Orvane::Core::IInteractable*> again{stations[0]};
        EXPECT_EQ(tasks->CreateNewTask(s.Config(0, "Mission"), 30, again).TaskId, 1);
        // Ids still in the list are passed over: 2 to 33 are taken but for the removed 11.
        std::vector<Orvane::Core::IInteractable*> more{stations[32]};
        // The station is still bound to ids[32] and has to be freed before it can take another
        // task.
        stations[32]->Reset();
        EXPECT_EQ(tasks->CreateNewTask(s.Config(0, "Mission"), 30, more).TaskId, ids[10]);
    });
}

TEST(TaskScheduler, ProgressSummedOverStationsDoesNotWrapAtSixteenBits) {
    Sched s(1);
    auto stations = s.Stations(2);
    std::uint16_t id = s.In(0, [&] {
        // Two stations at 40000 each make a target of 80000. In 16 bits that would be 80000 -
        // 65536 = 14464, and the first station's 40000 would already complete the task.
        s.Config(0, "Pair")->RequiredProgressPerTask = 40000;
        std::vector<Orvane::Core::IInteractable*> list{stations[0], stations[1]};
        return s.Tasks(0)->CreateNewTask(s.Config(0, "Pair"), 30, list).TaskId;
    });
    s.In(0, [&] { stations[0]->Value = 40000; });
    s.c.Step(2);
    EXPECT_TRUE(s.Record(0, id).IsActive()) << "40000 of 80000";
    s.In(0, [&] { stations[1]->Value = 40000; });
    s.c.Step(2);
    EXPECT_TRUE(s.Record(0, id).IsComplete()) << "80000 reached";
    // The comparison uses the full sum, while the 16-bit field of the record stops at its top
    // value, 65535, instead of wrapping to 14464.
    EXPECT_EQ(s.Record(0, id).Progress, 0xFFFF) << "kept saturated";
}

// The whole life of a task on one peer: partial progress, completion, a stay in the list until it
// is marked, and removal after a delay. Its telemetry is read at the end.
TEST(TaskScheduler, ProgressCompletesTheTaskThenTheResolveDelayRemovesItAndTelemetryHasItsPairs) {
    Sched s(1);
    auto stations = s.Stations(2);
    std::uint16_t id = s.In(0, [&] {
        // The early events are static and can still hold those of a test that ran before in the
        // same process.
        Telemetry::ClearEarlyEvents();
        std::vector<Orvane::Core::IInteractable*> list{stations[0], stations[1]};
        return s.Tasks(0)->CreateNewTask(s.Config(0, "Pair"), 30, list).TaskId;
    });
    ASSERT_NE(id, 0);
    s.In(0, [&] { stations[0]->Value = 1; });
    // Setting a station's value does not touch the record by itself. The scheduler reads the
    // stations while stepping, so every change is followed by steps before the record is checked.
    s.c.Step(2);
    EXPECT_EQ(s.Record(0, id).Progress, 1);
    EXPECT_TRUE(s.Record(0, id).IsActive()) << "1 of Required 2";
    s.In(0, [&] { stations[1]->Value = 1; });
    s.c.Step(2);
    TaskProgress done = s.Record(0, id);
    EXPECT_EQ(done.TaskState, TaskStateType::Completed);
    EXPECT_TRUE(done.HasClearedInteractables);
    for (auto* st : stations) {
        EXPECT_EQ(st->notified, std::vector<bool>{true}) << "told once, with success";
        EXPECT_EQ(st->BoundTaskId(), 0) << "and reset";
    }
    EXPECT_EQ(s.In(0, [&] { return s.Tasks(0)->NumMissionTasksCompleted(); }), 1);
    // These 240 steps are as many as the removal gets further down, so it is the marking that
    // starts the delay, not the completion.
    s.c.Step(60 * 4);
    EXPECT_TRUE(s.In(0, [&] { return s.Tasks(0)->DoesTaskExist(id); })) << "a completed task waits for the match flow";

    s.In(0, [&] { s.Tasks(0)->MarkForRemoval(id, false); });
    s.c.Step();
    EXPECT_EQ(s.Record(0, id).TaskState, TaskStateType::Completed_WaitingResolve) << "keeps its success";
    // Marking twice must neither turn the success into another state nor notify the stations
    // again.
    s.In(0, [&] { s.Tasks(0)->MarkForRemoval(id, false); });
    EXPECT_EQ(s.Record(0, id).TaskState, TaskStateType::Completed_WaitingResolve) << "also when marked again";
    for (auto* st : stations) EXPECT_EQ(st->notified.size(), 1u) << "not told a second time";
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.In(0, [&] { return s.Tasks(0)->DoesTaskExist(id); }); }, 60 * 4));

    s.In(0, [&] {
        std::vector<std::vector<std::string>> keys;
        for (const auto& e : Telemetry::EarlyEvents()) {
            // Other systems may have queued events of their own, so those whose name does not
            // begin with "task." are passed over.
            if (e.name.rfind("task.", 0) != 0) continue;
            std::vector<std::string> k{e.name};
            for (auto& [key, value] : e.parameters) k.push_back(key);
            keys.push_back(k);
            // "Pair" stands at index 1 of the manifest, after "Mission" at 0.
            EXPECT_EQ(e.parameters[0].second, "1") << "the configuration's index";
        }
        // Names, parameter keys and their order are compared exactly. A new parameter or another
        // task event has to be entered here too.
        EXPECT_EQ(keys, (std::vector<std::vector<std::string>>{
                            {"task.assigned", "task_id", "room_code", "destination_id"},
                            {"task.complete", "task_id", "mission_timer", "room_code", "destination_id"}}));
    });
}

// The timer and the progress are both due within the same few steps, so the outcome shows which of
// the two is examined first.
TEST(TaskScheduler, TheTimerIsExaminedBeforeProgressAndATimerTaskMaySucceedOnIt) {
    struct Case {
        const char* config;
        TaskStateType after;
    } cases[] = {{"Mission", TaskStateType::Failed}, {"Timed", TaskStateType::Completed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Sched s(1);
        auto stations = s.Stations(1);
        // The task gets a sixtieth of a second, and its station's value is set before any step is
        // taken. "Mission" fails although its progress is there, while "Timed" counts the end of
        // its timer as success.
        std::uint16_t id = s.In(0, [&] {
            Telemetry::ClearEarlyEvents();
            std::vector<Orvane::Core::IInteractable*> list{stations[0]};
            return s.Tasks(0)->CreateNewTask(s.Config(0, c.config), 1.0f / 60.0f, list).TaskId;
        });
        s.In(0, [&] { stations[0]->Value = 1; });
        s.c.Step(3);
        EXPECT_EQ(s.Record(0, id).TaskState, c.after);
        // One entry means the station was told once, and its value is the outcome: true for a
        // completion, false for a failure.
        EXPECT_EQ(stations[0]->notified, std::vector<bool>{c.after == TaskStateType::Completed});
        EXPECT_EQ(s.In(0, [] { return Telemetry::EarlyEvents().back().name; }),
                  c.after == TaskStateType::Completed ? "task.complete" : "task.fail");
    }
}

// Creating a task raises its category count, while the team count rises in LimitTaskVisibility
// when no players are given. "Team" and "Connected" share one team count, whichever of them is
// asked about.
TEST(TaskScheduler, TeamCountsAreKeyedByTheConnectedTaskAndTakenBackOnlyWhenThisTaskAddedThem) {
    Sched s(1);
    auto stations = s.Stations(6);
    s.In(0, [&] {
        auto* tasks = s.Tasks(0);
        auto make = [&](const char* config, int station) {
            // The helper only creates the task. Whether it belongs to the team or to a player is
            // settled by a separate call, and the third task skips that call on purpose.
            std::vector<Orvane::Core::IInteractable*> one{stations[static_cast<size_t>(station)]};
            return tasks->CreateNewTask(s.Config(0, config), 30, one).TaskId;
        };
        BaseTaskSO* team = s.Config(0, "Team");
        BaseTaskSO* connected = s.Config(0, "Connected");

        std::uint16_t a = make("Team", 0);
        tasks->LimitTaskVisibility(team, a, {});
        std::uint16_t b = make("Connected", 1);
        tasks->LimitTaskVisibility(connected, b, {});
        EXPECT_EQ(tasks->GetNumTimesTaskSoWasAssignedToTeam(team), 2) << "the connected task counts as the same";
        EXPECT_EQ(tasks->GetNumTimesTaskSoWasAssignedToTeam(connected), 2);
        // Each call counts, even for a task that already belongs to the team, so callers must not
        // repeat it for the same assignment.
        tasks->LimitTaskVisibility(team, a, {});
        EXPECT_EQ(tasks->GetNumTimesTaskSoWasAssignedToTeam(team), 3) << "counted again";
        tasks->LimitTaskVisibility(team, 999, {});
        EXPECT_EQ(tasks->GetNumTimesTaskSoWasAssignedToTeam(team), 3) << "an unknown id changes nothing";

        // An urgent task withdrawn before anybody took it was never counted as a team task.
        std::uint16_t c = make("Team", 2);
        // Read after the creation, so the count includes this task and must drop by exactly one
        // when it is withdrawn.
        const std::uint16_t emergentBefore = tasks->NumEmergentTasksAssigned();
        tasks->MarkForRemoval(c, true);
        EXPECT_EQ(tasks->GetNumTimesTaskSoWasAssignedToTeam(team), 3);
        EXPECT_EQ(tasks->NumEmergentTasksAssigned(), emergentBefore - 1) << "its category count is taken back";

        // A withdrawn team task takes back one assignment; withdrawing it again takes nothing.
        tasks->MarkForRemoval(a, true);
        EXPECT_EQ(tasks->GetNumTimesTaskSoWasAssignedToTeam(team), 2);
        tasks->MarkForRemoval(a, true);
        EXPECT_EQ(tasks->GetNumTimesTaskSoWasAssignedToTeam(team), 2);

        // Completing a team task counts under the connected configuration, with its seconds left.
        tasks->CompleteTask(b);
        EXPECT_EQ(tasks->GetNumTimesTaskSoWasCompletedByTeam(team), 1);
        // The task had 30 seconds and no step has passed, so nearly all of them are left. They are
        // credited to the shared entry, which is why asking about "Team" finds those of the
        // "Connected" task.
        EXPECT_NEAR(tasks->GetTotalExtraSecondsOnSpecificTeamTask(team), 29, 1);
        EXPECT_EQ(tasks->NumEmergentTasksCompleted(), 1);
        EXPECT_NEAR(tasks->ExtraSecondsAcrossAllCompletedEmergentTasks(), 30, 0.5f);

        // A player's task is not a team task.
        std::uint16_t d = make("Team", 3);
        const PlayerRef me = s.Player(0);
        tasks->LimitTaskVisibility(team, d, std::span<const PlayerRef>(&me, 1));
        // The player holds a "Team" task, and asking for "Connected" finds it, because the
        // connection applies to a player's tasks as well. It is an urgent task, so the mission
        // check that follows says no.
        EXPECT_TRUE(tasks->DoesPlayerHaveTaskType(me, connected));
        EXPECT_FALSE(tasks->DoesPlayerHaveMissionTask(me));
        tasks->CompleteTask(d);
        EXPECT_EQ(tasks->GetNumTimesTaskSoWasCompletedByTeam(team), 1);
    });
}

TEST(TaskScheduler, EveryPeerSeesTheSameListAndHearsItChange) {
    Sched s(2);
    auto stations = s.Stations(2);
    int heard = 0;
    s.In(1, [&] { s.Tasks(1)->OnTasksChanged.Add(engine::Unowned([&] { ++heard; })); });
    std::uint16_t fire = s.In(0, [&] {
        std::vector<Orvane::Core::IInteractable*> list{stations[0]};
        return s.Tasks(0)->CreateNewTask(s.Config(0, "Emergency"), 30, list).TaskId;
    });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Record(1, fire).IsValid(); }, 60));
    // One more step lets the change notice run on the client after the record has arrived.
    s.c.Step();
    EXPECT_GT(heard, 0) << "the client hears the change";
    TaskProgress seen = s.Record(1, fire);
    // The record carries an index and not a pointer, so the question has to be asked in the
    // client's own context.
    EXPECT_TRUE(s.In(1, [&] { return seen.IsEmergency(); })) << "and reads the configuration in its own manifest";
    EXPECT_EQ(seen.AssignedInteractables.ToVector(), s.Record(0, fire).AssignedInteractables.ToVector());

    // Only the master client writes.
    s.In(1, [&] { s.Tasks(1)->CompleteTask(fire); });
    // The steps give a wrongly accepted write time to reach peer 0. The same call made on peer 0
    // then goes through and its count arrives on the client.
    s.c.Step(3);
    EXPECT_TRUE(s.Record(0, fire).IsActive());
    s.In(0, [&] { s.Tasks(0)->CompleteTask(fire); });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(1, [&] { return s.Tasks(1)->NumEmergenciesCompleted(); }) == 1; }, 60));
}

TEST(TaskScheduler, ARequestForAPlayerTaskIsDecidedByTheMasterWithItsOwnUrgentTime) {
    Sched s(3);
    auto stations = s.Stations(4);
    // A request names no station, so the master has to choose one from its registry, which must be
    // filled first.
    s.In(0, [&] { s.Registry(0)->CollectInteractables(); });
    s.SetUrgentTaskTime(45);
    // The master's scene names "Mission" as a task an ape may ask for.
    s.In(0, [&] { engine::GameObject::Create("Spreader")->AddComponent<tasktest::TaskSource>()->task = s.Config(0, "Mission"); });
    const PlayerRef client = s.Player(1), other = s.Player(2);
    const std::uint16_t mission = 0, pair = 1;
    struct Case {
        // The cases run in order on one session and build on each other: the refusal of "again
        // while it has one" needs the task made in the case before it.
        const char* what;
        int sender;
        PlayerRef target;
        std::uint16_t config;
        float time;
        bool created;
    } cases[] = {
        {"a client for somebody else", 1, other, mission, 45, false},
        {"a task no source names", 1, client, pair, 45, false},
        {"no configuration there", 1, client, 200, 45, false},
        {"nobody of the session", 0, PlayerRef::FromRaw(42), mission, 45, false},
        {"a client for itself, with a forged time", 1, client, mission, 1e9f, true},
        {"again while it has one", 1, client, mission, 45, false},
        {"the master for anybody, with no time", 0, other, mission, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is taken anew for each case, so a task made earlier stays in the list without
        // disturbing the check.
        const int before = s.In(0, [&] { return s.Tasks(0)->Tasks.Count(); });
        s.In(c.sender, [&] { s.Tasks(c.sender)->Rpc_RequestAddTaskForPlayer(c.target, c.config, c.time); });
        // The call is a message to the master. The steps leave time for it to arrive, which
        // matters above all for the refusals, where there is no change to wait for.
        s.c.Step(4);
        const auto list = s.In(0, [&] { return s.Tasks(0)->Tasks.ToVector(); });
        ASSERT_EQ(static_cast<int>(list.size()), before + (c.created ? 1 : 0));
        if (!c.created) continue;
        EXPECT_EQ(list.back().AssignedPlayers.ToVector(), std::vector<PlayerRef>{c.target});
        const float left = s.In(0, [&] { return list.back().Timer.RemainingTime(s.c.Runner(0)).value_or(0.0f); });
        // Whether 1e9 or 0 was sent, about 45 seconds are left, less the few steps since the
        // request.
        EXPECT_NEAR(left, 45, 0.5f) << "the master's urgent time, whatever was sent";
    }
}

// "Mission" may pass on to the team and "Fixed" may not. Both are given to the client, so a single
// departure shows both outcomes.
TEST(TaskScheduler, APlayerLeavingKeepsTransferableTasksAsTeamTasksAndDropsTheOthersFreeingTheirStations) {
    Sched s(2);
    auto stations = s.Stations(2);
    const PlayerRef client = s.Player(1);
    auto [keep, drop] = s.In(0, [&] {
        auto* tasks = s.Tasks(0);
        auto give = [&](const char* config, int station) {
            std::vector<Orvane::Core::IInteractable*> one{stations[static_cast<size_t>(station)]};
            std::uint16_t id = tasks->CreateNewTask(s.Config(0, config), 30, one).TaskId;
            tasks->LimitTaskVisibility(s.Config(0, config), id, std::span<const PlayerRef>(&client, 1));
            return id;
        };
        // The braces evaluate from left to right, so the first id belongs to "Mission" and the
        // second to "Fixed".
        return std::pair{give("Mission", 0), give("Fixed", 1)};
    });
    s.c.Step(3);
    s.In(1, [&] { (void)s.c.Runner(1)->Shutdown(); });
    // The departure reaches the master some steps later. The dropped task disappearing is the sign
    // that it was handled, and only then is the kept one looked at.
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.In(0, [&] { return s.Tasks(0)->DoesTaskExist(drop); }); }, 120));
    TaskProgress kept = s.Record(0, keep);
    ASSERT_TRUE(kept.IsValid());
    EXPECT_TRUE(kept.AssignedPlayers.IsEmpty()) << "now a team task";
    EXPECT_EQ(s.In(0, [&] { return stations[0]->BoundTaskId(); }), keep);
    EXPECT_EQ(s.In(0, [&] { return stations[1]->BoundTaskId(); }), 0) << "the dropped task's station is free again";
    EXPECT_TRUE(s.In(0, [&] { return stations[1]->notified.empty(); })) << "without being told an outcome";
}

TEST(TaskScheduler, ANewMasterClientGoesOnWithTheRunningTasksAndTrimsTheLeftPlayers) {
    Sched s(3);
    auto stations = s.Stations(3);
    const PlayerRef master = s.Player(0), client = s.Player(1);
    auto ids = s.In(0, [&] {
        auto* tasks = s.Tasks(0);
        auto give = [&](const char* config, int station, PlayerRef p) {
            std::vector<Orvane::Core::IInteractable*> one{stations[static_cast<size_t>(station)]};
            std::uint16_t id = tasks->CreateNewTask(s.Config(0, config), 30, one).TaskId;
            tasks->LimitTaskVisibility(s.Config(0, config), id, std::span<const PlayerRef>(&p, 1));
            return id;
        };
        // Three tasks cover the cases: one of the master's that can pass to the team, one of its
        // that cannot, and one of a player who stays and must keep it.
        return std::vector<std::uint16_t>{give("Mission", 0, master), give("Fixed", 1, master), give("Mission", 2, client)};
    });
    s.c.Step(5);
    s.In(0, [&] { (void)s.c.Runner(0)->Shutdown(); });
    // Authority has to move to peer 1 before it can change the list, so this wait comes before the
    // one for the dropped task.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(1, [&] { return s.Tasks(1)->HasStateAuthority(); }); }, 120));
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.In(1, [&] { return s.Tasks(1)->DoesTaskExist(ids[1]); }); }, 120))
        << "the left master's fixed task goes";
    EXPECT_TRUE(s.Record(1, ids[0]).AssignedPlayers.IsEmpty()) << "its transferable task stays for the team";
    EXPECT_EQ(s.Record(1, ids[2]).AssignedPlayers.ToVector(), std::vector<PlayerRef>{client});

    // The new master polls the stations it now holds: the client's task completes there.
    TestStation* third = s.In(1, [&] { return s.StationOn(1, s.Record(1, ids[2]).AssignedInteractables[0]); });
    ASSERT_NE(third, nullptr);
    // Authority over the station is waited for separately from that over the task list. The value
    // is written once peer 1 holds both.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(1, [&] { return third->HasStateAuthority(); }); }, 120));
    s.In(1, [&] { third->Value = 1; });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Record(1, ids[2]).TaskState == TaskStateType::Completed; }, 60));
    // This is read in the step in which peer 1 completes the task. The new count has not reached
    // peer 2 yet and arrives in the wait that follows.
    EXPECT_EQ(s.In(2, [&] { return s.Tasks(2)->NumMissionTasksCompleted(); }), 0);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(2, [&] { return s.Tasks(2)->NumMissionTasksCompleted(); }) == 1; }, 60));
}

// Peer 1 listens and stays to the end while the others leave one by one: first a peer without a
// task, then the one with the fixed task, then the master.
TEST(TaskScheduler, PlayersAndTheMasterLeavingTellThePeersOnlyWhenATaskChanged) {
    Sched s(4);
    auto stations = s.Stations(4);
    int heard = 0;
    s.In(1, [&] { s.Tasks(1)->OnTasksChanged.Add(engine::Unowned([&] { ++heard; })); });
    const PlayerRef third = s.Player(2);
    s.In(0, [&] {
        std::vector<Orvane::Core::IInteractable*> one{stations[0]};
        std::uint16_t id = s.Tasks(0)->CreateNewTask(s.Config(0, "Fixed"), 30, one).TaskId;
        s.Tasks(0)->LimitTaskVisibility(s.Config(0, "Fixed"), id, std::span<const PlayerRef>(&third, 1));
    });
    s.c.Step(5);
    // The creation and assignment above have raised the counter by now. It starts again at 0 so
    // that each departure is judged by itself.
    heard = 0;

    // The crew leaving a finished room: peers without a task go, then the master; nothing
    // to tell (between rooms each notice would race the peers' own leaving).
    s.In(3, [&] { (void)s.c.Runner(3)->Shutdown(); });
    // There is no event to wait for when nothing should be heard, so a fixed number of steps gives
    // a stray notice time to show up.
    s.c.Step(60);
    EXPECT_EQ(heard, 0) << "a peer without a task left";
    // The one with a task goes: its fixed task is dropped, and the peers hear of it.
    s.In(2, [&] { (void)s.c.Runner(2)->Shutdown(); });
    ASSERT_TRUE(s.c.StepUntil([&] { return heard > 0; }, 120)) << "a peer with a task left";
    // The drop may reach the peer in more than one change. Letting it settle before the reset
    // keeps a late one from being blamed on the master's departure.
    s.c.Step(5);
    heard = 0;
    s.In(0, [&] { (void)s.c.Runner(0)->Shutdown(); });
    // Once the authority has moved, peer 1 is the one that looks after left players. The fixed
    // task is already gone, so it finds nothing to trim and must stay quiet.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(1, [&] { return s.Tasks(1)->HasStateAuthority(); }); }, 120));
    s.c.Step(60);
    EXPECT_EQ(heard, 0) << "the master left, with no task of its own";
}

} // namespace
