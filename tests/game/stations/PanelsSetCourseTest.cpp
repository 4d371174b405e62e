// The course console under the scheduler: the master deals a map from a seeded draw, the user
// on another peer turns the course (later segments follow), flies it off the screen three
// times (a life each, then the side effect, full lives and the user sent off), then straight
// to the goal, which completes the task. Also headings and obstacle motion.
#include "tests/game/stations/PanelsFixture.h"

#include "engine/ui/RectTransform.h"
#include "game/stations/panels/SetCourse.h"
#include "tests/support/WorldFixture.h"

using namespace panels_test;
using Orvane::Interactable::InteractableButtonComponent;
using Orvane::Interactable::InteractableInputSelection;
using Orvane::Interactable::InteractableSliderComponent;
using Orvane::Interactable::SetCourseTaskComponent;
using Orvane::Interactable::SetCourseTemplate;

namespace {

// Flies a small hand-built course through a three-peer match and checks the result mostly on peer
// 2, which neither runs the scheduler nor uses the console. The map and the console are built in
// code, and the crew turns scripted stick, navigation and submit input on peer 1 into slider
// positions and flights. A slider at 0 sends the ship right and one at 1 sends it up, so the tests
// choose between goal and crash by the sliders alone. Headings and obstacle motion are checked
// apart from the match, as plain functions.
engine::ui::RectTransform* Rect(engine::GameObject& parent, const char* name, Vector3 at, Vector2 size) {
    auto* go = console_test::ConsoleCrew::Child(parent, name, at);
    auto* rt = go->AddComponent<engine::ui::RectTransform>();
    rt->SetSizeDelta(size);
    // The position is set again once the RectTransform has been added and sized, so the object
    // ends up at `at` whatever those steps did to it.
    go->transform()->SetLocalPosition(at);
    return rt;
}

// A 200 x 200 screen, the ship at (-60, 0), the goal at (60, 0), two segments of 60.
engine::GameObject* MakeMap() {
    auto* go = engine::GameObject::Create("Map");
    auto* map = go->AddComponent<SetCourseTemplate>();
    map->MaskTransform = Rect(*go, "Mask", Vector3::zero, Vector2(200, 200));
    map->ShipTransform = console_test::ConsoleCrew::Child(*go, "Ship", Vector3(-60, 0, 0))->transform();
    map->GoalTransform = Rect(*go, "Goal", Vector3(60, 0, 0), Vector2(20, 20));
    auto* lines = console_test::ConsoleCrew::Child(*go, "Lines");
    // Two segments of 60 cover the 120 units from the ship at -60 to the goal at 60, so the
    // untouched course already ends on the goal.
    for (int i = 0; i < 2; ++i) map->LineTransforms.emplace_back(Rect(*lines, "Segment", Vector3::zero, Vector2(4, 60)));
    SetCourseTemplate::Obstacle rock;
    // The rock stays far below both courses flown here, along y = 0 and straight up, so the
    // crashes come from the screen's edge and not from it.
    rock.Transform = console_test::ConsoleCrew::Child(*go, "Rock", Vector3(0, -90, 0))->transform();
    rock.LineTransform = Rect(*go, "Track", Vector3(0, -90, 0), Vector2(4, 20));
    rock.Radius = 4;
    rock.Speed = 5;
    rock.Looping = SetCourseTemplate::LoopType::PingPong;
    map->Obstacles.push_back(rock);
    map->CrashTransform = console_test::ConsoleCrew::Child(*go, "Crash")->transform();
    return go;
}

struct CourseCrew : PanelCrew {
    std::vector<SetCourseTaskSO*> config = AddTask<SetCourseTaskSO>("Course", [this](SetCourseTaskSO& so) {
        so.Templates.emplace_back(MakeMap());
        so.NoLivesSideEffects.emplace_back(Here().dizzy);
    });
    // The builder reads `config`, which is declared above it and so is initialised first and
    // destroyed last. Each peer's console takes that peer's own copy of the task.
    testkit::ScopedPrefab console{"test/CourseConsole", [this](engine::GameObject& go) {
                                      Station(go, [&](engine::GameObject& g) {
                                          auto* s = g.AddComponent<SetCourseTaskComponent>();
                                          s->TaskConfig = config.at(Peer());
                                          FocusCamera(g, s);
                                          s->TemplateRoot = Child(g, "TemplateRoot")->transform();
                                          for (int i = 0; i < 2; ++i) {
                                              auto* sliderGo = Child(g, "Slider");
                                              auto* slider = sliderGo->AddComponent<InteractableSliderComponent>();
                                              slider->Interactable = s;
                                              slider->handle = Child(*sliderGo, "Handle")->transform();
                                              // With a guide of 2 the slider runs from -1 to 1
                                              // around its middle, the range the tests expect.
                                              slider->GuideLength = 2;
                                              // The large scale lets the few ticks of stick in
                                              // Turn reach the end of the guide, so the tests can
                                              // compare with exactly 1 or -1.
                                              slider->BindingScaler = 100;
                                              s->Sliders.emplace_back(slider);
                                          }
                                          auto* submit = Child(g, "Submit")->AddComponent<InteractableButtonComponent>();
                                          submit->Interactable = s;
                                          s->SubmitButton = submit;
                                          // One marker for each life, switched off from the back:
                                          // the first crash hides marker 2, the second marker 1.
                                          for (int i = 0; i < 3; ++i) s->Lives.emplace_back(Child(g, "Life"));
                                          auto* grid = g.AddComponent<InteractableInputSelection>();
                                          // The sliders are added in segment order, so a selection
                                          // index is also a segment index. This must follow the
                                          // loop that fills Sliders.
                                          for (auto& slider : s->Sliders) grid->Selectables.emplace_back(slider.Get());
                                          s->InteractableInputSelection = grid;
                                      });
                                  }};
    NetworkId id;
    SetCourseTaskComponent* At(int peer) { return console_test::ConsoleCrew::At<SetCourseTaskComponent>(peer, id); }
    float SliderAt(int peer, int i) { return c.In(peer, [&] { return At(peer)->Sliders[static_cast<size_t>(i)]->CurrentPosition.Get(); }); }
    int Lives(int peer) { return c.In(peer, [&] { return static_cast<int>(At(peer)->CurrentLives.Get()); }); }
    bool Flying(int peer) { return c.In(peer, [&] { return At(peer)->IsSimPlaying.Get(); }); }
    // The user (peer 1) pushes the selected slider (slider 0 unless navigated) with the
    // gamepad's stick for a few ticks: +1 to its upper end, -1 towards the lower.
    void Turn(float stick) {
        // The gamepad stays on after the call; a test that wants the mouse has to switch it off
        // itself.
        input[1].gamepad = true;
        input[1].stick = Vector2(stick, 0);
        c.Step(6);
        input[1].stick = Vector2::zero;
        // The stick is centred first, then these ticks let the new position reach the other peers.
        c.Step(3);
    }
    InteractableInputSelection* Grid(int peer) { return At(peer)->InteractableInputSelection.Get(); }
    // The user presses Submit with the scripted task input until the flight starts.
    void Fly() {
        input[1].submit = true;
        // Waiting on peer 2 means the flight has already spread beyond the user and the master
        // when this returns. It also returns at once if an earlier flight is still on, so callers
        // wait for that to end.
        EXPECT_TRUE(c.StepUntil([&] { return Flying(2); }));
        input[1].submit = false;
    }
};

} // namespace

TEST(PanelsSetCourse, CrashesCostLivesUntilTheSideEffectAndAStraightCourseReachesTheGoal) {
    CourseCrew crew;
    crew.id = crew.Spawn(0, crew.console);
    crew.Script<SetCourseTaskComponent>(crew.id);
    const std::uint16_t task = crew.StartTask(crew.config[0], crew.id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(2, [&] { return crew.At(2)->CurrentTemplate() != nullptr; }); }));
    crew.c.Step(2);
    EXPECT_EQ(crew.Lives(2), 3);
    EXPECT_TRUE(crew.c.In(2, [&] { return crew.At(2)->Lives[2]->activeSelf(); }));

    crew.Use<SetCourseTaskComponent>(1, crew.id);
    // Only slider 0 is pushed; slider 1 must reach the same end by following it.
    crew.Turn(1);
    EXPECT_EQ(crew.SliderAt(2, 0), 1.0f);
    EXPECT_EQ(crew.SliderAt(2, 1), 1.0f) << "the later segment turns with the first";

    // Straight up: off the top of the screen, three times.
    for (int crash = 1; crash <= 3; ++crash) {
        SCOPED_TRACE(crash);
        crew.Fly();
        // One flight is enough to show the lock. The push goes the other way, so a slider that
        // gave in would leave 1.
        if (crash == 1) {
            crew.c.Step(5);
            crew.Turn(-1);
            EXPECT_EQ(crew.SliderAt(2, 0), 1.0f) << "the course is locked during a flight";
        }
        // The third crash is checked after the loop, because losing the last life refills the
        // lives to 3 and a wait for 0 could miss it.
        if (crash < 3) {
            ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Lives(2) == 3 - crash; }, 60 * 10));
            EXPECT_TRUE(crew.c.In(2, [&] { return crew.At(2)->IsSimCrashed.Get(); }));
            // The next Fly needs this wait, or it would take the old flight for the new one.
            ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.Flying(2); }, 60 * 5)) << "the wreck is cleared after the delay";
            EXPECT_FALSE(crew.c.In(2, [&] { return crew.At(2)->Lives[static_cast<size_t>(3 - crash)]->activeSelf(); }));
        }
    }
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.EffectsOn(1, 1) == 1; }, 60 * 10)) << "the last life costs the user's ape";
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.InUseBy<SetCourseTaskComponent>(0, crew.id, 1); }));
    EXPECT_EQ(crew.Lives(2), 3);
    EXPECT_EQ(crew.SliderAt(2, 0), 0.0f) << "and the course is reset";
    EXPECT_FALSE(crew.TaskOver(task));

    // Straight right, into the goal.
    crew.Use<SetCourseTaskComponent>(1, crew.id);
    // No turn is needed: the reset left both sliders at 0, which points right along y = 0.
    crew.Fly();
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }, 60 * 10));
    crew.c.Step(10);
    EXPECT_EQ(crew.Using(1), nullptr) << "the console let the user go at the goal: the hands are free for the next station";
    EXPECT_FALSE(crew.InUseBy<SetCourseTaskComponent>(0, crew.id, 1));
    EXPECT_EQ(crew.Lives(2), 3) << "no life lost on the way";
    // Still the single effect from the third crash, so reaching the goal added none.
    EXPECT_EQ(crew.EffectsOn(1, 1), 1);
}

TEST(PanelsSetCourse, AGamepadStickTurnsTheSelectedSegmentOnlyWhileTheGamepadIsInUse) {
    CourseCrew crew;
    crew.id = crew.Spawn(0, crew.console);
    crew.Script<SetCourseTaskComponent>(crew.id);
    crew.StartTask(crew.config[0], crew.id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return crew.At(1)->CurrentTemplate() != nullptr; }); }));
    crew.input[1].gamepad = true;
    crew.Use<SetCourseTaskComponent>(1, crew.id);
    // Navigation moves the selection through the grid, so the test waits until it is enabled on
    // the user's peer.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return crew.Grid(1)->enabled(); }); }));
    // One tick of navigation makes one move, from slider 0 to slider 1.
    crew.input[1].navigate = Vector2(1, 0);
    crew.c.Step(1);
    crew.input[1].navigate = Vector2::zero;
    crew.c.Step(2);
    ASSERT_EQ(crew.c.In(1, [&] { return crew.Grid(1)->CurrentSelection(); }), 1);
    crew.Turn(-1);
    EXPECT_EQ(crew.SliderAt(2, 1), -1.0f) << "the last segment";
    // Turning carries over to later segments only, so moving the last one leaves the first at 0.
    EXPECT_EQ(crew.SliderAt(2, 0), 0.0f) << "an earlier one stays";

    // With the mouse the grid goes off and the stick moves nothing.
    crew.input[1].gamepad = false;
    // The stick points away from the slider's current end and is held as long as in Turn, so input
    // that still got through would show as a change from -1.
    crew.input[1].stick = Vector2(1, 0);
    crew.c.Step(6);
    crew.input[1].stick = Vector2::zero;
    EXPECT_FALSE(crew.c.In(1, [&] { return crew.Grid(1)->enabled(); }));
    crew.c.Step(3);
    EXPECT_EQ(crew.SliderAt(2, 1), -1.0f);
    EXPECT_EQ(crew.SliderAt(2, 0), 0.0f);
}

class SetCourseMathTest : public testkit::WorldFixture {};

TEST_F(SetCourseMathTest, HeadingsFollowTheSliderAndObstaclesFollowTheFlightClock) {
    struct Heading {
        float position, degrees;
    };
    // A quarter turn on either side of 270: 0 is right, 1 is up at 360 and -1 is down at 180.
    for (const Heading& h : {Heading{-1, 180}, Heading{0, 270}, Heading{1, 360}})
        EXPECT_FLOAT_EQ(SetCourseTaskComponent::HeadingDegrees(h.position, 2), h.degrees) << h.position;

    using Loop = SetCourseTemplate::LoopType;
    // The fraction is the share of the track covered, and `back` marks the return leg. At 3 s a 2
    // s track has run 1.5 lengths: PingPong is half way back, Loop is half way along a new forward
    // pass. Without looping, 5 s stops at the end, 1.
    struct Case {
        Loop loop;
        // The start offset counts only once the delay is over: start 0.5 with delay 2 gives 0 at
        // time 0 and 0.5 at time 2.
        float start, delay, time;
        float fraction;
        bool back;
    };
    // A track of 60 at speed 30 takes 2 s.
    const Case cases[] = {
        {Loop::PingPong, 0, 0, 0, 0, false}, {Loop::PingPong, 0, 0, 1, 0.5f, false}, {Loop::PingPong, 0, 0, 3, 0.5f, true},
        {Loop::PingPong, 0, 0, 4, 0, false}, {Loop::None, 0, 2, 1.5f, 0, false},     {Loop::None, 0, 0, 5, 1, false},
        {Loop::Loop, 0, 0, 3, 0.5f, false},  {Loop::None, 0.5f, 2, 0, 0, false},     {Loop::None, 0.5f, 2, 2, 0.5f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(k.loop) << " start " << k.start << " delay " << k.delay << " at " << k.time);
        SetCourseTemplate::Obstacle o;
        o.Looping = k.loop;
        o.StartPerc = k.start;
        o.Delay = k.delay;
        o.Speed = 30;
        // The length is passed in, so the obstacle needs no transforms here.
        const auto [f, back] = SetCourseTemplate::ObstacleProgress(o, 60, k.time);
        EXPECT_NEAR(f, k.fraction, 1e-5);
        EXPECT_EQ(back, k.back);
    }
}
