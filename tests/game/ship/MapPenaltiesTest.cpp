// The map's world penalties and camera on two launched peers: the map's WorldSystem holds the
// ship-wide oxygen state for every peer, a ship side effect's shake reaches each peer's own
// ape camera through its penalty controller, and a virus heats an ape's own vitals, whose
// values its own camera's screens follow.
#include "engine/core/GameObject.h"
#include "engine/render/PostProcessing.h"
#include "game/interactable/WorldSystem.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"
#include "game/player/CameraPenaltyController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerPenaltyController.h"
#include "game/player/PlayerVitalsController.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/VisualIntensitySetter.h"
#include "game/ship/ShipSystem.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

namespace {

// Both peers must have a local crew member before a test starts, because the tests use the local
// ape and its camera. The checks are EXPECT since a constructor cannot use a fatal gtest
// assertion.
struct MapPeers : session_test::Peers {
    MapPeers() : Peers(2) {
        EXPECT_TRUE(HostAndJoin(2));
        EXPECT_TRUE(c.StepUntil([&] { return HasApe(0) && HasApe(1); }, 600));
        c.Step(3);
    }
    bool HasApe(int i) {
        return In(i, [] { return Orvane::Core::IMissionCrewMember::Local() != nullptr; });
    }
    // The same side effect listed last in each peer's manifest; its index.
    template <class T>
    std::int32_t ListEffect(const char* name) {
        // One index is returned for both peers, so their manifests must have the same length
        // before the call. With five effects already listed, the new one is the sixth and the
        // index is 5.
        std::int32_t index = 0;
        for (int i = 0; i < 2; ++i)
            index = In(i, [&] {
                auto* effect = engine::Asset::CreateInstance<T>();
                effect->SetName(name);
                auto& list = TaskSystem::Instance()->TaskManifestSO->TaskSideEffects;
                list.emplace_back(effect);
                return static_cast<std::int32_t>(list.size()) - 1;
            });
        return index;
    }
    // Takes the last entry off on both peers, whichever it is, so each call must pair with one
    // ListEffect and nothing may be listed in between.
    void UnlistEffect() {
        for (int i = 0; i < 2; ++i) In(i, [] { TaskSystem::Instance()->TaskManifestSO->TaskSideEffects.pop_back(); });
    }
    // The lookup runs inside In, so the WorldSystem instance is the one of peer i. The result is
    // null when that peer has none, which is why the first test asserts on it before going on.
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
        // Authority is expected on peer 0 alone; for peer 1 the comparison i == 0 is false, so
        // holding it there would fail the test.
        EXPECT_EQ(s.In(i, [&] { return s.World(i)->HasStateAuthority(); }), i == 0) << "the master holds it";
    }
    const std::int32_t index = s.ListEffect<LowOxygenTaskSideEffectSo>("ShipWideLowO2");
    // Only the index is passed, not the effect, so it has to mean the same entry in both
    // manifests.
    s.In(0, [&] { s.World(0)->Rpc_RequestAddTaskPenalty(index); });
    // Waiting on peer 1, which does not hold the authority, shows that the oxygen state reaches a
    // peer that did not make the request.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(1, [&] { return s.World(1)->isLowOxygenActive.Get(); }); }));
    EXPECT_TRUE(s.In(0, [&] { return s.World(0)->isLowOxygenActive.Get(); }));
    s.UnlistEffect();
}

TEST(MapPenalties, AVirusHeatsTheApesOwnVitalsAndItsOwnCameraFollows) {
    MapPeers s;
    const std::int32_t index = s.ListEffect<SicknessVirusSideEffectSo>("Fever");
    for (int i = 0; i < 2; ++i)
        s.In(i, [&] {
            // GetTaskPenalty hands back a more general type; the cast holds because ListEffect
            // created the entry at this index as a SicknessVirusSideEffectSo.
            auto* virus = static_cast<SicknessVirusSideEffectSo*>(TaskSystem::Instance()->TaskManifestSO->GetTaskPenalty(index));
            // The two values push in opposite directions, matching the wait below for a
            // temperature above 0.5 and an oxygen value below -0.5.
            virus->TemperatureValue = 100;
            virus->OxygenValue = -100;
        });
    // Each peer's ape camera gets a heat and a low-oxygen volume, authored hidden.
    std::vector<CameraPenaltyController*> cameras;
    for (int i = 0; i < 2; ++i)
        cameras.push_back(s.In(i, [] {
            CameraPenaltyController* camera = CameraPenaltyController::OnMainCamera();
            auto volume = [](const char* name) {
                auto* go = engine::GameObject::Create(name);
                go->AddComponent<engine::render::Volume>();
                auto* setter = go->AddComponent<Orvane::Presentation::VisualIntensitySetter>();
                // Starting hidden gives the later checks their meaning: a volume found active was
                // switched on during the test.
                go->SetActive(false);
                return setter;
            };
            camera->HighTemperatureVolume = volume("Heat");
            camera->LowOxygenVolume = volume("LowO2");
            return camera;
        }));
    // Reads the viewer's own ape, temperature first and oxygen second. It is not a view of one ape
    // from two peers.
    auto vitals = [&](int viewer) {
        return s.In(viewer, [&] {
            auto* ape = ::Player::PlayerController::Local();
            return std::pair{ape->VitalsController->Temperature.Get(), ape->VitalsController->Oxygen.Get()};
        });
    };
    // The penalty goes straight to the ape on peer 1, not through the world's controller, so peer
    // 0 should keep normal vitals.
    s.In(1, [&] {
        auto* penalties = ::Player::PlayerController::Local()->PenaltyController.Get();
        penalties->AddTaskPenalty(TaskSystem::Instance()->TaskManifestSO->GetTaskPenalty(index));
    });
    ASSERT_TRUE(s.c.StepUntil([&] { return vitals(1).first > 0.5f && vitals(1).second < -0.5f; }));
    EXPECT_TRUE(s.In(1, [] { return ::Player::PlayerController::Local()->VitalsController->Sick.Get(); }));
    // Nothing is stepped between this reading and the checks on the camera, so the volume's
    // intensity can be compared with the curve at the same temperature.
    const float t = vitals(1).first;
    EXPECT_TRUE(cameras[1]->HighTemperatureVolume->gameObject()->activeSelf());
    EXPECT_NEAR(cameras[1]->HighTemperatureVolume->Intensity(), cameras[1]->HighTemperatureIntensityCurve.Evaluate(t), 1e-5f);
    // Oxygen is already below -0.5 at this point, yet the volume must stay hidden, so that value
    // alone is not enough to show it.
    EXPECT_FALSE(cameras[1]->LowOxygenVolume->gameObject()->activeSelf()) << "a rested ape shows no low oxygen";
    // The other peer's ape is well, and so is its screen.
    EXPECT_EQ(vitals(0), (std::pair{0.0f, 0.0f}));
    EXPECT_FALSE(cameras[0]->HighTemperatureVolume->gameObject()->activeSelf());
    s.UnlistEffect();
}

TEST(MapPenalties, AShipShakeReachesEachPeersOwnApeCamera) {
    MapPeers s;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(s.In(i, [] { return CameraPenaltyController::OnMainCamera(); }), nullptr) << "the ape's own camera";
        // Neither camera may be shaking beforehand, or the wait further down could pass without
        // the side effect.
        EXPECT_FALSE(s.In(i, [] { return Orvane::Presentation::CameraShakeEffectController::OnMainCamera()->IsShaking(); }));
    }
    // Applied on peer 0 only, so a shake on peer 1 has to come through the session. This effect is
    // not listed in a manifest, so there is nothing to unlist afterwards.
    s.In(0, [&] {
        auto* rattle = engine::Asset::CreateInstance<ShipSideEffectSo>();
        rattle->DamageAmount = 1;
        rattle->ShakeDuration = 2;
        rattle->ShakeIntensity = 0.5f;
        rattle->ShouldInterrupt = false;
        Orvane::Ship::ShipSystem::Instance()->ApplyShipSideEffect(rattle);
    });
    // Both cameras must be shaking at the same check; one shake ending before the other starts
    // would not satisfy it.
    ASSERT_TRUE(s.c.StepUntil([&] {
        return s.In(0, [] { return Orvane::Presentation::CameraShakeEffectController::OnMainCamera()->IsShaking(); }) &&
               s.In(1, [] { return Orvane::Presentation::CameraShakeEffectController::OnMainCamera()->IsShaking(); });
    }));
    EXPECT_FALSE(s.c.log.Contains(engine::LogType::Warning, "CameraShakeController not found on main camera."));
}

} // namespace
