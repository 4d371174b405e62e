// Usable items across peers: the hammer's hit window at 60 ticks a second, one bonk per ape per
// swing and never the swinger; a banana eaten on one peer leaves its peel everywhere and its
// effect on the eater; a tool task completed by hitting the crew there is, and its offline form
// counting avatars.
#include "tests/game/interactable/ItemsFixture.h"

using namespace items_test;

namespace {

Orvane::Interactable::ReflexHammerComponent* HammerAt(Ship& s, int peer, NetworkId id) { return s.At<Orvane::Interactable::ReflexHammerComponent>(peer, id); }

} // namespace

// Three apes stand within reach and peer 1 swings. The test measures when the first hit lands, who
// is in the collision list at the end, and then what the other peers are told.
TEST(UsableItems, AHammerSwingHitsEachOtherApeOnceAfterTheWindUpAndNeverTheSwinger) {
    Ship s;
    const NetworkId id = s.Spawn(1, s.hammer);
    s.PickUp(1, id);
    // The hit time below is worked out as ticks divided by 60, so the tick length is asserted
    // before anything depends on it.
    ASSERT_FLOAT_EQ(s.c.Runner(1)->DeltaTime(), 1.0f / 60.0f);

    s.c.In(1, [&] { HammerAt(s, 1, id)->OnUseStart(s.Hands(1)); });
    // Read after the swing has started; it serves below as the upper limit for the first hit.
    const float length = s.Hands(1)->interactActionCooldown;
    EXPECT_FALSE(s.c.In(1, [&] { return HammerAt(s, 1, id)->CanUse(s.Hands(1)); })) << "no second swing during one";
    // -1 means no hit yet. If none ever lands the value stays -1 and the wind-up check below
    // fails.
    float firstHitAfter = -1;
    const int startTick = s.c.Runner(1)->Tick();
    ASSERT_TRUE(s.c.StepUntil([&] {
        Orvane::Interactable::ReflexHammerComponent* h = HammerAt(s, 1, id);
        // Only the first step with a non-empty list sets the time. A hit seen 12 ticks after the
        // start, for example, gives 12 / 60 = 0.2 seconds. The loop goes on until the swing's
        // active time has run out, so the whole hit window is covered.
        if (firstHitAfter < 0 && !h->CollisionList().empty())
            firstHitAfter = static_cast<float>(s.c.Runner(1)->Tick() - startTick) / 60.0f;
        return h->ActiveTime() <= 0;
    }));
    const float windUp = HammerAt(s, 1, id)->activationDelay;
    // The small tolerance absorbs float rounding in the division. The check after it allows two
    // ticks, about 0.033 seconds, for the window to open and the hit to be noticed.
    EXPECT_GE(firstHitAfter, windUp - 1e-4f) << "nothing lands during the wind-up";
    EXPECT_LE(firstHitAfter, windUp + 2.0f / 60.0f) << "the window opens as the wind-up ends";
    EXPECT_LT(firstHitAfter, length);

    Orvane::Interactable::ReflexHammerComponent* h = HammerAt(s, 1, id);
    // The list still holds its entries after the swing, so its size gives the total. The apes
    // remain in the zone over many ticks; a hammer that added them again each tick would give far
    // more than two.
    ASSERT_EQ(h->CollisionList().size(), 2u) << "both other apes, each once, though all three stand in the zone";
    for (const auto& hit : h->CollisionList()) EXPECT_NE(hit.Get(), s.ApeOf(1, 1));
    EXPECT_FALSE(h->IsUsing.Get()) << "the swing is over";
    EXPECT_TRUE(s.c.In(1, [&] { return h->CanUse(s.Hands(1)); }));

    // The bonks reach the other apes' own clients and the count reaches every peer.
    using Stun = PlayerController::StunTypeEnum;
    // The count must be 2 on all three peers, and each stun is read on the victim's own peer,
    // where it takes hold of that player.
    ASSERT_TRUE(s.c.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (HammerAt(s, i, id)->TimesBonked.Get() != 2) return false;
        return s.ApeOf(0, 0)->StunType.Get() == Stun::Bonk && s.ApeOf(2, 2)->StunType.Get() == Stun::Bonk;
    }));
    EXPECT_NE(s.ApeOf(1, 1)->StunType.Get(), Stun::Bonk) << "the swinger is not stunned";
    EXPECT_EQ(s.ApeOf(1, 0)->StunType.Get(), Stun::Bonk) << "seen by the swinger's peer too";
}

TEST(UsableItems, DroppingAnItemInUseThatLocksMovementFreesTheHolder) {
    // A single peer is enough here: use, drop and release all take effect within one call, without
    // a step in between.
    Ship s(1);
    const NetworkId id = s.Spawn(0, s.torch);
    s.PickUp(0, id);
    s.c.In(0, [&] {
        auto* h = s.At<Orvane::Interactable::UsablePickupable>(0, id);
        // The lock flag is set before use starts, since starting the use is what disables
        // movement. Dropping must then undo both states, or the player would stand frozen with
        // nothing in hand.
        h->LockMovementOnUse = true;
        h->OnUseStart(s.Hands(0));
        EXPECT_TRUE(h->IsUsing.Get());
        EXPECT_FALSE(PlayerController::Local()->MovementEnabled());
        h->Drop(nullptr, true, false, 1.0f);
        EXPECT_FALSE(h->IsUsing.Get());
        EXPECT_TRUE(PlayerController::Local()->MovementEnabled());
    });
}

TEST(UsableItems, ABananaEatenOnOnePeerLeavesItsPeelEverywhereAndItsEffectOnTheEater) {
    Ship s;
    // Peer 0 spawns the banana and peer 2 eats it, so its removal, the peel and the effect all
    // have to travel between peers.
    const NetworkId id = s.Spawn(0, s.banana);
    s.PickUp(2, id);
    auto* banana = s.At<Orvane::Interactable::BananaPickupable>(2, id);
    // The eater's animator, driven locally: its trigger shows the eat is signalled.
    engine::render::Animator* animator = s.c.In(2, [&] {
        auto* body = engine::GameObject::Create("Body");
        auto* a = body->AddComponent<engine::render::Animator>();
        auto* controller = engine::Asset::CreateInstance<engine::render::AnimatorController>();
        // The controller declares the one trigger that the test reads back.
        controller->parameters.push_back({"ActionEatTrigger", engine::render::AnimatorControllerParameterType::Trigger});
        a->SetRuntimeAnimatorController(controller);
        // The network animator shares an object with the animator, so a trigger sent through
        // netAnim shows up on the `animator` returned here.
        PlayerController::Local()->AnimatorController()->netAnim = body->AddComponent<engine::render::NetworkAnimator>();
        return a;
    });
    const int eat = engine::render::Animator::StringToHash("ActionEatTrigger");
    s.c.In(2, [&] {
        banana->OnUseStart(s.Hands(2));
        // Read in the same call as the bite, before a step can let the animator use the trigger
        // up.
        EXPECT_TRUE(animator->GetTrigger(eat)) << "the bite";
    });
    // The banana still exists at this point; it is refused because it has been bitten, not because
    // it has gone.
    EXPECT_FALSE(s.c.In(2, [&] { return banana->CanUse(s.Hands(2)); })) << "one bite";
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Nowhere(id); })) << "the banana is gone everywhere after its delay";

    auto peels = [&](int peer) {
        return s.c.In(peer, [&] {
            int n = 0;
            // Peels are found by name: rfind with position 0 matches only at the start, so
            // "BananaPeel(Clone)" counts and "Old BananaPeel" does not.
            for (engine::net::NetworkObject* o : engine::FindObjectsOfType<engine::net::NetworkObject>())
                n += o->gameObject()->name().rfind("BananaPeel", 0) == 0 ? 1 : 0;
            return n;
        });
    };
    // Exactly one on each peer; a peel spawned by each client for itself would show up as more
    // than one.
    ASSERT_TRUE(s.c.StepUntil([&] { return peels(0) == 1 && peels(1) == 1 && peels(2) == 1; }));
    // Reads the effects on `owner`'s ape as `viewer` sees it, so the count shows what was
    // replicated.
    auto effects = [&](int viewer, int owner) {
        return s.c.In(viewer, [&] { return s.ApeOf(viewer, owner)->PenaltyController->ActiveEffects.Count(); });
    };
    ASSERT_TRUE(s.c.StepUntil([&] { return effects(0, 2) == 1; })) << "the eater's effect, seen by the master";
    EXPECT_EQ(effects(0, 1), 0);
    EXPECT_EQ(effects(0, 0), 0);
}

TEST(UsableItems, AToolTaskCompletesWhenTheCrewThereIsHasBeenHit) {
    Ship s;
    const NetworkId stationId = s.Spawn(0, s.reachStation);
    auto station = [&](int peer) { return s.At<Orvane::Interactable::PlayerInteractTaskComponent>(peer, stationId); };
    // The task is made and assigned on peer 0, with a pool holding just this station. It goes to
    // player 1, so the station has to start listening on peer 1.
    const std::uint16_t task = s.c.In(0, [&] {
        std::vector<TaskSystem::Station*> pool{station(0)};
        std::uint16_t made = TaskSystem::Instance()->CreateNewTask(s.Here().reach, 60, pool).TaskId;
        TaskSystem::Instance()->AssignPlayerToTask(made, s.Player(1));
        return made;
    });
    ASSERT_NE(task, 0);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.c.In(1, [&] { return station(1)->IsListening(); }); }))
        << "the assigned player's client takes the station and listens to its hands";
    // The configured five can't be reached with three apes aboard. The assigned player does not
    // count, which leaves two, and the requirement is lowered to that.
    EXPECT_EQ(s.c.In(1, [&] { return station(1)->RequiredPlayers(); }), 2) << "five asked, two others there";

    // Without the tool, and by plain interaction, nothing counts.
    auto targetOf = [&](int viewer, int owner) {
        return s.c.In(viewer, [&] {
            // Takes the first target found under the ape, so the ape must have at least one.
            return s.ApeOf(viewer, owner)->gameObject()->GetComponentsInChildren<Orvane::Interactable::PlayerTargetableController>()[0];
        });
    };
    s.c.In(1, [&] {
        // The hit is reported straight to the station, with no swing behind it, to show that the
        // station itself checks which tool is held.
        station(1)->OnDidHitWithPickupable(targetOf(1, 0));
        EXPECT_EQ(station(1)->interactedPlayers.Count(), 0) << "no hammer in hand";
    });
    const NetworkId hammerId = s.Spawn(1, s.hammer);
    s.PickUp(1, hammerId);
    s.c.In(1, [&] {
        // The hammer is now in hand, so the tool can't be the reason for the refusal: a plain
        // interaction is the wrong kind of contact.
        station(1)->OnDidInteract(targetOf(1, 0));
        EXPECT_EQ(station(1)->interactedPlayers.Count(), 0) << "the task counts hits only";
    });

    // A real swing this time: hits run from the hammer through the hands to the listening station,
    // and one swing has to reach both others.
    s.c.In(1, [&] { HammerAt(s, 1, hammerId)->OnUseStart(s.Hands(1)); });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.c.In(0, [&] { return TaskSystem::Instance()->GetTask(task).IsComplete(); }); }))
        << "both others hit: the task completes on the master";
    EXPECT_EQ(s.c.In(0, [&] { return station(0)->interactedPlayers.Count(); }), 2);
}

TEST(UsableItems, TheOfflineToolTaskCountsAvatarsAgainstTheConfiguredNumberAlone) {
    Ship s(1);
    // The builder reads the task config from the ship when the station is built, so the station
    // and the task created later share the same asset.
    testkit::ScopedPrefab offline{"items/OfflineReachStation", [&s](engine::GameObject& go) {
                                      go.SetActive(false);
                                      go.AddComponent<AuthorityHandler>();
                                      go.AddComponent<Orvane::Interactable::OfflinePlayerInteractTaskComponent>()->TaskConfig =
                                          s.Here().reach;
                                      go.SetActive(true);
                                  }};
    // Avatars with no player behind them: a lone player's networked count would need none.
    testkit::ScopedPrefab dummy{"items/Dummy", [](engine::GameObject& go) {
                                    go.SetActive(false);
                                    // The avatar is marked as a dummy, and its target linked back
                                    // to it, before activation.
                                    auto* a = go.AddComponent<PlayerController>();
                                    a->IsDummyPlayer = true;
                                    auto* target = engine::GameObject::Create("Targetable");
                                    target->transform()->SetParent(go.transform());
                                    target->AddComponent<Orvane::Interactable::PlayerTargetableController>()->playerController = a;
                                    go.SetActive(true);
                                }};
    // Lowers the goal to 2 before the station and the task are made. With three avatars the test
    // can then go below, up to and past it.
    s.c.In(0, [&] { s.Here().reach->RequiredProgressPerTask = 2; });
    const NetworkId stationId = s.Spawn(0, offline);
    auto station = [&](int peer) { return s.At<Orvane::Interactable::OfflinePlayerInteractTaskComponent>(peer, stationId); };
    std::vector<Orvane::Interactable::PlayerTargetableController*> avatars;
    for (int i = 0; i < 3; ++i) {
        // The avatars stand in a row at x = 4, 5 and 6.
        const NetworkId id = s.Spawn(0, dummy, Vector3(4.0f + static_cast<float>(i), 0, 0));
        avatars.push_back(s.c.In(0, [&] {
            return s.At<PlayerController>(0, id)->gameObject()->GetComponentsInChildren<Orvane::Interactable::PlayerTargetableController>()[0];
        }));
    }
    const std::uint16_t task = s.c.In(0, [&] {
        std::vector<TaskSystem::Station*> pool{station(0)};
        std::uint16_t made = TaskSystem::Instance()->CreateNewTask(s.Here().reach, 60, pool).TaskId;
        TaskSystem::Instance()->AssignPlayerToTask(made, s.Player(0));
        return made;
    });
    ASSERT_NE(task, 0);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.c.In(0, [&] { return station(0)->IsListening(); }); }));
    const NetworkId hammerId = s.Spawn(0, s.hammer);
    s.PickUp(0, hammerId);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Hands(0)->HeldPickupable() != nullptr; }));

    s.c.In(0, [&] {
        auto* here = station(0);
        // The holder's own target, used to show that hitting oneself adds nothing.
        auto* own = s.ApeOf(0, 0)->gameObject()->GetComponentsInChildren<Orvane::Interactable::PlayerTargetableController>()[0];
        here->OnDidHitWithPickupable(own);
        here->OnDidInteract(avatars[0]);
        EXPECT_EQ(here->GetProgress(task), 0) << "neither the assigned ape nor a plain interaction counts";
        here->OnDidHitWithPickupable(avatars[0]);
        // The repeat hit on the same avatar must leave progress at 1, since avatars are counted
        // and not hits.
        here->OnDidHitWithPickupable(avatars[0]);
        EXPECT_EQ(here->GetProgress(task), 1) << "one avatar, however often";
        // Progress is the number of avatars hit, while the value tells whether the goal is met: 1
        // of 2 gives 0, and 2 of 2 gives 1.
        EXPECT_EQ(here->GetValue(task), 0);
        here->OnDidHitWithPickupable(avatars[1]);
        EXPECT_EQ(here->GetValue(task), 1) << "two avatars meet the goal";
        here->OnDidHitWithPickupable(avatars[2]);
        // Progress is not capped at the goal of 2; the third avatar raises it to 3.
        EXPECT_EQ(here->GetProgress(task), 3);
        EXPECT_EQ(here->GetValue(task), 1) << "one more keeps the goal met";
    });
    // Meeting the goal in the station is not yet completion; the task system takes it up in later
    // steps.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.c.In(0, [&] { return TaskSystem::Instance()->GetTask(task).IsComplete(); }); }));
}
