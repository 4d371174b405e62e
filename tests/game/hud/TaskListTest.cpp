// The HUD's task list on the shipped map, on the master and a client, fed by the real task
// scheduler: a dealt task waits in the centre panel, flies into its row and shows its text,
// count and timer; success and failure hide the row; an urgent task goes to the lower list.
#include "engine/ui/Image.h"
#include "framework/ui/UIAnimationPlayer.h"
#include "tests/game/hud/HudCrew.h"

#include <gtest/gtest.h>

namespace {

using hud_test::Crew;

// The master deals and completes the task, and both peers' lists are checked, so the second peer's
// rows depend on replication.
TEST(TaskList, ADealtTaskFliesFromTheCentreIntoItsRowOnEveryPeerAndHidesWhenItSucceeds) {
    Crew crew;
    const std::uint16_t id = crew.Deal({"WiringStation"});
    ASSERT_NE(id, 0);
    // The row already exists while the centre panel is showing, but it stays fully transparent
    // until the flight lands.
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

    // Counts calls instead of setting a flag, so the check after the row has gone also catches a
    // second success event.
    int succeeded = 0;
    crew.In(1, [&] { crew.Row(1, id)->onTaskSucceeded.AddListener(engine::Unowned([&] { ++succeeded; })); });
    crew.In(0, [&] { TaskSystem::Instance()->CompleteTask(id); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return succeeded == 1; }, 300));
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.Row(0, id) && !crew.Row(1, id); }, 600)) << "the row hides away";
    EXPECT_EQ(succeeded, 1);
    // The placeholder is expected only after the crew's tasks are cleared, not as soon as the row
    // hides.
    crew.ClearTasks();
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.In(1, [] { return Crew::List()->MissionTasksEmptyUiItem() != nullptr; }); },
                                 600))
        << "with no task left the countdown placeholder comes back";
}

TEST(TaskList, AFailedTaskCompletesItsRowAndAnUrgentOneCountsItsProgressInTheLowerList) {
    Crew crew;
    const std::uint16_t mission = crew.Deal({"EngineStation"});
    // Three stations in a single deal make one task, which is why its title counts 0/3 and only
    // one id comes back.
    const std::uint16_t bugs = crew.Deal({"BotanyBugs1", "BotanyBugs2", "BotanyBugs3"});
    ASSERT_NE(mission, 0);
    ASSERT_NE(bugs, 0);
    // The last argument selects the lower list for the urgent task; without it the upper list is
    // searched.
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
    // A failed task raises the completed event as well as the failed one, so listeners to
    // completion cannot assume success.
    EXPECT_EQ(completed, 1);
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.Row(1, mission); }, 600));
    EXPECT_EQ(failed, 1);
    EXPECT_NE(crew.Row(1, bugs, true), nullptr) << "the other row stays";
}

} // namespace

namespace {

TEST(TaskList, TasksOfAStackableKindShareOneRowThatCountsThemDown) {
    Crew crew;
    // The kind made stackable in every peer's own copy of its configuration.
    for (int i = 0; i < 2; ++i)
        crew.In(i, [] {
            // Set on both peers before any deal, so that each list already finds the kind
            // stackable when the tasks arrive.
            engine::GameObject::Find("EngineStation")->GetComponent<Orvane::Interactable::Interactable>()->TaskConfig->IsUiStackable =
                true;
        });
    std::vector<std::uint16_t> ids;
    // Three separate deals give three tasks with their own ids, and no step runs in between.
    for (const char* name : {"EngineStation", "EngineStation2", "EngineStation3"}) ids.push_back(crew.Deal({name}));
    for (auto id : ids) ASSERT_NE(id, 0);
    // Finds the row that holds exactly these ids in the order they were dealt. It still matches
    // after the first task completes, so the row keeps finished ids while its label counts down.
    // It returns null once the row is gone.
    auto stack = [&](int i) {
        return crew.In(i, [&]() -> TaskItemUIController* {
            for (const auto& row : Crew::List()->ShownMissionTaskItems())
                if (auto* item = row.Get(); item && item->TaskIds == ids) return item;
            return nullptr;
        });
    };
    // Dereferences the stack's row, so call it only while that row is still shown.
    auto count = [&](int i) { return crew.In(i, [&] { return stack(i)->extraDetailNumberTextLabel->text(); }); };
    ASSERT_TRUE(crew.c.StepUntil(
        [&] {
            return stack(0) && stack(1) && crew.In(1, [] { return !Crew::List()->IsNewTaskAnimationRunning(); });
        },
        600))
        << "the three tasks arriving at once fly into one row";
    crew.c.Step(2); // the row counts what it took over on its next frame
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(count(i), "x3");
        EXPECT_EQ(crew.In(i, [&] { return stack(i)->taskDescriptionLabel->text(); }), "REFUEL THE ENGINE");
        EXPECT_FALSE(crew.In(i, [&] { return stack(i)->timeRemainingParent->activeSelf(); })) << "a stack shows no timer";
    }
    // Completing one of the three turns x3 into x2 and leaves the row in place.
    crew.In(0, [&] { TaskSystem::Instance()->CompleteTask(ids[0]); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return count(1) == "x2"; }, 300));
    int succeeded = 0;
    crew.In(1, [&] { stack(1)->onTaskSucceeded.AddListener(engine::Unowned([&] { ++succeeded; })); });
    // The last two tasks finish together, yet the shared row is expected to report success once,
    // not once per task.
    crew.In(0, [&] {
        TaskSystem::Instance()->CompleteTask(ids[1]);
        TaskSystem::Instance()->CompleteTask(ids[2]);
    });
    ASSERT_TRUE(crew.c.StepUntil([&] { return succeeded == 1; }, 300)) << "the stack succeeds with its last task";
    ASSERT_TRUE(crew.c.StepUntil([&] { return !stack(1); }, 600));
    EXPECT_EQ(succeeded, 1);
}

} // namespace

namespace {

TEST(TaskList, WhileThePlayerUsesAStationANewTaskIsInsertedInPlaceWithoutTheCentrePanel) {
    Crew crew;
    // Peer 1's ape takes a station: its hands say so to whoever listens.
    crew.In(1, [] {
        auto* hands = Orvane::Interactable::PlayerInteractController::Of(PlayerSystem::Instance()->GetLocalPlayer());
        ASSERT_NE(hands, nullptr);
        auto* station = engine::GameObject::Find("LullConsole")->GetComponent<Orvane::Interactable::Interactable>();
        // Only the notification is raised and the ape does not really sit down; the event alone
        // puts peer 1's list into task mode.
        hands->OnInteractableModeEnterOrExit.Invoke(station);
    });
    const std::uint16_t id = crew.Deal({"WiringStation"});
    ASSERT_NE(id, 0);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Row(1, id) && crew.Row(0, id); }, 300));
    crew.In(1, [&] {
        auto* list = Crew::List();
        EXPECT_FALSE(list->newTasksListParentGameobject->gameObject()->activeSelf()) << "no centre panel in task mode";
        EXPECT_FALSE(list->IsNewTaskAnimationRunning());
    });
    // Read without stepping again, because peer 0's flight has to be still running for the
    // contrast with peer 1 to show.
    crew.In(0, [&] { EXPECT_TRUE(Crew::List()->IsNewTaskAnimationRunning()) << "the other ape sees the flight"; });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Landed(1, id); }, 300)) << "the row grows in where it stands";
    EXPECT_EQ(crew.Title(1, id), "REWIRE THE CONSOLE");
}

} // namespace
