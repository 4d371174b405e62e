/*
 * Checks the settings a frame is drawn with: volume effects blended at a point, scene fog, and the
 * quality level with its vsync, frame pacing and pipeline. The volume tests place Volume
 * components in the fixture's world and ask VolumeManager::Evaluate for a stack at a position, so
 * a change to a component shows up in the next evaluation. Fog and quality go through static
 * settings classes, where an assertion depends on the calls made before it in the same test.
 * Content cases first write JSON into the fixture's temporary folder and then load it by relative
 * path.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSettings.h"
#include "tests/engine/render/RenderContentFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace engine::render;

class PresentationSettingsTest : public render_tests::RenderContentFixture {
protected:
    // Leaves isGlobal as the component sets it. Tests that evaluate at {} rely on the volume
    // applying there, and the fade test turns the flag off itself. The profile is shared with the
    // caller, not copied.
    Volume* MakeVolume(const char* name, float priority, float weight, std::shared_ptr<VolumeProfile> profile) {
        auto* v = GameObject::Create(name)->AddComponent<Volume>();
        v->priority = priority;
        v->weight = weight;
        v->sharedProfile = std::move(profile);
        return v;
    }
};

TEST_F(PresentationSettingsTest, VolumesBlendByPriorityAndWeightOverOnlyTheParametersTheyOverride) {
    auto damage = std::make_shared<VolumeProfile>();
    // Both Add<Vignette> calls must reach the same component, since the assertions need the
    // intensity and the colour from one profile.
    damage->Add<Vignette>()->intensity.Override(0.8f);
    damage->Add<Vignette>()->color.Override(Color::red);
    damage->Add<ChromaticAberration>()->intensity.Override(1.0f);
    auto calm = std::make_shared<VolumeProfile>();
    calm->Add<Vignette>()->intensity.Override(0.2f);

    auto* low = MakeVolume("calm", 0, 1.0f, calm);
    auto* high = MakeVolume("damage", 10, 0.5f, damage);
    auto stack = VolumeManager::Evaluate({});
    // calm first (0 -> 0.2), then damage at half weight (0.2 -> 0.5).
    EXPECT_FLOAT_EQ(stack.Get<Vignette>().intensity.value, 0.5f);
    // Calm does not override the colour, so damage blends from the default black, halfway to red
    // at weight 0.5. The aberration goes from 0 towards 1 in the same way.
    EXPECT_EQ(stack.Get<Vignette>().color.value, Color::Lerp(Color::black, Color::red, 0.5f));
    EXPECT_FLOAT_EQ(stack.Get<ChromaticAberration>().intensity.value, 0.5f);
    EXPECT_FLOAT_EQ(stack.Get<Bloom>().intensity.value, 0.0f); // nobody overrides it

    // Raising the calm volume above the damage one: it now has the last word.
    low->priority = 20;
    // Damage now runs first and takes 0 to 0.4 at half weight, then calm at full weight replaces
    // that with 0.2.
    EXPECT_FLOAT_EQ(VolumeManager::Evaluate({}).Get<Vignette>().intensity.value, 0.2f);
    // Weights outside 0..1 count as the nearest end; disabled volumes not at all.
    high->weight = 3.0f;
    // With calm disabled, only damage is left: weight 3 counts as 1 and gives its full 0.8, and
    // weight -1 counts as 0 and leaves the default.
    low->SetEnabled(false);
    EXPECT_FLOAT_EQ(VolumeManager::Evaluate({}).Get<Vignette>().intensity.value, 0.8f);
    high->weight = -1.0f;
    EXPECT_FLOAT_EQ(VolumeManager::Evaluate({}).Get<Vignette>().intensity.value, 0.0f);
}

TEST_F(PresentationSettingsTest, LocalVolumesFadeOverTheirBlendDistance) {
    auto profile = std::make_shared<VolumeProfile>();
    profile->Add<Bloom>()->intensity.Override(2.0f);
    auto* v = MakeVolume("room", 0, 1.0f, profile);
    v->isGlobal = false;
    // A size of 2 around x = 10 covers 9 to 11, and the fade is measured from that face outwards.
    // At 10.5 the point is inside and gets the full 2. At 13 it is 2 away out of 4, so half
    // remains. At 20 it is 9 away, past the blend distance, and gets nothing.
    v->size = {2, 2, 2};
    v->blendDistance = 4;
    v->transform()->SetPosition({10, 0, 0});
    EXPECT_FLOAT_EQ(VolumeManager::Evaluate({10.5f, 0, 0}).Get<Bloom>().intensity.value, 2.0f);
    EXPECT_FLOAT_EQ(VolumeManager::Evaluate({13, 0, 0}).Get<Bloom>().intensity.value, 1.0f);
    EXPECT_FLOAT_EQ(VolumeManager::Evaluate({20, 0, 0}).Get<Bloom>().intensity.value, 0.0f);
}

TEST_F(PresentationSettingsTest, ProfilesAndVolumesComeFromContentAndTheOwnProfileIsACopy) {
    Write("effects/Damage.volumeprofile.json", R"({"type": "volumeProfile", "components": [
        {"type": "Vignette", "intensity": 0.3, "color": [1, 0.5, 0.5, 1]},
        {"type": "ChromaticAberration", "active": true, "intensity": 0.1}]})");
    // The volume starts at weight 0, so the profile can be checked as loaded but without effect
    // before the weight is raised. The fog fields reach the static RenderSettings through the
    // SceneRenderSettings component once the prefab is instantiated.
    Write("prefabs/Post.prefab.json", R"({"type": "prefab", "root": {"id": 1, "name": "Post", "components": [
        {"id": 2, "type": "engine::render::Volume", "fields": {"weight": 0.0, "priority": 5, "profile": {"asset": "effects/Damage.volumeprofile.json"}}},
        {"id": 3, "type": "engine::render::SceneRenderSettings", "fields": {"fog": true, "fogColor": [0, 0, 1, 1], "fogDensity": 0.02, "fogMode": "Exponential"}}]}})");
    // Holds two separate faults, an unknown parameter and an unknown effect type, so the end of
    // the test can check that both are reported.
    Write("effects/Bad.volumeprofile.json", R"({"type": "volumeProfile", "components": [{"type": "Vignette", "intense": 1}, {"type": "Glow"}]})");
    auto* post = Instantiate(AssetDatabase::LoadPrefab("prefabs/Post.prefab.json"));
    ASSERT_TRUE(post);
    auto* volume = post->GetComponent<Volume>();
    ASSERT_TRUE(volume && volume->sharedProfile);
    Vignette* vignette = nullptr;
    ASSERT_TRUE(volume->sharedProfile->TryGet(vignette));
    EXPECT_FLOAT_EQ(vignette->intensity.value, 0.3f);
    EXPECT_TRUE(vignette->intensity.overrideState);
    // A parameter the JSON leaves out keeps its override flag off, so it takes no part in
    // blending.
    EXPECT_FALSE(vignette->smoothness.overrideState);
    EXPECT_FALSE(volume->sharedProfile->Has<Bloom>());
    EXPECT_FLOAT_EQ(VolumeManager::Evaluate({}).Get<Vignette>().intensity.value, 0.0f); // weight 0
    volume->weight = 1;
    EXPECT_FLOAT_EQ(VolumeManager::Evaluate({}).Get<Vignette>().intensity.value, 0.3f);

    // Calling profile() gives the volume its own copy, which evaluation uses from here on. The
    // vignette pointer still points into the content profile, so the next line can see that it did
    // not change.
    volume->profile()->Add<Vignette>()->intensity.Override(0.9f);
    EXPECT_FLOAT_EQ(vignette->intensity.value, 0.3f); // the content profile is untouched
    EXPECT_FLOAT_EQ(VolumeManager::Evaluate({}).Get<Vignette>().intensity.value, 0.9f);

    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::fogColor(), Color::blue);
    EXPECT_EQ(RenderSettings::fogMode(), FogMode::Exponential);
    // Density 0.02 times distance 50 is 1, so the factor is 1 - e^-1, about 0.632.
    EXPECT_NEAR(RenderSettings::FogFactor(50), 1 - std::exp(-1.0f), 1e-5);
    // A negative density is stored as 0, and the factor then becomes 1 - e^0 = 0.
    RenderSettings::SetFogDensity(-1);
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0);
    EXPECT_FLOAT_EQ(RenderSettings::FogFactor(50), 0);

    std::string error;
    EXPECT_FALSE(RenderAssets::LoadVolumeProfile("effects/Bad.volumeprofile.json", error));
    // The load fails as a whole but does not stop at the first fault: each one is logged with the
    // index of its component.
    EXPECT_TRUE(LoggedError("components[0].intense: Vignette has no parameter 'intense'"));
    EXPECT_TRUE(LoggedError("components[1]: expected an effect override with a type"));
}

TEST_F(PresentationSettingsTest, QualityLevelsSetVsyncAndTheFrameLoopFollowsThemAndTheTargetRate) {
    // The quality levels in use before this test loads a settings file. The indexes below follow
    // this order.
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    QualitySettings::SetQualityLevel(0);
    EXPECT_EQ(QualitySettings::vSyncCount(), 0);
    Application::SetTargetFrameRate(25);
    EXPECT_DOUBLE_EQ(QualitySettings::targetFrameInterval(), 1.0 / 25);
    // A rate of -1 means no limit, expressed as an interval of 0.
    Application::SetTargetFrameRate(-1);
    EXPECT_DOUBLE_EQ(QualitySettings::targetFrameInterval(), 0.0);
    Application::SetTargetFrameRate(30);
    QualitySettings::SetQualityLevel(9, true); // clamped to High, vsync on: the display paces
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(QualitySettings::vSyncCount(), 1);
    EXPECT_DOUBLE_EQ(QualitySettings::targetFrameInterval(), 0.0);
    // The target of 30 was kept while vsync was on, and it takes effect again as soon as vsync is
    // off.
    QualitySettings::SetVSyncCount(0);
    EXPECT_DOUBLE_EQ(QualitySettings::targetFrameInterval(), 1.0 / 30);

    // A pipeline copy assigned at run time replaces the level's own for this run.
    auto shared = QualitySettings::renderPipeline();
    ASSERT_TRUE(shared);
    auto copy = std::make_shared<RenderPipelineAsset>(*shared);
    copy->msaaSampleCount = 2;
    QualitySettings::SetRenderPipeline(copy);
    // Copies the pipeline that was already replaced once. The level's own asset keeps its 4
    // samples, because both changes were made on copies.
    auto second = std::make_shared<RenderPipelineAsset>(*QualitySettings::renderPipeline());
    second->msaaSampleCount = 8;
    QualitySettings::SetRenderPipeline(second);
    EXPECT_EQ(QualitySettings::renderPipeline()->msaaSampleCount, 8);
    EXPECT_EQ(shared->msaaSampleCount, 4);

    Write("settings/Quality.quality.json", R"({"type": "qualitySettings", "current": 0, "levels": [
        {"name": "Potato", "vSyncCount": 0, "pipeline": {"msaaSampleCount": 3}}, {"name": "Nice", "antiAliasing": 8}]})");
    Write("settings/Twice.quality.json", R"({"type": "qualitySettings", "levels": [{"name": "A"}, {"name": "A"}]})");
    std::string error;
    ASSERT_TRUE(QualitySettings::Load("settings/Quality.quality.json", error)) << error;
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Potato", "Nice"}));
    // Also shows that loading a settings file drops the pipeline assigned at run time, which had 8
    // samples.
    EXPECT_EQ(QualitySettings::renderPipeline()->msaaSampleCount, 2); // to a supported count
    EXPECT_EQ(QualitySettings::vSyncCount(), 0);
    // Two levels share the name A, which makes the load fail with a reason in the error string.
    EXPECT_FALSE(QualitySettings::Load("settings/Twice.quality.json", error));
    EXPECT_NE(error.find("must be set and differ"), std::string::npos);
    EXPECT_EQ(QualitySettings::count(), 2);
}

} // namespace
