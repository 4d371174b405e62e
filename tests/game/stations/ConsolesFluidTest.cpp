// The fluid balance station dealt a task by the scheduler; a second peer turns its valves with
// the stick. An empty source turns the valve but pours nothing; a full pour meets the goal once
// it has flowed. And the pour arithmetic, the valve's angles, and stations whose configuration
// cannot be played.
#include "tests/game/stations/ConsoleFixture.h"

#include "game/stations/consoles/AlignImageTaskComponent.h"
#include "game/stations/consoles/FluidBalanceTaskComponent.h"
#include "game/stations/consoles/OxygenSaturationTaskComponent.h"
#include "game/stations/consoles/RadioSignalTaskComponent.h"
#include "game/stations/consoles/ThrustersTaskComponent.h"

using namespace console_test;
using namespace Orvane::Interactable;
using namespace Orvane::Stations;
using Switch = FluidSwitchComponent::SwitchState;

namespace {

// Builds fluid stations with three valves on the peers of a crew and plays them by stick. A test
// spawns a prefab, points the valves at the scripted inputs with ScriptValves, deals a task and
// calls TurnRight, which takes a valve, waits for the host to grant it, and pushes until the turn
// commits. The committed turn makes the station move units between vats, and the tests read the
// levels back on other peers. The task assets exist once per peer, and the prefab builders pick
// the one that belongs to the peer being built.
struct FluidCrew : ConsoleCrew {
    std::vector<Orvane::Stations::FluidBalanceTaskSO*> fluid = AddTask<Orvane::Stations::FluidBalanceTaskSO>("Fluid", [](Orvane::Stations::FluidBalanceTaskSO& t) {
        // The values are the starts of A, B and C and then the goal for B, so a single full pour
        // of A into B solves it.
        t.Puzzles = {{3, 0, 0, 3}};
    });
    std::vector<Orvane::Stations::FluidBalanceTaskSO*> overfull = AddTask<Orvane::Stations::FluidBalanceTaskSO>("Overfull", [](Orvane::Stations::FluidBalanceTaskSO& t) {
        // With five units of capacity, 9 and 12 are too high, -2 is too low and 4 fits, so each
        // way of limiting a value is exercised once.
        t.Puzzles = {{9, -2, 4, 12}};
    });
    static void Build(engine::GameObject& g, Orvane::Stations::FluidBalanceTaskSO* config) {
        auto* task = g.AddComponent<FluidBalanceTaskComponent>();
        task->TaskConfig = config;
        task->maxUnits = 5;
        // At half a second a unit, a pour of three units flows for 1.5 seconds.
        task->secondsPerUnit = 0.5f;
        const char* names[] = {"ValveAB", "ValveBC", "ValveAC"};
        for (int i = 0; i < 3; ++i) {
            auto* v = Child(g, names[i]);
            v->AddComponent<AuthorityHandler>();
            auto* valve = v->AddComponent<FluidSwitchComponent>();
            valve->handleRotationTransform = Child(*v, "Handle")->transform();
            FocusCamera(*v, valve);
            // The slot decides which vats a valve joins, so the names above must stay in the order
            // AB, BC, AC.
            task->switchesAB_BC_AC[static_cast<size_t>(i)] = valve;
        }
    }
    // The builder reads Peer() when it runs, not when the crew is constructed, so every copy gets
    // its own peer's task asset.
    testkit::ScopedPrefab prefab{"test/Fluid", [this](engine::GameObject& go) {
                                     Station(go, [this](engine::GameObject& g) { Build(g, fluid.at(Peer())); });
                                 }};
    testkit::ScopedPrefab overfullPrefab{"test/Overfull", [this](engine::GameObject& go) {
                                             Station(go, [this](engine::GameObject& g) { Build(g, overfull.at(Peer())); });
                                         }};

    FluidBalanceTaskComponent* Task(int peer, NetworkId id) { return At<FluidBalanceTaskComponent>(peer, id); }
    // Assumes that the station already exists on this peer; there is no check for null.
    FluidSwitchComponent* Valve(int peer, NetworkId id, int i) {
        return Task(peer, id)->switchesAB_BC_AC[static_cast<size_t>(i)].Get();
    }
    // Call it after the spawn, when all peers have the station. The three valves of a peer share
    // one input, so the stick reaches whichever valve that peer is holding.
    void ScriptValves(NetworkId id) {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                for (int v = 0; v < 3; ++v) Valve(i, id, v)->SetTaskInput(&input[i]);
            });
    }
    std::array<int, 3> Vats(int peer, NetworkId id) {
        return c.In(peer, [&] { return std::array<int, 3>{Task(peer, id)->GetVat(0), Task(peer, id)->GetVat(1), Task(peer, id)->GetVat(2)}; });
    }
    // Peer `peer` takes valve `v` and pushes the stick to its right side.
    void TurnRight(int peer, NetworkId id, int v) {
        c.In(peer, [&] { Valve(peer, id, v)->Interact(Hands(peer)); });
        // The stick stays centred until the host sees this peer as the holder. The expectations
        // here are not fatal, so after a timeout the helper carries on and also centres the stick.
        EXPECT_TRUE(c.StepUntil([&] { return c.In(0, [&] { return Valve(0, id, v)->FocusPlayer.Get(); }) == Player(peer); }));
        input[peer].stick = Vector2(1, 0);
        EXPECT_TRUE(c.StepUntil([&] { return Using(peer) == nullptr; })) << "a committed turn lets go";
        // Centring matters for the next call, whose valve would otherwise be taken with the stick
        // already pushed aside.
        input[peer].stick = Vector2::zero;
    }
};

} // namespace

TEST(FluidBalance, AnEmptySourceTurnsButPoursNothingAndAFullPourMeetsTheGoalOnceItHasFlowed) {
    FluidCrew crew;
    NetworkId id = crew.Spawn(0, crew.prefab);
    crew.ScriptValves(id);
    std::vector<std::string> heard;
    // The events are heard on peer 2, the one that turns the valves, while the levels and the goal
    // are also read on peer 1, which only watches.
    crew.c.In(2, [&] {
        Hear(crew.Valve(2, id, 1)->onOriginTankEmpty, heard, "empty");
        Hear(crew.Valve(2, id, 0)->onOriginTankNotEmpty, heard, "poured");
    });
    const std::uint16_t task = crew.Deal<FluidBalanceTaskComponent>(id, crew.fluid[0]);
    EXPECT_EQ(crew.Vats(1, id), (std::array<int, 3>{3, 0, 0}));
    EXPECT_EQ(crew.c.In(1, [&] { return crew.Task(1, id)->GoalForB(); }), 3);

    crew.TurnRight(2, id, 1);  // B into C, but B is empty
    // Comparing the whole list also proves that no pour was announced.
    EXPECT_EQ(heard, (std::vector<std::string>{"empty"}));
    EXPECT_EQ(crew.Vats(2, id), (std::array<int, 3>{3, 0, 0}));
    crew.c.In(2, [&] {
        InteractFailureType f;
        // A turn that moves nothing still locks the valve, here for half a second. The reason in f
        // shows that the valve's own check refused, not some other condition.
        EXPECT_FALSE(crew.Valve(2, id, 1)->CanInteract(crew.Hands(2), f)) << "locked for one unit's time";
        EXPECT_EQ(f, InteractFailureType::CheckCanInteract);
    });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return crew.Valve(1, id, 1)->NetworkedSwitchState.Get(); }) == Switch::Neutral; }))
        << "it springs back once the lock ends";

    crew.TurnRight(2, id, 0);  // A into B
    // The vats take their final levels at once, before the flow has run its time: min(3, 5 - 0)
    // moves all three units. Completion is held back separately, as the next checks show.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Vats(1, id) == std::array<int, 3>{0, 3, 0}; }));
    EXPECT_EQ(CountOf(heard, "poured"), 1);
    crew.c.Step(30);
    EXPECT_FALSE(crew.TaskOver(task)) << "three units take a second and a half to flow";
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }, 60 * 3));
    // The bound task id returns to 0 on the other peers once the station has let go of its
    // finished task.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return crew.Task(1, id)->BoundTaskId(); }) == 0; }));
}

TEST(FluidBalance, TwoPoursInFlightNeverCreateOrLoseUnits) {
    FluidCrew crew;
    NetworkId id = crew.Spawn(0, crew.prefab);
    crew.Deal<FluidBalanceTaskComponent>(id, crew.fluid[0]);
    // Peer 2 pours A into B and must first be handed the station; meanwhile its holder, the
    // master, pours A into C at once.
    const int seen = crew.c.In(2, [&] { return crew.Task(2, id)->TransferAll(0, 1); });
    EXPECT_EQ(seen, 3) << "the turn's estimate is what peer 2 saw";
    crew.c.In(0, [&] { crew.Task(0, id)->TransferAll(0, 2); });
    // The master losing authority shows that the handover peer 2 asked for has happened.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(0, [&] { return crew.Task(0, id)->HasStateAuthority(); }) == false; }));
    crew.c.Step(10);
    // By the time of peer 2's pour A holds 0, so it moves nothing. Had the estimate of 3 been
    // applied as it stood, B would have gained three units that C already has, making six out of
    // three.
    for (int peer = 0; peer < 3; ++peer)
        EXPECT_EQ(crew.Vats(peer, id), (std::array<int, 3>{0, 0, 3})) << "peer " << peer << ": A was empty when peer 2 poured";
}

TEST(FluidBalance, APuzzleBeyondTheCapacityIsFilledToTheCapacity) {
    FluidCrew crew;
    NetworkId id = crew.Spawn(0, crew.overfullPrefab);
    crew.Deal<FluidBalanceTaskComponent>(id, crew.overfull[0]);
    EXPECT_EQ(crew.Vats(1, id), (std::array<int, 3>{5, 0, 4}));
    // A goal left at 12 could never be met by a vat that holds five.
    EXPECT_EQ(crew.c.In(1, [&] { return crew.Task(1, id)->GoalForB(); }), 5);
}

TEST(FluidBalance, PoursFillUpToTheCapacityAndValvesCommitNearASide) {
    struct Pour {
        int from, to, moved;
    };
    // The rows cover an empty target, a target with room for one unit, an empty source, a full
    // target, a move of the whole capacity and a negative source. The last must give 0, not a
    // backward pour.
    const Pour pours[] = {{3, 0, 3}, {3, 4, 1}, {0, 2, 0}, {2, 5, 0}, {5, 0, 5}, {-1, 0, 0}};
    for (const Pour& p : pours)
        EXPECT_EQ(FluidBalanceTaskComponent::Pourable(p.from, p.to, 5), p.moved) << p.from << " into " << p.to;

    struct Angle {
        float x, y, degrees;
    };
    // Angles are measured from stick up, with left positive and right negative, so down and to the
    // left is 90 + 45 = 135.
    const Angle angles[] = {{0, 1, 0}, {1, 0, -90}, {-1, 0, 90}, {0, -1, 180}, {-1, -1, 135}};
    for (const Angle& a : angles) EXPECT_NEAR(FluidSwitchComponent::HandleAngle(a.x, a.y), a.degrees, 1e-4) << a.x << "," << a.y;
    // The difference takes the short way round: plain subtraction would give -340 from 170 to
    // -170, while the turn across 180 is only 20. An exact half turn comes out as +180.
    EXPECT_FLOAT_EQ(FluidSwitchComponent::DeltaAngle(170, -170), 20);
    EXPECT_FLOAT_EQ(FluidSwitchComponent::DeltaAngle(-170, 170), -20);
    EXPECT_FLOAT_EQ(FluidSwitchComponent::DeltaAngle(0, 180), 180);
}

namespace {

// Stations whose configuration lists nothing to play.
struct EmptyCrew : ConsoleCrew {
    // The callbacks leave the new assets as they are, so their lists of stages or puzzles stay
    // empty.
    std::vector<Orvane::Stations::ThrustersTaskSO*> thrusters = AddTask<Orvane::Stations::ThrustersTaskSO>("EmptyThrusters", [](Orvane::Stations::ThrustersTaskSO&) {});
    std::vector<Orvane::Stations::OxygenSaturationTaskSO*> oxygen = AddTask<Orvane::Stations::OxygenSaturationTaskSO>("EmptyOxygen", [](Orvane::Stations::OxygenSaturationTaskSO&) {});
    std::vector<Orvane::Stations::RadioSignalTaskSO*> radio = AddTask<Orvane::Stations::RadioSignalTaskSO>("EmptyRadio", [](Orvane::Stations::RadioSignalTaskSO&) {});
    std::vector<AlignImageSignalTaskSO*> align = AddTask<AlignImageSignalTaskSO>("EmptyAlign", [](AlignImageSignalTaskSO&) {});
    std::vector<Orvane::Stations::FluidBalanceTaskSO*> fluid = AddTask<Orvane::Stations::FluidBalanceTaskSO>("EmptyFluid", [](Orvane::Stations::FluidBalanceTaskSO&) {});

    template <class T, class C>
    testkit::ScopedPrefab Prefab(const std::string& name, std::vector<C*>& config) {
        // The builder keeps a reference to the caller's vector, which must therefore outlive the
        // prefab. Here the vectors are members of the crew and do.
        return testkit::ScopedPrefab{name, [this, &config](engine::GameObject& go) {
                                         Station(go, [this, &config](engine::GameObject& g) {
                                             g.AddComponent<T>()->TaskConfig = config.at(Peer());
                                         });
                                     }};
    }
    template <class T, class C>
    void ExpectInert(const std::string& name, std::vector<C*>& config) {
        testkit::ScopedPrefab prefab = Prefab<T>(name, config);
        NetworkId id = Spawn(0, prefab);
        const std::uint16_t task = Deal<T>(id, config[0]);
        // The steps give a station that wrongly counts itself finished the time to report it.
        c.Step(60);
        EXPECT_FALSE(TaskOver(task)) << name << " completes nothing";
        // With nothing to play, a value of 0 beside a goal of 0 would read as complete, so the two
        // must differ.
        EXPECT_NE(c.In(0, [&] { return At<T>(0, id)->GetValue(task); }), c.In(0, [&] { return At<T>(0, id)->TaskGoalValue.Get(); }))
            << name;
        // The log is shared by all the stations of the test, so the message is matched with the
        // prefab's name to prove that this one complained.
        EXPECT_TRUE(c.log.Contains(engine::LogType::Error, "CONTENT BUG!!!!: " + name)) << name;
    }
};

} // namespace

TEST(ConsoleContent, AStationWithNothingToPlayStaysInertAndSaysWhy) {
    EmptyCrew crew;
    crew.ExpectInert<ThrustersTaskComponent>("test/EmptyThrusters", crew.thrusters);
    crew.ExpectInert<OxygenSaturationTaskComponent>("test/EmptyOxygen", crew.oxygen);
    crew.ExpectInert<RadioSignalTaskComponent>("test/EmptyRadio", crew.radio);
    crew.ExpectInert<AlignImageTaskComponent>("test/EmptyAlign", crew.align);
    crew.ExpectInert<FluidBalanceTaskComponent>("test/EmptyFluid", crew.fluid);
    EXPECT_TRUE(crew.c.log.Contains(engine::LogType::Error, "No puzzles configured!"));
}
