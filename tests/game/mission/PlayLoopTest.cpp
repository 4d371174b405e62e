// The mission loop on the master client, driven through the content's Moon mission on the map
// scene with a seeded generator: the phase dealing, the ship's distance per tick, task
// boosts, the stall after a major repair, emergency damage, urgent tasks and their intervals,
// the lull request's checks, and the ends of a mission (landing, a destroyed hull, a downed crew).
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioSystem.h"
#include "engine/net/NetworkObject.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/SustainedAudioEvent.h"
#include "game/audio/GameMusicController.h"
#include "game/mission/InteractablesManager.h"
#include "game/mission/LocalPlayerStatsTracker.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/ship/ShipSystem.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Orvane;
using namespace Orvane::Session;
using namespace Orvane::Mission;
using engine::LogType;
using engine::net::PlayerRef;
using engine::net::TickTimer;

namespace {

using TaskCategory = BaseTaskSO::TaskCategory;
using TaskState = TaskProgress::TaskStateType;

constexpr float kTick = 1.0f / 60.0f;
constexpr float kEngineStep = 6.0f * kTick; // the Moon's 6 units per second, one tick

struct LoopPeers : session_test::Peers {
    explicit LoopPeers(int n, std::uint32_t seed = 1234) : Peers(n) {
        // The host's research has opened every room, so the deal may use any station of the map.
        OpenAllRooms(0);
        EXPECT_TRUE(HostAndJoin(n));
        EXPECT_TRUE(c.StepUntil([&] { return In(0, [&] { return PlayerSystem::Instance()->ActivePlayers().size(); }) ==
                                             static_cast<size_t>(n); },
                                600));
        In(0, [&] { Play(0)->rngSeed = seed; });
        In(0, [&] { Orvane::Mission::MatchMachine(Manager(0))->Server_SetState<PlayStateBehaviour>(); });
        c.Step(3);
    }
    PlayStateBehaviour* Play(int i) {
        return In(i, [&] { return Orvane::Mission::MatchMachine(Manager(i))->PlayState.Get(); });
    }
    Ship::ShipSystem* Ship(int i) {
        return In(i, [] { return Ship::ShipSystem::Instance(); });
    }
    TaskSystem* Tasks() {
        return In(0, [] { return TaskSystem::Instance(); });
    }
    int Active(int i) {
        return In(i, [&] {
            auto* s = Orvane::Mission::MatchMachine(Manager(i))->ActiveState();
            return s ? s->StateId() : -1;
        });
    }
    double Distance() {
        return In(0, [&] { return Ship(0)->DistanceTraveled.Get(); });
    }
    // Distance gained in each of the next `ticks` ticks.
    std::vector<double> Deltas(int ticks) {
        std::vector<double> out;
        for (int t = 0; t < ticks; ++t) {
            double before = Distance();
            c.Step();
            out.push_back(Distance() - before);
        }
        return out;
    }
    // A new active task of that content configuration (a team task).
    std::uint16_t Create(const std::string& path) {
        return In(0, [&] {
            auto* config = engine::AssetDatabase::Load<BaseTaskSO>(path);
            auto stations = Interactable::InteractablesManager::CreateInteractablesListOrEmpty();
            TaskProgress made = TaskSystem::Instance()->CreateNewTask(config, 30, stations);
            TaskSystem::Instance()->LimitTaskVisibility(config, made.TaskId, {});
            return made.TaskId;
        });
    }
    std::vector<TaskProgress> ActiveOf(TaskCategory category) {
        return In(0, [&] {
            std::vector<TaskProgress> out;
            for (const auto& t : TaskSystem::Instance()->Tasks)
                if (t.IsActive() && t.TaskConfig()->Category == category) out.push_back(t);
            return out;
        });
    }
    void NoUrgentTasks() {
        In(0, [&] { Play(0)->nextEmergentTaskTimer = TickTimer::None(); });
    }
    MissionSettingsManifest& Manifest() { return *In(0, [&] { return Manager(0)->missionSettingsManifest.Get(); }); }
};

// Restores a manifest row that a test edits (the content asset is shared within a world).
template <class T>
struct Restore {
    T& ref;
    T saved;
    explicit Restore(T& r) : ref(r), saved(r) {}
    ~Restore() { ref = saved; }
};

TEST(PlayLoop, APhaseIsDealtOnEnteringAndTheShipMovesByEngineAndByCompletedTasks) {
    LoopPeers m(2);
    EXPECT_EQ(m.Active(0), 1);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(m.In(i, [&] { return m.Play(i)->taskPhaseCount.Get(); }), 1) << i;

    // Two players × two tasks per player (the option row), each handed to one player.
    auto tasks = m.ActiveOf(TaskCategory::MissionTask);
    ASSERT_EQ(tasks.size(), 4u);
    std::map<int, int> perPlayer;
    for (const auto& t : tasks) {
        ASSERT_EQ(t.AssignedPlayers.Count(), 1);
        ++perPlayer[t.AssignedPlayers[0].raw];
        EXPECT_EQ(t.AssignedInteractables.Count(), 1) << "each task goes on a free station";
    }
    EXPECT_EQ(perPlayer.size(), 2u);
    for (auto [p, count] : perPlayer) EXPECT_EQ(count, 2) << p;

    // The first urgent interval is a plain draw in [40, 70] s.
    auto remaining = m.In(0, [&] { return m.Play(0)->nextEmergentTaskTimer.Get().RemainingTime(m.Net(0)); });
    ASSERT_TRUE(remaining.has_value());
    EXPECT_GE(*remaining, 40.0f - 3 * kTick);
    EXPECT_LE(*remaining, 70.0f);
    m.NoUrgentTasks();

    for (double d : m.Deltas(5)) EXPECT_NEAR(d, kEngineStep, 1e-4);

    // A completed mission task adds boost / (players × tasks per player) × its multiplier,
    // whichever tasks the deck dealt.
    const auto dealt = m.ActiveOf(TaskCategory::MissionTask);
    ASSERT_GE(dealt.size(), 2u);
    const float multiplier = m.In(0, [&] { return dealt[0].TaskConfig()->ProgressMultiplier; });
    m.In(0, [&] { m.Tasks()->CompleteTask(dealt[0].TaskId); });
    EXPECT_NEAR(m.Deltas(1)[0], kEngineStep + 10.0 / 4 * multiplier, 1e-3);

    // Without a crew share (a task-count row of 0) a completion gives no boost.
    {
        auto& rows = m.Manifest().TaskCountSettings;
        Restore keep(rows);
        for (auto& row : rows) row.TaskCount = 0;
        m.In(0, [&] { m.Tasks()->CompleteTask(dealt[1].TaskId); });
        EXPECT_NEAR(m.Deltas(1)[0], kEngineStep, 1e-4);
    }

    // Once no mission task is left the rest starts; when it runs out the next phase is dealt.
    for (const auto& t : m.ActiveOf(TaskCategory::MissionTask)) m.In(0, [&] { m.Tasks()->CompleteTask(t.TaskId); });
    EXPECT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return m.Play(1)->RestPhaseTimer().IsRunning(); }); }, 30))
        << "replicated to the client";
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(0, [&] { return m.Play(0)->taskPhaseCount.Get(); }) == 2; }, 60 * 31));
    EXPECT_FALSE(m.In(0, [&] { return m.Play(0)->RestPhaseTimer().IsRunning(); }));

    // Only the last player in the shuffled order may repeat a configuration of its last phase,
    // and whatever nobody could take is reported.
    auto previous = m.In(0, [&] { return m.Play(0)->PreviousTaskInfos(); });
    int assigned = 0;
    for (auto& [p, list] : previous) assigned += static_cast<int>(list.size());
    bool leftOver = m.c.log.Contains(LogType::Error, "Not all tasks were assigned!");
    EXPECT_EQ(assigned == 4, !leftOver);
}

TEST(PlayLoop, AMajorRepairStallsTheShipUntilThreeTicksAfterItIsGoneAndEmergenciesDamageTheHull) {
    LoopPeers m(1);
    m.NoUrgentTasks();
    for (double d : m.Deltas(2)) EXPECT_NEAR(d, kEngineStep, 1e-4) << "the first ticks move the ship";

    std::uint16_t repair = m.Create("tasks/ReactorRepair.task.json");
    ASSERT_NE(repair, 0);
    for (double d : m.Deltas(3)) EXPECT_NEAR(d, 0.0, 1e-6);
    EXPECT_TRUE(m.In(0, [&] { return m.Play(0)->IsShipStalled(); }));

    m.In(0, [&] { m.Tasks()->CompleteTask(repair); });
    auto after = m.Deltas(6);
    // The tick it is gone and the three after it stand still; the fifth moves.
    for (int t = 0; t < 4; ++t) EXPECT_NEAR(after[static_cast<size_t>(t)], 0.0, 1e-6) << t;
    EXPECT_NEAR(after[4], kEngineStep, 1e-4);
    EXPECT_NEAR(after[5], kEngineStep, 1e-4);

    // An active emergency takes multiplier × rate × dt per tick; completed, it goes without effects.
    float hull = m.In(0, [&] { return m.Ship(0)->ShipHealth.Get(); });
    std::uint16_t fire = m.Create("tasks/HullFire.task.json");
    m.c.Step(60);
    EXPECT_NEAR(m.In(0, [&] { return m.Ship(0)->ShipHealth.Get(); }), hull - 1.0f, 0.05f);
    m.In(0, [&] { m.Tasks()->CompleteTask(fire); });
    m.c.Step(2);
    EXPECT_EQ(m.In(0, [&] { return m.Tasks()->GetTask(fire).TaskState; }), TaskState::Completed_WaitingResolve);
}

TEST(PlayLoop, AFailedTaskAppliesItsPenaltiesThroughItsStationOnce) {
    LoopPeers m(1);
    m.NoUrgentTasks();
    std::uint16_t sort = m.Create("tasks/SortCargo.task.json");
    ASSERT_NE(sort, 0);
    auto station = m.In(0, [&]() -> Core::IInteractable* {
        const TaskProgress t = m.Tasks()->GetTask(sort);
        if (t.AssignedInteractables.Count() != 1) return nullptr;
        auto* object = m.Net(0)->FindObject(t.AssignedInteractables[0]);
        return object ? object->GetComponent<Core::IInteractable>() : nullptr;
    });
    ASSERT_NE(station, nullptr) << "the task sits on a free station";
    auto hull = [&] { return m.In(0, [&] { return m.Ship(0)->ShipHealth.Get(); }); };
    const float start = hull();
    m.c.Step(2);
    EXPECT_FLOAT_EQ(hull(), start) << "it has no start effects";
    m.In(0, [&] { m.Tasks()->FailTask(sort); });
    m.c.Step(3);
    const float hit = hull();
    EXPECT_LT(hit, start) << "its failure rattles the hull through the station";
    m.c.Step(30);
    EXPECT_FLOAT_EQ(hull(), hit) << "once";
    EXPECT_TRUE(m.c.log.Contains(LogType::Log, "Triggering Start Side Effect for task TaskProgress(Id="));
}

TEST(PlayLoop, UrgentTasksComeAtDrawnIntervalsAndASinglePlayerTaskGoesToOnePlayer) {
    LoopPeers m(2);
    auto fireNow = [&] {
        m.In(0, [&] { m.Play(0)->nextEmergentTaskTimer = TickTimer::CreateFromTicks(m.Net(0), 1); });
        m.c.Step(2);
    };
    // The urgent deck deals an emergency (a team task)...
    std::vector<TaskProgress> fires;
    for (int i = 0; i < 12 && fires.empty(); ++i) {
        fireNow();
        fires = m.ActiveOf(TaskCategory::Emergency);
    }
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_TRUE(fires[0].AssignedPlayers.IsEmpty());
    // ... and the next interval: (min, max − scale × players) × g, g = 1 + 0.3 (0.5 − f).
    float f = static_cast<float>(m.In(0, [&] { return m.Ship(0)->GetDistanceToDestinationPercent(); }));
    float g = 1 + 0.3f * (0.5f - f);
    auto remaining = m.In(0, [&] { return m.Play(0)->nextEmergentTaskTimer.Get().RemainingTime(m.Net(0)); });
    ASSERT_TRUE(remaining);
    EXPECT_GE(*remaining, (40 - 4) * g - 3 * kTick);
    EXPECT_LE(*remaining, (70 - 4) * g + kTick);

    // A single-player task goes to exactly one crew member. The deck draws at random, so deal
    // until its single-player task comes (it holds six entries).
    std::vector<TaskProgress> single;
    for (int i = 0; i < 12 && single.empty(); ++i) {
        fireNow();
        single = m.ActiveOf(TaskCategory::EmergentTask);
    }
    ASSERT_EQ(single.size(), 1u);
    ASSERT_EQ(single[0].AssignedPlayers.Count(), 1);
    EXPECT_TRUE(single[0].AssignedPlayers[0].IsRealPlayer());

    // Intervals that the player scale drives below a tick are floored at one tick and reported;
    // a repair scale of 0 (while stalled) counts as 1.
    auto& rows = m.Manifest().UrgentTaskIntervalSettings;
    Restore keep(rows);
    for (auto& row : rows) {
        row.MinUrgentTaskInterval = row.MaxUrgentTaskInterval = 1;
        row.UrgentTaskRepairScale = 0;
    }
    // The deals above may have drawn the reactor's repair already.
    if (m.ActiveOf(TaskCategory::MajorRepair).empty()) {
        ASSERT_NE(m.Create("tasks/ReactorRepair.task.json"), 0);
    }
    m.c.Step(2);
    ASSERT_TRUE(m.In(0, [&] { return m.Play(0)->IsShipStalled(); }));
    fireNow();
    EXPECT_TRUE(m.c.log.Contains(LogType::Error, "CONTENT BUG!!!!: urgent task interval"));
    auto ticks = m.In(0, [&] { return m.Play(0)->nextEmergentTaskTimer.Get().RemainingTicks(m.Net(0)); });
    ASSERT_TRUE(ticks);
    EXPECT_LE(*ticks, 1);
    EXPECT_TRUE(m.In(0, [&] { return m.Play(0)->nextEmergentTaskTimer.Get().IsRunning(); }));
}

TEST(PlayLoop, TheLandingWinsAndEndsTheTasksEveryPeerSeesItsCountdown) {
    LoopPeers m(2);
    m.NoUrgentTasks();
    m.In(0, [&] { m.Ship(0)->DistanceTraveled = 6000.0 - 0.05; });
    m.c.Step(3);
    EXPECT_TRUE(m.In(0, [&] { return m.Play(0)->HasLandingStarted(); }));
    EXPECT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return m.Play(1)->HasLandingStarted(); }); }, 60)) << "replicated";
    EXPECT_EQ(m.In(1, [&] { return m.Play(1)->GetCountdownSeconds(); }), 30);
    EXPECT_TRUE(m.ActiveOf(TaskCategory::MissionTask).empty()) << "every task was completed";
    // During the landing nothing counts as active: a new mission task is removed at once.
    std::uint16_t late = m.Create("tasks/SortCargo.task.json");
    m.c.Step(2);
    EXPECT_TRUE(m.In(0, [&] {
        const TaskProgress t = m.Tasks()->GetTask(late);
        return !t.IsValid() || t.TaskState == TaskState::WaitingResolve;
    })) << "removed with a cleared timer";
    // A destroyed hull in the last tick does not turn the landing into a loss.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(0, [&] { return m.Play(0)->LandingTimer.Get().RemainingTicks(m.Net(0)); }) ==
                                           std::optional<int>(1); },
                              60 * 31));
    m.In(0, [&] { m.Ship(0)->DamageShip(1000); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Active(1) == 2; }, 30));
    // The result is the crew's: the client reads the win as it enters the passage, and takes
    // the winners' places.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(m.In(i, [&] { return Orvane::Mission::MatchMachine(m.Manager(i))->IsCrewWin(); })) << i;
        EXPECT_TRUE(m.In(i, [&] {
            GameManager* gm = m.Manager(i);
            return gm->winMapData.Get() && gm->GetCurrentMapData() == gm->winMapData.Get();
        })) << i;
    }
    EXPECT_NEAR(m.In(0, [&] { return m.Ship(0)->TotalTravelTime.Get(); }), 30.0f, 1.0f);
}

TEST(PlayLoop, ADestroyedHullOrACrewDownedLongerThanThreeSecondsInAllFailsTheMission) {
    {
        LoopPeers m(1);
        m.NoUrgentTasks();
        const auto dealt = m.ActiveOf(TaskCategory::MissionTask);
        ASSERT_FALSE(dealt.empty());
        m.In(0, [&] { m.Ship(0)->DamageShip(1000); });
        ASSERT_TRUE(m.c.StepUntil([&] { return m.Active(0) == 2; }, 30));
        EXPECT_FALSE(m.In(0, [&] { return Orvane::Mission::MatchMachine(m.Manager(0))->IsCrewWin(); }));
        // Marked with a cleared timer, the scheduler's next tick removes them, none completed.
        for (const auto& t : dealt)
            EXPECT_FALSE(m.In(0, [&] { return m.Tasks()->DoesTaskExist(t.TaskId); })) << t.ToString();
        EXPECT_EQ(m.In(0, [&] { return m.Tasks()->NumMissionTasksCompleted(); }), 0);
    }
    {
        LoopPeers m(2);
        m.NoUrgentTasks();
        // The master downs apes with a full stamina hit and revives them itself; each ape's
        // own client applies it, and the master hears the downs only through replication.
        auto down = [&](int count) {
            m.In(0, [&] {
                auto& players = PlayerSystem::Instance()->ActivePlayers();
                for (size_t i = 0; i < players.size(); ++i) {
                    Orvane::Player::PlayerVitalsController* vitals = players[i]->VitalsController.Get();
                    if (static_cast<int>(i) < count && !vitals->Downed.Get()) vitals->Rpc_SubstractStamina(1.0f);
                    if (static_cast<int>(i) >= count && vitals->Downed.Get())
                        vitals->Rpc_HealDowned(vitals->Runner()->LocalPlayer());
                }
            });
            ASSERT_TRUE(m.c.StepUntil(
                [&] {
                    return m.In(0, [&] {
                        int downed = 0;
                        for (const auto& p : PlayerSystem::Instance()->ActivePlayers()) downed += p->IsDowned();
                        return downed == count;
                    });
                },
                120));
        };
        down(2);
        m.c.Step(120);
        down(1);
        m.c.Step(120);
        EXPECT_EQ(m.Active(0), 1) << "one standing player keeps the mission going";
        down(2);
        m.c.Step(40);
        EXPECT_EQ(m.Active(0), 1) << "about 2.7 s in all, with the replication of each change";
        ASSERT_TRUE(m.c.StepUntil([&] { return m.Active(1) == 2; }, 30)) << "the downed time adds up";
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(m.In(i, [&] { return Orvane::Mission::MatchMachine(m.Manager(i))->IsCrewWin(); })) << i;
            EXPECT_TRUE(m.In(i, [&] { return m.Manager(i)->GetCurrentMapData() == m.Manager(i)->loseMapData.Get(); })) << i;
        }
    }
}

// A client keeps no task list of its own: it reads the master's. Its music hears an emergency,
// and when it becomes the master client the mission's end reports the tasks completed before.
TEST(PlayLoop, AClientHearsTheMastersEmergencyAndAsTheNewMasterReportsTheTasksCompleted) {
    LoopPeers m(2);
    m.NoUrgentTasks();
    Audio::GameMusicController* music = m.In(1, [&] {
        engine::audio::AudioSystem::Of(engine::World::Require());
        auto* manifest = engine::Asset::CreateInstance<KestrumGames::Audio::AudioEventManifest>();
        auto* go = engine::GameObject::Create("Audio", false);
        go->AddComponent<KestrumGames::Audio::AudioManager>()->audioEventManifest = manifest;
        go->SetActive(true);
        auto* holder = engine::GameObject::Create("Music", false);
        auto* controller = holder->AddComponent<Audio::GameMusicController>();
        std::uint64_t id = 1;
        for (auto state : {Audio::MusicStateId::Pregame, Audio::MusicStateId::Gameplay, Audio::MusicStateId::Emergency}) {
            auto* e = engine::Asset::CreateInstance<KestrumGames::Audio::EventTypes::SustainedAudioEvent>();
            e->eventId = id++;
            e->audioSourceConfigs.resize(3);
            manifest->events.emplace_back(e);
            Audio::MusicState s;
            s.id = state;
            s.musicEvent = e;
            controller->musicStates.push_back(s);
        }
        manifest->Rebuild();
        holder->SetActive(true);
        return controller;
    });
    auto current = [&] {
        return m.In(1, [&] { return music->currentMusicState ? music->currentMusicState->id : Audio::MusicStateId::Off; });
    };
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return music->isInitialized; }); }, 120));
    ASSERT_NE(current(), Audio::MusicStateId::Emergency);
    ASSERT_NE(m.Create("tasks/HullFire.task.json"), 0);
    EXPECT_TRUE(m.c.StepUntil([&] { return current() == Audio::MusicStateId::Emergency; }, 60)) << "the client hears it";

    // One mission task completed under the first master; then that master leaves.
    auto mission = m.ActiveOf(TaskCategory::MissionTask);
    ASSERT_FALSE(mission.empty());
    m.In(0, [&] { m.Tasks()->CompleteTask(mission[0].TaskId); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [] { return TaskSystem::Instance()->NumMissionTasksCompleted(); }) == 1; }, 60));
    m.In(0, [&] { (void)m.Net(0)->Shutdown(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return m.Net(1)->IsSharedModeMasterClient(); }); }, 120));
    m.c.Step(5);
    m.In(1, [&] { m.Ship(1)->DamageShip(1000); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Active(1) == 2; }, 60));
    const auto* e = m.LastEvent(1, "mission.fail");
    ASSERT_NE(e, nullptr);
    // The first master's completion carries over; a tool task may also have met its goal for
    // the lone player left, whichever the deck dealt.
    const int completed = m.In(1, [] { return TaskSystem::Instance()->NumMissionTasksCompleted(); });
    EXPECT_GE(completed, 1);
    EXPECT_EQ(e->parameters[1], (std::pair<std::string, std::string>{"tasks_completed", std::to_string(completed)}));
    EXPECT_EQ(e->parameters[2], (std::pair<std::string, std::string>{"emergencies_occurred", "1"}));
}

// A task of a cooldown group given to a player starts that player's cooldown on its own client,
// so the player is passed over for the next task of the group.
TEST(PlayLoop, GivingAPlayerATaskOfACooldownGroupStartsItsCooldown) {
    LoopPeers m(2);
    m.NoUrgentTasks();
    const PlayerRef client = m.In(1, [&] { return m.Net(1)->LocalPlayer(); });
    BaseTaskSO* config = m.In(0, [] { return engine::AssetDatabase::Load<BaseTaskSO>("tasks/FeedTheCaptain.task.json"); });
    Restore keep(config->CooldownGroup);
    config->CooldownGroup = TaskCooldownGroup::Poop;
    auto canHave = [&] {
        return m.In(1, [&] { return PlayerSystem::Instance()->GetPlayer(client)->CanHaveTask(config); });
    };
    ASSERT_TRUE(canHave());
    m.In(0, [&] {
        auto stations = Interactable::InteractablesManager::CreateInteractablesListOrEmpty();
        TaskProgress made = m.Tasks()->CreateNewTask(config, 30, stations);
        ASSERT_TRUE(made.IsValid());
        m.Tasks()->LimitTaskVisibility(config, made.TaskId, std::span<const PlayerRef>(&client, 1));
    });
    EXPECT_TRUE(m.c.StepUntil([&] { return !canHave(); }, 60));
}

} // namespace

// The master's scheduler tells each assigned player's own statistics about its tasks.
TEST(PlayLoop, TheAssignedPlayersOwnStatisticsHearOfTheirTasks) {
    LoopPeers m(2);
    m.NoUrgentTasks();
    Orvane::Mission::LocalPlayerStatsTracker* stats[2] = {};
    for (int i = 0; i < 2; ++i)
        stats[i] = m.In(i, [] {
            // Counts from here on, in place of the map's own tracker (which heard the first tasks).
            if (auto* mapOwn = Orvane::Mission::LocalPlayerStatsTracker::Instance()) engine::Object::DestroyImmediate(mapOwn);
            return engine::GameObject::Create("Stats")->AddComponent<Orvane::Mission::LocalPlayerStatsTracker>();
        });
    const engine::net::PlayerRef client = m.In(1, [&] { return m.Net(1)->LocalPlayer(); });
    const engine::net::PlayerRef host = m.In(0, [&] { return m.Net(0)->LocalPlayer(); });
    auto ofPlayer = [&](engine::net::PlayerRef player) {
        for (const auto& t : m.ActiveOf(TaskCategory::MissionTask))
            if (t.AssignedPlayers.Count() == 1 && t.AssignedPlayers[0] == player) return t;
        return TaskProgress{};
    };
    const TaskProgress completed = ofPlayer(client);
    ASSERT_TRUE(completed.IsValid());
    // Each peer loads its own content: the client's entry is its own asset of that name.
    const std::string config = m.In(0, [&] { return completed.TaskConfig()->name(); });
    m.In(0, [&] { m.Tasks()->CompleteTask(completed.TaskId); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return stats[1]->TimesCompletedAnyMissionTask; }) == 1; }, 60));
    EXPECT_EQ(m.In(1, [&] {
        std::uint32_t n = 0;
        for (const auto& [task, times] : stats[1]->TimesCompletedSpecificTaskSo) n += task->name() == config ? times : 0;
        return n;
    }), 1u);
    EXPECT_EQ(m.In(0, [&] { return stats[0]->TimesCompletedAnyMissionTask; }), 0) << "the host was not assigned";

    // Assigning the client to another task counts on its side; removing the host's own active
    // task takes an assignment back on the host (an entry it never had stays absent).
    const TaskProgress hosts = ofPlayer(host);
    ASSERT_TRUE(hosts.IsValid());
    m.In(0, [&] { m.Tasks()->AssignPlayerToTask(hosts.TaskId, client); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return stats[1]->TimesAssignedAnyMissionTask; }) == 1; }, 60));
    m.In(0, [&] { m.Tasks()->RemoveTask(hosts.TaskId); });
    EXPECT_EQ(m.In(0, [&] { return stats[0]->TimesAssignedAnyMissionTask; }), -1) << "the master's own ape hears at once";
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return stats[1]->TimesAssignedAnyMissionTask; }) == 0; }, 60));
}
