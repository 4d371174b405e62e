// The gauge consoles dealt a two-stage task by the scheduler and used on a second peer: left
// alone in a fail band they punish by that band and start over; played (the throttle with the
// task navigation, the oxygen purge with the cursor) they clear both stages and the scheduler
// completes the task. And the shared timer and throttle arithmetic as tables.
#include "tests/game/stations/ConsoleFixture.h"

#include "game/stations/consoles/GaugeRules.h"
#include "game/stations/consoles/OxygenSaturationTaskComponent.h"
#include "game/stations/consoles/ThrustersTaskComponent.h"

#include <algorithm>
#include <cmath>

using namespace console_test;
using namespace Orvane::Interactable;
using namespace Orvane::Stations;

namespace {

// Sets up a throttle gauge and an oxygen gauge whose numbers make the outcome predictable. The
// value of an unattended gauge sits in or drifts into a fail band, and only that band carries a
// penalty, so the effect on the player tells which band punished. The tests spawn a station,
// script its input, deal the two-stage task and use it from peer 2: first without touching it
// until the attempt fails, then with input until the scheduler reports the task over. The rule
// tests need no crew and call the arithmetic directly.
struct GaugeCrew : ConsoleCrew {
    // Goal band [2, 8]; the value starts in [0, 0.5], inside the low fail band (at most 1).
    std::vector<Orvane::Stations::ThrustersTaskSO*> thrusters = AddTask<Orvane::Stations::ThrustersTaskSO>("Thrusters", [this](Orvane::Stations::ThrustersTaskSO& t) {
        Orvane::Stations::ThrustersTaskSO::TaskStage s;
        s.TotalLength = 10;
        s.GoalZoneConfig = {1, 1, 6, 2, 2};
        s.StartValueConfig = {0, 0, 1.5f, 2, 5, 0};
        s.FailZoneConfig.FailTime = 2;
        s.FailZoneConfig.FailTimeReductionRate = 1;
        // On a bar of 10 the fail bands are 0 to 1 and 9 to 10, both clear of the goal band.
        s.FailZoneConfig.MinFromZero = 1;
        s.FailZoneConfig.MaxFromTotalLength = 1;
        // The high band gets no penalty, so an effect on the player can come only from the low
        // one.
        s.FailZoneConfig.LowPenalties = {Here().dizzy};
        // Both curves are flat at 1, so past the dead band the acceleration does not depend on how
        // far the lever is pushed. The direction comes from the sign of the scaler.
        s.ThrottleConfig.ForwardAccelerationCurve = engine::AnimationCurve::Linear(0, 1, 1, 1);
        s.ThrottleConfig.ForwardAccelerationScaler = 240;
        s.ThrottleConfig.ReverseAccelerationCurve = engine::AnimationCurve::Linear(0, 1, 1, 1);
        s.ThrottleConfig.ReverseAccelerationScaler = -240;
        s.ThrottleConfig.VelocityDrag = 2;
        s.ThrottleConfig.MaxVelocity = 3;
        // Lies outside the starting range of 0 to 0.5, so a test can tell an idle gauge from one
        // that has just been dealt a task.
        t.DefaultValue = 4;
        t.Stages = {s, s};
    });
    // Two stages starting at 9 with a drift up into the high fail band (from 9.5); the purge
    // walks the value down through both goal bands.
    std::vector<ValueGainTaskProblemSO*> drift;
    std::vector<Orvane::Stations::OxygenSaturationTaskSO*> oxygen = AddTask<Orvane::Stations::OxygenSaturationTaskSO>("Oxygen", [this](Orvane::Stations::OxygenSaturationTaskSO& t) {
        auto* gain = engine::Asset::CreateInstance<ValueGainTaskProblemSO>();
        gain->GainRate = 1;
        // This runs while the oxygen member is being initialised, and members are initialised in
        // the order of their declaration, so drift has to stay declared before it.
        drift.push_back(gain);
        Orvane::Stations::OxygenSaturationTaskSO::TaskStage s;
        s.TotalLength = 10;
        s.GoalZoneConfig = {1, 1, 8, 5};
        s.StartValueConfig = {9};
        s.FailZoneConfig.FailTime = 1;
        s.FailZoneConfig.FailTimeReductionRate = 1;
        // The high fail band starts at 10 - 0.5 = 9.5, so the value has to climb only half a unit
        // from its start.
        s.FailZoneConfig.MaxFromTotalLength = 0.5f;
        s.FailZoneConfig.HighPenalties = {Here().dizzy};
        s.PurgeRate = 3;
        s.Problems = {gain};
        Orvane::Stations::OxygenSaturationTaskSO::TaskStage wide = s;
        // The copy is taken after the shared settings are in place and differs only in its goal
        // length, 9 of the bar's 10. Either stage can come first, so both start at the same value.
        wide.GoalZoneConfig.GoalLength = 9;
        // Differs from 0 so that the check after the reset can tell a cleared value from the
        // default.
        t.DefaultValue = 3;
        t.Stages = {s, wide};
    });
    testkit::ScopedPrefab thrustersPrefab{"test/Thrusters", [this](engine::GameObject& go) {
                                              Station(go, [this](engine::GameObject& g) {
                                                  auto* s = g.AddComponent<ThrustersTaskComponent>();
                                                  s->TaskConfig = thrusters.at(Peer());
                                                  s->ThrottleTransform = Child(g, "Throttle")->transform();
                                                  s->ThrottleGuideLength = 1;
                                                  s->ThrottleZeroLength = 0.1f;
                                                  s->ThrottleBindingScaler = 2;
                                                  s->FillTransform = Child(g, "Fill")->transform();
                                                  // There is one lamp more than the task has stages.
                                                  for (int i = 0; i < 3; ++i)
                                                      s->StageResults.push_back(Child(g, "Lamp")->AddComponent<TaskStageResult>());
                                                  FocusCamera(g, s);
                                              });
                                          }};
    testkit::ScopedPrefab oxygenPrefab{"test/Oxygen", [this](engine::GameObject& go) {
                                           Station(go, [this](engine::GameObject& g) {
                                               auto* s = g.AddComponent<OxygenSaturationTaskComponent>();
                                               s->TaskConfig = oxygen.at(Peer());
                                               auto* purge = g.AddComponent<InteractableButtonComponent>();
                                               purge->Interactable = s;
                                               // The cap with its collider stands in front of the
                                               // station, where the aimed press of the test has to
                                               // hit it. The button component itself sits on the
                                               // station's object and passes its presses to the
                                               // station.
                                               auto* capGo = Child(g, "PurgeCap", {0, 0, 5});
                                               auto* box = capGo->AddComponent<engine::physics::BoxCollider>();
                                               box->SetSize({1, 1, 1});
                                               purge->collider = box;
                                               s->PurgeButton = purge;
                                               s->FillTransform = Child(g, "Fill")->transform();
                                               FocusCamera(g, s);
                                           });
                                       }};
};

} // namespace

TEST(ThrustersGauge, LeftInTheLowBandItPunishesByThatBandThenPlayedItClearsBothStages) {
    GaugeCrew crew;
    NetworkId id = crew.Spawn(0, crew.thrustersPrefab);
    crew.Script<ThrustersTaskComponent>(id);
    // Looks up the station's copy on peer i, so call it inside In(i, ...).
    auto at = [&](int i) { return crew.At<ThrustersTaskComponent>(i, id); };
    EXPECT_FLOAT_EQ(crew.c.In(1, [&] { return at(1)->CurrentValue.Get(); }), 4.0f) << "the default before a task";
    std::vector<std::string> heard;
    crew.c.In(2, [&] {
        Hear(at(2)->OnTaskFailed, heard, "failed");
        Hear(at(2)->OnTaskSucceeded, heard, "succeeded");
        Hear(at(2)->OnValueInsideFailLow, heard, "low");
    });
    const std::uint16_t task = crew.Deal<ThrustersTaskComponent>(id, crew.thrusters[0]);
    crew.c.In(1, [&] {
        // The goal value is the number of stages, not a position on the bar.
        EXPECT_EQ(at(1)->TaskGoalValue.Get(), 2);
        EXPECT_LE(at(1)->CurrentValue.Get(), 0.5f);
        EXPECT_EQ(at(1)->TaskGoalZone.Get(), (TaskGoalZone{2, 8}));
    });
    // The value already lies in the low band during these steps. That the fail time stays at 0
    // shows that its clock waits for a player and not just for a task.
    crew.c.Step(60);
    EXPECT_EQ(crew.c.In(0, [&] { return at(0)->CurrentFailTime.Get(); }), 0.0f) << "nothing runs before a first use";

    crew.Use<ThrustersTaskComponent>(2, id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return CountOf(heard, "failed") == 1; }, 60 * 4));
    EXPECT_EQ(crew.Using(2), nullptr) << "a failure ends the use";
    EXPECT_EQ(crew.EffectsOn(2, 2), 1) << "the low band's penalty";
    EXPECT_GE(CountOf(heard, "low"), 1);
    EXPECT_FALSE(crew.TaskOver(task)) << "the task stays";
    // Clearing this flag puts the gauge back to waiting, so the retry does not lose time before
    // somebody takes it again.
    EXPECT_FALSE(crew.c.In(2, [&] { return at(2)->HasInitialStart.Get(); }));

    crew.Use<ThrustersTaskComponent>(2, id);
    ScriptedInput& in = crew.input[2];
    // The predicate is also the player: between steps it reads the gauge and sets the stick for
    // the next one. It has to test for the finished task first, before it steers again.
    ASSERT_TRUE(crew.c.StepUntil(
        [&] {
            if (crew.TaskOver(task)) return true;
            crew.c.In(2, [&] {
                auto* s = at(2);
                // Steers for 5, the middle of the goal band, and eases off with speed so as not to
                // overshoot. At value 0 and rest, 0.3 * 5 = 1.5 is cut to 0.5; at value 4.5 and
                // velocity 1 the result is 0.15 - 0.4 = -0.25, which already brakes.
                const float want = std::clamp(0.3f * (5 - s->CurrentValue.Get()) - 0.4f * s->CurrentVelocity.Get(), -0.5f, 0.5f);
                // Navigation moves the lever instead of setting its position, so the stick follows
                // the lever's remaining error. An error of 0.1 gives 3, which is cut to a full
                // push.
                in.navigate = Vector2(0, std::clamp((want - s->ThrottlePos.Get()) * 30, -1.0f, 1.0f));
            });
            return false;
        },
        60 * 20));
    // Success is announced once for the whole task, not once for each stage.
    EXPECT_EQ(CountOf(heard, "succeeded"), 1);
    // The earlier failure is still the only one, so the second attempt never ran out its fail
    // time.
    EXPECT_EQ(CountOf(heard, "failed"), 1);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return at(1)->BoundTaskId(); }) == 0; }));
    crew.c.Step(3);
    crew.c.In(1, [&] {
        EXPECT_FLOAT_EQ(at(1)->CurrentValue.Get(), 4.0f) << "the reset shows the default again";
        EXPECT_FLOAT_EQ(at(1)->ThrottlePos.Get(), 0.0f);
    });
}

TEST(OxygenGauge, LeftToDriftItPunishesByTheHighBandThenAPurgeClearsBothStages) {
    GaugeCrew crew;
    NetworkId id = crew.Spawn(0, crew.oxygenPrefab);
    crew.Script<OxygenSaturationTaskComponent>(id);
    auto at = [&](int i) { return crew.At<OxygenSaturationTaskComponent>(i, id); };
    const std::uint16_t task = crew.Deal<OxygenSaturationTaskComponent>(id, crew.oxygen[0]);
    const int offset = crew.c.In(1, [&] { return at(1)->RandomStageOffset.Get(); });
    // The offset picks the stage that comes first, and with two stages it can be only 0 or 1.
    EXPECT_LT(offset, 2);
    EXPECT_FLOAT_EQ(crew.c.In(1, [&] { return at(1)->CurrentValue.Get(); }), 9.0f);

    crew.Use<OxygenSaturationTaskComponent>(2, id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Using(2) == nullptr; }, 60 * 4)) << "the drift fails the attempt";
    EXPECT_EQ(crew.EffectsOn(2, 2), 1) << "the high band's penalty";
    // The offset is drawn when the task is dealt, not at each attempt, so failing cannot be used
    // to get another order.
    EXPECT_EQ(crew.c.In(1, [&] { return at(1)->RandomStageOffset.Get(); }), offset) << "the retry keeps the order";
    EXPECT_FLOAT_EQ(crew.c.In(2, [&] { return at(2)->CurrentValue.Get(); }), 9.0f);

    crew.Use<OxygenSaturationTaskComponent>(2, id);
    ScriptedInput& in = crew.input[2];
    // The cursor is placed before the press, so that the press lands on the cap.
    in.AimAt({0, 0, 0});
    in.Press(true);
    // The press is held until the purge has begun, since letting go too early might leave it
    // unseen.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(2, [&] { return at(2)->IsPurging.Get(); }); }));
    // The button is not pressed again, yet the task completes: one press is enough for both
    // stages.
    in.Press(false);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }, 60 * 6));
    EXPECT_EQ(crew.EffectsOn(2, 2), 1) << "no further penalty";
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return at(1)->BoundTaskId(); }) == 0; }));
    crew.c.Step(3);
    // The default of this task is 3, so reading 0 proves that the reset did not fall back to it,
    // unlike the throttle gauge.
    EXPECT_FLOAT_EQ(crew.c.In(1, [&] { return at(1)->CurrentValue.Get(); }), 0.0f) << "a reset leaves 0, not the default";
}

TEST(GaugeRules, GoalAndFailTimesGrowInsideAndShrinkOutsideWithinTheirLimit) {
    struct Case {
        float current;
        bool inside;
        float rate, limit, expected;
    };
    const float dt = 0.5f;
    // Inside, 2.8 + 1 * 0.5 = 3.3 is cut to the limit of 3. Outside, 0.2 - 2 * 0.5 would be
    // negative and stops at 0, while a rate of 0 keeps the time as it was. A limit of 0 leaves no
    // room to grow.
    const Case cases[] = {
        {0, true, 1, 3, 0.5f},    {2.8f, true, 1, 3, 3},  {1, false, 1, 3, 0.5f},
        {0.2f, false, 2, 3, 0},   {1, false, 0, 3, 1},    {0, true, 1, 0, 0},
    };
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(Gauge::StepTime(k.current, k.inside, k.rate, k.limit, dt), k.expected)
            << k.current << (k.inside ? " inside" : " outside");
    // Without this exception a limit of 0 would be met by a time of 0 before anything had
    // happened.
    EXPECT_FALSE(Gauge::Reached(0, 0)) << "a zero limit is never reached";
    EXPECT_TRUE(Gauge::Reached(3, 3));
}

TEST(GaugeRules, TheThrottleAcceleratesPastItsDeadBandAndDragsToRest) {
    Orvane::Stations::ThrottleTaskInteractableConfig cfg;
    // The forward curve rises to 2 and the reverse one falls to -4, so the rows show which curve
    // was used and the sign comes from the curve itself.
    cfg.ForwardAccelerationCurve = engine::AnimationCurve::Linear(0, 0, 1, 2);
    cfg.ForwardAccelerationScaler = 1;
    cfg.ReverseAccelerationCurve = engine::AnimationCurve::Linear(0, 0, 1, -4);
    cfg.ReverseAccelerationScaler = 1;
    cfg.ChangeOfDirectionScaler = 3;
    cfg.VelocityDrag = 1;
    cfg.MaxVelocity = 5;
    struct Accel {
        float p, expected;
    };
    // Half travel 1, dead band half 0.2, dt 1.
    const Accel accels[] = {{0, 0}, {0.2f, 0}, {-0.2f, 0}, {0.6f, 1}, {1, 2}, {2, 2}, {-1, -4}, {-0.6f, -2}};
    // Travel beyond the dead band is rescaled to run from 0 to 1: (0.6 - 0.2) / (1 - 0.2) = 0.5,
    // which gives 1 on the forward curve and -2 on the reverse one. The edge of the dead band
    // still gives 0, and a lever at 2 counts as full travel.
    for (const Accel& k : accels) EXPECT_NEAR(Gauge::ThrottleAcceleration(k.p, 1, 0.2f, cfg, 1), k.expected, 1e-5) << k.p;

    struct Vel {
        float v, a, value, expected;
    };
    // dt 0.5, bar length 10.
    const Vel vels[] = {
        {2, 0, 5, 1.5f},      // drag without acceleration
        {0.2f, 0, 5, 0},      // drag stops at rest
        {-2, 0, 5, -1.5f},
        {1, 2, 5, 2},         // v + a dt
        {1, -2, 5, -2.5f},    // against the motion: drag, then three times the acceleration
        {4, 4, 5, 5},         // clamped to the maximum
        {3, 0, 0, 0},         // at an end of the bar the velocity is zeroed
        {3, 2, 10, 1},
    };
    // Against the motion, drag first takes 1 down to 0.5, then -2 * 3 * 0.5 = -3 brings it to
    // -2.5. In the clamped row 4 + 4 * 0.5 = 6 becomes 5. At the end of the bar the old velocity
    // is dropped before the acceleration is added, so 3 with acceleration 2 gives 0 + 2 * 0.5 = 1.
    for (const Vel& k : vels)
        EXPECT_NEAR(Gauge::ThrottleVelocity(k.v, k.a, k.value, 10, cfg, 0.5f), k.expected, 1e-5) << k.v << " " << k.a;
}

TEST(GaugeRules, ThrusterReadoutsTruncateToOneDecimalWithTheirUnit) {
    EXPECT_EQ(ThrustersTaskComponent::Readout(1234.56f, false), "1,234.5km/s");
    // Digits are cut toward zero: rounding or flooring -0.19 would give -0.2.
    EXPECT_EQ(ThrustersTaskComponent::Readout(-0.19f, false), "-0.1km/s");
    // The flag switches the unit to degrees, and a whole number keeps its decimal.
    EXPECT_EQ(ThrustersTaskComponent::Readout(20.0f, true), "20.0°C");
}
