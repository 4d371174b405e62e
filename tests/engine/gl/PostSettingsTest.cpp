// What the volumes at a camera ask of the post-processing pass, read without a GL context.
#include "engine/core/GameObject.h"
#include "engine/gl/PostPass.h"
#include "engine/render/PostProcessing.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using namespace engine::render;
using engine::gl::PostSettings;

// Volumes are components in a world, so even this test without drawing needs the fixture's world.
class PostSettingsTest : public testkit::WorldFixture {};

TEST_F(PostSettingsTest, OverridesBlendedByWeightBecomeTheFramesEffects) {
    EXPECT_FALSE(PostSettings::Of(VolumeManager::Evaluate(Vector3())).active()) << "no volume, nothing to do";

    auto profile = std::make_shared<VolumeProfile>();
    auto* colour = profile->Add<ColorAdjustments>();
    colour->saturation.Override(-40);
    colour->postExposure.Override(1);
    colour->contrast.Override(300); // past the end: kept at 100
    profile->Add<ChromaticAberration>()->intensity.Override(0.5f);
    auto* volume = GameObject::Create("Volume")->AddComponent<Volume>();
    volume->sharedProfile = profile;
    struct Case {
        float weight, saturation, exposure, contrast, aberration;
    };
    // At full weight saturation -40 gives 1 - 0.4 = 0.6 and one stop of exposure gives 2; at half
    // weight -20 gives 0.8 and half a stop the square root of 2. Contrast stays 2 in both: half of
    // 300 is 150, still beyond 100, so the limit applies after the blending.
    for (const Case c : {Case{1, 0.6f, 2, 2, 0.5f}, Case{0.5f, 0.8f, std::exp2(0.5f), 2, 0.25f}}) {
        // Changed on the live volume; the next Evaluate must pick it up.
        volume->weight = c.weight;
        const PostSettings s = PostSettings::Of(VolumeManager::Evaluate(Vector3()));
        EXPECT_TRUE(s.active());
        EXPECT_NEAR(s.saturation, c.saturation, 1e-5f) << c.weight;
        EXPECT_NEAR(s.exposure, c.exposure, 1e-5f) << c.weight;
        EXPECT_NEAR(s.contrast, c.contrast, 1e-5f) << c.weight;
        EXPECT_NEAR(s.aberration, c.aberration, 1e-5f) << c.weight;
        // No vignette was put into the profile, so its intensity stays at nothing.
        EXPECT_FLOAT_EQ(s.vignetteIntensity, 0);
    }
    // Switched off in the profile, an effect does nothing.
    for (auto& c : profile->components()) c->active = false;
    // The volume still stands there with its weight of 0.5, so a present volume alone does not
    // make the pass active.
    EXPECT_FALSE(PostSettings::Of(VolumeManager::Evaluate(Vector3())).active());
}

} // namespace
