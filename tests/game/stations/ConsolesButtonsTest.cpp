// The button stations: the emergency stop and the hold button dealt a task by the scheduler
// and pressed on a second peer with the scripted submit binding, and the world button's toggle.
#include "tests/game/stations/ConsoleFixture.h"

#include "game/stations/consoles/ButtonStations.h"

using namespace console_test;
using namespace Orvane::Interactable;

namespace {

// Drives the button stations across three networked peers: each test spawns a prefab on the
// master, acts as one peer and checks the outcome on others, so a pass also shows that the state
// was replicated. ButtonCrew holds the task assets and prefabs. The assets are declared before the
// prefabs, whose builders read them through the captured crew. The task tests script the input,
// deal a task on the master, take the station with Use and then set submit. Use has to come before
// the expected press, because it waits until the master sees that peer as the focused user.
struct ButtonCrew : ConsoleCrew {
    // Its success side effect makes the user dizzy when it is pressed without a task in play.
    std::vector<Orvane::Stations::EmergencyStopTaskSO*> stop = AddTask<Orvane::Stations::EmergencyStopTaskSO>("EmergencyStop", [this](Orvane::Stations::EmergencyStopTaskSO& t) {
        t.SuccessSideEffects = {Here().dizzy};
    });
    std::vector<Orvane::Stations::HoldButtonTaskSO*> shields = AddTask<Orvane::Stations::HoldButtonTaskSO>("Shields", [](Orvane::Stations::HoldButtonTaskSO& t) {
        // A full charge takes one second, and draining runs at twice that pace, so a charge of 0.3
        // is gone in about 0.15 seconds.
        t.ChargeTimeInSeconds = 1;
        t.ChargeTimeReductionRate = 2;
    });
    std::vector<Orvane::Stations::HoldButtonTaskSO*> unchargeable = AddTask<Orvane::Stations::HoldButtonTaskSO>("Unchargeable", [](Orvane::Stations::HoldButtonTaskSO& t) {
        t.ChargeTimeInSeconds = 0;
    });

    testkit::ScopedPrefab stopPrefab{"test/EmergencyStop", [this](engine::GameObject& go) {
                                         Station(go, [this](engine::GameObject& g) {
                                             auto* button = g.AddComponent<InteractableButtonComponent>();
                                             auto* station = g.AddComponent<EmergencyStopTaskComponent>();
                                             // Station and button point at each other. Both links
                                             // are set while Station keeps the object inactive, so
                                             // neither component becomes active half wired.
                                             station->button = button;
                                             button->Interactable = station;
                                             // AddTask made one asset per peer, in that peer's own
                                             // world. The builder runs once for each peer's copy,
                                             // so it picks the asset by the current world; Peer
                                             // throws if no peer's world is current.
                                             station->TaskConfig = stop.at(Peer());
                                             FocusCamera(g, station);
                                         });
                                     }};
    // Shared by both hold prefabs, which differ only in the asset list passed in. The list is
    // indexed by peer, as for the emergency stop.
    void Hold(engine::GameObject& g, std::vector<Orvane::Stations::HoldButtonTaskSO*>& config) {
        auto* button = g.AddComponent<InteractableButtonComponent>();
        auto* station = g.AddComponent<HoldButtonTaskComponent>();
        station->chargeButton = button;
        button->Interactable = station;
        station->TaskConfig = config.at(Peer());
        // The charge test reads this child's x scale to see how full the bar is.
        station->chargeTimeFillTransform = Child(g, "Bar")->transform();
        FocusCamera(g, station);
    }
    testkit::ScopedPrefab holdPrefab{"test/HoldButton", [this](engine::GameObject& go) {
                                         Station(go, [this](engine::GameObject& g) { Hold(g, shields); });
                                     }};
    testkit::ScopedPrefab unchargeablePrefab{"test/Unchargeable", [this](engine::GameObject& go) {
                                                 Station(go, [this](engine::GameObject& g) { Hold(g, unchargeable); });
                                             }};
    testkit::ScopedPrefab worldPrefab{"test/WorldButton", [](engine::GameObject& go) {
                                          Station(go, [](engine::GameObject& g) { g.AddComponent<WorldButton>(); });
                                      }};
};

} // namespace

TEST(EmergencyStop, APressOnAnotherPeerSolvesItsTaskHalfASecondLaterAndReleasesTheUser) {
    ButtonCrew crew;
    NetworkId id = crew.Spawn(0, crew.stopPrefab);
    crew.Script<EmergencyStopTaskComponent>(id);
    std::vector<std::string> heard;
    // Peer 1 neither deals the task nor presses the button, so whatever it hears arrived through
    // replication.
    crew.c.In(1, [&] {
        Hear(crew.At<EmergencyStopTaskComponent>(1, id)->onActivated, heard, "activated");
        Hear(crew.At<EmergencyStopTaskComponent>(1, id)->onSucceededTask, heard, "succeeded");
    });
    const std::uint16_t task = crew.Deal<EmergencyStopTaskComponent>(id, crew.stop[0]);
    // Deal waits only for the bound task id. Reading the goal with no further step requires it to
    // reach peer 1 no later than that id.
    EXPECT_EQ(crew.c.In(1, [&] { return crew.At<EmergencyStopTaskComponent>(1, id)->TaskGoalValue.Get(); }), 1);

    crew.Use<EmergencyStopTaskComponent>(2, id);
    crew.input[2].submit = true;
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(2, [&] {
        return crew.At<EmergencyStopTaskComponent>(2, id)->buttonPressTimer.Get().IsRunning(); }); }));
    // The clock is read once peer 2 sees the timer running, which can be slightly after it
    // started. The measured wait can therefore fall short of half a second, hence the bound of
    // 0.45.
    const double armed = crew.c.Now();
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }));
    EXPECT_GE(crew.c.Now() - armed, 0.45) << "the stop waits half a second after the press";
    EXPECT_EQ(crew.Using(2), nullptr) << "the press releases the user";
    ASSERT_TRUE(crew.c.StepUntil([&] { return CountOf(heard, "succeeded") == 1; }));
    EXPECT_GE(CountOf(heard, "activated"), 1) << "clearing the timer repeats the present state's event";
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return !crew.At<EmergencyStopTaskComponent>(1, id)->isActive.Get(); }); }))
        << "the scheduler's reset clears it";
    EXPECT_EQ(crew.c.In(1, [&] { return crew.At<EmergencyStopTaskComponent>(1, id)->BoundTaskId(); }), 0);
}

TEST(EmergencyStop, WithoutATaskItSetsOffItsSuccessSideEffectsOnlyDuringPlay) {
    ButtonCrew crew;
    NetworkId id = crew.Spawn(0, crew.stopPrefab);
    crew.Script<EmergencyStopTaskComponent>(id);
    // Runs one complete press with no task dealt. It must end with the user released and the timer
    // stopped, because the test calls it twice on the same station.
    auto press = [&] {
        crew.Use<EmergencyStopTaskComponent>(1, id);
        crew.input[1].submit = true;
        EXPECT_TRUE(crew.c.StepUntil([&] { return crew.Using(1) == nullptr; }, 120)) << "released after the press";
        // Submit is a level, not an edge: left true, it would already be down when the next call
        // takes the station.
        crew.input[1].submit = false;
        crew.c.Step(10);
        EXPECT_FALSE(crew.c.In(1, [&] { return crew.At<EmergencyStopTaskComponent>(1, id)->buttonPressTimer.Get().IsRunning(); }));
        EXPECT_FALSE(crew.c.In(0, [&] { return crew.At<EmergencyStopTaskComponent>(0, id)->isActive.Get(); }));
    };
    press();
    EXPECT_EQ(crew.EffectsOn(1, 1), 0) << "outside play nothing is set off";
    crew.EnterPlay();
    press();
    // The same press is repeated with only the match state changed. The count goes from 0 to 1, so
    // the whole effect comes from the second press.
    EXPECT_EQ(crew.EffectsOn(1, 1), 1) << "in play the user is made dizzy";
}

TEST(HoldButton, ChargesWhileHeldDrainsWhenLetGoAndSolvesItsTaskWhenFull) {
    ButtonCrew crew;
    NetworkId id = crew.Spawn(0, crew.holdPrefab);
    crew.Script<HoldButtonTaskComponent>(id);
    auto at = [&](int i) { return crew.At<HoldButtonTaskComponent>(i, id); };
    std::vector<std::string> heard;
    crew.c.In(1, [&] {
        Hear(at(1)->shieldsActivated, heard, "on");
        Hear(at(1)->shieldsDeactivated, heard, "off");
    });
    const std::uint16_t task = crew.Deal<HoldButtonTaskComponent>(id, crew.shields[0]);
    crew.Use<HoldButtonTaskComponent>(2, id);

    crew.input[2].submit = true;
    // With a charge time of one second, 0.3 is 30 percent of a full bar. The check on the bar's
    // scale asks for just over 0.25, leaving room for a bar that trails the replicated value.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return at(1)->CurrentChargeTime.Get() > 0.3f; }); }));
    EXPECT_GT(crew.c.In(1, [&] { return at(1)->chargeTimeFillTransform->localScale().x; }), 0.25f)
        << "the bar follows the charge on the other peers";
    crew.input[2].submit = false;
    // The comparison is with exactly zero, so draining has to stop at zero rather than overshoot
    // or settle near it.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(2, [&] { return at(2)->CurrentChargeTime.Get() == 0.0f; }); }, 60))
        << "let go, it drains at twice the charge rate";
    EXPECT_FALSE(crew.TaskOver(task));

    // There is no second Use: letting go of the button drains the charge but leaves peer 2 on the
    // station. Charging starts again from zero, so this press needs the full second.
    crew.input[2].submit = true;
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }, 180));
    EXPECT_EQ(crew.Using(2), nullptr) << "a full charge releases the user";
    ASSERT_TRUE(crew.c.StepUntil([&] { return !heard.empty() && heard.back() == "off"; }));
    EXPECT_GE(CountOf(heard, "on"), 1);
    // Peer 2's scripted submit is still true here. The charge drains anyway, since the full charge
    // has already released the user.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(0, [&] { return at(0)->CurrentChargeTime.Get() == 0.0f; }); }, 120))
        << "after the task the charge drains";
    EXPECT_FALSE(crew.c.In(0, [&] { return at(0)->isActive.Get(); }));
}

TEST(HoldButton, WithNoChargeTimeItNeverCompletes) {
    ButtonCrew crew;
    NetworkId id = crew.Spawn(0, crew.unchargeablePrefab);
    crew.Script<HoldButtonTaskComponent>(id);
    const std::uint16_t task = crew.Deal<HoldButtonTaskComponent>(id, crew.unchargeable[0]);
    crew.Use<HoldButtonTaskComponent>(2, id);
    crew.input[2].submit = true;
    // Nothing is expected to happen, so there is no condition to wait for; a fixed run of steps
    // gives a wrong completion time to show up.
    crew.c.Step(120);
    EXPECT_FALSE(crew.TaskOver(task));
    // The user is released by a completed charge, not by the press itself, so peer 2 still holds
    // the station.
    EXPECT_TRUE(crew.InUseBy<HoldButtonTaskComponent>(0, id, 2));
    EXPECT_FALSE(crew.c.In(2, [&] { return crew.At<HoldButtonTaskComponent>(2, id)->isActive.Get(); }));
}

TEST(WorldButton, EachUseTogglesItOnEveryPeer) {
    ButtonCrew crew;
    NetworkId id = crew.Spawn(0, crew.worldPrefab);
    std::vector<std::string> heard;
    crew.c.In(0, [&] {
        auto* b = crew.At<WorldButton>(0, id);
        Hear(b->onPressed, heard, "pressed");
        Hear(b->onSwitchedOn, heard, "on");
        Hear(b->onSwitchedOff, heard, "off");
    });
    // Interact is called directly, with no scripted input and no task. The presses come from peers
    // 1 and 2 in turn, and each is watched on the other one.
    crew.c.In(1, [&] { crew.At<WorldButton>(1, id)->Interact(crew.Hands(1)); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(2, [&] { return crew.At<WorldButton>(2, id)->IsActive.Get(); }); }));
    crew.c.In(2, [&] { crew.At<WorldButton>(2, id)->Interact(crew.Hands(2)); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.c.In(1, [&] { return crew.At<WorldButton>(1, id)->IsActive.Get(); }); }));
    // The waits above watched peers 2 and 1, while the listeners are on peer 0. These steps let
    // its last events arrive before the trace is compared.
    crew.c.Step(3);
    // The exact match fixes the order, with the press before the switch, and rules out repeated
    // events. Two uses take the button from off to on and back, so its value ends at 0.
    EXPECT_EQ(heard, (std::vector<std::string>{"pressed", "on", "pressed", "off"}));
    EXPECT_EQ(crew.c.In(0, [&] { return crew.At<WorldButton>(0, id)->GetValue(0); }), 0);
}
