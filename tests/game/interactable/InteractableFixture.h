#pragma once
// Three peers of one game session (players 1, 2, 3; peer 0 is the master), each with its own
// ape, and stations spawned by a peer: a focused console (with a focus camera), an instant
// one, and parts that can hang under a station. The console writes its hooks to a trace.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/interactable/Interactable.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/utilities/AuthorityHandler.h"
#include "tests/support/NetTestObjects.h"
#include "tests/support/game/GameKit.h"
#include "tests/support/game/MatchPeer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace interact_test {

using Orvane::Interactable::InteractFailureType;
using Orvane::PlayerInteractController;

class Console : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(Console)
public:
    bool allow = true;
    bool throwOnStart = false;
    std::int32_t value = 0;
    std::vector<std::string> trace;

    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t) override { return value; }
    // Its trace since the last call, joined.
    std::string Trace() {
        std::string out;
        for (auto& s : trace) out += (out.empty() ? "" : " ") + s;
        trace.clear();
        return out;
    }

protected:
    bool checkCanInteract(PlayerInteractController*) override {
        trace.push_back("check");
        return allow;
    }
    void onInteractStart(PlayerInteractController*) override {
        trace.push_back("start");
        if (throwOnStart) throw std::runtime_error("jammed");
    }
    void onPredictiveInteractStart(PlayerInteractController*) override { trace.push_back("predict"); }
    void onPredictiveCompleteInteractStart(PlayerInteractController*) override { trace.push_back("complete"); }
    void onPredictiveRollbackInteractStart(PlayerInteractController*) override { trace.push_back("rollback"); }
    void onInteractFinish() override { trace.push_back("finish"); }
    void onInteractStartRender(PlayerInteractController*) override { trace.push_back("startRender"); }
    void onInteractFinishRender() override { trace.push_back("finishRender"); }
    void recalculateGoal() override { TaskGoalValue = 1; }
};

struct Crew {
    testkit::ScopedPrefab focused{"test/FocusedConsole", [](engine::GameObject& go) {
                                      go.AddComponent<AuthorityHandler>();
                                      auto* console = go.AddComponent<Console>();
                                      auto* cam = engine::GameObject::Create("FocusCamera");
                                      cam->transform()->SetParent(go.transform());
                                      console->focusCamera = cam->AddComponent<engine::render::VirtualCamera>();
                                      cam->SetActive(false);
                                      auto* exit = engine::GameObject::Create("Exit");
                                      exit->transform()->SetParent(go.transform());
                                      exit->transform()->SetLocalPosition({0, 0, 2});
                                      console->exitTransform = exit->transform();
                                  }};
    testkit::ScopedPrefab instant{"test/InstantConsole", [](engine::GameObject& go) {
                                      go.AddComponent<AuthorityHandler>();
                                      go.AddComponent<Console>();
                                  }};
    testkit::ScopedPrefab stubbornPart{"test/StubbornPart", [](engine::GameObject& go) {
                                           go.GetComponent<engine::net::NetworkObject>()->AllowStateAuthorityOverride = false;
                                           go.AddComponent<AuthorityHandler>();
                                       }};
    testkit::GameCluster c{3};

    Crew() {
        testkit::MatchPeer::RegisterPrefabs();
        EXPECT_TRUE(c.StartAll());
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/PlayerSystem")); });
        c.Step(2);
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                c.Runner(i)->Spawn(std::string("testkit/Ape"), engine::Vector3(3.0f * static_cast<float>(i), 0, 0),
                                   engine::Quaternion::identity, c.Runner(i)->LocalPlayer());
            });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.In(i, [&] { return Player::PlayerController::Local() != nullptr; })) return false;
            return true;
        }));
    }

    engine::net::NetworkId Spawn(int peer, const testkit::ScopedPrefab& prefab) {
        engine::net::NetworkId id = c.In(peer, [&] { return c.Runner(peer)->Spawn(prefab.id())->Id(); });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.Runner(i)->FindObject(id)) return false;
            return true;
        }));
        c.Step(2);
        return id;
    }
    Console* At(int peer, engine::net::NetworkId id) { return testkit::Find<Console>(c.Runner(peer), id); }
    engine::net::PlayerRef Player(int peer) { return c.Runner(peer)->LocalPlayer(); }
    PlayerInteractController* Hands(int peer) {
        return c.In(peer, [] { return Player::PlayerController::Local()->InteractController(); });
    }
    void Interact(int peer, engine::net::NetworkId id) {
        c.In(peer, [&] { At(peer, id)->Interact(Hands(peer)); });
    }
    void EndInteract(int peer, engine::net::NetworkId id) {
        c.In(peer, [&] { At(peer, id)->EndInteract(); });
    }
    // The station the peer's ape uses, as its hands see it.
    const Orvane::Interactable::IInteractable* Using(int peer) { return Hands(peer)->ActiveInteractable(); }
    engine::net::PlayerRef Focus(int peer, engine::net::NetworkId id) {
        return c.In(peer, [&] { return At(peer, id)->FocusPlayer.Get(); });
    }
    InteractFailureType Refusal(int peer, engine::net::NetworkId id) {
        return c.In(peer, [&] {
            InteractFailureType f;
            At(peer, id)->CanInteract(Hands(peer), f);
            return f;
        });
    }
};

} // namespace interact_test
