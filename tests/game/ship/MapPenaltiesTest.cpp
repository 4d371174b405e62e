// The map's world penalties and camera on two launched peers: the map's WorldSystem holds the
// ship-wide oxygen state for every peer, and a ship side effect's shake reaches each peer's own
// ape camera through its penalty controller.
#include "game/interactable/WorldSystem.h"
#include "game/managers/TaskConfigs.h"
#include "game/managers/TaskSideEffects.h"
#include "game/managers/TaskSystem.h"
#include "game/player/CameraPenaltyController.h"
#include "game/presentation/CameraShake.h"
#include "game/ship/ShipSystem.h"
#include "tests/game/managers/SessionPeers.h"

#include <gtest/gtest.h>

namespace {

struct MapPeers : session_test::Peers {
    MapPeers() : Peers(2) {
        EXPECT_TRUE(HostAndJoin(2));
        EXPECT_TRUE(c.StepUntil([&] { return HasApe(0) && HasApe(1); }, 600));
        c.Step(3);
    }
    bool HasApe(int i) {
        return In(i, [] { return Orvane::IMissionCrewMember::Local() != nullptr; });
    }
    WorldPenaltyController* World(int i) {
        return In(i, []() -> WorldPenaltyController* {
            WorldSystem* world = WorldSystem::Instance();
            return world ? world->PenaltyController.Get() : nullptr;
        });
    }
};

TEST(MapPenalties, TheMapsWorldHoldsTheShipWideOxygenForEveryPeer) {
    MapPeers s;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(s.World(i), nullptr);
        EXPECT_EQ(s.In(i, [&] { return s.World(i)->HasStateAuthority(); }), i == 0) << "the master holds it";
    }
    // The same low-oxygen side effect listed last in each peer's manifest.
    for (int i = 0; i < 2; ++i)
        s.In(i, [] {
            auto* lowO2 = engine::Asset::CreateInstance<LowOxygenTaskSideEffectSo>();
            lowO2->SetName("ShipWideLowO2");
            TaskSystem::Instance()->TaskManifestSO->TaskSideEffects.emplace_back(lowO2);
        });
    const std::int32_t index =
        s.In(1, [] { return static_cast<std::int32_t>(TaskSystem::Instance()->TaskManifestSO->TaskSideEffects.size()) - 1; });
    s.In(1, [&] { s.World(1)->Rpc_RequestAddTaskPenalty(index); });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(1, [&] { return s.World(1)->isLowOxygenActive.Get(); }); }));
    EXPECT_TRUE(s.In(0, [&] { return s.World(0)->isLowOxygenActive.Get(); }));
    for (int i = 0; i < 2; ++i)
        s.In(i, [] { TaskSystem::Instance()->TaskManifestSO->TaskSideEffects.pop_back(); });
}

TEST(MapPenalties, AShipShakeReachesEachPeersOwnApeCamera) {
    MapPeers s;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(s.In(i, [] { return CameraPenaltyController::OnMainCamera(); }), nullptr) << "the ape's own camera";
        EXPECT_FALSE(s.In(i, [] { return CameraShakeEffectController::OnMainCamera()->IsShaking(); }));
    }
    s.In(0, [&] {
        auto* rattle = engine::Asset::CreateInstance<ShipSideEffectSo>();
        rattle->DamageAmount = 1;
        rattle->ShakeDuration = 2;
        rattle->ShakeIntensity = 0.5f;
        rattle->ShouldInterrupt = false;
        Orvane::Ship::ShipSystem::Instance()->ApplyShipSideEffect(rattle);
    });
    ASSERT_TRUE(s.c.StepUntil([&] {
        return s.In(0, [] { return CameraShakeEffectController::OnMainCamera()->IsShaking(); }) &&
               s.In(1, [] { return CameraShakeEffectController::OnMainCamera()->IsShaking(); });
    }));
    EXPECT_FALSE(s.c.log.Contains(engine::LogType::Warning, "CameraShakeController not found on main camera."));
}

} // namespace
