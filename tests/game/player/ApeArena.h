#pragma once
// Peers on the test ship: each world loads the content's test ship scene (floor, a climbable
// wall, a plain wall, a ledge, an overhead bar, a beam, seats and spawn points), the master
// spawns the player system, and each peer spawns its own ape from the content prefab. Inputs
// are scripted per peer and per tick.
#include "engine/assets/ContentScenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/kcc/CharacterController.h"
#include "engine/kcc/EnvironmentProcessor.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkPrefabTable.h"
#include "engine/net/NetworkRunner.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/player/PlayerRegistration.h"
#include "game/player/PlayerSystem.h"
#include "game/setup/GameSetup.h"
#include "tests/support/NetCluster.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace player_test {

using ::Player::PlayerController;
using State = Orvane::Player::MovementStateEnum;

inline void RegisterOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The ape carries components of several areas (its sounds among them): the game's one
        // registration way in knows them all.
        Orvane::Setup::RegisterGameTypes();
        engine::RegisterContentScenes();
        engine::net::NetworkPrefabTable::Register("tests/PlayerSystem", [] {
            auto* go = engine::GameObject::Create("PlayerSystem");
            go->AddComponent<engine::net::NetworkObject>();
            go->AddComponent<PlayerSystem>();
            return go;
        });
    });
}

// One tick's scripted input of a peer.
struct Stick {
    float x = 0, y = 0;
    bool jump = false;
};

class ApeArena {
public:
    explicit ApeArena(int peers, testkit::ClusterOptions options = {}) : c(peers, std::move(options)) {
        RegisterOnce();
        scripts.resize(static_cast<size_t>(peers));
        for (int i = 0; i < peers; ++i)
            c.In(i, [&, i] {
                engine::SceneManager::LoadScene("scenes/TestShip.scene.json", engine::LoadSceneMode::Additive);
                Orvane::Player::PlayerInputBehaviour::SetSampleSource([this, i](Orvane::Player::PlayerInputBehaviour&) {
                    Stick s = scripts[static_cast<size_t>(i)] ? scripts[static_cast<size_t>(i)]() : Stick{};
                    Orvane::Player::PlayerInputBehaviour::Sample sample;
                    sample.move = {s.x, s.y};
                    sample.jump = s.jump;
                    return std::optional<Orvane::Player::PlayerInputBehaviour::Sample>(sample);
                });
            });
        EXPECT_TRUE(c.StartAll());
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("tests/PlayerSystem")); });
        c.Step(3);
    }

    // Spawns peer i's ape at a point facing +z (yaw 0).
    PlayerController* Spawn(int i, engine::Vector3 at) {
        auto* obj = c.In(i, [&] {
            return c.Runner(i)->Spawn(std::string(Orvane::Player::kApePrefab), at, engine::Quaternion::identity,
                                      c.Runner(i)->LocalPlayer());
        });
        EXPECT_NE(obj, nullptr);
        c.Step(2);
        return obj ? obj->GetComponent<PlayerController>() : nullptr;
    }

    // Peer i's copy of another peer's ape.
    PlayerController* Copy(int i, PlayerController* owner) {
        auto* obj = c.Runner(i)->FindObject(owner->Object()->Id());
        return obj ? obj->GetComponent<PlayerController>() : nullptr;
    }

    // Steps frames (one tick each at 60 Hz) and records the owner's state after each.
    std::vector<State> Run(PlayerController* ape, int frames) {
        std::vector<State> seen;
        for (int f = 0; f < frames; ++f) {
            c.Step();
            seen.push_back(ape->currentStateEnum.Get());
        }
        return seen;
    }

    static std::vector<State> Distinct(const std::vector<State>& states) {
        std::vector<State> out;
        for (State s : states)
            if (out.empty() || out.back() != s) out.push_back(s);
        return out;
    }

    testkit::NetCluster c;
    std::vector<std::function<Stick()>> scripts;
};

} // namespace player_test
