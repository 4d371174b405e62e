// Usable items across peers: the hammer's hit window at 60 ticks a second, one bonk per ape per
// swing and never the swinger; a banana eaten on one peer leaves its peel everywhere and its
// effect on the eater; a tool task completed by hitting the crew there is.
#include "tests/game/interactable/ItemsFixture.h"

using namespace items_test;

namespace {

// Follows usable items from the peer that uses them to the others: a hammer swing, a held item
// dropped during use, a banana, and a task completed by hammer hits. An item is spawned, picked
// up, and used with `OnUseStart` in the holder's own world. Where other peers are involved, the
// cluster is then stepped until their copies show the result. The same id gives a different object
// on each peer, so lookups name the peer whose copy is meant.
P::ReflexHammerComponent* HammerAt(Ship& s, int peer, NetworkId id) { return s.At<P::ReflexHammerComponent>(peer, id); }

} // namespace

TEST(UsableItems, AHammerSwingHitsEachOtherApeOnceAfterTheWindUpAndNeverTheSwinger) {
    Ship s;
    const NetworkId id = s.Spawn(1, s.hammer);
    s.PickUp(1, id);
    // The timing below turns ticks into seconds by dividing by 60, so it holds only at this tick
    // rate.
    ASSERT_FLOAT_EQ(s.c.Runner(1)->DeltaTime(), 1.0f / 60.0f);

    s.c.In(1, [&] { HammerAt(s, 1, id)->OnUseStart(s.Hands(1)); });
    // Read straight after the swing starts, and used below as the time by which the first hit must
    // have landed.
    const float length = s.Hands(1)->interactActionCooldown;
    EXPECT_FALSE(s.c.In(1, [&] { return HammerAt(s, 1, id)->CanUse(s.Hands(1)); })) << "no second swing during one";
    // Negative means no hit yet. The first step with a non-empty collision list sets it, and later
    // steps leave it alone.
    float firstHitAfter = -1;
    const int startTick = s.c.Runner(1)->Tick();
    ASSERT_TRUE(s.c.StepUntil([&] {
        P::ReflexHammerComponent* h = HammerAt(s, 1, id);
        if (firstHitAfter < 0 && !h->CollisionList().empty())
            firstHitAfter = static_cast<float>(s.c.Runner(1)->Tick() - startTick) / 60.0f;
        // The swing has run out when the active time is down to zero. The collision list can still
        // be read after that, and the checks below rely on it.
        return h->ActiveTime() <= 0;
    }));
    const float windUp = HammerAt(s, 1, id)->activationDelay;
    // The small slack absorbs float rounding in the tick division. The upper bound allows two
    // ticks, about 0.033 seconds, after the wind-up.
    EXPECT_GE(firstHitAfter, windUp - 1e-4f) << "nothing lands during the wind-up";
    EXPECT_LE(firstHitAfter, windUp + 2.0f / 60.0f) << "the window opens as the wind-up ends";
    EXPECT_LT(firstHitAfter, length);

    P::ReflexHammerComponent* h = HammerAt(s, 1, id);
    ASSERT_EQ(h->CollisionList().size(), 2u) << "both other apes, each once, though all three stand in the zone";
    for (const auto& hit : h->CollisionList()) EXPECT_NE(hit.Get(), s.ApeOf(1, 1));
    EXPECT_FALSE(h->IsUsing.Get()) << "the swing is over";
    EXPECT_TRUE(s.c.In(1, [&] { return h->CanUse(s.Hands(1)); }));

    // The bonks reach the other apes' own clients and the count reaches every peer.
    using Stun = PlayerController::StunTypeEnum;
    ASSERT_TRUE(s.c.StepUntil([&] {
        // Two apes were hit, so the count must read 2 on each of the three peers. The stun is read
        // on each victim's own peer, where `ApeOf` has the same viewer and owner.
        for (int i = 0; i < 3; ++i)
            if (HammerAt(s, i, id)->TimesBonked.Get() != 2) return false;
        return s.ApeOf(0, 0)->StunType.Get() == Stun::Bonk && s.ApeOf(2, 2)->StunType.Get() == Stun::Bonk;
    }));
    EXPECT_NE(s.ApeOf(1, 1)->StunType.Get(), Stun::Bonk) << "the swinger is not stunned";
    EXPECT_EQ(s.ApeOf(1, 0)->StunType.Get(), Stun::Bonk) << "seen by the swinger's peer too";
}

TEST(UsableItems, DroppingAnItemInUseThatLocksMovementFreesTheHolder) {
    // With a single peer there is nothing to replicate, so the use, the drop and the checks all
    // run in one block without a step.
    Ship s(1);
    const NetworkId id = s.Spawn(0, s.torch);
    s.PickUp(0, id);
    s.c.In(0, [&] {
        auto* h = s.At<P::UsablePickupable>(0, id);
        h->LockMovementOnUse = true;
        h->OnUseStart(s.Hands(0));
        EXPECT_TRUE(h->IsUsing.Get());
        EXPECT_FALSE(PlayerController::Local()->MovementEnabled());
        // Nothing else ends the use here, so the drop itself must clear `IsUsing` and give
        // movement back. Otherwise the player would stay locked with empty hands.
        h->Drop(nullptr, true, false, 1.0f);
        EXPECT_FALSE(h->IsUsing.Get());
        EXPECT_TRUE(PlayerController::Local()->MovementEnabled());
    });
}

TEST(UsableItems, ABananaEatenOnOnePeerLeavesItsPeelEverywhereAndItsEffectOnTheEater) {
    Ship s;
    const NetworkId id = s.Spawn(0, s.banana);
    s.PickUp(2, id);
    auto* banana = s.At<P::BananaPickupable>(2, id);
    s.c.In(2, [&] { banana->OnUseStart(s.Hands(2)); });
    // Checked before any step, while the banana is still in hand: starting to eat already bars a
    // second use.
    EXPECT_FALSE(s.c.In(2, [&] { return banana->CanUse(s.Hands(2)); })) << "one bite";
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Nowhere(id); })) << "the banana is gone everywhere after its delay";

    auto peels = [&](int peer) {
        return s.c.In(peer, [&] {
            int n = 0;
            // `rfind` with position 0 matches only at the start of the name, so a peel still
            // counts if something follows "BananaPeel". The search covers the objects of the
            // current peer's world.
            for (engine::net::NetworkObject* o : engine::FindObjectsOfType<engine::net::NetworkObject>())
                n += o->gameObject()->name().rfind("BananaPeel", 0) == 0 ? 1 : 0;
            return n;
        });
    };
    ASSERT_TRUE(s.c.StepUntil([&] { return peels(0) == 1 && peels(1) == 1 && peels(2) == 1; }));
    auto effects = [&](int viewer, int owner) {
        return s.c.In(viewer, [&] { return s.ApeOf(viewer, owner)->PenaltyController->ActiveEffects.Count(); });
    };
    // Peer 0 looks at peer 2's ape, so the effect has to travel from the eater. The other two apes
    // must show none.
    ASSERT_TRUE(s.c.StepUntil([&] { return effects(0, 2) == 1; })) << "the eater's effect, seen by the master";
    EXPECT_EQ(effects(0, 1), 0);
    EXPECT_EQ(effects(0, 0), 0);
}

TEST(UsableItems, AToolTaskCompletesWhenTheCrewThereIsHasBeenHit) {
    Ship s;
    const NetworkId stationId = s.Spawn(0, s.reachStation);
    auto station = [&](int peer) { return s.At<Orvane::Interactable::PlayerInteractTaskComponent>(peer, stationId); };
    // The task is created and assigned on peer 0, and only its id leaves the block, because the
    // later checks look the task up by id.
    const std::uint16_t task = s.c.In(0, [&] {
        std::vector<TaskSystem::Station*> pool{station(0)};
        std::uint16_t made = TaskSystem::Instance()->CreateNewTask(s.Here().reach, 60, pool).TaskId;
        TaskSystem::Instance()->AssignPlayerToTask(made, s.Player(1));
        return made;
    });
    ASSERT_NE(task, 0);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.c.In(1, [&] { return station(1)->IsListening(); }); }))
        << "the assigned player's client takes the station and listens to its hands";
    EXPECT_EQ(s.c.In(1, [&] { return station(1)->RequiredPlayers(); }), 2) << "five asked, two others there";

    // Without the tool, and by plain interaction, nothing counts.
    auto targetOf = [&](int viewer, int owner) {
        // Takes the first targetable among the ape's children, from the viewer's copy, since the
        // station is called in that same peer's world.
        return s.c.In(viewer, [&] {
            return s.ApeOf(viewer, owner)->gameObject()->GetComponentsInChildren<Orvane::Interactable::PlayerTargetableController>()[0];
        });
    };
    // The two refusals are tested apart: first a hit with no hammer held, then, with the hammer in
    // hand, a plain interaction. Each must leave the count at zero, so the swing below starts from
    // nothing.
    s.c.In(1, [&] {
        station(1)->OnDidHitWithPickupable(targetOf(1, 0));
        EXPECT_EQ(station(1)->interactedPlayers.Count(), 0) << "no hammer in hand";
    });
    const NetworkId hammerId = s.Spawn(1, s.hammer);
    s.PickUp(1, hammerId);
    s.c.In(1, [&] {
        station(1)->OnDidInteract(targetOf(1, 0));
        EXPECT_EQ(station(1)->interactedPlayers.Count(), 0) << "the task counts hits only";
    });

    s.c.In(1, [&] { HammerAt(s, 1, hammerId)->OnUseStart(s.Hands(1)); });
    // The swing reaches both other apes, which meets the required two. Completion is read on peer
    // 0, where the task was made.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.c.In(0, [&] { return TaskSystem::Instance()->GetTask(task).IsComplete(); }); }))
        << "both others hit: the task completes on the master";
    EXPECT_EQ(s.c.In(0, [&] { return station(0)->interactedPlayers.Count(); }), 2);
}
