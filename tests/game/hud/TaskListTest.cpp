// The HUD's task list on the shipped map, on the master and a client, fed by the real task
// scheduler: a dealt task waits in the centre panel, flies into its row and shows its text,
// count and timer; success and failure hide the row; an urgent task goes to the lower list.
#include "engine/ui/Image.h"
#include "framework/ui/UIAnimationPlayer.h"
#include "tests/game/hud/HudCrew.h"

#include <gtest/gtest.h>

namespace {

using hud_test::Crew;

TEST(TaskList, ADealtTaskFliesFromTheCentreIntoItsRowOnEveryPeerAndHidesWhenItSucceeds) {
    Crew crew;
    const std::uint16_t id = crew.Deal({"WiringStation"});
    ASSERT_NE(id, 0);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Row(0, id) && crew.Row(1, id); }, 300));
    for (int i = 0; i < 2; ++i)
        crew.In(i, [&] {
            auto* list = Crew::List();
            EXPECT_TRUE(list->newTasksListParentGameobject->gameObject()->activeInHierarchy()) << "the centre panel shows it";
            EXPECT_EQ(crew.Row(i, id)->hideableCanvasGroup->alpha(), 0.0f) << "its corner row waits for the flight";
        });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Landed(0, id) && crew.Landed(1, id); }, 600))
        << "the flight lands even though the panel has no animator";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(crew.Title(i, id), "REWIRE THE CONSOLE");
        crew.In(i, [&] {
            auto* list = Crew::List();
            EXPECT_EQ(crew.Row(i, id)->taskHeaderLabel->text(), "Mechanical");
            EXPECT_FALSE(list->newTasksListParentGameobject->gameObject()->activeSelf());
            EXPECT_EQ(list->MissionTasksEmptyUiItem(), nullptr) << "the placeholder made way";
            EXPECT_EQ(list->timeRemainingYourTasksTextLabel->color(), list->colorTimerRegular) << "minutes left";
            EXPECT_TRUE(list->missionTaskNonZeroSeparator->activeSelf());
        });
    }

    int succeeded = 0;
    crew.In(1, [&] { crew.Row(1, id)->onTaskSucceeded.AddListener(engine::Unowned([&] { ++succeeded; })); });
    crew.In(0, [&] { TaskSystem::Instance()->CompleteTask(id); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return succeeded == 1; }, 300));
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.Row(0, id) && !crew.Row(1, id); }, 600)) << "the row hides away";
    EXPECT_EQ(succeeded, 1);
    crew.ClearTasks();
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.In(1, [] { return Crew::List()->MissionTasksEmptyUiItem() != nullptr; }); },
                                 600))
        << "with no task left the countdown placeholder comes back";
}

TEST(TaskList, AFailedTaskCompletesItsRowAndAnUrgentOneCountsItsProgressInTheLowerList) {
    Crew crew;
    const std::uint16_t mission = crew.Deal({"EngineStation"});
    const std::uint16_t bugs = crew.Deal({"BotanyBugs1", "BotanyBugs2", "BotanyBugs3"});
    ASSERT_NE(mission, 0);
    ASSERT_NE(bugs, 0);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Landed(1, mission) && crew.Landed(1, bugs, true); }, 600));
    EXPECT_EQ(crew.Title(1, bugs, true), "CLEAR THE BUGS (0/3)");
    crew.In(1, [&] {
        auto* row = crew.Row(1, bugs, true);
        EXPECT_TRUE(row->timeRemainingParent->activeSelf()) << "an urgent task shows its timer";
        EXPECT_EQ(row->taskBackground->color(), row->colorEmergencyFixable);
        EXPECT_TRUE(Crew::List()->emergencyTasksAnimatorPlayer->gameObject()->activeSelf());
    });

    int failed = 0, completed = 0;
    crew.In(1, [&] {
        auto* row = crew.Row(1, mission);
        row->onTaskFailed.AddListener(engine::Unowned([&] { ++failed; }));
        row->onTaskCompleted.AddListener(engine::Unowned([&] { ++completed; }));
    });
    crew.In(0, [&] { TaskSystem::Instance()->FailTask(mission); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return failed == 1; }, 300));
    EXPECT_EQ(completed, 1);
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.Row(1, mission); }, 600));
    EXPECT_EQ(failed, 1);
    EXPECT_NE(crew.Row(1, bugs, true), nullptr) << "the other row stays";
}

} // namespace
