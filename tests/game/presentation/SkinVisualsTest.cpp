// The skin states on a manual clock: what the fur and suit renderers receive frame by frame
// through intro, loop and outro, reversals at the mirrored point, and the oldest state showing.
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/presentation/PlayerSkinVisualsController.h"
#include "game/presentation/PresentationRegistration.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace skin_visuals_test {

using engine::Color;
using Skin = Orvane::Presentation::PlayerSkinVisualsController;
using State = Skin::SkinVisualState;
using Phase = Skin::AnimationPhase;
using Target = Skin::VisualTarget;

constexpr float kDt = 0.125f; // exact in binary: phase ends fall on frame boundaries

engine::Gradient Ramp(Color from, Color to) {
    engine::Gradient g;
    g.SetKeys({{from, 0}, {to, 1}}, {{from.a, 0}, {to.a, 1}});
    return g;
}

// Red marks the intro and blue the loop; green is the progress; the outro is green alone. The
// fresnel is the override's mirror (green = 1 - progress), so both colours are checked.
Skin::SkinVisualStateConfig Config(State state, float intro, float loop, float outro, bool looping = false,
                                   Target target = Target::Both) {
    Skin::SkinVisualStateConfig c;
    c.visualState = state;
    c.target = target;
    c.isLooping = looping;
    c.introDuration = intro;
    c.loopDuration = loop;
    c.outroDuration = outro;
    c.colorOverrideIntro = Ramp({1, 0, 0, 1}, {1, 1, 0, 1});
    c.colorOverrideLoop = Ramp({0, 0, 1, 1}, {0, 1, 1, 1});
    c.colorOverrideOutro = Ramp({0, 0, 0, 1}, {0, 1, 0, 1});
    c.colorFresnelIntro = Ramp({1, 1, 0, 1}, {1, 0, 0, 1});
    c.colorFresnelLoop = Ramp({0, 1, 1, 1}, {0, 0, 1, 1});
    c.colorFresnelOutro = Ramp({0, 1, 0, 1}, {0, 0, 0, 1});
    return c;
}

std::string Progress(float g) {
    std::ostringstream out;
    out << std::round(g * 1000) / 1000;
    return out.str();
}

// "I0.5", "L0", "O0.25" from what a renderer draws with, "-" for the neutral colours, and "?"
// when the fresnel does not match the override.
std::string Shown(const engine::render::Renderer& r, int slot = 0) {
    const Color o = r.EffectiveColor(slot, "_Color_Override");
    const Color f = r.EffectiveColor(slot, "_Color_Fresnel");
    if (o == Color(0, 0, 0, 0)) return f == Color(0, 0, 0, 1) ? "-" : "?";
    if (std::abs(o.g + f.g - 1) > 1e-4f || o.r != f.r || o.b != f.b) return "?";
    const char* phase = o.r == 1 ? "I" : o.b == 1 ? "L" : "O";
    return phase + Progress(o.g);
}

class SkinVisualsTest : public testkit::WorldFixture {
protected:
    SkinVisualsTest() {
        Orvane::Presentation::RegisterPresentationTypes();
        auto* ape = engine::GameObject::Create("Ape");
        ape->SetActive(false); // wakes below, with its renderers set
        fur = engine::GameObject::Create("Fur")->AddComponent<engine::render::MeshRenderer>();
        suit = engine::GameObject::Create("Suit")->AddComponent<engine::render::MeshRenderer>();
        skin = ape->AddComponent<Skin>();
        skin->monkeyTargetRenderers = {fur};
        skin->suitTargetRenderers = {suit};
        ape->SetActive(true);
        Frame(kDt); // every later step reads this frame's delta
    }
    // After the call, then after each frame: what the fur shows.
    std::string Run(int frames) {
        std::string out = Shown(*fur);
        for (int i = 0; i < frames; ++i) {
            Frame(kDt);
            out += " " + Shown(*fur);
        }
        return out;
    }

    engine::render::MeshRenderer* fur = nullptr;
    engine::render::MeshRenderer* suit = nullptr;
    Skin* skin = nullptr;
};

TEST_F(SkinVisualsTest, PhasesFrameByFrame) {
    struct Case {
        const char* name;
        Skin::SkinVisualStateConfig config;
        int frames;
        const char* shown;
    };
    const Case cases[] = {
        {"once through", Config(State::Sick, 0.25f, 0.25f, 0.25f), 6, "I0 I0.5 L0 L0.5 O0 O0.5 -"},
        {"looping stays in its loop", Config(State::Cold, 0.25f, 0.25f, 0.25f, true), 6, "I0 I0.5 L0 L0.5 L0 L0.5 L0"},
        {"no intro", Config(State::Hot, 0, 0.25f, 0.25f), 4, "L0 L0.5 O0 O0.5 -"},
        {"no outro: gone at once", Config(State::Dead, 0.25f, 0.25f, 0), 4, "I0 I0.5 L0 L0.5 -"},
        {"no time at all", Config(State::Shock, 0, 0, 0), 2, "L1 - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skin->visualStateConfigs = {c.config};
        skin->ActivateVisualState(c.config.visualState);
        EXPECT_EQ(Run(c.frames), c.shown);
        EXPECT_EQ(Shown(*suit), Shown(*fur)) << "Both reaches the suit too";
        skin->DeactivateAllStates();
        Frames(10, kDt);
        ASSERT_TRUE(skin->ActiveStates().empty());
    }
}

TEST_F(SkinVisualsTest, OutrosAndIntrosResumeAtTheMirroredPoint) {
    // Cut off at a quarter of its intro, the outro starts three quarters in.
    skin->visualStateConfigs = {Config(State::Sick, 1, 1, 1)};
    skin->ActivateVisualState(State::Sick);
    EXPECT_EQ(Run(2), "I0 I0.125 I0.25");
    skin->DeactivateAllStates();
    EXPECT_EQ(skin->ShownState(), State::None);
    EXPECT_EQ(Run(2), "O0.75 O0.875 -");
    EXPECT_TRUE(skin->ActiveStates().empty());

    // A state still asked for when its outro began comes back from the mirrored point.
    skin->visualStateConfigs = {Config(State::Cold, 0.5f, 0.25f, 0.5f)};
    skin->ActivateVisualState(State::Cold);
    EXPECT_EQ(Run(7), "I0 I0.25 I0.5 I0.75 L0 L0.5 O0 O0.25");
    skin->ActivateVisualState(State::Cold);
    EXPECT_EQ(skin->ActiveStates().front()->currentPhase, Phase::Intro);
    EXPECT_EQ(Run(2), "I0.75 L0 L0.5") << "the superseded outro no longer steps";
    skin->ActivateVisualState(State::Cold);
    EXPECT_EQ(Run(1), "L0.5 O0") << "asked again outside the outro: nothing restarts";
}

TEST_F(SkinVisualsTest, TheOldestStateShowsUntilItIsGone) {
    skin->visualStateConfigs = {Config(State::Hot, 0.25f, 1, 0.25f, true), Config(State::Cold, 1, 1, 0.5f, true)};
    skin->ActivateVisualState(State::Hot);
    Frames(3, kDt);
    skin->ActivateVisualState(State::Cold);
    EXPECT_EQ(skin->ShownState(), State::Cold);
    ASSERT_EQ(skin->ActiveStates().size(), 2u);
    EXPECT_EQ(Run(2), "O0 O0.5 I0.25") << "Hot's outro, then Cold part-way through its intro";
    EXPECT_EQ(skin->ActiveStates().size(), 1u);
    EXPECT_TRUE(skin->IsStateActive(State::Cold));
    EXPECT_FALSE(skin->IsStateActive(State::Hot));

    // Hot asked again while Cold fades: the fading Cold keeps showing, then the new Hot.
    skin->ActivateVisualState(State::Hot);
    EXPECT_EQ(Run(4), "O0.75 I0.5 L0 L0.125 L0.25") << "Cold fades from three quarters in";
    ASSERT_EQ(skin->ActiveStates().size(), 1u);
    EXPECT_EQ(skin->ActiveStates().front()->config->visualState, State::Hot);
}

TEST_F(SkinVisualsTest, AFadeAskedForEveryTickRunsOnce) {
    skin->visualStateConfigs = {Config(State::Sick, 0.25f, 1, 0.5f, true)};
    skin->ActivateVisualState(State::Sick);
    Frames(3, kDt);
    std::string shown;
    for (int i = 0; i < 5; ++i) {
        skin->DeactivateAllStates();
        shown += (i ? " " : "") + Shown(*fur);
        Frame(kDt);
    }
    EXPECT_EQ(shown, "O0 O0.25 O0.5 O0.75 -") << "the outro neither restarts nor stalls";
}

TEST_F(SkinVisualsTest, TargetsAndSlots) {
    struct Case {
        Target target;
        const char* fur;
        const char* suit;
    };
    for (const Case& c : {Case{Target::Both, "L0", "L0"}, Case{Target::MonkeyOnly, "L0", "-"},
                          Case{Target::SuitOnly, "-", "L0"}}) {
        SCOPED_TRACE(static_cast<int>(c.target));
        skin->visualStateConfigs = {Config(State::Frozen, 0, 1, 0, true, c.target)};
        skin->ActivateVisualState(State::Frozen);
        EXPECT_EQ(Shown(*fur), c.fur);
        EXPECT_EQ(Shown(*suit), c.suit);
        skin->DeactivateAllStates();
        EXPECT_EQ(Shown(*fur), "-");
        EXPECT_EQ(Shown(*suit), "-");
    }

    // One renderer carrying both skins in its slots: each group reaches its own slots.
    skin->suitTargetRenderers = {fur};
    skin->monkeyTargetSlots = {2};
    skin->suitTargetSlots = {0};
    skin->visualStateConfigs = {Config(State::Frozen, 0, 1, 0, true, Target::SuitOnly)};
    skin->ActivateVisualState(State::Frozen);
    EXPECT_EQ(Shown(*fur, 0), "L0");
    EXPECT_EQ(Shown(*fur, 2), "-");
}

TEST_F(SkinVisualsTest, StatesWithoutAConfigShowNothing) {
    EXPECT_EQ(Shown(*fur), "-") << "neutral from the start";
    skin->ActivateVisualState(State::Sick);
    EXPECT_TRUE(skin->ActiveStates().empty());
    EXPECT_EQ(skin->ShownState(), State::None);

    // Asking for an unauthored state fades out the one showing, and again on the next ask.
    skin->visualStateConfigs = {Config(State::Hot, 0, 1, 0.25f, true)};
    skin->ActivateVisualState(State::Hot);
    skin->ActivateVisualState(State::Sick);
    EXPECT_EQ(skin->ShownState(), State::None);
    EXPECT_EQ(Run(2), "O0 O0.5 -");
    skin->ActivateVisualState(State::Hot);
    skin->ActivateVisualState(State::Sick);
    EXPECT_EQ(Run(2), "O0 O0.5 -");
}

TEST_F(SkinVisualsTest, TogglesAndSingleStateFades) {
    skin->visualStateConfigs = {Config(State::Sick, 0, 1, 0.25f, true), Config(State::Dead, 0, 1, 0, true)};
    skin->ToggleSickState();
    EXPECT_TRUE(skin->IsStateActive(State::Sick));
    skin->ToggleSickState();
    EXPECT_EQ(Run(2), "O0 O0.5 -");
    skin->ToggleDeadState();
    EXPECT_EQ(Shown(*fur), "L0");
    skin->DeactivateVisualState(State::Dead);
    EXPECT_EQ(Shown(*fur), "-") << "no outro: the neutral colours return at once";
    skin->DeactivateVisualState(State::Dead); // not listed: nothing
    EXPECT_TRUE(skin->ActiveStates().empty());
}

TEST(SkinVisualsConfig, ValidationClampsDurations) {
    struct Case {
        float in[3], out[3];
    };
    const Case cases[] = {
        {{-1, 2, 3}, {0, 2, 3}},
        {{0, 0, 0}, {0, 1, 0}},
        {{-1, -1, -1}, {0, 1, 0}},
        {{0, 0, 0.5f}, {0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        Skin::SkinVisualStateConfig config;
        config.introDuration = c.in[0];
        config.loopDuration = c.in[1];
        config.outroDuration = c.in[2];
        config.ValidateConfiguration();
        EXPECT_EQ(config.introDuration, c.out[0]);
        EXPECT_EQ(config.loopDuration, c.out[1]);
        EXPECT_EQ(config.outroDuration, c.out[2]);
    }
}

} // namespace skin_visuals_test
