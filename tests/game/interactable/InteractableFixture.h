/*
 * Starts a three-peer cluster and gives tests short calls to spawn a station on one peer and use
 * or inspect it from another. Building a Crew fills each peer's content, starts the session,
 * spawns the shared systems from peer 0 and then one ape per peer, and ends by waiting until each
 * peer has its local ape. Prefab builders that need assets fetch them through Here(), which
 * depends on the world that is current at that moment. Interacting and ending a use just issue the
 * request in the peer's world, so the caller has to step the cluster until the result has
 * replicated.
 */
#pragma once
// Three peers of one game session (players 1, 2, 3; peer 0 is the master), each with its own
// ape, and stations spawned by a peer: a focused console (with a focus camera), an instant
// one, and parts that can hang under a station. The console writes its hooks to a trace.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/InteractablePenaltyController.h"
#include "game/interactable/pickupable/Wearable.h"
#include "game/core/RoomSO.h"
#include "game/player/PlayerVitalsController.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerPenaltyController.h"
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
using Orvane::Interactable::PlayerInteractController;

// A station steered by plain fields: allow answers the permission check, throwOnStart makes the
// start hook fail after it is recorded, and value is what it reports towards its goal. The fields
// are ordinary members, so setting one on a peer's copy changes nothing on the other peers.
class Console : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(Console)
public:
    bool allow = true;
    bool throwOnStart = false;
    std::int32_t value = 0;
    std::vector<std::string> trace;

    bool IsExitable() const override { return true; }
    // The task id is ignored: whichever task asks gets the same value.
    std::int32_t GetValue(std::uint16_t) override { return value; }
    // Its trace since the last call, joined.
    std::string Trace() {
        std::string out;
        // The space goes in once out has text, so the entries check and start become "check start"
        // and an empty trace gives an empty string.
        for (auto& s : trace) out += (out.empty() ? "" : " ") + s;
        trace.clear();
        return out;
    }

protected:
    bool checkCanInteract(PlayerInteractController*) override {
        // Recorded before the answer is given, so a refused attempt leaves its "check" too.
        trace.push_back("check");
        return allow;
    }
    void onInteractStart(PlayerInteractController*) override {
        // Pushed before the throw, so a start that fails still shows in the trace.
        trace.push_back("start");
        if (throwOnStart) throw std::runtime_error("jammed");
    }
    void onPredictiveInteractStart(PlayerInteractController*) override { trace.push_back("predict"); }
    void onPredictiveCompleteInteractStart(PlayerInteractController*) override { trace.push_back("complete"); }
    void onPredictiveRollbackInteractStart(PlayerInteractController*) override { trace.push_back("rollback"); }
    void onInteractFinish() override { trace.push_back("finish"); }
    void onInteractStartRender(PlayerInteractController*) override { trace.push_back("startRender"); }
    void onInteractFinishRender() override { trace.push_back("finishRender"); }
    // The goal is fixed at 1: the default value 0 falls short of it, and a test that sets value to
    // 1 puts the station at its goal.
    void recalculateGoal() override { TaskGoalValue = 1; }
};

// Some prefab builders capture this, so a Crew has to stay where it was constructed, and those
// builders can run only once content has been filled.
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
                                      // Two units along the console's local z, so the exit is a
                                      // different spot from the console itself.
                                      exit->transform()->SetLocalPosition({0, 0, 2});
                                      console->exitTransform = exit->transform();
                                  }};
    // A focused console configured for the wiring task (set before it wakes).
    testkit::ScopedPrefab focusedWiring{"test/WiringConsole", [this](engine::GameObject& go) {
                                            go.SetActive(false);
                                            go.AddComponent<AuthorityHandler>();
                                            auto* console = go.AddComponent<Console>();
                                            // Each peer's builder takes that peer's own asset.
                                            // This matters because a station refuses a
                                            // configuration that merely has the same name as its
                                            // own and is a different object.
                                            console->TaskConfig = Here().wiring;
                                            auto* cam = engine::GameObject::Create("FocusCamera");
                                            cam->transform()->SetParent(go.transform());
                                            console->focusCamera = cam->AddComponent<engine::render::VirtualCamera>();
                                            cam->SetActive(false);
                                            go.SetActive(true);
                                        }};
    testkit::ScopedPrefab fuelConsole{"test/FuelConsole", [this](engine::GameObject& go) {
                                          // Deactivated while it is put together, like the wiring
                                          // console, so that TaskConfig is set by the time the
                                          // console wakes.
                                          go.SetActive(false);
                                          go.AddComponent<AuthorityHandler>();
                                          go.AddComponent<Console>()->TaskConfig = Here().fuel;
                                          go.SetActive(true);
                                      }};
    // Has neither a focusCamera nor a TaskConfig, so it has no task of its own to serve.
    testkit::ScopedPrefab instant{"test/InstantConsole", [](engine::GameObject& go) {
                                      go.AddComponent<AuthorityHandler>();
                                      go.AddComponent<Console>();
                                  }};
    testkit::ScopedPrefab stubbornPart{"test/StubbornPart", [](engine::GameObject& go) {
                                           // The object already carries its NetworkObject when the
                                           // builder runs, so it is fetched here and not added.
                                           go.GetComponent<engine::net::NetworkObject>()->AllowStateAuthorityOverride = false;
                                           go.AddComponent<AuthorityHandler>();
                                       }};
    // An ape with hands, a penalty controller and wearable slots.
    testkit::ScopedPrefab ape{"test/Ape", [](engine::GameObject& go) {
                                  // Kept inactive until the controllers are linked, so components
                                  // waking at SetActive(true) find these references in place.
                                  go.SetActive(false);
                                  auto* a = go.AddComponent<::Player::PlayerController>();
                                  a->VitalsController = go.AddComponent<Orvane::Player::PlayerVitalsController>();
                                  a->animatorController = go.AddComponent<Orvane::Player::PlayerAnimatorController>();
                                  a->interactController = go.AddComponent<Orvane::Interactable::PlayerInteractController>();
                                  a->PenaltyController = go.AddComponent<PlayerPenaltyController>();
                                  go.AddComponent<Orvane::Wearable::PlayerWearableController>();
                                  go.SetActive(true);
                              }};
    // Each peer's copy of the content: two task kinds and three side effects in a manifest.
    struct Content {
        // These point to assets of a single peer's world. Passing one peer's pointer to another
        // peer's station would compare as a different asset.
        BaseTaskSO* wiring = nullptr;
        BaseTaskSO* fuel = nullptr;
        PlayerTaskSideEffectSo* dizzy = nullptr;
        LockoutTaskSideEffectSo* lockout = nullptr;
        RepairTaskSideEffectSo* repair = nullptr;
        TaskManifestSO* manifest = nullptr;
        // The rooms are left out of the manifest; a test assigns them to stations directly.
        Orvane::Map::RoomSO* bridge = nullptr;
        Orvane::Map::RoomSO* hold = nullptr;
    };
    // Indexed by peer: content[i] was created in the world of peer i.
    std::vector<Content> content;
    // The content of the peer whose world is current.
    Content& Here() {
        // Finds the peer by comparing world addresses, so it has to be called while a peer's world
        // is current, for example inside c.In. Outside one it throws logic_error, and before the
        // constructor has pushed that peer's entry at() throws out_of_range.
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return content.at(static_cast<size_t>(i));
        throw std::logic_error("no peer's world is current");
    }
    testkit::ScopedPrefab scheduler{"test/Tasks", [this](engine::GameObject& go) {
                                        go.GetComponent<engine::net::NetworkObject>()->IsMasterClientObject = true;
                                        go.AddComponent<TaskSystem>()->TaskManifestSO = Here().manifest;
                                    }};
    // Declared last and so destroyed first: the peers shut down while the prefabs and the content
    // their objects refer to still exist.
    testkit::GameCluster c{3};

    Crew() {
        // Filled before anything is spawned, because the scheduler's builder reads its manifest
        // through Here().
        for (int i = 0; i < c.Count(); ++i)
            content.push_back(c.In(i, [] {
                Content k;
                k.wiring = engine::Asset::CreateInstance<BaseTaskSO>();
                k.wiring->SetName("Wiring");
                k.fuel = engine::Asset::CreateInstance<BaseTaskSO>();
                k.fuel->SetName("Fuel");
                k.dizzy = engine::Asset::CreateInstance<PlayerTaskSideEffectSo>();
                k.dizzy->SetName("Dizzy");
                k.dizzy->Duration = 30;
                k.lockout = engine::Asset::CreateInstance<LockoutTaskSideEffectSo>();
                k.lockout->SetName("Lockout");
                // A test that waits for the lockout to end has to shorten this first, on each
                // peer's copy.
                k.lockout->Duration = 30;
                k.repair = engine::Asset::CreateInstance<RepairTaskSideEffectSo>();
                k.repair->SetName("Repair");
                k.manifest = engine::Asset::CreateInstance<TaskManifestSO>();
                // Each peer fills its lists in the same order, so a given position holds the
                // matching asset in all three manifests.
                k.manifest->Tasks = {k.wiring, k.fuel};
                k.manifest->TaskSideEffects = {k.dizzy, k.lockout, k.repair};
                k.bridge = engine::Asset::CreateInstance<Orvane::Map::RoomSO>();
                k.hold = engine::Asset::CreateInstance<Orvane::Map::RoomSO>();
                return k;
            }));
        testkit::MatchPeer::RegisterPrefabs();
        // Fatal gtest assertions cannot be used in a constructor, so a failed start is recorded
        // and the steps below still run.
        EXPECT_TRUE(c.StartAll());
        // Peer 0 alone spawns the two systems, so the session has one of each and the other peers
        // get theirs by replication.
        c.In(0, [&] {
            c.Runner(0)->Spawn(std::string("testkit/PlayerSystem"));
            c.Runner(0)->Spawn(scheduler.id());
        });
        c.Step(2);
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                // The apes stand 3 apart along x, at 0, 3 and 6 for peers 0, 1 and 2, and each is
                // spawned for its own peer's player.
                c.Runner(i)->Spawn(ape.id(), engine::Vector3(3.0f * static_cast<float>(i), 0, 0),
                                   engine::Quaternion::identity, c.Runner(i)->LocalPlayer());
            });
        // Waits for each peer's own ape, which Hands and Penalties look up through Local(). It
        // does not wait for the copies of the other peers' apes.
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.In(i, [&] { return ::Player::PlayerController::Local() != nullptr; })) return false;
            return true;
        }));
    }

    // Returns once each runner can find the object, plus two steps, so At can be used on any peer
    // straight afterwards. If the wait runs out, the failure is recorded and the id is returned
    // all the same.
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
    // Gives the peer's own copy and looks for a Console, so a test with another station type needs
    // its own lookup.
    Console* At(int peer, engine::net::NetworkId id) { return testkit::Find<Console>(c.Runner(peer), id); }
    engine::net::PlayerRef Player(int peer) { return c.Runner(peer)->LocalPlayer(); }
    // Looked up afresh on each call from the peer's local ape.
    PlayerInteractController* Hands(int peer) {
        return c.In(peer, [] { return PlayerInteractController::Of(::Player::PlayerController::Local()); });
    }
    // Does not step the cluster. Wait on Focus or Using afterwards to see the use take hold.
    void Interact(int peer, engine::net::NetworkId id) {
        c.In(peer, [&] { At(peer, id)->Interact(Hands(peer)); });
    }
    void EndInteract(int peer, engine::net::NetworkId id) {
        c.In(peer, [&] { At(peer, id)->EndInteract(); });
    }
    // The station the peer's ape uses, as its hands see it.
    const Orvane::Core::IInteractable* Using(int peer) { return Hands(peer)->ActiveInteractable(); }
    // Reads FocusPlayer from this peer's copy, so two peers can disagree until a change has
    // replicated. It is none while nobody uses the station.
    engine::net::PlayerRef Focus(int peer, engine::net::NetworkId id) {
        return c.In(peer, [&] { return At(peer, id)->FocusPlayer.Get(); });
    }
    // The reason is read from the out parameter and the returned value is dropped; None means the
    // peer's ape may use the station.
    InteractFailureType Refusal(int peer, engine::net::NetworkId id) {
        return c.In(peer, [&] {
            InteractFailureType f;
            At(peer, id)->CanInteract(Hands(peer), f);
            return f;
        });
    }
    // Needs the local ape to exist, which the constructor waits for.
    PlayerPenaltyController* Penalties(int peer) {
        return c.In(peer, [] { return ::Player::PlayerController::Local()->PenaltyController.Get(); });
    }
    // The effects of peer `owner`'s ape as peer `viewer` sees them.
    int EffectsOn(int viewer, int owner) {
        // EffectsOn(0, 1) counts, in peer 0's world, the effects on its copy of peer 1's ape. The
        // lookup goes by player because each world has its own ape objects. The viewer must
        // already have that ape, since the result is dereferenced directly.
        return c.In(viewer, [&] {
            return PlayerSystem::Instance()->GetPlayer(Player(owner))->PenaltyController->ActiveEffects.Count();
        });
    }
};

} // namespace interact_test
