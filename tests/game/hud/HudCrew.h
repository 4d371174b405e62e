#pragma once
// Two peers of the shipped map in a launched mission, for the HUD's tests: the master deals
// tasks on the map's stations and each peer's HUD shows them.
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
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

namespace hud_test {

using Orvane::Hud::TaskListUIController;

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
        In(0, [&] { Machine(0)->Server_SetState<Orvane::Mission::PlayStateBehaviour>(); });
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

} // namespace hud_test
