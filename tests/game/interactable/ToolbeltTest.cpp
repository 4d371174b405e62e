// The toolbelt slot with a real belt: putting the belt on moves a toolbelt-capable item off
// the back into it, and taking the belt off drops what it held, as every peer sees.
#include "engine/core/GameObject.h"
#include "engine/kcc/CharacterController.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/interactable/pickupable/Wearable.h"
#include "game/mission/ItemDefinitions.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerController.h"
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

namespace {

using engine::net::NetworkId;
using Orvane::Interactable::PlayerInteractController;
using Orvane::Pickupable::Pickupable;
using Orvane::Wearable::PlayerWearableController;
using Orvane::Wearable::Wearable;
using ::Player::PlayerController;

// Two peers with one avatar each, plus a belt and a wrench to spawn. The tests act as peer 1 while
// peer 0 spawns the items, so an action and its result cross the network. The cluster is declared
// last and so is destroyed first, while the prefabs and configs it uses still exist.
struct ToolbeltWorkshop {
    std::vector<WearableSO*> beltKinds; // one per peer
    WearableSO* BeltKind() {
        // The belt's builder runs in whichever peer's world is building a copy; matching that
        // world by address gives the config created there.
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return beltKinds.at(static_cast<size_t>(i));
        throw std::logic_error("no peer's world is current");
    }
    testkit::ScopedPrefab ape{"belt/Ape", [](engine::GameObject& go) {
                                  // Inactive while the parts are joined: the avatar points to its
                                  // hands and the hands point back to it, and both links must be
                                  // in place before activation.
                                  go.SetActive(false);
                                  auto* a = go.AddComponent<PlayerController>();
                                  a->CharacterMotor = go.AddComponent<engine::kcc::CharacterController>();
                                  a->VitalsController = go.AddComponent<Orvane::Player::PlayerVitalsController>();
                                  a->animatorController = go.AddComponent<Orvane::Player::PlayerAnimatorController>();
                                  auto* hands = go.AddComponent<PlayerInteractController>();
                                  a->interactController = hands;
                                  hands->PlayerController = a;
                                  go.AddComponent<PlayerWearableController>();
                                  go.SetActive(true);
                              }};
    testkit::ScopedPrefab wrench{"belt/Wrench", [](engine::GameObject& go) {
                                     go.AddComponent<AuthorityHandler>();
                                     // This flag is what makes the wrench eligible for the belt
                                     // slot; without it the move off the back would not be
                                     // expected.
                                     go.AddComponent<Pickupable>()->AllowHoldInToolbelt = true;
                                 }};
    testkit::ScopedPrefab belt{"belt/Belt", [this](engine::GameObject& go) {
                                   go.SetActive(false);
                                   go.AddComponent<AuthorityHandler>();
                                   go.AddComponent<Wearable>()->Config = BeltKind();
                                   go.SetActive(true);
                               }};
    testkit::GameCluster c{2};

    ToolbeltWorkshop() {
        for (int i = 0; i < c.Count(); ++i)
            beltKinds.push_back(c.In(i, [] {
                auto* kind = engine::Asset::CreateInstance<WearableSO>();
                kind->Slot = Orvane::Mission::WearableSlotType::Toolbelt;
                return kind;
            }));
        testkit::MatchPeer::RegisterPrefabs();
        EXPECT_TRUE(c.StartAll());
        // Peer 0 alone spawns the player system, and the cluster steps twice before any avatar is
        // spawned.
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/PlayerSystem")); });
        c.Step(2);
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                // Each peer spawns its own avatar and names itself as the player. The avatars
                // stand 3 units apart, peer 0 at x = 0 and peer 1 at x = 3, so they do not start
                // inside each other.
                c.Runner(i)->Spawn(ape.id(), engine::Vector3(3.0f * static_cast<float>(i), 0, 0),
                                   engine::Quaternion::identity, c.Runner(i)->LocalPlayer());
            });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.In(i, [&] { return PlayerSystem::Instance() && PlayerSystem::Instance()->ActivePlayers().size() == 2; }))
                    return false;
            return true;
        }));
    }
    // Returns the id and not the object, since each peer has its own copy. The wait means peer 1
    // can look the item up as soon as this returns.
    NetworkId Spawn(const testkit::ScopedPrefab& prefab) {
        NetworkId id = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id())->Id(); });
        EXPECT_TRUE(c.StepUntil([&] { return c.Runner(1)->FindObject(id) != nullptr; }));
        return id;
    }
    template <class T>
    T* At(int peer, NetworkId id) {
        return testkit::Find<T>(c.Runner(peer), id);
    }
    // Peer `viewer`'s copy of peer 1's hands.
    PlayerInteractController* Hands(int viewer) {
        return c.In(viewer, [&] {
            return PlayerInteractController::Of(PlayerSystem::Instance()->GetPlayer(c.Runner(1)->LocalPlayer()));
        });
    }
    // Both peers see peer 1's slots as given.
    bool SlotsAre(NetworkId back, NetworkId toolbelt) {
        // Both slots are compared on both peers, so a half-finished move, such as the wrench in
        // both slots or in neither, does not pass. A default id stands for an empty slot.
        for (int peer = 0; peer < 2; ++peer)
            if (Hands(peer)->HoldingPickupable.Get() != back || Hands(peer)->HoldingPickupableToolbelt.Get() != toolbelt)
                return false;
        return true;
    }
};

TEST(Toolbelt, PuttingTheBeltOnMovesTheBackItemIntoItAndTakingItOffDropsIt) {
    ToolbeltWorkshop w;
    const NetworkId wrench = w.Spawn(w.wrench);
    const NetworkId belt = w.Spawn(w.belt);
    // The wrench is picked up before any belt is worn, so although it is allowed in a toolbelt it
    // has to land on the back.
    w.c.In(1, [&] { w.At<Pickupable>(1, wrench)->Pickup(w.Hands(1), false); });
    ASSERT_TRUE(w.c.StepUntil([&] { return w.SlotsAre(wrench, {}); })) << "no belt yet: the back takes it";

    w.c.In(1, [&] { w.At<Wearable>(1, belt)->Wear(w.Hands(1)); });
    ASSERT_TRUE(w.c.StepUntil([&] { return w.SlotsAre({}, wrench); })) << "the belt takes it off the back";
    // Changing slots must not release the item: the wrench still names peer 1's player as its
    // holder, read here on peer 0.
    EXPECT_EQ(w.c.In(0, [&] { return w.At<Pickupable>(0, wrench)->HoldingPlayer.Get(); }), w.c.Runner(1)->LocalPlayer());

    // A second belt-capable item finds the belt slot taken and goes to the back.
    const NetworkId spare = w.Spawn(w.wrench);
    w.c.In(1, [&] { w.At<Pickupable>(1, spare)->Pickup(w.Hands(1), false); });
    ASSERT_TRUE(w.c.StepUntil([&] { return w.SlotsAre(spare, wrench); })) << "the back, beside the belted item";

    // Only the belt is dropped. The wrench must fall with it, while the spare on the back stays
    // where it is.
    w.c.In(1, [&] { w.At<Wearable>(1, belt)->Drop(); });
    ASSERT_TRUE(w.c.StepUntil([&] { return w.SlotsAre(spare, {}); })) << "no belt, no belt slot";
    // The slots belong to the hands and the holder belongs to the wrench, so the holder gets its
    // own wait rather than being assumed to change in the same step.
    ASSERT_TRUE(w.c.StepUntil([&] {
        return w.c.In(0, [&] { return w.At<Pickupable>(0, wrench)->HoldingPlayer.Get().IsNone(); });
    }));
    // Checks the item the hands resolve to, beyond the network id that SlotsAre compared.
    EXPECT_EQ(w.c.In(1, [&] { return w.Hands(1)->HeldPickupableToolbelt(); }), nullptr);
}

} // namespace
