// An impact side effect dispatched through a station of the map stuns every ape of the crew,
// each on its own peer.
#include "engine/assets/Asset.h"
#include "engine/core/World.h"
#include "game/interactable/SimpleStations.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerImpactSideEffectSO.h"
#include "game/player/PlayerSystem.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

TEST(ImpactSideEffect, EveryApeOfTheCrewIsThrownWithAStandardStunOnItsOwnPeer) {
    session_test::Peers p(2);
    ASSERT_TRUE(p.HostAndJoin(2));
    // Counts zero while a peer has no PlayerSystem yet, so the wait below can poll from its first
    // step without dereferencing null.
    auto apes = [&](int i) { return p.In(i, [] { return PlayerSystem::Instance() ? PlayerSystem::Instance()->ActivePlayers().size() : 0u; }); };
    ASSERT_TRUE(p.c.StepUntil([&] { return apes(0) == 2 && apes(1) == 2; }, 1200));
    p.c.Step(10);
    auto stunned = [&](int viewer) {
        return p.In(viewer, [] {
            int n = 0;
            // IsAlive is asked of the handle first, so a dead reference is skipped before its
            // StunType is read.
            for (const auto& ape : PlayerSystem::Instance()->ActivePlayers())
                n += ape.IsAlive() && ape->StunType.Get() == ::Player::PlayerController::StunTypeEnum::Standard;
            return n;
        });
    };
    ASSERT_EQ(stunned(0), 0);
    p.In(0, [&] {
        auto* impact = engine::Asset::CreateInstance<Orvane::Player::PlayerImpactSideEffectSO>();
        impact->UpForce = 2;
        impact->StunType = ::Player::PlayerController::StunTypeEnum::Shock; // the dispatch always stuns Standard
        auto stations = engine::FindObjectsOfType<Orvane::Interactable::ActivateSwitchTask>();
        // A failed ASSERT leaves just this lambda: front() is not reached on an empty list, but
        // the wait below still runs.
        ASSERT_FALSE(stations.empty()) << "the map's stations";
        stations.front()->HandleTaskPenalty(impact, {});
    });
    // One dispatch on peer 0 has to give 2 in both worlds, so the stun reaches the other peer's
    // ape and is seen from either side.
    EXPECT_TRUE(p.c.StepUntil([&] { return stunned(0) == 2 && stunned(1) == 2; }, 60));
}
