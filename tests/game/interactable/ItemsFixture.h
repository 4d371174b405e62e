/*
 * Builds a running session for the item tests and offers helpers that act on one peer and wait for
 * the rest. Every peer has a world and a set of content assets of its own, and the prefab builders
 * pick the set of whichever world is current when they run. The constructor fills the content
 * first, then starts the peers, spawns the shared objects from the master and one ape per peer,
 * and returns once every peer knows every player. After that a test spawns items by prefab, keeps
 * the network id, and looks up each peer's copy through it.
 */
#pragma once
// Three peers (0 is the master), each with an ape that has hands, a body capsule, penalties and
// a targetable, a scheduler whose manifest lists the item tags and a tool task, and the items
// of the usable-item and task-item tests built from each peer's own copy of the content.
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/kcc/CharacterController.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/animation/Animator.h"
#include "engine/render/animation/AnimatorController.h"
#include "engine/render/animation/NetworkAnimator.h"
#include "game/interactable/InteractablePickupableHolder.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/PlayerInteractTaskComponent.h"
#include "game/interactable/PlayerInteractTasks.h"
#include "game/interactable/PlayerTargetableController.h"
#include "game/interactable/pickupable/PickupableTags.h"
#include "game/interactable/pickupable/TaskItems.h"
#include "game/interactable/pickupable/UsableItems.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/NetworkPlayerStatsSystem.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/presentation/OutlineMesh.h"
#include "game/player/PlayerPenaltyController.h"
#include "game/player/PlayerSystem.h"
#include "game/player/PlayerVitalsController.h"
#include "game/utilities/AuthorityHandler.h"
#include "tests/support/NetTestObjects.h"
#include "tests/support/game/GameKit.h"
#include "tests/support/game/MatchPeer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace items_test {

using engine::Vector3;
using engine::net::NetworkId;
using Orvane::Interactable::PlayerInteractController;
using ::Player::PlayerController;
namespace P = Orvane::Pickupable;

// One peer's assets. The pointers are valid for that peer's world, so a test has to take them from
// the `Content` of the peer it is working on and not share them across peers.
struct Content {
    std::vector<PickupableTagSO*> tags;  // Raw, Fresh, Chopped, then fillers
    PickupableSO* hammer = nullptr;
    PickupableSO* parcel = nullptr;
    PickupableSO* spoiled = nullptr;
    ConsumableSO* banana = nullptr;
    PlayerTaskSideEffectSo* dizzy = nullptr;
    PlayerInteractTaskSO* reach = nullptr;
    TaskManifestSO* manifest = nullptr;
    InteractablesManifest* items = nullptr;
    // The accessors rely on the order in which the constructor adds the tags: the three named ones
    // take the indices 0 to 2, before the fillers.
    PickupableTagSO* Raw() const { return tags[0]; }
    PickupableTagSO* Fresh() const { return tags[1]; }
    PickupableTagSO* Chopped() const { return tags[2]; }
};

// The prefab builders capture `this`, so a `Ship` has to stay where it was constructed for as long
// as its prefabs can be spawned.
struct Ship {
    std::vector<Content> content;
    // Finds the content by comparing each peer's world with the current one, so it only works
    // inside `c.In(...)` or while a peer is building an object. Anywhere else it throws, which
    // shows a forgotten `In` instead of handing out another peer's assets.
    Content& Here() {
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return content.at(static_cast<size_t>(i));
        throw std::logic_error("no peer's world is current");
    }

    testkit::ScopedPrefab scheduler{"items/Tasks", [this](engine::GameObject& go) {
                                        // The network object is already on the prefab when the
                                        // builder runs, so it is fetched here and not added.
                                        go.GetComponent<engine::net::NetworkObject>()->IsMasterClientObject = true;
                                        go.AddComponent<TaskSystem>()->TaskManifestSO = Here().manifest;
                                    }};
    testkit::ScopedPrefab ape{"items/Ape", [this](engine::GameObject& go) {
                                  // The ape stays inactive while it is put together, so its
                                  // components are activated with their references to each other
                                  // already set. The other builders that switch the object off and
                                  // on do it for the same reason.
                                  go.SetActive(false);
                                  auto* a = go.AddComponent<PlayerController>();
                                  a->CharacterMotor = go.AddComponent<engine::kcc::CharacterController>();
                                  a->VitalsController = go.AddComponent<Orvane::Player::PlayerVitalsController>();
                                  a->animatorController = go.AddComponent<Orvane::Player::PlayerAnimatorController>();
                                  a->PenaltyController = go.AddComponent<PlayerPenaltyController>();
                                  auto* hands = go.AddComponent<PlayerInteractController>();
                                  a->interactController = hands;
                                  // Controller and hands refer to each other, and both directions
                                  // have to be set before the activation below.
                                  hands->PlayerController = a;
                                  hands->interactablesManifest = Here().items;
                                  auto* back = engine::GameObject::Create("Back");
                                  back->transform()->SetParent(go.transform());
                                  hands->pickupVisualAttachPointOnBackTransform = back->transform();
                                  // The targetable sits on a child and is linked back to the ape
                                  // by hand.
                                  auto* target = engine::GameObject::Create("Targetable");
                                  target->transform()->SetParent(go.transform());
                                  target->AddComponent<Orvane::Interactable::PlayerTargetableController>()->playerController = a;
                                  go.SetActive(true);
                              }};
    // A hammer whose hit zone reaches every ape of the test.
    testkit::ScopedPrefab hammer{"items/Hammer", [this](engine::GameObject& go) {
                                     go.SetActive(false);
                                     go.AddComponent<AuthorityHandler>();
                                     auto* h = go.AddComponent<Orvane::Interactable::ReflexHammerComponent>();
                                     h->Type = Here().hammer;
                                     h->interactType = PlayerInteractController::InteractActionType::Swing;
                                     auto* zone = engine::GameObject::Create("Zone");
                                     zone->transform()->SetParent(go.transform());
                                     auto* sphere = zone->AddComponent<engine::physics::SphereCollider>();
                                     sphere->SetIsTrigger(true);
                                     // The apes are spawned two units apart, at x = 0, 2 and 4, so
                                     // a radius of 500 takes in all of them wherever the hammer is
                                     // held. A test can thus expect a hit on each other ape
                                     // without aiming.
                                     sphere->SetRadius(500);
                                     h->hitCollider = sphere;
                                     go.SetActive(true);
                                 }};
    testkit::ScopedPrefab torch{"items/Torch", [](engine::GameObject& go) {
                                    go.AddComponent<AuthorityHandler>();
                                    go.AddComponent<Orvane::Interactable::UsablePickupable>()->interactType =
                                        PlayerInteractController::InteractActionType::Spray;
                                }};
    // Made from a content file and not from a builder. It is registered alongside the banana,
    // which refers to the same path as its peel.
    testkit::ScopedPrefab peel{"prefabs/items/BananaPeel.prefab.json"};
    testkit::ScopedPrefab banana{"items/Banana", [this](engine::GameObject& go) {
                                     go.SetActive(false);
                                     go.AddComponent<AuthorityHandler>();
                                     auto* b = go.AddComponent<Orvane::Interactable::BananaPickupable>();
                                     b->Config = Here().banana;
                                     // Half a second between the use and the effect, so a test has
                                     // to step the session before it can see the banana eaten.
                                     b->EatDelay = 0.5f;
                                     b->PeelPrefab = engine::AssetDatabase::LoadPrefab("prefabs/items/BananaPeel.prefab.json");
                                     b->interactType = PlayerInteractController::InteractActionType::Eat;
                                     go.SetActive(true);
                                 }};
    testkit::ScopedPrefab plug{"items/Plug", [](engine::GameObject& go) {
                                   go.SetActive(false);
                                   go.AddComponent<AuthorityHandler>();
                                   auto* p = go.AddComponent<Orvane::Interactable::ConnectConduitPlugPickupable>();
                                   p->_rigidBody = go.AddComponent<engine::physics::Rigidbody>();
                                   // Without gravity the plug does not fall while a test steps the
                                   // session.
                                   p->_rigidBody->SetUseGravity(false);
                                   go.SetActive(true);
                               }};
    testkit::ScopedPrefab part{"items/Part", [](engine::GameObject& go) {
                                   go.AddComponent<AuthorityHandler>();
                                   go.AddComponent<Orvane::Interactable::ReplaceItemPickupable>();
                               }};
    testkit::ScopedPrefab parcel{"items/Parcel", [this](engine::GameObject& go) {
                                     go.SetActive(false);
                                     go.AddComponent<AuthorityHandler>();
                                     auto* p = go.AddComponent<Orvane::Interactable::PackagePickupable>();
                                     p->Type = Here().parcel;
                                     // The item has two types, the one it starts with and the one
                                     // for when it has expired. Both are listed in the
                                     // interactables manifest.
                                     p->ExpiredType = Here().spoiled;
                                     go.SetActive(true);
                                 }};
    // An item that starts raw and fresh, with a tag switch for chopped and one that lists fresh twice.
    testkit::ScopedPrefab veg{"items/Veg", [this](engine::GameObject& go) {
                                  go.SetActive(false);
                                  go.AddComponent<AuthorityHandler>();
                                  auto* p = go.AddComponent<P::Pickupable>();
                                  p->_rigidBody = go.AddComponent<engine::physics::Rigidbody>();
                                  p->_rigidBody->SetUseGravity(false);
                                  // Raw and Fresh are the starting tags and Chopped is not, so the
                                  // switch for Chopped has something to wait for.
                                  p->StartingAdditionalTags = {Here().Raw(), Here().Fresh()};
                                  auto* visual = engine::GameObject::Create("Visual");
                                  visual->transform()->SetParent(go.transform());
                                  p->Visual = visual;
                                  p->outline = go.AddComponent<Orvane::Presentation::OutlineMesh>();
                                  p->outline->SetEnabled(false); // authored off: shown by the highlight
                                  // Each combination gets a child with its own tag controller, all
                                  // of them watching the same item. The second one names Fresh
                                  // twice on purpose, to cover a list with a duplicate.
                                  for (auto combo : {std::vector<PickupableTagSO*>{Here().Chopped()},
                                                     std::vector<PickupableTagSO*>{Here().Fresh(), Here().Fresh()}}) {
                                      auto* child = engine::GameObject::Create("Switch");
                                      child->transform()->SetParent(go.transform());
                                      auto* sw = child->AddComponent<Orvane::Interactable::PickupableTagController>();
                                      sw->pickupable = p;
                                      for (auto* t : combo) sw->Tags.Tags.emplace_back(t);
                                  }
                                  go.SetActive(true);
                              }};
    testkit::ScopedPrefab crate{"prefabs/items/Crate.prefab.json"};
    // The mission's statistics on the master client; the parcel stands in for the ball.
    testkit::ScopedPrefab missionStats{"items/MissionStats", [this](engine::GameObject& go) {
                                           go.GetComponent<engine::net::NetworkObject>()->IsMasterClientObject = true;
                                           auto* stats = go.AddComponent<Orvane::Accolades::NetworkPlayerStatsSystem>();
                                           stats->TaskManifestSo = Here().manifest;
                                           stats->InteractablesManifest = Here().items;
                                           stats->BallPickupableSo = Here().parcel;
                                           stats->BananaConsumableSo = Here().banana;
                                           stats->HammerToolSo = Here().hammer;
                                       }};
    // Read when a galley is built, not when the prefab is registered, so a test that wants other
    // behaviour has to change it before spawning one.
    bool transferTags = true;
    testkit::ScopedPrefab galley{"items/Galley", [this](engine::GameObject& go) {
                                     go.AddComponent<AuthorityHandler>();
                                     auto* t = go.AddComponent<Orvane::Interactable::PickupableTransmuter>();
                                     t->TransferTags = transferTags;
                                     // The galley works on the tags that the vegetable above
                                     // carries: Raw is taken off and Chopped is put on.
                                     t->TagsToRemove = {Here().Raw()};
                                     t->TagsToAdd = {Here().Chopped()};
                                     auto* h = go.AddComponent<Orvane::Interactable::InteractablePickupableHolder>();
                                     h->ThrowDirection = {0, 0, 1};
                                 }};
    testkit::ScopedPrefab reachStation{"items/ReachStation", [this](engine::GameObject& go) {
                                           go.SetActive(false);
                                           go.AddComponent<AuthorityHandler>();
                                           // The station's task is the hammer task from the
                                           // content, set before activation like the other
                                           // references.
                                           go.AddComponent<Orvane::Interactable::PlayerInteractTaskComponent>()->TaskConfig =
                                               Here().reach;
                                           go.SetActive(true);
                                       }};
    // Declared after the prefabs, so it is destroyed before them: members go in reverse order, and
    // the peers are gone by the time the prefabs they use are withdrawn.
    testkit::GameCluster c;

    // The order of the steps matters. The content has to exist before anything is spawned, because
    // the builders look it up; the scheduler and the player system come before the apes; and the
    // constructor returns only when all peers agree on the players.
    explicit Ship(int peers = 3) : c(peers) {
        for (int i = 0; i < c.Count(); ++i)
            content.push_back(c.In(i, [] {
                Content k;
                for (std::string name : {"Raw", "Fresh", "Chopped"}) {
                    k.tags.push_back(engine::Asset::CreateInstance<PickupableTagSO>());
                    k.tags.back()->SetName(name);
                }
                // With the three named tags this makes 3 + 14 = 17 in the manifest, all with
                // different names.
                for (int f = 0; f < 14; ++f) {
                    k.tags.push_back(engine::Asset::CreateInstance<PickupableTagSO>());
                    k.tags.back()->SetName("Filler" + std::to_string(f));
                }
                k.hammer = engine::Asset::CreateInstance<PickupableSO>();
                k.parcel = engine::Asset::CreateInstance<PickupableSO>();
                k.spoiled = engine::Asset::CreateInstance<PickupableSO>();
                k.dizzy = engine::Asset::CreateInstance<PlayerTaskSideEffectSo>();
                k.dizzy->SetName("Dizzy");
                k.dizzy->Duration = 30;
                k.banana = engine::Asset::CreateInstance<ConsumableSO>();
                // Eating a banana brings on the same side effect that the task manifest lists
                // below.
                k.banana->ConsumeSideEffects = {k.dizzy};
                k.reach = engine::Asset::CreateInstance<PlayerInteractTaskSO>();
                k.reach->SetName("Reach");
                // The task asks for a hit with the hammer, so neither another item nor another
                // kind of interaction fits it.
                k.reach->RequiredTool = k.hammer;
                k.reach->RequiredInteractionType = PlayerInteractTaskSO::InteractionType::HitWithPickupable;
                k.reach->RequiredProgressPerTask = 5;
                k.manifest = engine::Asset::CreateInstance<TaskManifestSO>();
                k.manifest->Tasks = {k.reach};
                k.manifest->TaskSideEffects = {k.dizzy};
                // Every peer runs the same code, so the tags stand at the same positions in each
                // copy of the manifest.
                for (auto* t : k.tags) k.manifest->PickupableTags.emplace_back(t);
                k.items = engine::Asset::CreateInstance<InteractablesManifest>();
                k.items->pickupableSos = {k.hammer, k.parcel, k.spoiled};
                k.items->consumableSos = {k.banana};
                return k;
            }));
        testkit::MatchPeer::RegisterPrefabs();
        // `EXPECT_TRUE` and not `ASSERT_TRUE`, since a fatal assertion returns from the function
        // and cannot be used in a constructor. A failure here is reported, but the setup goes on.
        EXPECT_TRUE(c.StartAll());
        // Only the master spawns the shared objects; the other peers receive them through the
        // session.
        c.In(0, [&] {
            c.Runner(0)->Spawn(std::string("testkit/Match"));
            c.Runner(0)->Spawn(std::string("testkit/PlayerSystem"));
            c.Runner(0)->Spawn(scheduler.id());
        });
        c.Step(2);
        // Each peer spawns its own ape and passes its own player with it, which ties the ape to
        // that player.
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                c.Runner(i)->Spawn(ape.id(), Vector3(2.0f * static_cast<float>(i), 0, 0), engine::Quaternion::identity,
                                   c.Runner(i)->LocalPlayer());
            });
        // With three peers, each of the three has to list three players. Tests fetch hands and
        // apes directly after construction, and a peer that was still waiting for a player could
        // not supply them.
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.In(i, [&] { return PlayerSystem::Instance() && PlayerSystem::Instance()->ActivePlayers().size() ==
                                                                         static_cast<size_t>(c.Count()); }))
                    return false;
            return true;
        }));
    }

    // Spawned by `peer` and known to every peer.
    NetworkId Spawn(int peer, const testkit::ScopedPrefab& prefab, Vector3 at = {}) {
        NetworkId id = c.In(peer, [&] { return c.Runner(peer)->Spawn(prefab.id(), at)->Id(); });
        EXPECT_TRUE(c.StepUntil([&] { return Everywhere(id); }));
        // The object is known to every peer by now; two more steps let it settle before the test
        // acts on it.
        c.Step(2);
        return id;
    }
    bool Everywhere(NetworkId id) {
        for (int i = 0; i < c.Count(); ++i)
            if (!c.Runner(i)->FindObject(id)) return false;
        return true;
    }
    // Not the opposite of `Everywhere`: an object that one of three peers still knows makes both
    // return false. Use this one to wait until a despawn has reached everybody.
    bool Nowhere(NetworkId id) {
        for (int i = 0; i < c.Count(); ++i)
            if (c.Runner(i)->FindObject(id)) return false;
        return true;
    }
    // Gives the named peer's copy of a component. The lookup does not make that peer's world
    // current, so calls that depend on it still belong inside `c.In(peer, ...)`.
    template <class T>
    T* At(int peer, NetworkId id) {
        return testkit::Find<T>(c.Runner(peer), id);
    }
    engine::net::PlayerRef Player(int peer) { return c.Runner(peer)->LocalPlayer(); }
    // Goes through the local player, which depends on the current world, hence the `In`. The hands
    // returned are the ones that peer controls itself.
    PlayerInteractController* Hands(int peer) {
        return c.In(peer, [] { return PlayerInteractController::Of(PlayerController::Local()); });
    }
    // Peer `viewer`'s copy of peer `owner`'s ape.
    PlayerController* ApeOf(int viewer, int owner) {
        // The player reference comes from the owner's runner and is looked up in the viewer's
        // player system, so the two arguments may name different peers.
        return c.In(viewer, [&] { return PlayerSystem::Instance()->GetPlayer(Player(owner)); });
    }
    // `peer` picks the item up and every peer agrees.
    void PickUp(int peer, NetworkId id) {
        c.In(peer, [&] { At<P::Pickupable>(peer, id)->Pickup(Hands(peer), false); });
        ASSERT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (At<P::Pickupable>(i, id)->HoldingPlayer.Get() != Player(peer)) return false;
            // Seeing the holder everywhere is not enough: the peer's own attempt must also be
            // over, so that a use or drop right after this call does not meet a pickup still in
            // progress.
            return !At<P::Pickupable>(peer, id)->TryingToPickup();
        }));
    }
};

} // namespace items_test
