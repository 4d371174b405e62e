// The penalty spreader in the map across two peers: the client's ape standing in it gets the
// player penalty 4 s after entering and every 4 s after, leaving restarts the count, and the
// penalty task is asked for once, from the ape's own client, while it has none.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PenaltySpreaderTriggerComponent.h"
#include "game/player/PlayerController.h"
#include "tests/game/ship/RoomPeers.h"

#include <gtest/gtest.h>

namespace {

using namespace room_test;

struct SpreaderPeers : RoomPeers {
    ::Player::PlayerController* ape = nullptr;
    PenaltySpreaderTriggerComponent* spreader = nullptr;
    PlayerTaskSideEffectSo* penalty = nullptr;
    BaseTaskSO* task = nullptr;

    SpreaderPeers() {
        // The penalty and the task (one that needs no station) must be listed in each peer's
        // manifest, at the same place.
        for (int i = 0; i < 2; ++i)
            In(i, [&] {
                TaskManifestSO* manifest = TaskSystem::Instance()->TaskManifestSO.Get();
                auto* p = engine::Asset::CreateInstance<PlayerTaskSideEffectSo>();
                auto* t = engine::Asset::CreateInstance<BaseTaskSO>();
                t->Required = 0;
                manifest->TaskSideEffects.emplace_back(p);
                manifest->Tasks.emplace_back(t);
                added.push_back({manifest, p, t});
                if (i == 1) penalty = p, task = t;
            });
        // The spreader is part of the scene on every peer; the master gives the task only for
        // one of its own.
        for (int i = 0; i < 2; ++i)
            In(i, [&] {
                auto* go = engine::GameObject::Create("Spreader");
                go->transform()->SetPosition({-9.25f, 1, 9.25f});
                auto* box = go->AddComponent<engine::physics::BoxCollider>();
                box->SetSize({2, 2, 2});
                box->SetIsTrigger(true);
                auto* made = go->AddComponent<PenaltySpreaderTriggerComponent>();
                made->PlayerPenaltySo = added[static_cast<size_t>(i)].penalty;
                made->PenaltyTaskSo = added[static_cast<size_t>(i)].task;
                if (i == 1) spreader = made, ape = ::Player::PlayerController::Local();
            });
    }
    ~SpreaderPeers() {
        for (const Added& a : added) {
            std::erase_if(a.manifest->TaskSideEffects, [&](const auto& e) { return e.Get() == a.penalty; });
            std::erase_if(a.manifest->Tasks, [&](const auto& e) { return e.Get() == a.task; });
        }
    }
    struct Added {
        TaskManifestSO* manifest;
        PlayerTaskSideEffectSo* penalty;
        BaseTaskSO* task;
    };
    std::vector<Added> added;
    double Now() {
        return In(1, [] { return engine::Time::timeAsDouble(); });
    }
    void StepTo(double time) { ASSERT_TRUE(c.StepUntil([&] { return Now() >= time; }, 2000)); }
    int Penalties() {
        return In(1, [&] { return ape->PenaltyController->ActiveEffects.Count(); });
    }
    // Into the spreader; the time the ape was registered.
    double Enter() {
        In(1, [&] { ape->RPC_WarpTo({-9.25f, 0, 9.25f}); });
        EXPECT_TRUE(c.StepUntil([&] { return In(1, [&] { return spreader->IsRegistered(ape); }); }, 120));
        return Now();
    }
    void Leave() {
        In(1, [&] { ape->RPC_WarpTo({0, 0, 0}); });
        EXPECT_TRUE(c.StepUntil([&] { return !In(1, [&] { return spreader->IsRegistered(ape); }); }, 120));
    }
    int TasksOfTypeFor(int peer, PlayerRef player) {
        return In(peer, [&] {
            int n = 0;
            for (const TaskProgress& t : TaskSystem::Instance()->Tasks)
                if (t.TaskConfig() == added[static_cast<size_t>(peer)].task && t.AssignedPlayers.Contains(player)) ++n;
            return n;
        });
    }
};

TEST(PenaltySpreader, ThePenaltyComesEveryFourSecondsInsideAndLeavingRestartsTheCount) {
    SpreaderPeers s;
    ASSERT_NE(s.task, nullptr);
    double t0 = s.Enter();
    s.StepTo(t0 + 3.9);
    EXPECT_EQ(s.Penalties(), 0);
    s.Leave();
    double t1 = s.Enter();
    s.StepTo(t1 + 3.9);
    EXPECT_EQ(s.Penalties(), 0) << "re-entering restarts the count";
    s.StepTo(t1 + 4.1);
    EXPECT_EQ(s.Penalties(), 1);
    s.StepTo(t1 + 7.9);
    EXPECT_EQ(s.Penalties(), 1);
    s.StepTo(t1 + 8.1);
    EXPECT_EQ(s.Penalties(), 2);
    s.StepTo(t1 + 9);
    EXPECT_EQ(s.Penalties(), 2);

    // The task was asked for at the first penalty only: the ape already had one at the second.
    PlayerRef client = s.Player(1);
    EXPECT_EQ(s.TasksOfTypeFor(0, client), 1);
    EXPECT_EQ(s.TasksOfTypeFor(1, client), 1) << "replicated";
    EXPECT_FALSE(s.c.log.Contains(engine::LogType::Warning, "Rpc_RequestAddTaskForPlayer from"));
    s.Leave();
    s.c.Step(300);
    EXPECT_EQ(s.Penalties(), 2) << "nothing once out";
}

} // namespace
