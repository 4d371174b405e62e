// The hands and the items they carry: which slot an item takes, two players racing for one
// item, the drop charge, the throw's impulse under a fixed camera, and a hard-thrown item
// stunning the player it hits.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/kcc/CharacterController.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/render/Camera.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/interactable/pickupable/PickupableThrowHitComponent.h"
#include "game/mission/ItemDefinitions.h"
#include "game/player/PlayerVitalsController.h"
#include "game/player/PlayerSystem.h"
#include "game/player/PlayerController.h"
#include "game/utilities/AuthorityHandler.h"
#include "tests/support/NetTestObjects.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/game/GameKit.h"
#include "tests/support/game/MatchPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using engine::Vector3;
using engine::net::NetworkId;
using Orvane::Interactable::IToolbeltWearer;
using Orvane::Interactable::PlayerInteractController;
using Orvane::Pickupable::Pickupable;
using Orvane::Interactable::PickupableThrowHitComponent;
using ::Player::PlayerController;

// Gives the hands a toolbelt wearer whose answer a test can switch through worn, with no real
// wearable involved. Being a Behaviour, it can be attached to an object like any component.
struct Belt : engine::Behaviour, IToolbeltWearer {
    bool worn = false;
    bool HasToolbelt() const override { return worn; }
};

// Two or three peers, each with an ape whose hands are wired to it, and a crate prefab.
struct Deck {
    // The ape is wired by hand while inactive, so its components find their references filled in
    // when the last call activates it.
    testkit::ScopedPrefab ape{"test/HandsApe", [](engine::GameObject& go) {
                                  go.SetActive(false);
                                  auto* a = go.AddComponent<PlayerController>();
                                  a->CharacterMotor = go.AddComponent<engine::kcc::CharacterController>();
                                  a->VitalsController = go.AddComponent<Orvane::Player::PlayerVitalsController>();
                                  a->animatorController = go.AddComponent<Orvane::Player::PlayerAnimatorController>();
                                  auto* hands = go.AddComponent<PlayerInteractController>();
                                  // The link is needed both ways: the controller leads to its
                                  // hands, and the hands lead back to their player.
                                  a->interactController = hands;
                                  hands->PlayerController = a;
                                  auto* carry = engine::GameObject::Create("Carry");
                                  carry->transform()->SetParent(go.transform());
                                  carry->transform()->SetLocalPosition({0, 1, 0.5f});
                                  hands->pickupAttackPointTransform = carry->transform();
                                  auto* back = engine::GameObject::Create("Back");
                                  back->transform()->SetParent(go.transform());
                                  hands->pickupVisualAttachPointOnBackTransform = back->transform();
                                  // The throw test looks this child up by the name Hit and uses
                                  // its box as the thing that was struck, so the name and the
                                  // collider belong together.
                                  auto* hit = engine::GameObject::Create("Hit");
                                  hit->layer = engine::LayerMask::NameToLayer("PlayerHitCollider");
                                  hit->transform()->SetParent(go.transform());
                                  hit->AddComponent<engine::physics::BoxCollider>();
                                  go.SetActive(true);
                              }};
    testkit::ScopedPrefab crate{"test/Crate", [](engine::GameObject& go) {
                                    go.AddComponent<AuthorityHandler>();
                                    auto* p = go.AddComponent<Pickupable>();
                                    p->pickupableThrowHitComponent = go.AddComponent<PickupableThrowHitComponent>();
                                }};
    // Declared after the two prefabs, the cluster is built after them and destroyed before them,
    // so the prefabs outlast the session that spawns them.
    testkit::GameCluster c;

    explicit Deck(int peers = 2) : c(peers) {
        // Registration comes before the start and before the spawn by name of testkit/PlayerSystem
        // below.
        testkit::MatchPeer::RegisterPrefabs();
        EXPECT_TRUE(c.StartAll());
        // One peer spawns the player system for the whole session; the steps after it let it
        // spread before the apes arrive.
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/PlayerSystem")); });
        c.Step(2);
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                // Each peer spawns its own ape for its own player, 3 units apart: peers 0, 1 and 2
                // stand at x = 0, 3 and 6.
                c.Runner(i)->Spawn(ape.id(), Vector3(3.0f * static_cast<float>(i), 0, 0), engine::Quaternion::identity,
                                   c.Runner(i)->LocalPlayer());
            });
        // A constructor cannot use the fatal assertions, so a timeout is recorded here and the
        // test body still runs.
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.In(i, [&] { return PlayerController::Local() != nullptr; })) return false;
            return true;
        }));
    }

    // The hands of the ape that the peer itself controls. For another peer's view of the same
    // hands, go through ApeOf.
    PlayerInteractController* Hands(int peer) {
        return c.In(peer, [] { return PlayerInteractController::Of(PlayerController::Local()); });
    }
    PlayerController* Ape(int peer) { return c.In(peer, [] { return PlayerController::Local(); }); }
    // Peer `on`'s copy of the object `id`, as T.
    template <class T>
    T* At(int on, NetworkId id) {
        // Gives null while the object has not reached that peer, which is why SpawnCrate waits for
        // all peers before it hands out an id.
        engine::net::NetworkObject* o = c.Runner(on)->FindObject(id);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // The spawning peer starts as the crate's owner, so the choice of peer decides whether a later
    // pickup has to ask someone else. The id is returned even when the wait fails, as the function
    // has a result and cannot assert fatally.
    NetworkId SpawnCrate(int peer) {
        NetworkId id = c.In(peer, [&] { return c.Runner(peer)->Spawn(crate.id())->Id(); });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.Runner(i)->FindObject(id)) return false;
            return true;
        }));
        return id;
    }
    // Peer `peer`'s copy of the ape of peer `owner`.
    PlayerController* ApeOf(int peer, int owner) {
        // Looks the owner's ape up in the viewing peer's context, so the result is that peer's
        // copy. With peer equal to owner it is the same ape as Ape gives.
        return c.In(peer, [&] { return PlayerSystem::Instance()->GetPlayer(c.Runner(owner)->LocalPlayer()); });
    }
};

TEST(Hands, TwoPlayersRacingForOneItemEndWithOneHolderAndTheOtherRolledBack) {
    // The third peer spawns the crate, so neither racer owns it and both must ask for it.
    Deck d(3);
    NetworkId id = d.SpawnCrate(0);
    // Both predict in the same frame.
    d.c.In(1, [&] { d.At<Pickupable>(1, id)->Pickup(d.Hands(1), true); });
    // No step lies between the two pickups, so neither racer can have heard of the other's
    // request.
    d.c.In(2, [&] { d.At<Pickupable>(2, id)->Pickup(d.Hands(2), true); });
    EXPECT_EQ(d.Hands(1)->HeldPickupable(), d.At<Pickupable>(1, id)) << "shown at once";
    EXPECT_EQ(d.Hands(2)->HeldPickupable(), d.At<Pickupable>(2, id)) << "shown at once";

    // Each racer's own request must be settled, granted or refused, before the outcome is read.
    // The extra steps afterwards let the result reach the peers that only watch.
    ASSERT_TRUE(d.c.StepUntil([&] {
        return !d.At<Pickupable>(1, id)->TryingToPickup() && !d.At<Pickupable>(2, id)->TryingToPickup();
    }));
    d.c.Step(5);
    const engine::net::PlayerRef holder = d.At<Pickupable>(0, id)->HoldingPlayer.Get();
    const int winner = holder == d.c.Runner(1)->LocalPlayer() ? 1 : 2;
    // The racers are peers 1 and 2, so subtracting from 3 gives the other one: 3 - 1 = 2 and 3 - 2
    // = 1.
    const int loser = 3 - winner;
    // The choice above names peer 2 for any holder that is not peer 1, even for nobody, so this
    // check must confirm the guess before it is used.
    ASSERT_EQ(holder, d.c.Runner(winner)->LocalPlayer());
    for (int peer = 0; peer < 3; ++peer) {
        EXPECT_EQ(d.At<Pickupable>(peer, id)->HoldingPlayer.Get(), holder) << peer;
        // Both avatars are checked as each peer sees them, in the networked slot and in the local
        // held item. A rollback of just one of the two would leave an item in the loser's hands on
        // some screen.
        auto* winnerHands = PlayerInteractController::Of(d.ApeOf(peer, winner));
        auto* loserHands = PlayerInteractController::Of(d.ApeOf(peer, loser));
        EXPECT_EQ(winnerHands->HoldingPickupable.Get(), id) << peer;
        EXPECT_EQ(winnerHands->HeldPickupable(), d.At<Pickupable>(peer, id)) << peer;
        EXPECT_FALSE(loserHands->HoldingPickupable.Get().IsValid()) << peer;
        EXPECT_EQ(loserHands->HeldPickupable(), nullptr) << peer;
    }
    // Holding goes along with ownership: the authority has moved from peer 0, which spawned the
    // crate, to the winner.
    EXPECT_TRUE(d.c.In(winner, [&] { return d.At<Pickupable>(winner, id)->HasStateAuthority(); }));
    EXPECT_FALSE(d.c.In(0, [&] { return d.At<Pickupable>(0, id)->IsPickable(d.Hands(0)); })) << "held by a player still here";
}

// Which slot a new item takes, on one peer that owns every object (its handshakes grant at once).
TEST(Hands, SlotRules) {
    enum Slot { Back, Belt_, Stack };
    struct Case {
        const char* name;
        bool backStacksIt;  // the first item accepts the second's kind for stacking
        int stacked;        // items already stacked before the second arrives
        bool beltCapable;   // the second item may go into the toolbelt
        bool beltWorn;
        bool beltTaken;     // the toolbelt slot already holds an item
        Slot expected;
        bool firstThrownOut;  // the first item is let go
    };
    // The first item always lands on the back. It is thrown out in exactly those rows where the
    // second item ends up on the back, and kept where the second goes to the belt or the stack.
    const Case cases[] = {
        {"a stackable kind joins the stack", true, 0, false, false, false, Stack, false},
        {"stacking wins over the toolbelt", true, 0, true, true, false, Stack, false},
        {"a full stack takes no ninth item", true, 8, false, false, false, Back, true},
        {"toolbelt-capable with a belt worn", false, 0, true, true, false, Belt_, false},
        {"toolbelt-capable without a belt", false, 0, true, false, false, Back, true},
        {"toolbelt-capable with the belt slot taken", false, 0, true, true, true, Back, true},
        {"anything else replaces the back item", false, 0, false, false, false, Back, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new session for each row keeps items and slots of the last row from affecting the
        // next.
        Deck d(1);
        PlayerInteractController* hands = d.Hands(0);
        auto* belt = d.c.In(0, [&] { return engine::GameObject::Create("Belt")->AddComponent<Belt>(); });
        belt->worn = k.beltWorn;
        hands->WearableController = belt;
        // The two kinds are bare assets with nothing set, so a stacking rule can tell them apart
        // only as different objects.
        auto* crateKind = d.c.In(0, [] { return engine::Asset::CreateInstance<PickupableSO>(); });
        auto* boltKind = d.c.In(0, [] { return engine::Asset::CreateInstance<PickupableSO>(); });

        auto pick = [&](NetworkId id) {
            d.c.In(0, [&] { d.At<Pickupable>(0, id)->Pickup(hands, false); });
            d.c.Step(3);
        };
        NetworkId first = d.SpawnCrate(0);
        Pickupable* back = d.At<Pickupable>(0, first);
        back->Type = crateKind;
        // Stacking is switched on in every row, so what decides is whether the second item's kind
        // is in the list of accepted ones.
        back->AllowStacking = true;
        if (k.backStacksIt) back->StackablePickupableTypes.emplace_back(boltKind);
        pick(first);
        ASSERT_EQ(hands->HoldingPickupable.Get(), first);
        for (int i = 0; i < k.stacked; ++i) {
            NetworkId s = d.SpawnCrate(0);
            d.At<Pickupable>(0, s)->Type = boltKind;
            pick(s);
        }
        // Confirms the starting position: the row with a full stack must really hold eight before
        // the ninth item comes.
        ASSERT_EQ(hands->HoldingStackedPickupables.Count(), k.stacked);
        if (k.beltTaken) {
            // The belt has to be worn for an item to enter its slot, so it is put on for this
            // pickup and afterwards set back to what the row asks for.
            belt->worn = true;
            NetworkId t = d.SpawnCrate(0);
            d.At<Pickupable>(0, t)->AllowHoldInToolbelt = true;
            pick(t);
            // If the filler had landed elsewhere, the row would test a free belt slot under the
            // wrong name.
            ASSERT_EQ(hands->HoldingPickupableToolbelt.Get(), t);
            belt->worn = k.beltWorn;
        }

        NetworkId second = d.SpawnCrate(0);
        Pickupable* item = d.At<Pickupable>(0, second);
        item->Type = boltKind;
        item->AllowHoldInToolbelt = k.beltCapable;
        pick(second);

        // Each slot is compared in both directions: the expected one must hold the item and the
        // other two must not, so an item that sits in two slots fails.
        EXPECT_EQ(hands->HoldingPickupable.Get() == second, k.expected == Back);
        EXPECT_EQ(hands->HoldingPickupableToolbelt.Get() == second, k.expected == Belt_);
        const int n = hands->HoldingStackedPickupables.Count();
        // New items join at the end of the list, so the last entry is the one to compare. The test
        // for n > 0 keeps an empty list from being read at index -1.
        EXPECT_EQ(n > 0 && hands->HoldingStackedPickupables.Get(n - 1) == second, k.expected == Stack);
        EXPECT_LE(n, PlayerInteractController::kMaxStacked);
        EXPECT_EQ(back->IsHeld(), !k.firstThrownOut);
        if (k.firstThrownOut) {
            // In the full-stack row this means that the count falls from 8 to 0.
            EXPECT_EQ(n, 0) << "taking a new back item lets go of the stack";
        }
        // Whichever slot it took, the item itself names the player as its holder.
        EXPECT_EQ(item->HoldingPlayer.Get(), d.c.Runner(0)->LocalPlayer());
    }
}

TEST(Hands, ThrowingTheBackItemMovesTheBottomStackedItemUp) {
    Deck d(1);
    PlayerInteractController* hands = d.Hands(0);
    auto* kind = d.c.In(0, [] { return engine::Asset::CreateInstance<PickupableSO>(); });
    NetworkId back = d.SpawnCrate(0);
    d.At<Pickupable>(0, back)->AllowStacking = true;
    d.At<Pickupable>(0, back)->StackablePickupableTypes.emplace_back(kind);
    std::vector<NetworkId> stacked;
    // The single peer owns the crates, so each pickup is granted at once and the next item already
    // finds the back item in place.
    d.c.In(0, [&] { d.At<Pickupable>(0, back)->Pickup(hands, false); });
    for (int i = 0; i < 3; ++i) {
        NetworkId s = d.SpawnCrate(0);
        d.At<Pickupable>(0, s)->Type = kind;
        d.c.In(0, [&] { d.At<Pickupable>(0, s)->Pickup(hands, false); });
        stacked.push_back(s);
    }
    d.c.Step(3);
    ASSERT_EQ(hands->HoldingStackedPickupables.Count(), 3);
    d.c.In(0, [&] { d.At<Pickupable>(0, back)->Drop(nullptr, true, false, 1.0f); });
    d.c.Step(3);
    EXPECT_FALSE(d.At<Pickupable>(0, back)->IsHeld());
    // With s0, s1 and s2 stacked, s0 moves to the back and the list becomes s1, s2. The order
    // matters, since taking the top item instead would leave s0, s1.
    EXPECT_EQ(hands->HoldingPickupable.Get(), stacked[0]);
    ASSERT_EQ(hands->HoldingStackedPickupables.Count(), 2);
    EXPECT_EQ(hands->HoldingStackedPickupables.Get(0), stacked[1]);
    EXPECT_EQ(hands->HoldingStackedPickupables.Get(1), stacked[2]);
    // The local copy must follow the networked slot, or the player would see a different item from
    // the one being held.
    EXPECT_EQ(hands->HeldPickupable(), d.At<Pickupable>(0, stacked[0]));
}

// Interact and Drop in one tick on a peer that already owns the item: the grant is immediate,
// and the drop that follows must see the item where it went.
TEST(Hands, ADropInThePickUpsOwnTickFindsTheItemAlreadyGrantedThere) {
    enum Slot { Back, Belt_, Stack };
    const struct Case {
        const char* name;
        Slot slot;
    } cases[] = {{"on the back", Back}, {"in the toolbelt", Belt_}, {"on the stack", Stack}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Deck d(1);
        PlayerInteractController* hands = d.Hands(0);
        auto* belt = d.c.In(0, [&] { return engine::GameObject::Create("Belt")->AddComponent<Belt>(); });
        belt->worn = k.slot == Belt_;
        hands->WearableController = belt;
        // Stays null unless the row tests the stack; the back and belt rows start with empty
        // hands.
        Pickupable* back = nullptr;
        if (k.slot == Stack) {
            auto* kind = d.c.In(0, [] { return engine::Asset::CreateInstance<PickupableSO>(); });
            back = d.At<Pickupable>(0, d.SpawnCrate(0));
            back->AllowStacking = true;
            back->StackablePickupableTypes.emplace_back(kind);
            d.c.In(0, [&] { back->Pickup(hands, false); });
            d.c.Step(3);
            ASSERT_EQ(hands->HeldPickupable(), back);
        }
        Pickupable* item = d.At<Pickupable>(0, d.SpawnCrate(0));
        item->AllowHoldInToolbelt = k.slot == Belt_;
        // Takes the kind that the back item accepts, without which the item would replace the back
        // item and not join the stack.
        if (back) item->Type = back->StackablePickupableTypes[0].Get();

        // Pickup, check and drop share one call with no step between them, so nothing can be
        // brought up to date by a later tick.
        d.c.In(0, [&] {
            item->Pickup(hands, false);
            ASSERT_FALSE(item->TryingToPickup()) << "granted at once";
            // Each slot has its own local getter, so the row's slot decides where the item must
            // show up.
            Pickupable* shown = k.slot == Back    ? hands->HeldPickupable()
                                : k.slot == Belt_ ? hands->HeldPickupableToolbelt()
                                                  : hands->GetTopStackedPickupable();
            EXPECT_EQ(shown, item) << "the local copy shows the granted item";
            hands->DropSequenceStarted();
        });
        if (k.slot == Stack) {
            EXPECT_FALSE(hands->DropSequenceActive()) << "a stacked item goes without a charge";
            // The throw is not immediate, so the test steps on, within a limit of 300, until the
            // item is no longer held.
            EXPECT_TRUE(d.c.StepUntil([&] { return !item->IsHeld(); }, 300)) << "the stacked item is thrown";
            EXPECT_TRUE(back->IsHeld()) << "the back item stays";
        } else {
            // Back and belt items begin a charge that waits for the release, so here the sequence
            // must still be running.
            EXPECT_TRUE(hands->DropSequenceActive());
        }
    }
}

TEST(Hands, TheDropChargeGrowsWithTheHoldTime) {
    struct Case {
        float held;
        float modifier;
        float progress;
    };
    // Up to 0.2 s a press counts as a tap, with modifier 1 and progress 0. After that progress is
    // (held - 0.2) / 1.3, capped at 1, and the modifier is 15 times progress: at 0.5 s, 0.3 / 1.3
    // = 0.23077 and 15 * 0.23077 = 3.46154.
    const Case cases[] = {
        {0.1f, 1.0f, 0.0f},      {0.2f, 1.0f, 0.0f},       {0.21f, 0.11538f, 0.00769f},
        {0.5f, 3.46154f, 0.23077f}, {1.5f, 15.0f, 1.0f},    {2.0f, 15.0f, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.held);
        EXPECT_NEAR(PlayerInteractController::DropForceModifier(k.held), k.modifier, 1e-4f);
        EXPECT_NEAR(PlayerInteractController::DropPressProgress(k.held), k.progress, 1e-4f);
    }
    // A carried ape is thrown with the charge kept within 1..8.
    EXPECT_EQ(std::clamp(PlayerInteractController::DropForceModifier(2.0f), 1.0f, 8.0f), 8.0f);
    // The lower bound also matters just past the tap limit: 0.21 s gives 0.11538, which the clamp
    // lifts to 1.
    EXPECT_EQ(std::clamp(PlayerInteractController::DropForceModifier(0.1f), 1.0f, 8.0f), 1.0f);
}

// One avatar with hands, a camera and an item in a plain world with no session, so throw plans and
// local copies can be tested without any network. The constructor wires only what these tests
// need.
class HandsThrow : public testkit::WorldFixture {
protected:
    HandsThrow() {
        auto* cameraGo = engine::GameObject::Create("Camera");
        // Nothing passes this camera to the hands, so the tag is what marks it as the one to look
        // through.
        cameraGo->SetTag("MainCamera");
        camera = cameraGo->AddComponent<engine::render::Camera>();
        auto* apeGo = engine::GameObject::Create("Ape");
        hands = apeGo->AddComponent<PlayerInteractController>();
        auto* carry = engine::GameObject::Create("Carry");
        carry->transform()->SetParent(apeGo->transform());
        // The z of 0.5 is the release point that the throw test expects in its plan.
        carry->transform()->SetLocalPosition({0, 1, 0.5f});
        hands->pickupAttackPointTransform = carry->transform();
        item = engine::GameObject::Create("Item")->AddComponent<Pickupable>();
    }
    engine::render::Camera* camera = nullptr;
    PlayerInteractController* hands = nullptr;
    Pickupable* item = nullptr;
};

TEST_F(HandsThrow, TheImpulseFollowsTheCameraAndNeverPointsBehindTheCarryPoint) {
    const float turn = 2.5f * 3.14159265f / 180.0f;
    struct Case {
        const char* name;
        float cameraYaw;
        float modifier;
        float arc;
        Vector3 impulse;
    };
    // The modifier is the one for a press of 0.5 s, and the strength comes to 5 * 3.46154 = 17.31.
    // Turned by 2.5 degrees, that gives x = -0.755 and z = 17.29.
    const float charged = 5.0f * 3.46154f;
    // Looking back, a push that would point behind the carry point loses that part. The charged
    // throw at yaw 180 keeps only its sideways 0.755, and the tap, which has no sideways part,
    // comes to zero.
    const Case cases[] = {
        {"a tap pushes with the item's own force", 0, 1.0f, 0, {0, 0, 1}},
        {"a tap follows the camera's yaw", 90, 1.0f, 0, {1, 0, 0}},
        {"a charge pushes along the look, turned 2.5 degrees left", 0, 3.46154f, 0,
         {-std::sin(turn) * charged, 0, std::cos(turn) * charged}},
        {"a charge looking back is flattened", 180, 3.46154f, 0, {std::sin(turn) * charged, 0, 0}},
        {"a tap looking back does not push backwards", 180, 1.0f, 0, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The camera stands above and behind the avatar, yet the expected y is 0, so its height
        // adds no lift; the rows differ in its yaw alone.
        camera->transform()->SetPositionAndRotation({0, 2, -4}, engine::Quaternion::Euler(0, k.cameraYaw, 0));
        item->DropSequenceThrowArcDegrees = k.arc;
        PlayerInteractController::ThrowPlan plan = hands->PlanThrow(item, k.modifier);
        EXPECT_NEAR(plan.impulse.x, k.impulse.x, 1e-3f);
        EXPECT_NEAR(plan.impulse.y, k.impulse.y, 1e-3f);
        EXPECT_NEAR(plan.impulse.z, k.impulse.z, 1e-3f);
        // A modifier of exactly 1 is the mark of a tap. The exact comparison is sound because the
        // table passes the literal 1.0f.
        EXPECT_EQ(plan.charged, k.modifier != 1.0f);
        EXPECT_NEAR(plan.start.z, 0.5f, 1e-4f) << "released at the carry point";
    }
    // The arc tilts a charged throw upwards and keeps its strength.
    camera->transform()->SetPositionAndRotation({0, 2, -4}, engine::Quaternion::identity);
    item->DropSequenceThrowArcDegrees = 30;
    PlayerInteractController::ThrowPlan arced = hands->PlanThrow(item, 3.46154f);
    // The sine of 30 degrees is 0.5, so the upward part is 17.31 * 0.5 = 8.65.
    EXPECT_NEAR(arced.impulse.y, charged * 0.5f, 1e-2f);
    // An arc that added lift on top of the forward push would make the throw stronger; the equal
    // length shows that the push is turned.
    EXPECT_NEAR(arced.impulse.magnitude(), charged, 1e-2f);
}

TEST(Hands, AHardThrownItemStunsThePlayerItHitsButNeverItsThrower) {
    Deck d(2);
    NetworkId id = d.SpawnCrate(0);
    auto* hit = d.At<PickupableThrowHitComponent>(0, id);
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(PickupableThrowHitComponent::StaminaCost(15.0f), 1.0f, 1e-6f);
    // A weak throw still costs a fair amount: 0.5 is a thirtieth of 15 but takes 0.2 of the bar,
    // not 0.033.
    EXPECT_NEAR(PickupableThrowHitComponent::StaminaCost(0.5f), 0.2f, 1e-6f);

    // Calls the collision handler directly, so no physics has to bring the two together. It runs
    // on peer 0, and the ape passed in must therefore be peer 0's copy.
    auto collideWith = [&](PlayerController* ape) {
        engine::physics::Collision collision;
        collision.collider = ape->transform()->Find("Hit")->gameObject()->GetComponent<engine::physics::BoxCollider>();
        d.c.In(0, [&] { hit->OnCollisionEnter(collision); });
    };
    const int thrower = d.c.Runner(0)->LocalPlayer().PlayerId();
    // An ordinary drop never arms it.
    collideWith(d.ApeOf(0, 1));
    // The steps leave time for a stun to travel to peer 1, whose own ape is the one checked;
    // without them the check would pass too early.
    d.c.Step(10);
    EXPECT_FALSE(d.Ape(1)->IsStunned());

    d.c.In(0, [&] { hit->SetupAsThrown(thrower, 15.0f); });
    // Armed with the hardest throw, so that the lack of a stun comes from who was hit and not from
    // a weak impact.
    collideWith(d.Ape(0));
    d.c.Step(10);
    EXPECT_FALSE(d.Ape(0)->IsStunned()) << "the thrower cannot hit himself";

    // A middling throw bonks and costs part of the stamina bar.
    d.c.In(0, [&] { hit->SetupAsThrown(thrower, 5.0f); });
    collideWith(d.ApeOf(0, 1));
    // Read directly after the hit with no step between, so the disarming must happen inside the
    // handler. Each further hit in this test needs a new SetupAsThrown.
    EXPECT_FALSE(hit->ReadyToHit()) << "a hit disarms it";
    // The hit is noticed on peer 0 but the stun is read on peer 1's own ape, so it has to be
    // waited for.
    ASSERT_TRUE(d.c.StepUntil([&] { return d.Ape(1)->IsStunned(); }));
    EXPECT_EQ(d.Ape(1)->StunType.Get(), PlayerController::StunTypeEnum::Bonk);
    // Together with the last throw this brackets the effect: strength 5 stuns without downing,
    // strength 15 downs.
    EXPECT_FALSE(d.Ape(1)->IsDowned());

    // The hardest throw costs the whole bar, which downs the ape it hits.
    d.c.In(0, [&] { hit->SetupAsThrown(thrower, 15.0f); });
    collideWith(d.ApeOf(0, 1));
    ASSERT_TRUE(d.c.StepUntil([&] { return d.Ape(1)->IsDowned(); }));
}

} // namespace

namespace {

using Action = PlayerInteractController::InteractActionType;

// The hand actions and held-item copies of one avatar's hands, without a session.
using HandsLocal = HandsThrow;

TEST_F(HandsLocal, ASecondActionWaitsForTheFirstAThirdReplacesItAndNoneEndsAtTheNextStep) {
    hands->NotifyAction(Action::Flip, nullptr);
    Frame(0.1f);
    hands->NotifyAction(Action::Swing, nullptr);
    // There is one waiting place, so Spray takes it from Swing, which is never shown.
    hands->NotifyAction(Action::Spray, nullptr);
    EXPECT_EQ(hands->CurrentInteractAction, Action::Flip);
    // 35 frames of 0.02 s make 0.7 s, and with the 0.1 s before them 0.8 s have passed since Flip
    // began.
    Frames(35, 0.02f); // past the first action's 0.7 s
    EXPECT_EQ(hands->CurrentInteractAction, Action::Spray) << "the queued action replaced the one before it";
    // None does not wait for Spray to run its time, so a single short frame is enough to end it.
    hands->NotifyAction(Action::None, nullptr);
    Frame(0.02f);
    EXPECT_EQ(hands->CurrentInteractAction, Action::None);
}

TEST_F(HandsLocal, StackedCopiesPileUpOnTheBackItemsOffsets) {
    // Builds an item with a separate Visual child, the part that the hands show as a copy while
    // the item itself stays where it is.
    auto makeItem = [](const char* name) {
        auto* go = engine::GameObject::Create(name);
        auto* p = go->AddComponent<Pickupable>();
        auto* visual = engine::GameObject::Create(std::string(name) + "Visual");
        visual->transform()->SetParent(go->transform());
        p->Visual = visual;
        return p;
    };
    auto* kind = engine::Asset::CreateInstance<PickupableSO>();
    Pickupable* back = makeItem("Back");
    back->AllowStacking = true;
    back->StackablePickupableTypes.emplace_back(kind);
    back->StackedOffset = {0, 0.2f, 0};
    // Goes straight to the local prediction, which needs no session or grant to fill the slots and
    // make the copies.
    hands->PredictivelyHoldItem(back, false);
    ASSERT_EQ(hands->HeldPickupable(), back);
    ASSERT_NE(hands->HoldingPickupableVisual(), nullptr) << "a copy on the back";
    std::vector<Pickupable*> stacked;
    for (const char* name : {"One", "Two", "Three"}) {
        Pickupable* p = makeItem(name);
        p->Type = kind;
        p->StackedOffset = {0, 0.1f, 0};
        hands->PredictivelyHoldItem(p, false);
        stacked.push_back(p);
    }
    ASSERT_EQ(hands->HeldStackedPickupables().size(), 3u);
    // The first copy sits at the back item's 0.2, and each later one adds the offset of the item
    // below it: 0.2 + 0.1 = 0.3, then 0.4. The top item's own offset would count only for a
    // fourth.
    const float expected[] = {0.2f, 0.3f, 0.4f};
    for (size_t i = 0; i < stacked.size(); ++i) {
        engine::GameObject* copy = hands->StackedVisualOf(stacked[i]);
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_NEAR(copy->transform()->localPosition().y, expected[i], 1e-5f) << i;
    }
    // Letting go of the back item's copy takes it away.
    hands->PredictivelyDropItem(back);
    // One frame passes before the check, so that the removal of the copy has taken effect.
    Frame();
    EXPECT_EQ(hands->HoldingPickupableVisual(), nullptr);
}

} // namespace
