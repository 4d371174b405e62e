/*
 * Builds a one-peer cluster, spawns a match object, a player system and an ape into its world, and
 * keeps plain pointers to the components that tests work with. Spawning goes by prefab name, so
 * the constructor registers the prefabs before it starts the session. Each prefab builder
 * assembles its object in code and wires the references between its components. Code that touches
 * the peer's objects goes through In, which makes the peer's world current, while frames are
 * stepped from outside it.
 */
#pragma once
// One peer with what a map scene gives the match: the game manager with its state machine,
// the player registry and the peer's own ape (vitals, animator bridge and hands wired). The
// peer is the state authority, so a test enters match states directly.
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkPrefabTable.h"
#include "engine/net/NetworkRunner.h"
#include "engine/netfsm/StateMachineController.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/player/PlayerVitalsController.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "tests/support/NetCluster.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace testkit {

class MatchPeer {
public:
    MatchPeer() : c(1) {
        RegisterPrefabs();
        EXPECT_TRUE(c.StartAll());
        auto* match = c.In(0, [&] { return c.Runner(0)->Spawn(std::string("testkit/Match")); });
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/PlayerSystem")); });
        // Gives the match and the player system two frames before the ape is spawned, so the ape
        // enters a world in which both have already been stepped.
        c.Step(2);
        auto* body = c.In(0, [&] { return c.Runner(0)->Spawn(std::string("testkit/Ape"), engine::Vector3::zero,
                                                              engine::Quaternion::identity, c.Runner(0)->LocalPlayer()); });
        c.Step(2);
        // EXPECT records a failure without leaving the constructor, so the lookups below still run
        // and have to guard against null. After a failed spawn the matching pointers stay null.
        EXPECT_NE(match, nullptr);
        EXPECT_NE(body, nullptr);
        manager = match ? match->GetComponent<Orvane::Session::GameManager>() : nullptr;
        machine = match ? match->GetComponent<Orvane::Mission::GameStateMachine>() : nullptr;
        ape = body ? body->GetComponent<::Player::PlayerController>() : nullptr;
    }

    // Enters a match state at once (exit and entry run; nothing when it is the active one),
    // then lets one frame pass.
    template <class State>
    void Enter() {
        // Needs a non-null machine. The active state is checked before the frame is stepped,
        // because that frame may already move the machine on to another state. The cast also
        // accepts a class derived from State.
        c.In(0, [&] {
            machine->Machine()->ForceActivateState<State>();
            EXPECT_NE(dynamic_cast<State*>(machine->ActiveState()), nullptr);
        });
        c.Step();
    }

    // Returns by value: a callable that yields a reference hands the test a copy, so return a
    // pointer to reach the original.
    template <class F>
    auto In(F&& f) {
        return c.In(0, std::forward<F>(f));
    }

    NetCluster c;
    // Not owned: these components sit on objects in the cluster's world, so the pointers are good
    // only while those objects exist.
    Orvane::Session::GameManager* manager = nullptr;
    Orvane::Mission::GameStateMachine* machine = nullptr;
    ::Player::PlayerController* ape = nullptr;

    // "testkit/Match", "testkit/PlayerSystem", "testkit/Ape" and "testkit/TaskSystem" (the
    // scheduler of the master client, without a manifest), for clusters of their own.
    static void RegisterPrefabs() {
        // One registration serves the whole process: a later call, from another MatchPeer or from
        // a test with its own cluster, finds the flag set and does nothing.
        static std::once_flag once;
        std::call_once(once, [] {
            using engine::GameObject;
            engine::net::NetworkPrefabTable::Register("testkit/Match", [] {
                // Created inactive and switched on last, so the four states and the manager's
                // StateMachine are already wired when the object becomes active.
                auto* go = GameObject::Create("GameManager", false);
                go->AddComponent<engine::net::NetworkObject>();
                go->AddComponent<engine::netfsm::StateMachineController>();
                auto* machine = go->AddComponent<Orvane::Mission::GameStateMachine>();
                machine->PregameState = go->AddComponent<Orvane::Mission::PregameStateBehaviour>();
                machine->PlayState = go->AddComponent<Orvane::Mission::PlayStateBehaviour>();
                machine->SummaryTransitionState = go->AddComponent<Orvane::Mission::SummaryStateTransitionBehaviour>();
                machine->SummaryState = go->AddComponent<Orvane::Mission::SummaryStateBehaviour>();
                go->AddComponent<Orvane::Session::GameManager>()->StateMachine = machine;
                go->SetActive(true);
                return go;
            });
            engine::net::NetworkPrefabTable::Register("testkit/PlayerSystem", [] {
                auto* go = GameObject::Create("PlayerSystem");
                go->AddComponent<engine::net::NetworkObject>();
                go->AddComponent<PlayerSystem>();
                return go;
            });
            engine::net::NetworkPrefabTable::Register("testkit/TaskSystem", [] {
                auto* go = GameObject::Create("TaskSystem");
                // The only prefab here that sets this flag. MatchPeer does not spawn it; a test
                // that needs the scheduler spawns it by name.
                go->AddComponent<engine::net::NetworkObject>()->IsMasterClientObject = true;
                go->AddComponent<TaskSystem>();
                return go;
            });
            engine::net::NetworkPrefabTable::Register("testkit/Ape", [] {
                // Inactive during assembly for the same reason as the match: the controller's
                // three references are set before activation.
                auto* go = GameObject::Create("Ape", false);
                go->AddComponent<engine::net::NetworkObject>();
                auto* ape = go->AddComponent<::Player::PlayerController>();
                ape->VitalsController = go->AddComponent<Orvane::Player::PlayerVitalsController>();
                ape->animatorController = go->AddComponent<Orvane::Player::PlayerAnimatorController>();
                ape->interactController = go->AddComponent<Orvane::Interactable::PlayerInteractController>();
                go->SetActive(true);
                return go;
            });
        });
    }
};

} // namespace testkit
