// The action log: what its look at the task list introduces and fails (once each, with the
// crew's names), and how entries slide in one at a time, stack up and fade away.
#include "engine/localization/LocalizationManager.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "game/core/HudFeeds.h"
#include "game/hud/ActionLogUIController.h"
#include "tests/game/hud/HudKit.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using Orvane::Hud::ActionLogUIController;
using Orvane::Core::ActionLogType;

// Tests the log from both ends: by letting it watch a task list in a three-peer session, and by
// adding entries directly and stepping frames. Entries wait in entryQueue and move one at a time
// into activeEntries, which runs from oldest to newest. Texts are compared in English, so
// EnglishTerms loads the terms from the folder in ORVANE_CONTENT_DIR, or from "content" when that
// is unset, before the entries are made.
std::string ContentFolder() {
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    return dir ? dir : "content";
}

// The content's English terms, for texts as players read them.
struct EnglishTerms {
    // Members are set up before the constructor body runs, so the content root is in place when
    // Reload reads the terms.
    testkit::ScopedContentRoot root{ContentFolder()};
    EnglishTerms() {
        engine::localization::LocalizationManager::Reload();
        engine::localization::LocalizationManager::SetCurrentLanguageCode("en");
    }
};

TEST(ActionLog, IntroducesEachActiveTaskOnceAndLogsEachFailureOnceWithTheNamesOfThoseWhoseApesExist) {
    EnglishTerms terms;
    hudtest::Crew s(3);
    s.AddApes({"Ada", "Bo", "Cy"});
    auto stations = s.Stations(8);
    ActionLogUIController* log = s.In(0, [] { return hudtest::MakeLog(); });
    s.In(0, [&] {
        // Long enough that no entry fades before the whole list is compared.
        log->entryLifetime = 600;
        BaseTaskSO* fire = s.Config(0, "Emergency");
        fire->ActionTypeIntroduction = ActionLogType::EmergencyFire;
        fire->TaskHeaderText.Key = "Galley";
        // Team gets no header text, so its lines end after "in ".
        s.Config(0, "Team")->ActionTypeIntroduction = ActionLogType::UrgentTask;
    });
    std::uint16_t mission = 0, failedAtOnce = 0, emergency = 0;
    s.In(0, [&] {
        auto* tasks = s.Tasks(0);
        std::vector<Orvane::Core::IInteractable*> free(stations.begin(), stations.end());
        mission = tasks->CreateNewTask(s.Config(0, "Mission"), 600, free).TaskId;
        emergency = tasks->CreateNewTask(s.Config(0, "Emergency"), 600, free).TaskId;
        // Seen for the first time already failed: never logged.
        failedAtOnce = tasks->CreateNewTask(s.Config(0, "Mission"), 600, free).TaskId;
        tasks->FailTask(failedAtOnce);
        tasks->AssignPlayerToTask(mission, s.Player(1));
        tasks->AssignPlayerToTask(mission, s.Player(2));
    });
    // A mission task without an introduction still counts for the new-tasks line.
    const std::vector<std::string> introduced{"Fire in Galley", "New tasks available"};
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(0, [&] { return hudtest::Entries(log); }) == introduced; }, 600));

    std::uint16_t everyone = 0, nobody = 0;
    s.In(0, [&] {
        auto* tasks = s.Tasks(0);
        std::vector<Orvane::Core::IInteractable*> free(stations.begin(), stations.end());
        everyone = tasks->CreateNewTask(s.Config(0, "Team"), 600, free).TaskId;
        nobody = tasks->CreateNewTask(s.Config(0, "Team"), 600, free).TaskId;
        for (int p = 0; p < 3; ++p) tasks->AssignPlayerToTask(everyone, s.Player(p));
    });
    // The log has to see both team tasks active before they fail; a task first seen as failed gets
    // no line, as with failedAtOnce.
    s.c.Step(2);
    s.In(0, [&] {
        auto* tasks = s.Tasks(0);
        tasks->FailTask(mission);
        tasks->FailTask(everyone);
        tasks->FailTask(nobody);
        tasks->CompleteTask(emergency);
    });
    // Names are joined by commas with "and" before the last, and a task with nobody assigned reads
    // "Someone". The completed emergency adds nothing.
    const std::vector<std::string> all{"Fire in Galley",        "New tasks available",
                                       "Urgent task in ",       "Urgent task in ",
                                       "Bo and Cy failed a task", "Ada, Bo and Cy failed a task",
                                       "Someone failed a task"};
    // Waiting for at least this many entries and then running 120 steps more gives a wrong second
    // entry time to show up before the exact comparison.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(0, [&] { return hudtest::Entries(log); }).size() >= all.size(); }, 900));
    s.c.Step(120);
    EXPECT_EQ(s.In(0, [&] { return hudtest::Entries(log); }), all)
        << "each task introduced once, each failure once, a completion never";

    // An assigned player whose ape is gone drops out of the names.
    std::uint16_t lonely = 0;
    s.In(0, [&] {
        auto* tasks = s.Tasks(0);
        std::vector<Orvane::Core::IInteractable*> free(stations.begin(), stations.end());
        lonely = tasks->CreateNewTask(s.Config(0, "Mission"), 600, free).TaskId;
        tasks->AssignPlayerToTask(lonely, s.Player(2));
        tasks->AssignPlayerToTask(lonely, s.Player(1));
    });
    s.c.Step(2);
    s.In(0, [&] { PlayerSystem::Instance()->UnregisterPlayer(s.apes[1]); });
    s.c.Step(2);
    EXPECT_EQ(s.In(0, [&] { return ActionLogUIController::PlayerNamesText(s.Tasks(0)->GetTask(lonely)); }), "Cy");
}

class ActionLogEntries : public testkit::WorldFixture {
protected:
    ActionLogEntries() { log = hudtest::MakeLog(); }
    ActionLogUIController* log = nullptr;
    // Index 0 is the oldest entry, so positions grow towards the front of the list.
    float Y(size_t i) const { return log->activeEntries[i].rectTransform->anchoredPosition().y; }
    // Tests the condition before each frame and once more at the end; the frame limit makes a
    // condition that stays false fail the test instead of hanging it.
    bool FramesUntil(const std::function<bool()>& done, int maxFrames = 300) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame();
        return done();
    }
};

TEST_F(ActionLogEntries, SlideInOneAtATimeNewestAtTheBottomAndFadeOutAfterTheirLifetime) {
    EnglishTerms terms;
    // Nicknames are players' own text: markup in one is shown, never applied.
    ActionLogUIController::AddLogEntry(ActionLogType::PlayerDown, std::string("<alpha=#00>Ada"));
    // Entries come in through the controller and through the feed interface alike; both must end
    // up in the same queue.
    Orvane::Core::IActionLogFeed::AddLogEntry(ActionLogType::PlayerRez, std::string("Bo"));
    Orvane::Core::IActionLogFeed::AddLogEntry(ActionLogType::ShipLanding);
    // None is dropped without being queued: of the three others one becomes active and two wait,
    // hence the queue size of 2 below.
    ActionLogUIController::AddLogEntry(ActionLogType::None, std::string("dropped"));
    ASSERT_TRUE(FramesUntil([&] { return log->activeEntries.size() == 1; }));
    const float firstAt = engine::Time::time();
    EXPECT_EQ(log->entryQueue.size(), 2u) << "one entry at a time";
    ASSERT_TRUE(FramesUntil([&] { return log->activeEntries.size() == 2; }));
    EXPECT_GE(engine::Time::time() - firstAt, 0.5f) << "the slide (0.25 s) and the extra delay (0.25 s) come first";
    ASSERT_TRUE(FramesUntil([&] { return log->activeEntries.size() == 3; }));
    Frames(30);
    // Each entry sits 35 above the next newer one, so the oldest of three is at 2 * 35 = 70.
    EXPECT_FLOAT_EQ(Y(2), 0);
    EXPECT_FLOAT_EQ(Y(1), 35) << "height plus the buffer above the newer one";
    EXPECT_FLOAT_EQ(Y(0), 70);
    EXPECT_TRUE(log->entryQueue.empty());
    EXPECT_EQ(hudtest::Entries(log),
              (std::vector<std::string>{"<alpha=#00>Ada is down", "Bo is back on their feet", "Approaching the destination"}));
    auto* label = log->activeEntries[0].controller->textComponent.Get();
    EXPECT_FALSE(label->richText());
    // Parsed text is what remains once tags have been applied; finding the tag still in it shows
    // that the nickname was taken literally.
    EXPECT_EQ(label->GetParsedText(), "<alpha=#00>Ada is down");

    // 10 s after its slide and delay an entry fades for 1 s and goes; the others keep their place.
    ASSERT_TRUE(FramesUntil([&] { return log->activeEntries.size() == 2; }, 1000));
    EXPECT_GE(engine::Time::time() - firstAt, 11.0f);
    // The oldest has left the list, so index 0 is now the entry that was at index 1, still at 35.
    EXPECT_FLOAT_EQ(Y(0), 35);
    log->ClearAllEntries();
    Frame();
    EXPECT_TRUE(log->activeEntries.empty());
    EXPECT_FALSE(log->isProcessingQueue);
}

TEST_F(ActionLogEntries, AMissingTemplateDropsItsEntryWithAWarningAndAFaultyTemplateShowsItselfAndGoesOn) {
    // Collects the warnings so they can be counted at the end: one for the empty template slot and
    // one for the faulty text.
    engine::LogCapture capture;
    log->templates[static_cast<size_t>(ActionLogType::PlayerSick)] = nullptr;
    BaseTaskSO* config = engine::Asset::CreateInstance<BaseTaskSO>();
    // The last brace is not closed, so the text cannot be formatted and MessageOf gives it back
    // raw.
    config->NotificationText.Key = "Broken {1} template {";
    ActionLogUIController::AddLogEntry(ActionLogType::PlayerSick, std::string("Ada"));
    ActionLogUIController::AddLogEntry(ActionLogType::PlayerPoop, std::string("Bo"));
    Frames(60, 0.02f);
    EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "No prefab assigned for ActionLogType: PlayerSick"));
    // Only Bo's entry is left: the dropped one before it does not block the queue.
    ASSERT_EQ(log->activeEntries.size(), 1u);
    EXPECT_EQ(ActionLogUIController::MessageOf(ActionLogType::PlayerFailTask, "Ada", config), "Broken {1} template {");
    EXPECT_EQ(ActionLogUIController::MessageOf(ActionLogType::PlayerFailTask, "Ada", config), "Broken {1} template {");
    EXPECT_EQ(capture.Count(engine::LogType::Warning), 2u) << "the faulty template is reported once";
}

} // namespace
