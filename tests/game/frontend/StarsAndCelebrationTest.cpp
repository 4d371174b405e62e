// The menu's sparkle and the badge's celebration: stars spawn at their rate on game time and
// go back to their pool, a rate of nothing spawns nothing; the celebration's long and short
// forms, its bursts' geometry and the glow's restart, all on unscaled time.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/pools/ZrtObjectPool.h"
#include "game/frontend/BadgeCelebration.h"
#include "game/frontend/StarsVfxController.h"
#include "game/utilities/Static.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Orvane::Frontend;

// Covers effects that run on different clocks: the star field follows the game's time scale, so a
// scale of 0 halts its spawning, while the badge celebration, the glow and the bubble burst go on.
// Stars builds a field with its pool and controller; Celebration extends the same fixture with a
// badge and steps it through Still. Field and badge stay inactive until their references are set.
// Frame counts are chosen to land inside or after a given phase, so changing a duration can move a
// check out of its phase.
class StarsAndCelebration : public testkit::WorldFixture {
protected:
    StarsAndCelebration() { engine::GameObject::Create("Static")->AddComponent<Static>(); }

    StarsVfxController* Stars(int perSecond) {
        auto* field = engine::ui::RectTransform::Create("Field");
        field->SetSizeDelta({400, 200});
        field->gameObject()->SetActive(false);
        auto* star = engine::ui::RectTransform::Create("Star", field);
        star->gameObject()->AddComponent<engine::ui::Image>();
        star->gameObject()->AddComponent<Vellora::ZRT::PoolableObject>();
        // The template is itself a child of the field, so it is switched off to stay out of the
        // count in ActiveStars.
        star->gameObject()->SetActive(false);
        pool = field->gameObject()->AddComponent<Vellora::ZRT::ObjectPool>();
        pool->_ObjectTemplate = star->gameObject();
        pool->_StartSize = 4;
        auto* stars = field->gameObject()->AddComponent<StarsVfxController>();
        stars->_StarsObjectPool = pool;
        stars->_StarsPerSecond = perSecond;
        field->gameObject()->SetActive(true);
        return stars;
    }
    int ActiveStars(StarsVfxController* stars) {
        int n = 0;
        for (auto* child : stars->transform()->Children())
            if (child->gameObject()->activeSelf()) ++n;
        return n;
    }
    Vellora::ZRT::ObjectPool* pool = nullptr;
};

TEST_F(StarsAndCelebration, StarsSpawnAtTheirRateOnGameTimeAndReturnToThePool) {
    auto* stars = Stars(10);
    Frames(20, 0.05f); // one second
    // Ten per second is one star each 0.1 s, or two frames of 0.05 s; one at once and ten more
    // give at most 11, and the lower bound allows for rounding at the frame edges.
    EXPECT_GE(stars->StarsPopped(), 9) << "one at once, then one every 0.1 s";
    EXPECT_LE(stars->StarsPopped(), 11);
    EXPECT_GT(ActiveStars(stars), 0);
    EXPECT_LE(ActiveStars(stars), 11) << "stars that finished went back";

    engine::Time::SetTimeScale(0);
    const int before = stars->StarsPopped();
    Frames(50, 0.02f);
    EXPECT_EQ(stars->StarsPopped(), before) << "no stars while the game's time stands still";
    engine::Time::SetTimeScale(1);
    // Two more seconds of spawning put stars in flight before the shine stops; the two seconds
    // after it let them finish.
    Frames(100, 0.02f);
    stars->StopShine();
    Frames(100, 0.02f);
    EXPECT_EQ(ActiveStars(stars), 0) << "every star in flight came back after the shine stopped";
}

TEST_F(StarsAndCelebration, NoRateSpawnsNoStars) {
    // Neither 0 nor a negative rate gives a usable interval between stars, so 1.5 s must pass
    // without one.
    for (int rate : {0, -3}) {
        auto* stars = Stars(rate);
        Frames(30, 0.05f);
        EXPECT_EQ(stars->StarsPopped(), 0) << rate;
        engine::Object::DestroyImmediate(stars->gameObject());
    }
}

// The badge has a Content root holding the NotVerified and Verified looks and the glow. The outer
// root is activated last, when the controller has its references.
class Celebration : public StarsAndCelebration {
protected:
    Celebration() {
        auto* root = engine::ui::RectTransform::Create("Badge");
        root->gameObject()->SetActive(false);
        badge = root->gameObject()->AddComponent<BadgeCelebrationController>();
        auto* content = engine::ui::RectTransform::Create("Content", root);
        badge->contentAnimRoot = content;
        auto* notVerified = engine::ui::RectTransform::Create("NotVerified", content);
        badge->nonVerifiedRoot = notVerified;
        badge->nonVerifiedGroup = notVerified->gameObject()->AddComponent<engine::ui::CanvasGroup>();
        auto* verified = engine::ui::RectTransform::Create("Verified", content);
        badge->verifiedRoot = verified;
        badge->verifiedGroup = verified->gameObject()->AddComponent<engine::ui::CanvasGroup>();
        auto* glow = engine::ui::RectTransform::Create("Glow", content);
        badge->miniGlow = glow->gameObject()->AddComponent<UIMiniGlow>();
        root->gameObject()->SetActive(true);
    }
    // Runs frames of unscaled time while the game's time stands still.
    void Still(int frames) {
        // With the scale at 0 anything waiting on game time would stand still, so progress in
        // these frames shows that unscaled time is used. The scale goes back to 1 for what
        // follows.
        engine::Time::SetTimeScale(0);
        Frames(frames, 0.02f);
        engine::Time::SetTimeScale(1);
    }
    BadgeCelebrationController* badge = nullptr;
};

TEST_F(Celebration, TheFullCelebrationSwapsTheLooksAndAClickDuringItWaits) {
    badge->PlayVerifiedCelebration();
    EXPECT_TRUE(badge->IsRunningCelebration());
    // 0.42 s in, the wiggle is still turning the content; the 100 frames further down add 2 s,
    // enough for the whole run to end.
    Still(21);
    EXPECT_NE(badge->contentAnimRoot.Get()->transform()->localEulerAngles().z, 0) << "the content wiggles";
    badge->PlaySoundWhenAlreadyCelebrated();
    EXPECT_TRUE(badge->nonVerifiedRoot.Get()->gameObject()->activeSelf()) << "a click during the celebration changes nothing";
    Still(100);
    EXPECT_FALSE(badge->IsRunningCelebration());
    EXPECT_FALSE(badge->nonVerifiedRoot.Get()->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(badge->verifiedGroup.Get()->alpha(), 1);
    EXPECT_NEAR(badge->contentAnimRoot.Get()->transform()->localScale().x, 1, 1e-5f);

    // Afterwards a click plays the short part: the pop, without the wiggle.
    badge->PlaySoundWhenAlreadyCelebrated();
    EXPECT_TRUE(badge->IsRunningCelebration());
    Still(5);
    EXPECT_GT(badge->contentAnimRoot.Get()->transform()->localScale().x, 1);
    EXPECT_NEAR(badge->contentAnimRoot.Get()->transform()->localEulerAngles().z, 0, 1e-4f);
    Still(30);
    EXPECT_FALSE(badge->IsRunningCelebration());
}

TEST_F(Celebration, WithoutAFadeOutTimeTheOldLookSwitchesOffAtOnce) {
    badge->wiggleDuration = 0.02f;
    // Zero must bring the fade to its final state at once: look off and alpha 0. The wiggle is cut
    // to one frame so that the four frames below reach the fade.
    badge->fadeOutDuration = 0;
    badge->PlayVerifiedCelebration();
    Still(4); // a fade of its default length would take six frames
    EXPECT_FALSE(badge->nonVerifiedRoot.Get()->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(badge->nonVerifiedGroup.Get()->alpha(), 0);
}

TEST_F(Celebration, AGlowReplayedDuringItsFadeRestartsFromNothing) {
    auto* glow = badge->miniGlow.Get();
    glow->Play();
    Still(3); // 0.06 s up, then fading
    // Without a visible glow here, the restart from zero would prove nothing.
    ASSERT_GT(glow->glowGroup.Get()->alpha(), 0);
    glow->Play();
    // Read with no frame in between: Play has already made a step of 0.02 s, the length of the
    // frames just run. A third of the 0.06 s rise with a cubic ease-out gives 0.35 * (1 - 8/27),
    // about 0.246.
    EXPECT_FLOAT_EQ(glow->glowGroup.Get()->alpha(), 0.35f * (1 - std::pow(1 - 0.02f / 0.06f, 3.0f)))
        << "its first step from zero";
}

TEST_F(Celebration, BurstDirectionsAndBorderPoints) {
    // Without bias the angle stays as drawn; with it the angle moves towards straight down.
    auto draws = [](std::vector<float> values) {
        // Replaces the random source: hands out the values in order and starts over at the end.
        // The first is the angle as a part of a full turn, the second is u, which sets how far the
        // angle is pulled.
        return [values, i = size_t(0)]() mutable { return values[i++ % values.size()]; };
    };
    const engine::Vector2 up = UIBubblePerimeterBurst::RandomUnitCircleBiasedDown(0, draws({0.25f}));
    EXPECT_NEAR(up.x, 0, 1e-5f);
    EXPECT_NEAR(up.y, 1, 1e-5f);
    // Right (angle 0), u = 1: pulled all the way down.
    const engine::Vector2 down = UIBubblePerimeterBurst::RandomUnitCircleBiasedDown(0.2f, draws({0, 1}));
    EXPECT_NEAR(down.y, -1, 1e-4f);
    // u = 0.5 moves by 0.5^1.6 of the quarter turn.
    const engine::Vector2 part = UIBubblePerimeterBurst::RandomUnitCircleBiasedDown(0.2f, draws({0, 0.5f}));
    // 0.5^1.6 is about 0.33, so the direction ends about 0.518 rad, near 30 degrees, below the
    // right.
    const float expected = -std::pow(0.5f, 1.6f) * 3.14159265f / 2;
    EXPECT_NEAR(std::atan2(part.y, part.x), expected, 1e-4f);

    struct Case {
        engine::Vector2 dir, hit;
    };
    // The box reaches 50 to each side and 20 up and down. The diagonal ray meets the top at x =
    // 20, long before the right side, so the nearer border decides.
    const Case cases[] = {{{1, 0}, {50, 0}}, {{0, -1}, {0, -20}}, {{0.70710678f, 0.70710678f}, {20, 20}}};
    for (const auto& c : cases) {
        const engine::Vector2 hit = UIBubblePerimeterBurst::RayRectIntersection({0, 0}, {-50, -20}, {50, 20}, c.dir);
        EXPECT_NEAR(hit.x, c.hit.x, 1e-3f);
        EXPECT_NEAR(hit.y, c.hit.y, 1e-3f);
    }
}

TEST_F(Celebration, ABurstWithAMissingReferenceWarnsAndSpawnsNothing) {
    auto* go = engine::ui::RectTransform::Create("Burst");
    auto* burst = go->gameObject()->AddComponent<UIBubblePerimeterBurst>();
    burst->container = go;
    burst->PlayBurst();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "[UIBubbleBurst_PerimeterRect] Missing refs."));
    EXPECT_EQ(go->transform()->childCount(), 0);

    auto* bubble = engine::ui::RectTransform::Create("Bubble", go);
    bubble->gameObject()->AddComponent<engine::ui::Image>();
    bubble->gameObject()->SetActive(false);
    burst->bubblePrefab = bubble;
    burst->perimeterRect = go;
    burst->count = 5;
    burst->PlayBurst();
    // The template is also a child of the container: 1 + 5 bubbles, and 1 again after 1.2 s.
    EXPECT_EQ(go->transform()->childCount(), 6);
    Still(60);
    EXPECT_EQ(go->transform()->childCount(), 1) << "the bubbles went after their lifetime";
}

} // namespace
