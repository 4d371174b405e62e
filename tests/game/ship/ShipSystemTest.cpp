// The ship's hull and distance on the map scene's ship system: damage, repair and their
// bounds, the health share and panic, movement with and without a destination, the side
// effects of tasks with their shake on every peer, and who may ask for a side effect.
#include "engine/assets/AssetDatabase.h"
#include "game/core/MissionInterfaces.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/player/PlayerController.h"
#include "game/ship/ShipSystem.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

using namespace Orvane;
using namespace Orvane::Mission;
using namespace Orvane::Core;
using Orvane::Ship::ShipSystem;

namespace {

// Hosts a session of n peers and starts the mission on peer 0, so each test begins with a ship
// under way and a full hull. The tests change hull and distance on peer 0, then step the cluster
// before reading another peer, because a change needs frames to cross. The helpers enter the right
// peer's world themselves, so they can be called from inside or outside an In block.
struct ShipPeers : session_test::Peers {
    explicit ShipPeers(int n) : Peers(n) {
        EXPECT_TRUE(HostAndJoin(n));
        c.Step(5);
        In(0, [&] { Ship(0)->StartMission(); });
        c.Step(2);
    }
    ShipSystem* Ship(int i) {
        return In(i, [] { return ShipSystem::Instance(); });
    }
    float Health(int i) {
        return In(i, [&] { return Ship(i)->ShipHealth.Get(); });
    }
    // A positive amount damages and a negative one repairs; a duration of 0 means no shake. The
    // effect is made in peer 0's world whichever peer applies it later, and ShouldInterrupt keeps
    // its default unless the test sets it.
    ShipSideEffectSo* Effect(int damage, float shake) {
        return In(0, [&] {
            auto* e = engine::Asset::CreateInstance<ShipSideEffectSo>();
            e->DamageAmount = damage;
            e->ShakeDuration = shake;
            e->ShakeIntensity = 0.5f;
            return e;
        });
    }
};

TEST(ShipSystem, HullDamageRepairAndPanicStayWithinTheirBounds) {
    ShipPeers s(2);
    EXPECT_FLOAT_EQ(s.Health(0), 100);
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Health(1) == 100; }, 60)) << "replicated";
    s.In(0, [&] {
        ShipSystem* ship = s.Ship(0);
        // 95 off a hull of 100 leaves 5, a share of 0.05, which lies below the panic limit but
        // above destruction.
        ship->DamageShip(95);
        EXPECT_FLOAT_EQ(ship->GetShipHealthPercent(), 0.05f);
        EXPECT_TRUE(ship->ShouldPanic()) << "below a tenth of the hull";
        ship->RepairShip(500);
        EXPECT_FLOAT_EQ(ship->ShipHealth.Get(), 100) << "a repair stops at the full hull";
        // Starts from the full hull the repair left: 100 - 150 would give -50, and the hull must
        // stop at 0.
        ship->DamageShip(150);
        EXPECT_FLOAT_EQ(ship->ShipHealth.Get(), 0);
        EXPECT_TRUE(ship->IsShipDestroyed());
        EXPECT_FALSE(ship->ShouldPanic()) << "a destroyed ship does not panic";
    });
    s.c.Step(3);
    EXPECT_TRUE(s.In(1, [&] { return s.Ship(1)->IsShipDestroyed(); }));
}

TEST(ShipSystem, MovementStopsAtTheDestinationExceptInAnEndlessRun) {
    ShipPeers s(1);
    s.In(0, [&] {
        ShipSystem* ship = s.Ship(0);
        ship->MoveShip(5990);
        EXPECT_FALSE(ship->IsAtDestination());
        EXPECT_DOUBLE_EQ(ship->GetDistanceToDestinationPercent(), 5990.0 / 6000.0);
        // 5990 + 100 would be 6090; the distance is held at the destination's 6000, which the next
        // step builds on.
        ship->MoveShip(100);
        EXPECT_DOUBLE_EQ(ship->DistanceTraveled.Get(), 6000);
        EXPECT_TRUE(ship->IsAtDestination());

        auto* mission = s.Manager(0)->CurrentMission();
        ASSERT_NE(mission, nullptr);
        // The mission's own multiplier is kept here and put back at the end of the block, along
        // with the endless flag.
        int multiplier = mission->DistanceMultiplier;
        mission->DistanceMultiplier = 3;
        Orvane::Mission::MatchMachine(s.Manager(0))->PlayState->IsEndlessMode = true;
        // 10 at multiplier 3 adds 30 to the 6000 already travelled. The ship is then past the
        // destination's distance, yet must not count as arrived while the run is endless.
        ship->MoveShip(10);
        EXPECT_DOUBLE_EQ(ship->DistanceTraveled.Get(), 6030) << "no cap, and the multiplier counts";
        EXPECT_FALSE(ship->IsAtDestination());
        Orvane::Mission::MatchMachine(s.Manager(0))->PlayState->IsEndlessMode = false;
        mission->DistanceMultiplier = multiplier;
    });
}

TEST(ShipSystem, SideEffectsDamageOrRepairByTheRateAndShakeEveryPeer) {
    ShipPeers s(2);
    // One slot per peer. Each handler copies its index, because it runs after the loop has ended,
    // and reaches the vector by reference so that the counts land here.
    std::vector<int> shakes(2);
    for (int i = 0; i < 2; ++i)
        s.In(i, [&] { s.Ship(i)->ShipShaken.Add(engine::Unowned([&shakes, i](float, float, bool, float) { ++shakes[static_cast<size_t>(i)]; })); });
    // A reference into the manifest, so writing to rows changes the settings the ship works with;
    // the copy in saved restores them at the end.
    auto& rows = s.In(0, [&] { return s.Manager(0)->missionSettingsManifest.Get(); })->EmergencyDamageSettings;
    auto saved = rows;
    // Every row gets the same rate, so the sums below hold whichever row the ship picks.
    for (auto& row : rows) row.EmergencyDamageRate = 2;

    // Direct damage is not scaled by the rate: 100 - 20 = 80, and the repair of 3 * 2 then gives
    // 86.
    s.In(0, [&] { s.Ship(0)->DamageShip(20); });
    s.In(0, [&] { s.Ship(0)->ApplyShipSideEffect(s.Effect(-3, 0)); });
    EXPECT_FLOAT_EQ(s.Health(0), 86) << "-3 at rate 2 repairs 6";
    // 4 at rate 2 takes 8 off: 86 - 8 = 78.
    s.In(0, [&] { s.Ship(0)->ApplyShipSideEffect(s.Effect(4, 0)); });
    EXPECT_FLOAT_EQ(s.Health(0), 78);
    s.In(0, [&] { s.Ship(0)->ApplyShipSideEffect(s.Effect(0, 1.0f)); });
    s.c.Step(5);
    EXPECT_FLOAT_EQ(s.Health(0), 78) << "no damage, only the shake";
    // Exactly one shake on each peer: the two effects before it had a duration of 0 and must not
    // have raised the event.
    EXPECT_EQ(shakes, (std::vector<int>{1, 1}));

    // An interrupting shake stuns each peer's own ape briefly.
    ASSERT_TRUE(s.c.StepUntil([&] {
        return s.In(0, [] { return ::Player::PlayerController::Local() != nullptr; }) &&
               s.In(1, [] { return ::Player::PlayerController::Local() != nullptr; });
    }, 300));
    s.c.Step(3);
    auto* interrupting = s.Effect(0, 0.5f);
    interrupting->ShouldInterrupt = true;
    s.In(0, [&] { s.Ship(0)->ApplyShipSideEffect(interrupting); });
    // Long enough for the shake to reach the other peer, short enough that the stun is still
    // running when it is read.
    s.c.Step(3);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(s.In(i, [] { return ::Player::PlayerController::Local()->IsStunned(); })) << i;

    // Only the master client applies; a client's direct call changes nothing.
    s.In(1, [&] { s.Ship(1)->ApplyShipSideEffect(s.Effect(50, 0)); });
    s.c.Step(3);
    // At rate 2 the refused effect would have taken 100 and emptied the hull, so an unchanged 78
    // shows that none of it got through.
    EXPECT_FLOAT_EQ(s.Health(0), 78);
    rows = saved;
}

// The mission loop sits below the ship and the avatars and reaches them through the mission
// interfaces: on every peer they lead to that world's ship and that peer's own ape.
TEST(ShipSystem, TheMissionInterfacesLeadToEachPeersShipAndOwnApe) {
    ShipPeers s(2);
    ASSERT_TRUE(s.c.StepUntil([&] {
        return s.In(0, [] { return ::Player::PlayerController::Local() != nullptr; }) &&
               s.In(1, [] { return ::Player::PlayerController::Local() != nullptr; });
    }, 300));
    for (int i = 0; i < 2; ++i) {
        s.In(i, [&] {
            // Checked first, because two null pointers would compare equal below and prove
            // nothing. The wait above does the same for the apes.
            ASSERT_NE(ShipSystem::Instance(), nullptr);
            EXPECT_EQ(IMissionShip::Current(), static_cast<IMissionShip*>(ShipSystem::Instance())) << i;
            EXPECT_EQ(IMissionCrewMember::Local(), static_cast<IMissionCrewMember*>(::Player::PlayerController::Local()))
                << i;
        });
    }
    // The two peers' apes must be different objects; otherwise the loop would also pass with one
    // ape shared by both.
    EXPECT_NE(s.In(0, [] { return ::Player::PlayerController::Local(); }),
              s.In(1, [] { return ::Player::PlayerController::Local(); }));
}

TEST(ShipSystem, ASideEffectRequestCountsOnlyFromAPeerHoldingAStationOfATaskThatListsIt) {
    ShipPeers s(2);
    auto* manifest = s.In(0, [] { return TaskSystem::Instance()->TaskManifestSO.Get(); });
    ASSERT_NE(manifest, nullptr);
    // The requests below name the penalty by its index, 0. The cast makes sure that this entry is
    // a ship side effect, whose DamageAmount the last check needs.
    auto* rattle = dynamic_cast<ShipSideEffectSo*>(s.In(0, [&] { return manifest->GetTaskPenalty(0); }));
    ASSERT_NE(rattle, nullptr);

    // The client holds no station: refused, whatever it names.
    s.In(1, [&] { s.Ship(1)->Rpc_RequestApplyShipSideEffect(0); });
    s.In(1, [&] { s.Ship(1)->Rpc_RequestApplyShipSideEffect(999); });
    s.c.Step(5);
    EXPECT_FLOAT_EQ(s.Health(0), 100);
    // A full hull alone could also mean that the request never arrived; the warning shows that it
    // was received and turned down.
    EXPECT_TRUE(s.c.log.Contains(engine::LogType::Warning, "Rpc_RequestApplyShipSideEffect refused"));

    // The master client, which holds the stations, is heard.
    s.In(0, [&] { s.Ship(0)->Rpc_RequestApplyShipSideEffect(0); });
    s.c.Step(3);
    // The amount is taken off unscaled, so this sum relies on a damage rate of 1.
    EXPECT_FLOAT_EQ(s.Health(0), 100.0f - static_cast<float>(rattle->DamageAmount));
}

} // namespace
