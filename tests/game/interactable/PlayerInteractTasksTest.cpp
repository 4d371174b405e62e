// Tasks read from the players themselves: how many others a tool task asks for, and the
// static-shock timer that succeeds only when nobody touches the floor, a station or a wall.
#include "tests/game/interactable/InteractableFixture.h"

#include "game/interactable/PlayerInteractTasks.h"
#include "engine/kcc/CharacterController.h"
#include "tests/support/game/SessionPeers.h"
#include "tests/support/WorldFixture.h"

using namespace interact_test;

class PlayerInteractTaskAsset : public testkit::WorldFixture {};

TEST_F(PlayerInteractTaskAsset, NeverAsksForMorePlayersThanThereAreOthers) {
    auto* task = engine::Asset::CreateInstance<PlayerInteractTaskSO>();
    struct Case {
        std::int32_t required, active, expected;
    };
    for (Case k : {Case{5, 4, 3}, Case{2, 4, 2}, Case{3, 1, 0}, Case{1, 0, 0}, Case{0, 8, 0}}) {
        task->RequiredProgressPerTask = k.required;
        EXPECT_EQ(task->RequiredPlayers(k.active), k.expected) << k.required << " of " << k.active;
    }
    using Type = PlayerInteractTaskSO::InteractionType;
    task->RequiredInteractionType = Type::HitWithPickupable;
    EXPECT_FALSE(task->CountsDirectInteract());
    EXPECT_TRUE(task->CountsHitWithPickupable());
    task->RequiredInteractionType = Type::Both;
    EXPECT_TRUE(task->CountsDirectInteract() && task->CountsHitWithPickupable());
}

TEST(PlayerInteractTasks, AStaticShockSucceedsOnlyWhileTheApeIsOffTheFloor) {
    session_test::Peers p(1);
    ASSERT_TRUE(p.HostAndJoin(1));
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return ::Player::PlayerController::Local() != nullptr; }); }, 1200));
    auto success = [&] {
        return p.In(0, [] { return engine::Asset::CreateInstance<StaticShockTimerTaskSO>()->TimerExpiredSuccessStatus(); });
    };
    auto grounded = [&] { return p.In(0, [] { return ::Player::PlayerController::Local()->groundedMovementState.IsGrounded(); }); };
    ASSERT_TRUE(p.c.StepUntil(grounded, 600)) << "the ape stands on the ship's floor";
    EXPECT_FALSE(success());

    // Lifted far above the floor: a long fall without floor contact.
    p.In(0, [] {
        ::Player::PlayerController* me = ::Player::PlayerController::Local();
        me->CharacterMotor->SetPosition(me->transform()->position() + engine::Vector3(0, 200, 0));
    });
    EXPECT_TRUE(p.c.StepUntil(success, 120)) << "in the air";
    EXPECT_FALSE(grounded());
}
