// The consoles as authored in content: each prefab spawns on every peer with its station wired
// to its own configuration and controls, the manifest and the decks deal their tasks, and the
// authored emergency stop plays through the scheduler; on the ship, the shield button heats its
// room and two players work two fluid valves at once.
#include "tests/game/stations/ConsoleFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "game/stations/consoles/AlignImageTaskComponent.h"
#include "game/stations/consoles/ButtonStations.h"
#include "game/stations/consoles/FluidBalanceTaskComponent.h"
#include "game/stations/consoles/OxygenSaturationTaskComponent.h"
#include "game/stations/consoles/RadioSignalTaskComponent.h"
#include "game/stations/consoles/ThrustersTaskComponent.h"
#include "game/mission/TaskDecks.h"
#include "game/setup/GameSetup.h"
#include "game/ship/RoomEnvironmentProcessor.h"
#include "tests/support/game/SessionPeers.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace console_test;
using namespace Orvane::Interactable;
using namespace Orvane::Stations;

namespace {

// Spawns authored consoles by path on peer 0 and inspects the copies that reach the other peers,
// then looks at the deck files and plays whole sessions on the ship. ExpectAuthored carries the
// console checks: it loads a prefab, spawns it, hands the station of peers 0 and 2 to the caller's
// check, and despawns it before the next one. The ship tests drive a station through a
// ScriptedInput given to it by pointer, wait for the host to grant focus, and only then press or
// push. State is per peer, so lookups go through In(peer, ...) and a StepUntil stands between a
// change on one peer and its check on another.
template <class Station, class Config>
void ExpectAuthored(ConsoleCrew& crew, const std::string& path, const std::function<void(Station&)>& check) {
    testkit::ScopedPrefab prefab(path);
    const bool loads = crew.c.In(0, [&] { return engine::AssetDatabase::LoadPrefab(path) != nullptr; });
    // The lambda that joins the logged errors runs only on failure, because gtest evaluates the
    // streamed part of an assertion only then. The assertion returns from this helper alone, so
    // the calling test goes on to its next console.
    ASSERT_TRUE(loads) << path << ": " << [&] {
        std::string all;
        for (const auto& m : crew.c.log.Messages(engine::LogType::Error)) all += m + "\n";
        return all;
    }();
    NetworkId id = crew.Spawn(0, prefab);
    for (int peer : {0, 2})
        crew.c.In(peer, [&] {
            // A null station ends only this lambda, so the other peer is still checked and the
            // despawn below still happens.
            Station* s = crew.At<Station>(peer, id);
            ASSERT_NE(s, nullptr) << path;
            // The cast gives null both for a missing configuration and for one of another
            // station's type, so this one check covers both mistakes.
            EXPECT_NE(dynamic_cast<Config*>(s->GetTaskConfig()), nullptr) << path << " has its own configuration";
            EXPECT_TRUE(s->RoomSO.IsSet()) << path << " stands in a room";
            check(*s);
        });
    // The console is removed and the removal given three steps to spread, so that the next call in
    // the same crew does not find this station still standing.
    crew.c.In(0, [&] { crew.c.Runner(0)->Despawn(crew.c.Runner(0)->FindObject(id)); });
    crew.c.Step(3);
}

// Whether some run of pours (each all that fits, through one of the three valves, either way)
// leaves the puzzle's goal in vat B.
bool PuzzleCanBeSolved(const Orvane::Stations::FluidBalanceTaskSO::PuzzleDefinition& puzzle, int capacity) {
    // The pairs are vat indices in the order A-B, B-C, A-C, the same order as switchesAB_BC_AC.
    constexpr int kEnds[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    // One vector serves as both the queue and the record of visited states. The starting state is
    // the first one examined, so a puzzle that begins with its goal in B counts as solved without
    // a pour. The search ends because pours between vats filled within 0 to capacity keep the
    // total and the limits, which leaves finitely many states.
    std::vector<std::array<int, 3>> seen{{puzzle.startA, puzzle.startB, puzzle.startC}};
    // The loop goes by index and rereads the size because push_back below lengthens the vector and
    // may move its storage, which would invalidate iterators.
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i][1] == puzzle.goalB) return true;
        for (const auto& ends : kEnds)
            for (int way = 0; way < 2; ++way) {
                // A copy is needed: the remaining pours must start from the same state, and a
                // reference into the vector would dangle after push_back.
                auto vats = seen[i];
                const int from = ends[way], to = ends[1 - way];
                // A pour is limited by what the source holds and by the room left in the target.
                // With 3 in the source, 4 in the target and a capacity of 5, min(3, 5 - 4) moves
                // 1.
                const int moved = std::min(vats[from], capacity - vats[to]);
                vats[from] -= moved;
                vats[to] += moved;
                // A pour that moves nothing gives back the state it came from, which is already in
                // the list and so is dropped here.
                if (std::find(seen.begin(), seen.end(), vats) == seen.end()) seen.push_back(vats);
            }
    }
    // The queue has run dry, so every state that pours can reach has been looked at.
    return false;
}

// The authored lamps show through their bindings: shown below the stage count, hidden beyond
// it, a lit cube on while completed.
void ExpectLampsLight(const std::vector<engine::Ref<TaskStageResult>>& lamps, const std::string& what) {
    SCOPED_TRACE(what);
    // This has to be fatal, since the code below indexes lamps 0 to 2.
    ASSERT_EQ(lamps.size(), 3u);
    // A lamp without a child named Lit counts as unlit, so a wrongly built lamp fails the check
    // for a completed stage instead of crashing the test.
    auto lit = [](const TaskStageResult* lamp) {
        const engine::Transform* cube = lamp->transform()->Find("Lit");
        return cube && cube->gameObject()->activeSelf();
    };
    // Two stages with one completed put the three lamps in three different states: lit, shown but
    // dark, and hidden.
    ShowStageLamps(lamps, 2, 1);
    EXPECT_TRUE(lit(lamps[0].Get()));
    EXPECT_FALSE(lit(lamps[1].Get()));
    EXPECT_TRUE(lamps[1]->gameObject()->activeSelf());
    EXPECT_FALSE(lamps[2]->gameObject()->activeSelf()) << "beyond the stages";
    // Going to three of three also proves that the lamp hidden by the previous call comes back.
    ShowStageLamps(lamps, 3, 3);
    for (const auto& lamp : lamps) EXPECT_TRUE(lamp->gameObject()->activeSelf() && lit(lamp.Get()));
}

} // namespace

TEST(ConsoleContent, EveryAuthoredConsoleSpawnsWiredToItsConfigurationAndControls) {
    ConsoleCrew crew;
    // Both template arguments are spelled out because a lambda cannot be deduced as a
    // std::function parameter. Naming the station type lets the generic lambda convert and gives s
    // its concrete type.
    ExpectAuthored<ThrustersTaskComponent, Orvane::Stations::ThrustersTaskSO>(crew, "prefabs/consoles/ThrustersConsole.prefab.json", [](auto& s) {
        EXPECT_TRUE(s.ThrottleTransform.IsSet() && s.ThrottleCollider.IsSet() && s.FillTransform.IsSet());
        EXPECT_EQ(s.Config()->Stages.size(), 3u);
        ExpectLampsLight(s.StageResults, "thrusters");
    });
    ExpectAuthored<OxygenSaturationTaskComponent, Orvane::Stations::OxygenSaturationTaskSO>(crew, "prefabs/consoles/OxygenConsole.prefab.json", [](auto& s) {
        EXPECT_TRUE(s.Wheel.IsSet() && s.PurgeButton.IsSet() && s.BallTransform.IsSet());
        EXPECT_EQ(s.Config()->Stages.size(), 3u);
        ExpectLampsLight(s.StageResults, "oxygen");
    });
    ExpectAuthored<RadioSignalTaskComponent, Orvane::Stations::RadioSignalTaskSO>(crew, "prefabs/consoles/RadioConsole.prefab.json", [](auto& s) {
        EXPECT_EQ(s.Sliders.size(), 3u);
        EXPECT_TRUE(s.SolutionLine.IsSet() && s.InputLine.IsSet() && s.MaskTransform.IsSet());
        ExpectLampsLight(s.StageResults, "radio");
    });
    ExpectAuthored<AlignImageTaskComponent, AlignImageSignalTaskSO>(crew, "prefabs/consoles/AlignImageConsole.prefab.json", [](auto& s) {
        EXPECT_EQ(s.sliders.size(), 3u);
        EXPECT_TRUE(s.solutionImage.IsSet() && s.inputImage.IsSet() && s.successImage.IsSet());
        ExpectLampsLight(s.stageResults, "align image");
    });
    ExpectAuthored<FluidBalanceTaskComponent, Orvane::Stations::FluidBalanceTaskSO>(crew, "prefabs/consoles/FluidBalanceConsole.prefab.json", [](auto& s) {
        // The reference is tested first, so that an unset valve fails the expectation before
        // IsWired is called through it.
        for (auto& valve : s.switchesAB_BC_AC) EXPECT_TRUE(valve.IsSet() && valve->IsWired());
        EXPECT_EQ(s.Config()->Puzzles.size(), 4u);
        // Puzzles are tried at the capacity of the spawned station, because a goal can be
        // reachable at one capacity and not at another. From 2, 2, 0 a goal of 4 takes one pour of
        // A into B at capacity 5, but at capacity 3 vat B can never hold it.
        for (size_t i = 0; i < s.Config()->Puzzles.size(); ++i)
            EXPECT_TRUE(PuzzleCanBeSolved(s.Config()->Puzzles[i], s.Capacity())) << "puzzle " << i << " leaves vat B short of its goal";
    });
    ExpectAuthored<HoldButtonTaskComponent, Orvane::Stations::HoldButtonTaskSO>(crew, "prefabs/consoles/ShieldButton.prefab.json", [](auto& s) {
        EXPECT_TRUE(s.chargeButton.IsSet());
        EXPECT_GT(s.ChargeTimeInSeconds(), 0.0f);
    });
    EXPECT_FALSE(crew.c.log.Contains(engine::LogType::Error, "CONTENT BUG"));
    // The log covers all the consoles spawned above. Errors that mention neither folder are let
    // through, so this test fails only for console and task content.
    for (const auto& m : crew.c.log.Messages(engine::LogType::Error))
        EXPECT_TRUE(m.find("consoles/") == std::string::npos && m.find("tasks/") == std::string::npos)
            << "the authored consoles and their tasks load cleanly: " << m;
}

TEST(ConsoleContent, TheManifestListsEveryConsoleTaskAndTheDecksDealThem) {
    engine::World world;
    engine::World::Scope scope(world);
    Orvane::Setup::RegisterGameTypes();
    auto* manifest = engine::AssetDatabase::Load<TaskManifestSO>("tasks/TaskManifest.json");
    auto* missions = engine::AssetDatabase::Load<TaskDeckSO>("tasks/MissionDeck.json");
    auto* urgent = engine::AssetDatabase::Load<TaskDeckSO>("tasks/UrgentDeck.json");
    ASSERT_TRUE(manifest && missions && urgent);
    // Entries are compared by pointer, so this relies on Load giving the same object for a path
    // that a deck already refers to.
    auto dealt = [](TaskDeckSO* deck, BaseTaskSO* task) {
        for (const auto& e : deck->Entries)
            if (e.Task.Get() == task) return true;
        return false;
    };
    // Every console task is a mission task: the mission deck deals it, the urgent deck never.
    const std::pair<const char*, bool> tasks[] = {
        {"tasks/AlignThrusters.task.json", true}, {"tasks/BalanceOxygen.task.json", true}, {"tasks/TuneRadio.task.json", true},
        {"tasks/BalanceFluids.task.json", true},  {"tasks/AlignSensorImage.task.json", true},
        {"tasks/EmergencyStop.task.json", true},  {"tasks/ChargeShields.task.json", true},
    };
    for (const auto& [path, dealtByMissions] : tasks) {
        auto* task = engine::AssetDatabase::Load<BaseTaskSO>(path);
        // Null is ruled out before the lookups, because a null task would match a deck entry whose
        // reference yields null.
        ASSERT_NE(task, nullptr) << path;
        EXPECT_NE(manifest->GetIndex(task), TaskManifestSO::NotListed) << path;
        EXPECT_EQ(dealt(missions, task), dealtByMissions) << path;
        EXPECT_FALSE(dealt(urgent, task)) << path;
    }
}

TEST(ConsoleContent, TheAuthoredEmergencyStopSolvesItsTaskThroughTheScheduler) {
    ConsoleCrew crew;
    std::vector<BaseTaskSO*> stop;
    // The task goes into the manifest of every peer, not just the host's, so that the peers agree
    // on the list. The vector keeps the pointers by peer index, and Deal below takes peer 0's.
    for (int i = 0; i < crew.c.Count(); ++i)
        stop.push_back(crew.c.In(i, [&] {
            auto* t = engine::AssetDatabase::Load<BaseTaskSO>("tasks/EmergencyStop.task.json");
            crew.content.at(static_cast<size_t>(i)).manifest->Tasks.push_back(t);
            return t;
        }));
    testkit::ScopedPrefab prefab("prefabs/consoles/EmergencyStop.prefab.json");
    NetworkId id = crew.Spawn(0, prefab);
    // The station is scripted before peer 1 uses it, so that the submit set below is what it reads
    // as that player's input.
    crew.Script<EmergencyStopTaskComponent>(id);
    const std::uint16_t task = crew.Deal<EmergencyStopTaskComponent>(id, stop[0]);
    crew.Use<EmergencyStopTaskComponent>(1, id);
    crew.input[1].submit = true;
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }, 120));
    // Solving the task must also release the player, who pressed nothing to leave.
    EXPECT_EQ(crew.Using(1), nullptr);
}

TEST(ConsoleContent, OnTheShipTheShieldButtonHeatsTheCargoBayWhileChargedAndBlamesWhoPushedIt) {
    session_test::Peers p(2);
    ASSERT_TRUE(p.HostAndJoin(2));
    // The session is ready for the client only when its own copy of the station exists. Waiting
    // for exactly one also makes the front() calls below valid and unambiguous.
    ASSERT_TRUE(p.c.StepUntil([&] {
        return p.In(1, [] { return engine::FindObjectsOfType<HoldButtonTaskComponent>().size() == 1; });
    }, 600));
    auto shield = [&](int i) { return p.In(i, [] { return engine::FindObjectsOfType<HoldButtonTaskComponent>().front(); }); };
    // The explicit cast gives both return statements the same type, which return type deduction in
    // a lambda requires; a bare nullptr would not compile.
    auto cargo = [&](int i) {
        return p.In(i, [] {
            for (auto* room : engine::FindObjectsOfType<Orvane::Map::RoomEnvironmentProcessor>())
                if (room->RoomSO && room->RoomSO->name() == "Cargo") return room;
            return static_cast<Orvane::Map::RoomEnvironmentProcessor*>(nullptr);
        });
    };
    ASSERT_NE(cargo(0), nullptr);
    // The interaction below is made with the hands of the client's local player, who may appear
    // later than the station does.
    ASSERT_TRUE(p.c.StepUntil([&] {
        return p.In(1, [] { return ::Player::PlayerController::Local() != nullptr; });
    }, 600));
    ScriptedInput input;
    // The station receives a pointer to input, so later changes to input.submit reach it without
    // another call.
    p.In(1, [&] {
        shield(1)->SetTaskInput(&input);
        shield(1)->Interact(Orvane::Interactable::PlayerInteractController::Of(::Player::PlayerController::Local()));
    });
    const engine::net::PlayerRef client = p.Net(1)->LocalPlayer();
    // The press waits until the host records the client as the focus player, since focus is
    // granted there and not at the moment of Interact.
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [&] { return shield(0)->FocusPlayer.Get(); }) == client; }));
    input.submit = true;
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [&] { return cargo(0)->TemperatureValue.Get(); }) == 5; }))
        << "charging heats the room";
    // The list must hold the client alone: the host runs the room but did not push the button.
    p.In(0, [&] {
        EXPECT_EQ(cargo(0)->PlayersResponsibleForHighTemperature.ToVector(), (std::vector<engine::net::PlayerRef>{client}));
    });
    input.submit = false;
    // The exact comparison with 0 needs the charge to stop at 0 and not merely come close to it.
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(1, [&] { return shield(1)->CurrentChargeTime.Get(); }) == 0.0f; }, 60 * 6));
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [&] { return cargo(0)->TemperatureValue.Get(); }) == 0; }))
        << "an empty charge undoes it";
    // The blame has to go together with the heat, or the client would be held responsible for a
    // room back at 0.
    p.In(0, [&] { EXPECT_TRUE(cargo(0)->PlayersResponsibleForHighTemperature.ToVector().empty()); });
}

TEST(ConsoleContent, OnTheShipTwoPlayersTurnTwoFluidValvesAtOnceAndThePoursKeepEveryUnit) {
    session_test::Peers p(3);
    ASSERT_TRUE(p.HostAndJoin(3));
    // Gives null unless the peer has exactly one fluid console, so the waits below also cover a
    // ship that is still arriving.
    auto console = [&](int i) {
        return p.In(i, [] {
            auto all = engine::FindObjectsOfType<FluidBalanceTaskComponent>();
            return all.size() == 1 ? all.front() : nullptr;
        });
    };
    for (int i : {1, 2})
        ASSERT_TRUE(p.c.StepUntil([&] {
            return console(i) != nullptr && p.In(i, [] { return ::Player::PlayerController::Local() != nullptr; });
        }, 600)) << i;
    // Dereferences the console unchecked, so it may be called only after the waits above. Index 0
    // is A-B, 1 is B-C and 2 is A-C.
    auto valve = [&](int i, int v) { return p.In(i, [&] { return console(i)->switchesAB_BC_AC[static_cast<size_t>(v)].Get(); }); };
    // Each valve is a networked object of its own, not a part of the console's.
    p.In(0, [&] {
        for (int v = 0; v < 3; ++v) {
            ASSERT_NE(valve(0, v), nullptr);
            EXPECT_NE(valve(0, v)->Object(), console(0)->Object()) << v;
        }
    });
    // Vats A 3, B 0, C 2 of 5, written on the console's owner.
    p.In(0, [&] {
        console(0)->VatA = 3;
        console(0)->VatB = 0;
        console(0)->VatC = 2;
    });
    auto vats = [&](int i) {
        return p.In(i, [&] { return std::array<int, 3>{console(i)->GetVat(0), console(i)->GetVat(1), console(i)->GetVat(2)}; });
    };
    // Peer 2 must see the written levels before it turns a valve, since a turn starts from what
    // the turning peer sees.
    ASSERT_TRUE(p.c.StepUntil([&] { return vats(2) == std::array<int, 3>{3, 0, 2}; }));

    // Peer 1 takes the A-B valve and peer 2 the A-C valve in the same tick: both are held at once.
    ScriptedInput input[3];
    // Indexed by peer: the host takes no valve, and -1 only fills its place.
    const int taken[3] = {-1, 0, 2};
    for (int i : {1, 2})
        p.In(i, [&] {
            valve(i, taken[i])->SetTaskInput(&input[i]);
            valve(i, taken[i])->Interact(Orvane::Interactable::PlayerInteractController::Of(::Player::PlayerController::Local()));
        });
    const engine::net::PlayerRef one = p.Net(1)->LocalPlayer(), two = p.Net(2)->LocalPlayer();
    // Both holders are read in one predicate, so the valves must be held at the same moment and
    // not one after the other.
    ASSERT_TRUE(p.c.StepUntil([&] {
        return p.In(0, [&] { return valve(0, 0)->FocusPlayer.Get() == one && valve(0, 2)->FocusPlayer.Get() == two; });
    })) << "two players on two valves";

    // Both turn right together: A pours into B and into C; every unit is kept.
    for (int i : {1, 2}) input[i].stick = Vector2(1, 0);
    ASSERT_TRUE(p.c.StepUntil([&] {
        return p.In(0, [&] { return valve(0, 0)->FocusPlayer.Get().IsNone() && valve(0, 2)->FocusPlayer.Get().IsNone(); });
    })) << "a committed turn lets go";
    for (int i : {1, 2}) input[i].stick = Vector2::zero;
    // Either pour may be applied first. A into B first gives 0, 3, 2; A into C first gives 0, 0,
    // 5. In both cases the second pour finds A empty, so the test asserts only what the two orders
    // share: A at 0, a total of 5 and equal levels on the peers.
    ASSERT_TRUE(p.c.StepUntil([&] { return vats(0)[0] == 0; })) << "A is emptied by the two pours";
    p.c.Step(10);
    for (int i = 0; i < 3; ++i) {
        const auto v = vats(i);
        EXPECT_EQ(v[0] + v[1] + v[2], 5) << i;
        EXPECT_EQ(v, vats(0)) << i;
        EXPECT_GE(v[1], 0);
        EXPECT_LE(v[2], 5);
    }
}
