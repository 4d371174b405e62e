// The slider consoles: the align-image console and the radio signal, each dealt a two-stage
// task by the scheduler and played on a second peer with a gamepad (navigation between the
// three sliders, the stick moving the selected one) until the task completes; the success
// shows on the other peers. And the match arithmetic as tables.
#include "tests/game/stations/ConsoleFixture.h"

#include "engine/ui/TextComponent.h"
#include "game/stations/consoles/AlignImageTaskComponent.h"
#include "game/stations/consoles/RadioSignalTaskComponent.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace console_test;
using namespace Orvane::Interactable;
using namespace Orvane::Stations;

namespace {

// Three sliders (guide 1, a full stick moves a whole guide per second), a gamepad selection
// among them (off until used) and three stage lamps; T names its lists itself.
template <class T>
void SliderConsole(engine::GameObject& g, T* station, std::vector<engine::Ref<InteractableSliderComponent>>& sliders,
                   std::vector<engine::Ref<TaskStageResult>>& lamps, engine::Ref<InteractableInputSelection>& selectionField) {
    // Every slider goes into both the station's list and the selection's list in the same order,
    // so index i means the same slider to the console and to gamepad navigation. PlayWithGamepad
    // counts on that when it tracks the selected axis as a number.
    auto* selection = g.AddComponent<InteractableInputSelection>();
    for (int i = 0; i < 3; ++i) {
        auto* slider = g.AddComponent<InteractableSliderComponent>();
        slider->handle = ConsoleCrew::Child(g, "Handle")->transform();
        slider->GuideLength = 1;
        slider->BindingScaler = 1;
        slider->Interactable = station;
        sliders.push_back(slider);
        selection->Selectables.push_back(slider);
        lamps.push_back(ConsoleCrew::Child(g, "Lamp")->AddComponent<TaskStageResult>());
    }
    // The station's pointer is set although the selection starts disabled, because the station
    // needs it to find the selection later.
    selection->SetEnabled(false);
    selectionField = selection;
    ConsoleCrew::FocusCamera(g, station);
}

// The task lists hold one config per peer, and the prefab builders pick theirs with Peer(), so a
// console spawned on a peer refers to that peer's own config. The builders read the lists when an
// object is spawned, not when the crew is constructed.
struct SliderCrew : ConsoleCrew {
    std::vector<AlignImageSignalTaskSO*> align = AddTask<AlignImageSignalTaskSO>("AlignImage", [](AlignImageSignalTaskSO& t) {
        t.Stages = {{-60, 60, -20, 20, -50, 50}, {-30, 30, -10, 10, -20, 20}};
    });
    std::vector<Orvane::Stations::RadioSignalTaskSO*> radio = AddTask<Orvane::Stations::RadioSignalTaskSO>("RadioSignal", [](Orvane::Stations::RadioSignalTaskSO& t) {
        t.Stages = {{10, 30, 0.08f, 0.15f, 1, 5}, {8, 35, 0.06f, 0.18f, 0.5f, 5.5f}};
    });
    testkit::ScopedPrefab alignPrefab{"test/AlignImage", [this](engine::GameObject& go) {
                                          Station(go, [this](engine::GameObject& g) {
                                              auto* s = g.AddComponent<AlignImageTaskComponent>();
                                              s->TaskConfig = align.at(Peer());
                                              s->resultDuration = 0.25f;
                                              SliderConsole(g, s, s->sliders, s->stageResults, s->InteractableInputSelection);
                                          });
                                      }};
    testkit::ScopedPrefab radioPrefab{"test/RadioSignal", [this](engine::GameObject& go) {
                                          Station(go, [this](engine::GameObject& g) {
                                              auto* s = g.AddComponent<RadioSignalTaskComponent>();
                                              s->TaskConfig = radio.at(Peer());
                                              s->ResultDuration = 0.25f;
                                              SliderConsole(g, s, s->Sliders, s->StageResults, s->InteractableInputSelection);
                                          });
                                      }};

    // Plays the console on `peer` like a gamepad player: moves the selected slider with the
    // stick until its axis is within its tolerance, then navigates to the next slider, back
    // and forth, until the task is over. errors(i) is goal - input of axis i on the user's peer.
    bool PlayWithGamepad(int peer, std::uint16_t task, const std::function<float(int)>& errors,
                         std::array<float, 3> tolerance, std::array<float, 3> fullStickError, int maxFrames) {
        ScriptedInput& in = input[peer];
        in.gamepad = true;
        // axis is this script's own idea of which slider is selected and is never read back from
        // the console. It has to start at 0 and change only together with a navigation press,
        // otherwise the stick would move one slider while the error of another is measured.
        int axis = 0, step = 1, navFrames = 0;
        // The whole player lives in the stop condition: each call either ends the run or writes
        // the input for the frames that follow.
        return c.StepUntil(
            [&] {
                if (TaskOver(task)) return true;
                // navFrames counts down from 2: at 2 the direction is pressed, at 1 it is
                // released. Without the release, two moves in a row in the same direction would
                // look like one held press.
                if (navFrames > 0) {
                    // A navigation press is one frame down, one frame up.
                    in.navigate = navFrames == 2 ? Vector2(static_cast<float>(step), 0) : Vector2::zero;
                    --navFrames;
                    return false;
                }
                // The error is read inside the playing peer's world, so the script reacts to what
                // that player would see.
                const float e = c.In(peer, [&] { return errors(axis); });
                if (std::abs(e) <= tolerance[static_cast<size_t>(axis)]) {
                    in.stick = Vector2::zero;
                    // The direction flips at either end, which visits 0, 1, 2, 1, 0, 1 and so on.
                    // Passing over the sliders again and again matters because a later stage can
                    // put an axis that was already matched out of tolerance.
                    if (axis + step < 0 || axis + step > 2) step = -step;
                    axis += step;
                    navFrames = 2;
                    return false;
                }
                // The stick is proportional to the error and capped at full deflection, so the
                // slider slows near its goal instead of overshooting. With a full-stick error of
                // 20, an error of 40 gives 1 and an error of 10 gives 0.5.
                in.stick = Vector2(std::clamp(e / fullStickError[static_cast<size_t>(axis)], -1.0f, 1.0f), 0);
                return false;
            },
            maxFrames);
    }
};

} // namespace

// Peer 0 spawns the console and deals the task, peer 2 plays it and peer 1 only listens, so what
// is heard on peer 1 has crossed the network.
TEST(AlignImage, PlayedWithAGamepadOnASecondPeerItWinsEachStageAndCompletesTheTask) {
    SliderCrew crew;
    NetworkId id = crew.Spawn(0, crew.alignPrefab);
    crew.Script<AlignImageTaskComponent>(id);
    auto at = [&](int i) { return crew.At<AlignImageTaskComponent>(i, id); };
    std::vector<std::string> heard;
    crew.c.In(1, [&] {
        Hear(at(1)->onShowSuccess, heard, "success");
        Hear(at(1)->onInactive, heard, "inactive");
        Hear(at(1)->stageResults[1]->OnCompleted, heard, "lamp 1 lit");
    });
    const std::uint16_t task = crew.Deal<AlignImageTaskComponent>(id, crew.align[0]);
    crew.c.In(2, [&] {
        auto* s = at(2);
        EXPECT_TRUE(s->IsActive.Get());
        // These bounds are the minimum distances PushFromCentre enforces: 10 for x, 20 for y and
        // 10 for the rotation.
        EXPECT_GE(std::abs(s->InputXPos.Get()), 10.0f) << "the start is pushed away from the centre";
        EXPECT_GE(std::abs(s->InputYPos.Get()), 20.0f);
        EXPECT_GE(std::abs(s->InputRotationAngle.Get()), 10.0f);
        // A slider position runs from -0.5 to 0.5 around the middle of its guide. Adding 0.5 gives
        // a fraction that maps onto -75 to 75: position 0.2 becomes 0.7, which is an x of 30.
        const float n = (s->sliders[0]->CurrentPosition.Get() + 0.5f);
        EXPECT_NEAR(n * 150 - 75, s->InputXPos.Get(), 1e-3) << "the sliders start at the input pose";
    });

    crew.Use<AlignImageTaskComponent>(2, id);
    auto errors = [&](int axis) {
        auto* s = at(2);
        if (axis == 0) return s->GoalXPos.Get() - s->InputXPos.Get();
        if (axis == 1) return s->GoalYPos.Get() - s->InputYPos.Get();
        return s->GoalRotationAngle.Get() - s->InputRotationAngle.Get();
    };
    ASSERT_TRUE(crew.PlayWithGamepad(2, task, errors, {1, 1, 1}, {20, 8, 20}, 60 * 60));
    // Waiting for the console to go inactive on peer 1 lets the last stage's events arrive there
    // before they are counted.
    ASSERT_TRUE(crew.c.StepUntil([&] { return CountOf(heard, "inactive") >= 1; }));
    EXPECT_EQ(CountOf(heard, "success"), 2) << "each stage's success shows on the other peers once";
    EXPECT_GE(CountOf(heard, "lamp 1 lit"), 1) << "the other peers' lamps follow the stage count";
    // The binding is cleared on the master first; the checks below read the state after that
    // reset.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(0, [&] { return at(0)->BoundTaskId(); }) == 0; }));
    EXPECT_FALSE(crew.c.In(1, [&] { return at(1)->IsActive.Get(); }));
    EXPECT_FLOAT_EQ(crew.c.In(0, [&] { return at(0)->sliders[0]->CurrentPosition.Get(); }), 0.0f) << "the reset recentres";
}

TEST(RadioSignal, PlayedWithAGamepadOnASecondPeerItFindsEachWaveAndCompletesTheTask) {
    SliderCrew crew;
    NetworkId id = crew.Spawn(0, crew.radioPrefab);
    crew.Script<RadioSignalTaskComponent>(id);
    auto at = [&](int i) { return crew.At<RadioSignalTaskComponent>(i, id); };
    std::vector<std::string> heard;
    crew.c.In(1, [&] {
        Hear(at(1)->OnShowSuccess, heard, "success");
        Hear(at(1)->OnHideSuccess, heard, "hide");
        Hear(at(1)->OnInactive, heard, "inactive");
    });
    const std::uint16_t task = crew.Deal<RadioSignalTaskComponent>(id, crew.radio[0]);
    crew.Use<RadioSignalTaskComponent>(2, id);
    auto errors = [&](int axis) {
        auto* s = at(2);
        if (axis == 0) return s->GoalAmplitude.Get() - s->InputAmplitude.Get();
        if (axis == 1) return s->GoalFrequency.Get() - s->InputFrequency.Get();
        return s->GoalPhase.Get() - s->InputPhase.Get();
    };
    // Tolerances and full-stick errors follow each axis's own scale. Frequency spans only
    // hundredths, so an error of 0.025 against 0.05 gives half stick, and the slider counts as
    // matched within 0.008.
    ASSERT_TRUE(crew.PlayWithGamepad(2, task, errors, {0.3f, 0.008f, 0.05f}, {5, 0.05f, 1}, 60 * 60));
    ASSERT_TRUE(crew.c.StepUntil([&] { return CountOf(heard, "inactive") >= 1; }));
    EXPECT_EQ(CountOf(heard, "success"), 2);
    EXPECT_EQ(CountOf(heard, "hide"), 2);
    EXPECT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }));
}

TEST(SliderConsoles, MatchIsTheMeanOfThreeScaledDifferences) {
    struct Case {
        std::array<float, 6> poses;  // goal x, y, r, input x, y, r
        float match;
    };
    // Each term falls from 1 to 0 and is clamped there. An x difference of 75 already loses its
    // whole third, while 150 in the next row loses no more. A rotation difference of 30 costs half
    // a term.
    const Case align[] = {
        {{0, 0, 0, 0, 0, 0}, 1.0f},
        {{75, 0, 0, 0, 0, 0}, 2.0f / 3},
        {{-75, 25, 60, 75, -25, -60}, 0.0f},
        {{10, 5, 30, 10, 5, 0}, (1 + 1 + 0.5f) / 3},
    };
    for (const Case& k : align) {
        const auto m = AlignImageTaskComponent::Compare(k.poses[0], k.poses[1], k.poses[2], k.poses[3], k.poses[4], k.poses[5]);
        EXPECT_NEAR(m.match, k.match, 1e-5);
    }
    // Phase reaches 0 at a difference of 3.14, so 1.57 leaves half a term. In the third row the
    // phases differ by 5.5; measured the short way round they would be about 0.78 apart and the
    // match would be near 0.92 instead of 2/3.
    const Case radio[] = {
        {{20, 0.1f, 1, 20, 0.1f, 1}, 1.0f},
        {{20, 0.1f, 0, 20, 0.1f, 3.14f}, 2.0f / 3},  // a perfect amplitude and frequency, phase off by pi
        {{20, 0.1f, 6, 20, 0.1f, 0.5f}, 2.0f / 3},    // no wrap-around of the phase
        {{5, 0.05f, 0, 22.5f, 0.125f, 1.57f}, 0.0f / 3 + (0 + 0 + 0.5f) / 3},
    };
    for (const Case& k : radio) {
        const auto m = RadioSignalTaskComponent::Compare(k.poses[0], k.poses[1], k.poses[2], k.poses[3], k.poses[4], k.poses[5]);
        EXPECT_NEAR(m.match, k.match, 1e-5);
    }
}

// Each axis is handled by itself and keeps its sign, with zero going to the positive side. Values
// at or beyond the limit stay as they are, so 9.99 becomes 10 while 30 is untouched.
TEST(SliderConsoles, TheAlignStartIsPushedAwayFromTheCentre) {
    struct Case {
        float x, y, r, ex, ey, er;
    };
    const Case cases[] = {
        {0, 0, 0, 10, 20, 10},
        {-5, -5, -9.9f, -10, -20, -10},
        {30, 24, 45, 30, 24, 45},
        {9.99f, -19.99f, 10, 10, -20, 10},
    };
    for (const Case& k : cases) {
        float x = k.x, y = k.y, r = k.r;
        AlignImageTaskComponent::PushFromCentre(x, y, r);
        EXPECT_EQ(x, k.ex);
        EXPECT_EQ(y, k.ey);
        EXPECT_EQ(r, k.er);
    }
}

TEST(SliderConsoles, AWaveIsSampledAcrossTheMaskAtTheInterval) {
    // A width of 10 at a spacing of 2.5 gives four intervals and so five points, at x = -5, -2.5,
    // 0, 2.5 and 5. The middle one lies at x = 0, where only the phase of 1 is left in the sine.
    const auto points = RadioSignalTaskComponent::WavePoints(10, 2.5f, 3, 0.5f, 1);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_FLOAT_EQ(points.front().x, -5);
    EXPECT_FLOAT_EQ(points.back().x, 5);
    EXPECT_NEAR(points[2].y, 3 * std::sin(1.0f), 1e-5);
    EXPECT_TRUE(RadioSignalTaskComponent::WavePoints(10, 0, 3, 0.5f, 1).empty()) << "a zero spacing draws nothing";
}
