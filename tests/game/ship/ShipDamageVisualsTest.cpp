// The ship's damage look on a manual clock: shudders by damage level, blends that start only on
// a rise of more than a tenth and end at the damaged values, the reset on disable, and the
// status board's bars.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProperties.h"
#include "engine/ui/RectTransform.h"
#include "game/presentation/CameraShake.h"
#include "game/ship/ShipDamageVisualManager.h"
#include "game/ship/ShipStatusBoardVisuals.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::Color;
using engine::render::RenderSettings;
using engine::render::Shader;
using Orvane::Ship::ShipDamageVisualManager;

// Builds a small scene with a known undamaged look, then switches the damage manager on. The clock
// moves only through Frame and Frames, at 0.02 s a frame, so the timings in the tests can be
// counted in frames.
class ShipDamageVisualsTest : public testkit::GameWorldFixture {
protected:
    ShipDamageVisualsTest() {
        // A fixed seed makes random values repeat from run to run.
        engine::Random::InitState(60122);
        // These fog values and the profile values below are the undamaged look. They must be set
        // before the manager is activated, because blends start from them and disabling returns to
        // them.
        RenderSettings::SetFogColor(Color(0.1f, 0.1f, 0.2f, 1));
        RenderSettings::SetFogDensity(0.01f);
        auto profile = std::make_shared<engine::render::VolumeProfile>();
        profile->Add<engine::render::ChromaticAberration>()->intensity.Override(0.1f);
        auto* v = profile->Add<engine::render::Vignette>();
        v->intensity.Override(0.25f);
        v->color.Override(Color(0, 0, 0, 1));
        volume = engine::GameObject::Create("Volume")->AddComponent<engine::render::Volume>();
        volume->sharedProfile = profile;
        shaker = engine::GameObject::Create("Camera")->AddComponent<Orvane::Presentation::CameraShakeEffectController>();
        // Created inactive so that the manager does not start before its volume, camera controller
        // and damaged values are assigned.
        auto* go = engine::GameObject::Create("ShipDamage", false);
        manager = go->AddComponent<ShipDamageVisualManager>();
        manager->postProcessVolume = volume;
        manager->cameraShakeEffectController = shaker;
        manager->chromaticAberationAtMax = 0.9f;
        manager->vignetteColorAtMax = Color(1, 0.5f, 0.5f, 1);
        manager->fogColorAtMax = Color(0.5f, 0.1f, 0.1f, 1);
        manager->fogDensityAtMax = 0.05f;
        for (auto* list : {&manager->OnSmallShake, &manager->OnMediumShake, &manager->OnLargeShake}) {
            // The name is chosen by comparing addresses, and each listener captures its own copy,
            // since the variable ends with the loop pass.
            const std::string name = list == &manager->OnSmallShake ? "small" : list == &manager->OnMediumShake ? "medium" : "large";
            list->AddListener(engine::Unowned([this, name] { shakes.push_back(name); }));
        }
        go->SetActive(true);
        Frame();
    }

    // The tables below fill this by position, so changing the order of the fields would silently
    // change what the expected numbers mean.
    struct Seen {
        float aberration, vignette;
        Color vignetteColour;
        float flicker, cracks;
        Color fog;
        float density;
    };
    Seen Now() const {
        const auto* profile = volume->profile().get();
        engine::render::ChromaticAberration* ca = nullptr;
        engine::render::Vignette* v = nullptr;
        // Both pointers are used unchecked afterwards; the constructor put both effects into the
        // profile.
        profile->TryGet(ca);
        profile->TryGet(v);
        return {ca->intensity.value, v->intensity.value, v->color.value, Shader::GetGlobalFloat("_FlickerAmount"),
                Shader::GetGlobalFloat("_CrackDamage"), RenderSettings::fogColor(), RenderSettings::fogDensity()};
    }
    static void ExpectLook(const Seen& s, const Seen& e, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(s.aberration, e.aberration, 1e-4f);
        EXPECT_NEAR(s.vignette, e.vignette, 1e-4f);
        EXPECT_NEAR(s.vignetteColour.r, e.vignetteColour.r, 1e-4f);
        EXPECT_NEAR(s.vignetteColour.g, e.vignetteColour.g, 1e-4f);
        EXPECT_NEAR(s.flicker, e.flicker, 1e-4f);
        EXPECT_NEAR(s.cracks, e.cracks, 1e-4f);
        EXPECT_NEAR(s.fog.r, e.fog.r, 1e-4f);
        // Density gets a tighter tolerance because its whole range is small, from 0.01 to 0.05.
        EXPECT_NEAR(s.density, e.density, 1e-5f);
    }

    engine::render::Volume* volume = nullptr;
    Orvane::Presentation::CameraShakeEffectController* shaker = nullptr;
    ShipDamageVisualManager* manager = nullptr;
    std::vector<std::string> shakes;
};

TEST_F(ShipDamageVisualsTest, TheShudderGrowsWithTheDamageAndStartsNothingAtOrBelowThreeTenths) {
    // Each limit belongs to the milder side: 0.3 gives nothing and 0.31 a small shake, 0.5 is
    // still small and 0.51 medium, 0.75 is still medium and 0.76 large.
    const struct {
        float damage;
        const char* event;
        float duration;
    } cases[] = {{0.0f, "", 0}, {0.3f, "", 0},          {0.31f, "small", 1}, {0.5f, "small", 1},
                 {0.51f, "medium", 2}, {0.75f, "medium", 2}, {0.76f, "large", 2}, {1.0f, "large", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        // The list is kept across cases, so it is emptied to leave only the event of this shudder.
        shakes.clear();
        manager->damageLevel = c.damage;
        manager->ShipShudder();
        EXPECT_EQ(shakes, c.event[0] ? std::vector<std::string>{c.event} : std::vector<std::string>{});
        if (c.duration == 0) {
            Frame();
            EXPECT_FALSE(shaker->IsShaking());
            continue;
        }
        Frame();
        EXPECT_TRUE(shaker->IsShaking());
        // Starts at 0.02 because one frame has already run. For a 1 s shake this reaches about 0.9
        // s, still shaking, and the ten frames after it reach about 1.1 s, when it must be over.
        for (float t = 0.02f; t < c.duration - 0.1f; t += 0.02f) Frame();
        EXPECT_TRUE(shaker->IsShaking()) << "shortly before its end";
        Frames(10);
        EXPECT_FALSE(shaker->IsShaking()) << "over after " << c.duration << " s";
    }
}

TEST_F(ShipDamageVisualsTest, ABlendStartsOnlyOnARiseOfMoreThanATenthAndEndsAtTheDamagedLook) {
    // The crack value runs downwards: 3 is undamaged and 0.7 is full damage, while flicker rises
    // from 0 to 0.5.
    const Seen none{0.1f, 0.25f, Color(0, 0, 0, 1), 0, 3, Color(0.1f, 0.1f, 0.2f, 1), 0.01f};
    ExpectLook(Now(), none, "at start: the globals at their no-damage values");
    // Each sample, then 5 s: where the look has arrived.
    const struct {
        // The blendedTo value is the level the last blend aimed at. The rise is measured from it:
        // 0.05 is too little from 0, 0.15 starts a blend, 0.2 is only 0.05 above that, and 1.0
        // starts the next. At 0.15 the aberration is 0.1 + 0.8 * 0.15 = 0.22 and the cracks are 3
        // - 2.3 * 0.15 = 2.655.
        float damage, blendedTo;
        Seen look;
    } samples[] = {
        {0.05f, 0.0f, none},
        {0.15f, 0.15f, {0.22f, 0.34f, Color(0.15f, 0.075f, 0, 1), 0.075f, 2.655f, Color(0.16f, 0.1f, 0.185f, 1), 0.016f}},
        {0.2f, 0.15f, {0.22f, 0.34f, Color(0.15f, 0.075f, 0, 1), 0.075f, 2.655f, Color(0.16f, 0.1f, 0.185f, 1), 0.016f}},
        {1.0f, 1.0f, {0.9f, 0.85f, Color(1, 0.5f, 0.5f, 1), 0.5f, 0.7f, Color(0.5f, 0.1f, 0.1f, 1), 0.05f}},
        // A healed hull keeps the damaged look.
        {0.0f, 1.0f, {0.9f, 0.85f, Color(1, 0.5f, 0.5f, 1), 0.5f, 0.7f, Color(0.5f, 0.1f, 0.1f, 1), 0.05f}},
    };
    // The samples share one manager and build on each other, so their order matters.
    for (const auto& s : samples) {
        manager->SampleDamage(s.damage);
        // Checked before a frame has run, so the level must be taken when the blend starts and not
        // when it ends.
        EXPECT_FLOAT_EQ(manager->lastDamageLevel, s.blendedTo) << s.damage;
        // 260 frames are 5.2 s, a little past the 5 s blend.
        Frames(260);
        ExpectLook(Now(), s.look, "after the sample of " + std::to_string(s.damage));
    }

    // Disabling puts back the look but not the remembered level, which stays at 1.
    manager->gameObject()->SetActive(false);
    ExpectLook(Now(), none, "disabled: the start-time look");
    EXPECT_FLOAT_EQ(manager->lastDamageLevel, 1.0f) << "kept";
}

TEST_F(ShipDamageVisualsTest, TheBlendMovesEveryFrameFromTheCurrentValuesAndAZeroLengthBlendLandsAtOnce) {
    manager->StartCoroutine(manager->SmoothUpdateDamage(1.7f));
    // No frame has run yet, so the coroutine's first part must execute inside StartCoroutine and
    // write the undamaged value.
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_CrackDamage"), 3.0f) << "the first frame applies the start";
    Frames(125);
    // 125 frames are 2.5 of 5 s, so the cracks should be near 3 - 1.15 = 1.85. One frame moves
    // them by about 0.009, and the tolerance leaves room for two.
    EXPECT_NEAR(Shader::GetGlobalFloat("_CrackDamage"), 3.0f - 2.3f * 0.5f, 0.02f) << "half way after 2.5 s";
    EXPECT_NEAR(Shader::GetGlobalFloat("_FlickerAmount"), 0.25f, 0.005f);
    Frames(130);
    // Without the cap, a target of 1.7 would give 3 - 2.3 * 1.7 = -0.91.
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_CrackDamage"), 0.7f) << "a target above 1 counts as 1";

    // From the damaged look back to a quarter, in no time.
    manager->transitionTime = 0;
    // Called directly, the blend also goes down, which SampleDamage does not start for a falling
    // level. With no frame in between, the cracks must already be at 3 - 0.575 = 2.425.
    manager->StartCoroutine(manager->SmoothUpdateDamage(0.25f));
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_CrackDamage"), 3.0f - 2.3f * 0.25f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_FlickerAmount"), 0.125f);
    // Dividing elapsed time by a zero length could turn the blended values into NaN, so the fog
    // density is checked to be a finite number.
    EXPECT_TRUE(std::isfinite(RenderSettings::fogDensity()));
}

TEST_F(ShipDamageVisualsTest, TheBoardShowsDamageAndTravelAsBarHeightsWithoutClampingTheTravel) {
    auto* board = engine::GameObject::Create("Board")->AddComponent<Orvane::Ship::ShipStatusBoardVisuals>();
    // On the board this is a vector, not a damage amount: its x and z must turn up unchanged in
    // the scale of the damage bar, while y is replaced.
    board->damageLevel = engine::Vector3(0.5f, 1, 2);
    board->damageMask = engine::ui::RectTransform::Create("Damage");
    board->distanceMask = engine::ui::RectTransform::Create("Distance");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The damage bar is one minus the health, so 0.25 gives 0.75. Travel goes through as it is,
    // even 1.2, but NaN and infinity give 0.
    const struct {
        float health;
        double travel;
        float damageBar, travelBar;
    } cases[] = {{1, 0, 0, 0}, {0.25f, 0.5, 0.75f, 0.5f}, {0, 1.2, 1, 1.2f}, {0.5f, nan, 0.5f, 0},
                 {0.5f, std::numeric_limits<double>::infinity(), 0.5f, 0}};
    // One board serves all cases, so the NaN case follows a bar of 1.2 and passes only if 0 is
    // really written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.travel);
        board->ShowBars(c.health, c.travel);
        const engine::Vector3 d = board->damageMask->transform()->localScale();
        const engine::Vector3 t = board->distanceMask->transform()->localScale();
        EXPECT_FLOAT_EQ(d.y, c.damageBar);
        EXPECT_FLOAT_EQ(t.y, c.travelBar);
        EXPECT_EQ(d.x, 0.5f) << "the other axes as authored";
        EXPECT_EQ(d.z, 2.0f);
        EXPECT_EQ(t.x, 1.0f);
    }
}

} // namespace
