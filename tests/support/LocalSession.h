#pragma once
// A single-player session in the test's world (this peer holds every object's state
// authority) that spawns hierarchies built beforehand, so a test can hold a behaviour
// before its object is spawned.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkPrefabTable.h"
#include "engine/net/NetworkRunner.h"

#include <gtest/gtest.h>

#include <utility>

namespace testkit {

class LocalSession {
public:
    explicit LocalSession(int tickRate = 60) {
        prefab_ = engine::net::NetworkPrefabTable::Register(kPrefab, [this] { return std::exchange(pending_, nullptr); });
        runner_ = engine::GameObject::Create("runner")->AddComponent<engine::net::NetworkRunner>();
        engine::net::StartGameArgs args;
        args.GameMode = engine::net::GameMode::Single;
        args.TickRate = tickRate;
        auto start = runner_->StartGame(args);
        EXPECT_TRUE(start.IsCompletedSuccessfully() && start.Result().Ok);
    }
    ~LocalSession() { engine::net::NetworkPrefabTable::Unregister(kPrefab); }
    LocalSession(const LocalSession&) = delete;
    LocalSession& operator=(const LocalSession&) = delete;

    engine::net::NetworkRunner& runner() const { return *runner_; }
    // Spawns `root`, a hierarchy with a NetworkObject on its root.
    engine::net::NetworkObject* Spawn(engine::GameObject* root) {
        pending_ = root;
        return runner_->Spawn(prefab_);
    }
    void Despawn(engine::net::NetworkObject* object) { runner_->Despawn(object); }

private:
    static constexpr const char* kPrefab = "tests/game/prepared";
    engine::net::NetworkPrefabId prefab_;
    engine::GameObject* pending_ = nullptr;
    engine::Ref<engine::net::NetworkRunner> runner_;
};

} // namespace testkit
