// The hands' side of carrying apes across peers: the carried ape asks its carrier's hands to
// let go, and nobody else can make them.
#include "tests/game/player/ApeArena.h"

#include "game/interactable/PlayerInteractController.h"

using namespace player_test;
using Orvane::Interactable::PlayerInteractController;
using ::Player::PlayerController;

TEST(HandsCarry, TheCarriedApeJumpsOffThroughItsCarriersHandsAndNobodyElseCanMakeThemLetGo) {
    ApeArena a(3);
    PlayerController* carrier = a.Spawn(0, {0, 0, -10});
    PlayerController* carried = a.Spawn(1, {1.5f, 0, -10});
    PlayerController* third = a.Spawn(2, {-1.5f, 0, -10});
    ASSERT_TRUE(carrier && carried && third);
    a.c.Step(10);
    PlayerInteractController* hands = PlayerInteractController::Of(carrier);
    ASSERT_NE(hands, nullptr);
    std::vector<PlayerController*> heard;
    hands->OnHeldPlayerChanged.Add(engine::Unowned([&](PlayerController* p) { heard.push_back(p); }));

    a.c.In(0, [&] { a.Copy(0, carried)->Interact(carrier); });
    ASSERT_TRUE(a.c.StepUntil([&] { return carried->IsBeingCarried(); }));
    EXPECT_EQ(hands->HeldPlayer(), a.Copy(0, carried));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), a.Copy(0, carried));

    // A third ape asks, naming itself: the hands carry somebody else and keep it.
    a.c.In(2, [&] { PlayerInteractController::Of(a.Copy(2, carrier))->Rpc_DropPlayer(third->PlayerRef.Get()); });
    a.c.Step(10);
    EXPECT_TRUE(carried->IsBeingCarried());
    EXPECT_TRUE(a.c.log.Contains(engine::LogType::Warning, "who is not the carried player; ignored"));
    // Naming the carried ape is refused before the hands hear of it.
    a.c.In(2, [&] { PlayerInteractController::Of(a.Copy(2, carrier))->Rpc_DropPlayer(carried->PlayerRef.Get()); });
    a.c.Step(10);
    EXPECT_TRUE(carried->IsBeingCarried());
    EXPECT_EQ(hands->HeldPlayer(), a.Copy(0, carried));

    // The carried ape jumps off: its request reaches the carrier's client, which lets go.
    a.c.In(1, [&] { carried->SelfExitFromCarry(); });
    ASSERT_TRUE(a.c.StepUntil([&] { return !carried->IsBeingCarried(); }));
    EXPECT_EQ(hands->HeldPlayer(), nullptr);
    EXPECT_EQ(heard.back(), nullptr);
    EXPECT_TRUE(a.c.StepUntil([&] {
        for (int peer = 0; peer < 3; ++peer)
            if (a.Copy(peer, carried)->IsBeingCarried()) return false;
        return true;
    })) << "every peer sees it free";
}
