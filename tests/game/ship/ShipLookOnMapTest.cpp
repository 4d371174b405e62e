// The ship's damage look, status board and doors as the shipped map places them, in a hosted
// mission: nothing is sampled before the Play state; in it the real hull's damage blends the
// crack and flicker globals, the fog and the post-processing, and the board's bar follows.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProperties.h"
#include "engine/ui/RectTransform.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/ship/ShipDamageVisualManager.h"
#include "game/ship/ShipStatusBoardVisuals.h"
#include "game/ship/ShipSystem.h"
#include "game/ship/SlidingDoorTrigger.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

namespace {

using engine::render::RenderSettings;
using engine::render::Shader;
using Orvane::Ship::ShipDamageVisualManager;

TEST(ShipLookOnMap, TheHullsDamageBlendsTheLookAndFillsTheBoardOnlyInPlay) {
    // Long frames: the first sample comes after 5 s of Play.
    testkit::ClusterOptions options;
    options.frame = 0.05f;
    session_test::Peers p(1, options);
    ASSERT_TRUE(p.HostAndJoin(1));
    auto* manager = p.In(0, [] { return engine::FindObjectOfType<ShipDamageVisualManager>(); });
    auto* board = p.In(0, [] { return engine::FindObjectOfType<Orvane::Ship::ShipStatusBoardVisuals>(); });
    auto* door = p.In(0, [] { return engine::FindObjectOfType<Orvane::Ship::SlidingDoorTrigger>(); });
    ASSERT_TRUE(manager && board && door) << "the map places all three";
    EXPECT_TRUE(manager->postProcessVolume && manager->chromaticAberration && manager->vignette)
        << "its volume's profile carries both overrides";
    EXPECT_TRUE(door->doorOpenSoundInstance && door->doorCloseSoundInstance) << "the door has its two sounds";
    EXPECT_EQ(door->doors.size(), 2u);

    p.c.Step(40);
    p.In(0, [&] {
        EXPECT_EQ(manager->elapsedTime, 0.0f) << "no sampling before the Play state";
        EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_CrackDamage"), 3.0f);
        EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_FlickerAmount"), 0.0f);
        EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.012f);
    });

    // A short blend, to spare the test's frames.
    p.In(0, [&] {
        manager->transitionTime = 0.5f;
        p.Machine(0)->Server_SetState<Orvane::Mission::PlayStateBehaviour>();
    });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return ShipDamageVisualManager::IsPlayStateActive(); }); }, 600));
    // Entering Play restores the hull; the damage comes after.
    p.In(0, [] { Orvane::Ship::ShipSystem::Instance()->DamageShip(Orvane::Ship::ShipSystem::Instance()->ShipHealth.Get() * 0.6f); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [&] { return manager->lastDamageLevel > 0.5f; }); }, 3000))
        << "the first sample after 5 s in Play starts a blend";
    const float level = p.In(0, [&] { return manager->lastDamageLevel; });
    EXPECT_NEAR(level, 0.6f, 0.05f);
    ASSERT_TRUE(p.c.StepUntil(
        [&] { return p.In(0, [&] { return Shader::GetGlobalFloat("_FlickerAmount") >= manager->flickerAtMax * level - 1e-4f; }); },
        3000));
    p.In(0, [&] {
        EXPECT_NEAR(Shader::GetGlobalFloat("_CrackDamage"), 3.0f + (manager->cracksAtMax - 3.0f) * level, 1e-3f);
        EXPECT_NEAR(RenderSettings::fogDensity(), 0.012f + (manager->fogDensityAtMax - 0.012f) * level, 1e-4f);
        EXPECT_GT(manager->vignette->intensity.value, manager->vignetteIntensityAtMin);
        const float damage = 1.0f - Orvane::Ship::ShipSystem::Instance()->GetShipHealthPercent();
        EXPECT_NEAR(board->damageMask->transform()->localScale().y, damage, 1e-4f);
        // The fill grows up from the bottom of its bar on the board (0.92 m when full).
        const auto corners = board->damageMask->GetWorldCorners();
        EXPECT_NEAR(corners[0].y, 2.4f - 0.46f, 0.01f);
        EXPECT_NEAR(corners[1].y - corners[0].y, 0.92f * damage, 0.01f);
    });
}

} // namespace
