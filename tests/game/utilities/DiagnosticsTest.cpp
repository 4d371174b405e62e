/*
 * Tests the timing histogram's arithmetic and the components that serve development builds. The
 * histogram takes samples in seconds, turns them into whole microseconds and feeds a bounded
 * queue, a running average and one violation counter per threshold. The component tests run in a
 * game world and step frames, because coroutines and object removal finish there and not in the
 * call that starts them.
 */
#include "game/utilities/DevelopmentComponents.h"
#include "game/utilities/MemoryManager.h"
#include "game/utilities/TimingHistogram.h"
#include "tests/support/game/GameKit.h"

#include "engine/core/Application.h"
#include "engine/ui/Dropdown.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

TEST(TimingHistogramNumbers, ExtremesStayOutOfTheRunningAverage) {
    Orvane::Utilities::TimingHistogram h;
    int min = -1, max = -1, avg = -1;
    // With no samples the call returns false but still overwrites the outputs with zeros, so the
    // -1 values must be gone.
    EXPECT_FALSE(h.GetMicrosecondStats(min, max, avg));
    EXPECT_EQ(std::tie(min, max, avg), std::make_tuple(0, 0, 0));
    // The first sample seeds the average. 3000 is a new maximum and is left out, so the average
    // stays at 1000. 2000 lies between the extremes and moves it by (2000 - 1000) / 3, the divisor
    // being the count of samples so far, to 1333.33.
    h.RecordSample(0.001);
    EXPECT_FLOAT_EQ(h.runningAverageSample(), 1000);
    h.RecordSample(0.003);
    EXPECT_FLOAT_EQ(h.runningAverageSample(), 1000);
    h.RecordSample(0.002);
    EXPECT_NEAR(h.runningAverageSample(), 1333.333f, 1e-3f);
    EXPECT_TRUE(h.GetMicrosecondStats(min, max, avg));
    EXPECT_EQ(std::tie(min, max, avg), std::make_tuple(1000, 3000, 1333));
    // Extremes skip the average but not the queue, which keeps arrival order.
    EXPECT_EQ(h.microsecondSamples(), (std::deque<int>{1000, 3000, 2000}));
}

TEST(TimingHistogramNumbers, AverageRoundsHalvesToEven) {
    struct Row {
        std::vector<double> samples;
        int average;
    };
    // min 1, max 4, then 2 and 3 enter the average: 1 -> 1.33 (2/3) ... worked out per row.
    const Row rows[] = {
        {{2e-6, 1e-6, 4e-6, 3e-6}, 2}, // 2, then 2 + (3 - 2) / 4 = 2.25
        {{2e-6, 1e-6, 5e-6, 4e-6}, 2}, // 2 + 2 / 4 = 2.5 -> 2
        {{3e-6, 1e-6, 5e-6, 5e-6}, 4}, // 3 + 2 / 4 = 3.5 -> 4
    };
    // Two half cases are needed: rounding halves up would also turn 3.5 into 4, and only 2.5 tells
    // the two rules apart.
    for (const auto& row : rows) {
        Orvane::Utilities::TimingHistogram h;
        for (double s : row.samples) h.RecordSample(s);
        int min = 0, max = 0, avg = 0;
        h.GetMicrosecondStats(min, max, avg);
        EXPECT_EQ(avg, row.average) << h.runningAverageSample();
    }
}

TEST(TimingHistogramNumbers, MicrosecondsRoundUp) {
    // Rounding up keeps a tiny sample from vanishing: 0.1 microseconds counts as 1, while a true
    // zero stays 0.
    EXPECT_EQ(Orvane::Utilities::TimingHistogram::ToMicroseconds(0.0000001), 1);
    EXPECT_EQ(Orvane::Utilities::TimingHistogram::ToMicroseconds(0.0), 0);
    EXPECT_EQ(Orvane::Utilities::TimingHistogram::ToMicroseconds(0.016), 16000);
    EXPECT_EQ(Orvane::Utilities::TimingHistogram::ToMicroseconds(0.0160001), 16001);
}

TEST(TimingHistogramNumbers, ThresholdsCountStrictlyGreaterSamples) {
    LogCapture log;
    Orvane::Utilities::TimingHistogram h;
    // No samples means there is no ratio to give, so the answer is not-a-number. This case comes
    // before the threshold check: 16000 is not registered yet, and still no error is logged.
    EXPECT_TRUE(std::isnan(h.GetViolationFactorMicroseconds(16000)));
    h.SetThresholds({16000, 33000});
    h.RecordSample(0.016);
    h.RecordSample(0.016001);
    h.RecordSample(0.040);
    h.RecordSample(0.001);
    // 16000 itself does not count. 16001 and 40000 exceed the first threshold and 40000 alone the
    // second, which out of four samples gives 2/4 and 1/4.
    EXPECT_EQ(h.thresholdViolationCounts(), (std::vector<int>{2, 1}));
    EXPECT_FLOAT_EQ(h.GetViolationFactorMicroseconds(16000), 0.5f);
    EXPECT_FLOAT_EQ(h.GetViolationFactorMicroseconds(33000), 0.25f);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    // An unregistered threshold answers zero along with an error, unlike the not-a-number for
    // missing samples.
    EXPECT_FLOAT_EQ(h.GetViolationFactorMicroseconds(20000), 0.0f);
    EXPECT_EQ(log.Messages(LogType::Error),
              std::vector<std::string>{"Passed invalid threshold: 20000 to GetViolationFactorMicroseconds"});
    // A reset clears the samples and the counts but keeps the thresholds, so two counters remain.
    h.ResetSamples();
    EXPECT_EQ(h.thresholdViolationCounts(), (std::vector<int>{0, 0}));
    EXPECT_EQ(h.totalSamples(), 0);
    EXPECT_TRUE(std::isnan(h.GetViolationFactorMicroseconds(16000)));
}

TEST(TimingHistogramNumbers, TheQueueKeepsTheLatestHundredAndEnoughMeansEleven) {
    Orvane::Utilities::TimingHistogram h;
    for (int i = 1; i <= 10; ++i) h.RecordSample(i * 1e-6);
    EXPECT_FALSE(h.HasEnoughSamples());
    h.RecordSample(11e-6);
    EXPECT_TRUE(h.HasEnoughSamples());
    // The 101st sample pushes out the oldest, so the queue runs from 2 to 101, while totalSamples
    // goes on counting past the limit.
    for (int i = 12; i <= 101; ++i) h.RecordSample(i * 1e-6);
    EXPECT_EQ(h.microsecondSamples().size(), 100u);
    EXPECT_EQ(h.microsecondSamples().front(), 2);
    EXPECT_EQ(h.microsecondSamples().back(), 101);
    EXPECT_EQ(h.totalSamples(), 101);
}

namespace {
class Development : public testkit::GameWorldFixture {};
} // namespace

TEST_F(Development, LowMemoryIsReportedTwiceAndStartsOneUnloadAndCollect) {
    auto* manager = GameObject::Create("memory")->AddComponent<Orvane::Utilities::MemoryManager>();
    auto unload = std::make_shared<AsyncOperation>();
    // The unload is replaced by an operation that the test completes by hand, which holds the
    // routine at its wait for as long as the checks need.
    manager->unloadUnusedAssets = [unload] { return unload; };
    Application::RaiseLowMemory();
    auto exceptions = log.Messages(LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("InsufficientMemoryException"), std::string::npos);
    EXPECT_NE(exceptions[0].find("MemoryManager: Low memory detected: "), std::string::npos);
    auto infos = log.Messages(LogType::Log);
    ASSERT_EQ(infos.size(), 1u);
    // "<bytes>/<megabytes>"
    std::string numbers = infos[0].substr(std::string("MemoryManager: Low memory detected: ").size());
    auto slash = numbers.find('/');
    ASSERT_NE(slash, std::string::npos);
    EXPECT_GT(std::stoull(numbers.substr(0, slash)), 0u);
    EXPECT_GT(std::stoull(numbers.substr(slash + 1)), 0u);
    // A valid handle means a collect is in progress; the second raise below must not start another
    // while it is.
    EXPECT_TRUE(manager->collectCoroutine.IsValid());
    Application::RaiseLowMemory(); // while collecting: reported, no second routine
    Frames(2);
    EXPECT_TRUE(log.Contains(LogType::Log, "MemoryManager: Unload and collect started..."));
    EXPECT_FALSE(log.Contains(LogType::Log, "MemoryManager: Unload and collect completed."));
    // Completing the operation does not resume the routine by itself. The next frame does, and the
    // handle is cleared with it.
    unload->Complete(true);
    Frame();
    EXPECT_TRUE(log.Contains(LogType::Log, "MemoryManager: Unload and collect completed."));
    EXPECT_FALSE(manager->collectCoroutine.IsValid());
    EXPECT_EQ(log.Count(LogType::Exception), 2u);
    // The subscription outlives the manager without touching it.
    Object::Destroy(manager->gameObject());
    Frame();
    Application::RaiseLowMemory();
    EXPECT_EQ(log.Count(LogType::Exception), 3u);
}

TEST_F(Development, DevelopmentAndEditorOnlyObjectsSwitchOffOrGo) {
    auto* dev = GameObject::Create("dev panel");
    auto* component = dev->AddComponent<Orvane::Utilities::DevelopmentBuildOnlyComponent>();
    // The component switches its object off as soon as it is added, and again when something
    // activates it.
    EXPECT_FALSE(dev->activeSelf());
    EXPECT_TRUE(component->ShouldTurnOff());
    dev->SetActive(true);
    EXPECT_FALSE(dev->activeSelf());

    auto* editorOnly = GameObject::Create("gizmo");
    editorOnly->AddComponent<Utils::EditorOnlyObject>();
    Frame();
    EXPECT_EQ(GameObject::Find("gizmo"), nullptr);
}

TEST_F(Development, RunModeDropdownShowsTheModeAndRemovesItself) {
    // The mode source and the options must be ready before the controller is added, because it
    // selects the entry right then. Playtest is the second option, hence value 1.
    Orvane::Utilities::SessionLink::SetRunModeSource([] { return Orvane::Utilities::SessionLink::RunModeType::Playtest; });
    auto* go = GameObject::Create("run mode");
    auto* dropdown = go->AddComponent<ui::Dropdown>();
    dropdown->AddOptions(std::vector<std::string>{"Debug", "Playtest", "Release"});
    go->AddComponent<Orvane::Utilities::DebugRunModeUIDropdownController>();
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(dropdown->onValueChanged.GetListenerCount(), 1u);
    // The listener is held only while the object is active, so switching it off must bring the
    // count back to zero.
    go->SetActive(false);
    EXPECT_EQ(dropdown->onValueChanged.GetListenerCount(), 0u);
    go->SetActive(true);
    Frame();
    EXPECT_EQ(GameObject::Find("run mode"), nullptr);
}
