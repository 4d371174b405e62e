// The toggle panel under the scheduler: a dealt task switches toggles off on the master, the
// user on another peer presses them back on (each press flips one), every peer's lights and
// status follow, and the task completes once every toggle is on.
#include "tests/game/stations/PanelsFixture.h"

#include "game/interactable/SimpleStations.h"
#include "game/stations/panels/ToggleMatchingTaskComponent.h"

using namespace panels_test;
using Orvane::Interactable::InteractableButtonComponent;
using Orvane::Interactable::InteractableInputSelection;
using Orvane::Interactable::SimpleIndicator;
using Orvane::Interactable::ToggleMatchingTaskComponent;

namespace {

// Twice the three toggles a deal can turn off, so a dealt panel always shows some on and some off.
constexpr int kToggles = 6;

// One station with a button, a light and a grid entry per toggle, all tied together by index. The
// helpers read it as a given peer sees it, and the tests must set `id` from Spawn before they use
// them.
struct ToggleCrew : PanelCrew {
    std::vector<ToggleMatchingTaskSO*> config = AddTask<ToggleMatchingTaskSO>("Toggles", [](ToggleMatchingTaskSO&) {});
    testkit::ScopedPrefab panel{"test/TogglePanel", [this](engine::GameObject& go) {
                                    go.SetActive(false);
                                    go.AddComponent<AuthorityHandler>();
                                    auto* station = go.AddComponent<ToggleMatchingTaskComponent>();
                                    station->TaskConfig = config.at(Peer());
                                    FocusCamera(go, station);
                                    auto* selection = go.AddComponent<InteractableInputSelection>();
                                    station->InteractableInputSelection = selection;
                                    for (int i = 0; i < kToggles; ++i) {
                                        auto* toggle = Child(go, (std::string("Toggle") + std::to_string(i)).c_str());
                                        auto* b = toggle->AddComponent<InteractableButtonComponent>();
                                        // The button names its station, and its place in the
                                        // station's list decides which toggle a press flips. A
                                        // button that is not in the list has index -1 and is
                                        // refused.
                                        b->Interactable = station;
                                        station->buttons.emplace_back(b);
                                        station->indicators.emplace_back(toggle->AddComponent<SimpleIndicator>());
                                        // The grid gets the buttons in the same order as the
                                        // station, so the selected index can be read directly as a
                                        // toggle number.
                                        selection->Selectables.emplace_back(b);
                                    }
                                    go.SetActive(true);
                                }};
    NetworkId id;
    ToggleMatchingTaskComponent* At(int peer) { return testkit::Find<ToggleMatchingTaskComponent>(c.Runner(peer), id); }
    // Returns a copy, so the values can be compared after leaving the peer and stay as they were
    // when the panel changes later.
    std::vector<bool> Toggles(int peer) { return c.In(peer, [&] { return At(peer)->SolutionValues.ToVector(); }); }
    std::vector<int> Lights(int peer) {
        return c.In(peer, [&] {
            std::vector<int> out;
            for (auto& l : At(peer)->indicators) out.push_back(l->activeState);
            return out;
        });
    }
    // Looks the station up anew on each call. The tests call it inside c.In, so that the grid is
    // used with its own peer's world current.
    InteractableInputSelection* Grid(int peer) { return At(peer)->InteractableInputSelection.Get(); }
    // One navigation press on the user's gamepad: a frame down, then released.
    void Navigate(int peer, Vector2 direction) {
        // The stick goes back to zero within the call, so each call is one separate move and two
        // calls in a row move the selection twice.
        input[peer].navigate = direction;
        c.Step(1);
        input[peer].navigate = Vector2::zero;
        c.Step(2);
    }
};

} // namespace

TEST(PanelsToggleMatching, ADealtTaskIsPressedBackOnByTheUserOnAnotherPeerAndCompletes) {
    ToggleCrew crew;
    crew.id = crew.Spawn(0, crew.panel);
    for (int i = 0; i < crew.c.Count(); ++i) {
        EXPECT_EQ(crew.Toggles(i), std::vector<bool>(kToggles, true)) << "idle, every toggle is on";
        // All toggles on is the goal, so an idle panel already reports 1 before any task exists.
        EXPECT_EQ(crew.c.In(i, [&] { return crew.At(i)->GetValue(0); }), 1);
    }
    // One counter per peer, indexed by the peer number. The listeners are added after the spawn
    // and before the deal, so the counts start from an idle panel.
    int bad[3] = {0, 0, 0}, good[3] = {0, 0, 0};
    for (int i = 0; i < crew.c.Count(); ++i)
        crew.c.In(i, [&] {
            crew.At(i)->onStatusBad.AddListener(engine::Unowned([&bad, i] { ++bad[i]; }));
            crew.At(i)->onStatusGood.AddListener(engine::Unowned([&good, i] { ++good[i]; }));
        });

    const std::uint16_t task = crew.StartTask(crew.config[0], crew.id);
    ASSERT_NE(task, 0);
    // The wait ends at the first toggle seen off on peer 2. The two steps after it let the rest of
    // the deal and the lights settle before the snapshot is taken.
    ASSERT_TRUE(crew.c.StepUntil([&] {
        const auto v = crew.Toggles(2);
        return std::count(v.begin(), v.end(), false) > 0;
    }));
    crew.c.Step(2);
    const std::vector<bool> dealt = crew.Toggles(2);
    const auto off = std::count(dealt.begin(), dealt.end(), false);
    EXPECT_GE(off, 1);
    EXPECT_LE(off, 3) << "three passes turn off at most three toggles";
    for (int i = 0; i < crew.c.Count(); ++i) {
        SCOPED_TRACE(i);
        // The event marks the change from good to bad, so a deal that turns off three toggles
        // still raises it once.
        EXPECT_EQ(bad[i], 1) << "the status goes bad once on every peer";
        EXPECT_TRUE(crew.c.In(i, [&] { return crew.At(i)->IsStatusBad(); }));
        const auto lights = crew.Lights(i);
        for (int t = 0; t < kToggles; ++t) EXPECT_EQ(lights[static_cast<size_t>(t)], dealt[static_cast<size_t>(t)] ? 1 : 0);
    }

    crew.Use<ToggleMatchingTaskComponent>(1, crew.id);
    // The wait above saw at least one toggle off, so this search ends inside the list.
    int firstOff = 0;
    while (dealt[static_cast<size_t>(firstOff)]) ++firstOff;
    // Gives Press a function instead of a pointer, so the button is looked up when Press asks for
    // it.
    auto button = [&](int peer, int t) {
        return [&crew, peer, t] { return crew.At(peer)->buttons[static_cast<size_t>(t)].Get(); };
    };
    // On, off again (the status goes bad again where every other toggle is on), on again.
    crew.Press(1, button(1, firstOff));
    crew.c.Step(3);
    EXPECT_TRUE(crew.Toggles(2)[static_cast<size_t>(firstOff)]);
    crew.Press(1, button(1, firstOff));
    crew.c.Step(3);
    EXPECT_FALSE(crew.Toggles(2)[static_cast<size_t>(firstOff)]);
    EXPECT_FALSE(crew.TaskOver(task));

    // This goes by the dealt snapshot, not by the current values. The first toggle was pressed on
    // and off again, so like the others it needs exactly one more press. If 1 and 4 were dealt
    // off, toggle 1 is pressed three times in all and toggle 4 once.
    for (int t = 0; t < kToggles; ++t)
        if (!dealt[static_cast<size_t>(t)]) crew.Press(1, button(1, t));
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }));
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(2, [&] { return crew.At(2)->BoundTaskId(); }) == 0; }));
    crew.c.Step(3);
    for (int i = 0; i < crew.c.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(crew.Toggles(i), std::vector<bool>(kToggles, true));
        EXPECT_FALSE(crew.c.In(i, [&] { return crew.At(i)->IsStatusBad(); }));
        // The counts depend on the deal, so they are compared with each other. With one toggle
        // dealt off, the extra presses make the panel good and bad once more, giving two of each.
        // With two or three off it stays bad throughout, giving one of each.
        EXPECT_EQ(good[i], bad[i]) << "every bad status was followed by a good one";
        EXPECT_EQ(crew.Lights(i), std::vector<int>(kToggles, 1));
    }
}

TEST(PanelsToggleMatching, PressesOutsideTheListAreReportedAndAnEmptyPanelNeverReportsItsGoal) {
    ToggleCrew crew;
    // A station without buttons, lights or grid. It shares the crew's task assets, so the
    // scheduler can deal it the same task.
    testkit::ScopedPrefab empty{"test/EmptyTogglePanel", [&crew](engine::GameObject& go) {
                                    go.SetActive(false);
                                    go.AddComponent<AuthorityHandler>();
                                    go.AddComponent<ToggleMatchingTaskComponent>()->TaskConfig = crew.config.at(crew.Peer());
                                    go.SetActive(true);
                                }};
    crew.id = crew.Spawn(0, crew.panel);
    const NetworkId emptyId = crew.Spawn(0, empty);
    crew.c.In(0, [&] {
        // A button that no station lists. The press must log the error and leave every toggle as
        // it was, instead of indexing the values with -1.
        auto* stray = engine::GameObject::Create("Stray")->AddComponent<InteractableButtonComponent>();
        crew.At(0)->ToggleButtonClick(stray);
        EXPECT_TRUE(crew.c.log.Contains(engine::LogType::Error, "Button index -1 is out of bounds for SolutionValues."));
        EXPECT_EQ(crew.Toggles(0), std::vector<bool>(kToggles, true));
        auto* none = testkit::Find<ToggleMatchingTaskComponent>(crew.c.Runner(0), emptyId);
        EXPECT_TRUE(none->SolutionValues.IsEmpty());
        // "Every toggle is on" would hold trivially for an empty list, so the station has to treat
        // that case as goal not met.
        EXPECT_EQ(none->GetValue(0), 0);
    });
    const std::uint16_t task = crew.StartTask(crew.config[0], emptyId);
    ASSERT_NE(task, 0);
    // Something that must not happen cannot be waited for, so the test runs a fixed thirty steps
    // and then looks.
    crew.c.Step(30);
    EXPECT_FALSE(crew.TaskOver(task)) << "a panel without toggles cannot meet its goal";
}

TEST(PanelsToggleMatching, AGamepadUserPressesTheSelectedToggleWithSubmitAndASweepWithSubmitHeldPressesNothing) {
    ToggleCrew crew;
    crew.id = crew.Spawn(0, crew.panel);
    crew.Script<ToggleMatchingTaskComponent>(crew.id);
    console_test::ScriptedInput& pad = crew.input[1];
    // The device is chosen before the use begins, because the grid is expected to come on with the
    // use for a gamepad user. No task is dealt in this test, so all six toggles start on.
    pad.gamepad = true;
    crew.Use<ToggleMatchingTaskComponent>(1, crew.id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return crew.Grid(1)->enabled(); }); }));
    EXPECT_EQ(crew.c.In(1, [&] { return crew.Grid(1)->CurrentSelection(); }), 0);
    EXPECT_FALSE(crew.c.In(2, [&] { return crew.Grid(2)->enabled(); })) << "only the user's peer shows the grid";

    // Read on peer 2, which neither spawned the panel nor uses it, so each flip has to have
    // travelled there to count.
    auto toggle = [&](int t) -> bool { return crew.Toggles(2)[static_cast<size_t>(t)]; };
    auto submit = [&](bool held) {
        pad.submit = held;
        crew.c.Step(4);
    };
    // Submit flips the selected toggle, seen on a third peer.
    pad.submit = true;
    ASSERT_TRUE(crew.c.StepUntil([&] { return !toggle(0); }));
    // Submit must be released before moving on. If it were still held, toggle 1 would fall under
    // the sweep rule checked further down and would not be pressed.
    submit(false);
    crew.Navigate(1, Vector2(1, 0));
    EXPECT_EQ(crew.c.In(1, [&] { return crew.Grid(1)->CurrentSelection(); }), 1);
    pad.submit = true;
    ASSERT_TRUE(crew.c.StepUntil([&] { return !toggle(1); }));
    // Moving on with submit held releases toggle 1 and leaves toggle 2 alone...
    crew.Navigate(1, Vector2(1, 0));
    // Ten steps give a submit that is still held plenty of time to press toggle 2 if it were going
    // to.
    crew.c.Step(10);
    EXPECT_EQ(crew.c.In(1, [&] { return crew.Grid(1)->CurrentSelection(); }), 2);
    EXPECT_TRUE(toggle(2));
    EXPECT_FALSE(crew.c.In(1, [&] { return crew.At(1)->buttons[2]->IsDown.Get(); }));
    EXPECT_FALSE(crew.c.In(1, [&] { return crew.At(1)->buttons[1]->IsDown.Get(); }));
    // ...until submit is released and pressed again.
    submit(false);
    pad.submit = true;
    ASSERT_TRUE(crew.c.StepUntil([&] { return !toggle(2); }));
    submit(false);
    // Each of the first three toggles was flipped exactly once. A second flip from a held submit
    // would show here as a true.
    EXPECT_EQ(crew.Toggles(2), (std::vector<bool>{false, false, false, true, true, true}));

    // Another device turns the grid off.
    pad.gamepad = false;
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.c.In(1, [&] { return crew.Grid(1)->enabled(); }); }));
}
