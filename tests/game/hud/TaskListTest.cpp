// The HUD's task list on the shipped map, on the master and a client, fed by the real task
// scheduler: a dealt task waits in the centre panel, flies into its row and shows its text,
// count and timer; success and failure hide the row; an urgent task goes to the lower list.
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "framework/ui/UIAnimationPlayer.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/TaskItemUIController.h"
#include "game/hud/TaskListUIController.h"
#include "game/interactable/Interactable.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerSystem.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orvane::Hud::TaskListUIController;

namespace {

struct Crew : session_test::Peers {
    Crew() : Peers(2) {
        EXPECT_TRUE(HostAndJoin(2));
        EXPECT_TRUE(c.StepUntil([&] { return In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == 2u; },
                                600));
        for (int i = 0; i < 2; ++i)
            In(i, [&] {
                auto* list = List();
                ASSERT_NE(list, nullptr) << "the map's HUD holds the task list";
                EXPECT_NE(list->MissionTasksEmptyUiItem(), nullptr) << "an empty list shows its placeholder";
                EXPECT_NE(list->UrgentTasksEmptyUiItem(), nullptr);
                EXPECT_EQ(list->timeRemainingYourTasksTextLabel->text(), "00:00");
                EXPECT_EQ(list->timeRemainingYourTasksTextLabel->color(), list->colorTimerRed)
                    << "no running timer is not above the red threshold";
            });
        In(0, [&] { Machine(0)->Server_SetState<Orvane::PlayStateBehaviour>(); });
        EXPECT_TRUE(c.StepUntil([&] { return AllIn(1); }, 600));
    }

    static TaskListUIController* List() { return engine::FindObjectOfType<TaskListUIController>(); }

    // Deals the task of the map's stations `names` (one task over all of them) on the master,
    // for the whole crew.
    std::uint16_t Deal(const std::vector<std::string>& names) {
        return In(0, [&]() -> std::uint16_t {
            std::vector<TaskSystem::Station*> pool;
            BaseTaskSO* config = nullptr;
            for (const auto& name : names) {
                auto* go = engine::GameObject::Find(name);
                auto* station = go ? go->GetComponent<Orvane::Interactable::Interactable>() : nullptr;
                if (!station || !station->TaskConfig.IsAlive()) return 0;
                config = station->TaskConfig.Get();
                pool.push_back(station);
            }
            auto* tasks = TaskSystem::Instance();
            return tasks && config ? tasks->CreateNewTask(config, 600, pool).TaskId : 0;
        });
    }
    // Takes every task off the master's list, as a mission between its phases.
    void ClearTasks() {
        In(0, [] {
            auto* tasks = TaskSystem::Instance();
            std::vector<std::uint16_t> ids;
            for (const TaskProgress& t : tasks->Tasks) ids.push_back(t.TaskId);
            for (auto id : ids) tasks->RemoveTask(id);
        });
    }

    // The corner row of peer i that shows the task, or null.
    TaskItemUIController* Row(int i, std::uint16_t id, bool urgent = false) {
        return In(i, [&]() -> TaskItemUIController* {
            auto* list = List();
            if (!list) return nullptr;
            for (const auto& row : urgent ? list->ShownUrgentTaskItems() : list->ShownMissionTaskItems())
                if (auto* item = row.Get(); item && item->TaskIds == std::vector<std::uint16_t>{id}) return item;
            return nullptr;
        });
    }
    bool Landed(int i, std::uint16_t id, bool urgent = false) {
        return In(i, [&] {
            auto* row = Row(i, id, urgent);
            return row && !List()->IsNewTaskAnimationRunning() && row->hideableCanvasGroup->alpha() == 1.0f;
        });
    }
    std::string Title(int i, std::uint16_t id, bool urgent = false) {
        return In(i, [&] { return Row(i, id, urgent)->taskDescriptionLabel->text(); });
    }
};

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
