/*
 * Checks colour and alpha tweens on images, text, canvas groups, sprite renderers and materials by
 * stepping a test world in fixed frames and reading the target back. A tween takes its first step
 * in the call that starts it and another per frame, and its end action runs one frame after the
 * target value is reached. The tweens of a test share one end counter, which shows both that an
 * end action ran and that a stopped one did not. A finished tween stays in the active count; a
 * forced stop takes it out.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/utilities/RgbaTween.h"
#include "game/utilities/Static.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace engine;
using engine::ui::Image;
using Vellora::ZRT::Ease;

// An eighth is exact in binary, so summed steps hit 0.25, 0.5 and 1 without rounding and a tween
// ends on a predictable frame.
constexpr float kFrameTime = 0.125f;

class RgbaTweenTest : public testkit::WorldFixture {
protected:
    RgbaTweenTest() {
        GameObject::Create("Static")->AddComponent<Static>();
        // Gives the world a frame time before any tween starts. The starting call counts this
        // 0.125 s as its first step, and the frame counts in the tests rely on that.
        Frame(kFrameTime);
    }
    template <class T>
    T* Make(const char* name) {
        return ui::RectTransform::Create(name)->gameObject()->AddComponent<T>();
    }
    // The action captures the fixture and adds to one shared count, so four tweens given Count()
    // raise it to 4.
    RgbaTween::EndAction Count() {
        return [this] { ++ended; };
    }
    // Blended values carry float rounding, hence the tolerance; a failure prints the index of the
    // channel.
    static void ExpectColor(Color actual, Color expected) {
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << i;
    }
    int ended = 0;
};

TEST_F(RgbaTweenTest, RecolorWithAlphaBlendsAllFourChannels) {
    auto* image = Make<Image>("Star");
    RgbaTween::RecolorWithAlpha(image, Color(1, 0.5f, 0, 0.98f), 1.0f, Ease::Linear, Count());
    Frames(3, kFrameTime); // half a second of summed frame time, the start frame included
    // The untouched image starts opaque white, so half way green has gone from 1 to 0.75, blue to
    // 0.5 and alpha to 0.99.
    ExpectColor(image->color(), Color(1, 0.75f, 0.5f, 0.99f));
    Frames(4, kFrameTime);
    ExpectColor(image->color(), Color(1, 0.5f, 0, 0.98f));
    // Eight steps have reached the target, but the end action waits for the next frame.
    EXPECT_EQ(ended, 0);
    Frame(kFrameTime);
    EXPECT_EQ(ended, 1);
}

TEST_F(RgbaTweenTest, FadeReachesItsAlphaOnEveryKind) {
    auto* image = Make<Image>("Image");
    // Fading in needs a transparent start; at the default alpha of 1 there would be nothing to
    // fade.
    image->SetColor(Color(1, 1, 1, 0));
    auto* text = Make<ui::Text>("Text");
    auto* group = Make<ui::CanvasGroup>("Group");
    auto material = std::make_shared<render::Material>("Unlit");
    material->SetColor(Color(0.2f, 0.4f, 0.6f, 1));
    RgbaTween::Fade(image, RgbaTween::FadeMode::In, 0.25f, Ease::Linear, Count());
    RgbaTween::Fade(text, RgbaTween::FadeMode::Out, 0.25f, Ease::Linear, Count());
    RgbaTween::Fade(group, RgbaTween::FadeMode::Out, 0.25f, Ease::Linear, Count());
    RgbaTween::Fade(material, RgbaTween::FadeMode::Out, 0.25f, Ease::Linear, Count());
    // A fade of 0.25 s is two steps: the starting call takes one and the first frame the other, so
    // the second frame runs the four end actions.
    Frames(2, kFrameTime);
    EXPECT_EQ(image->color().a, 1.0f);
    EXPECT_EQ(text->color().a, 0.0f);
    EXPECT_EQ(group->alpha(), 0.0f);
    ExpectColor(material->color(), Color(0.2f, 0.4f, 0.6f, 0));
    EXPECT_EQ(ended, 4);
    EXPECT_EQ(RgbaTween::ActiveTweens(), 4);
}

TEST_F(RgbaTweenTest, NothingToDoStillEndsOneFrameLater) {
    auto* image = Make<Image>("Opaque");
    // Already at alpha 1, the image needs no fade. That passes without a warning, unlike the
    // recolours below.
    RgbaTween::Fade(image, RgbaTween::FadeMode::In, 1, Ease::Linear, Count());
    EXPECT_TRUE(log.Messages(LogType::Warning).empty());
    EXPECT_EQ(ended, 0);
    Frame(kFrameTime);
    EXPECT_EQ(ended, 1);

    image->SetColor(Color(0.5f, 0.5f, 0.5f, 0.3f));
    // Recolor compares red, green and blue only. The requested alpha of 1 differs from 0.3, yet
    // the colour counts as reached and the alpha stays 0.3.
    RgbaTween::Recolor(image, Color(0.5f, 0.5f, 0.5f, 1), 1, Ease::Linear, Count());
    EXPECT_TRUE(log.Contains(LogType::Warning, "Component has already the color <b>"));
    Frame(kFrameTime);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(image->color(), Color(0.5f, 0.5f, 0.5f, 0.3f));

    RgbaTween::RecolorWithAlpha(image, Color(0.5f, 0.5f, 0.5f, 0.3f), 1, Ease::Linear);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Component has already the color and the alpha of <b>"));
}

TEST_F(RgbaTweenTest, MissingTargetsWarnAndStartNothing) {
    Ref<Image> image(Make<Image>("Gone"));
    Object::Destroy(image.Get()->gameObject());
    Frame(kFrameTime);
    EXPECT_FALSE(RgbaTween::Fade(image.Get(), RgbaTween::FadeMode::Out, 1, Ease::Linear, Count()));
    EXPECT_TRUE(log.Contains(LogType::Warning, "engine::ui::Image not assigned. Tween cancelled."));
    // A bare nullptr carries no component type, so the cast selects the kind that the warning
    // names.
    EXPECT_FALSE(RgbaTween::Recolor(static_cast<ui::CanvasGroup*>(nullptr), Color::red, 1, Ease::Linear, Count()));
    EXPECT_TRUE(log.Contains(LogType::Warning, "canvasGroup <b>is null</b>."));
    EXPECT_FALSE(RgbaTween::RecolorWithAlpha(RgbaTween::Material(), Color::red, 1, Ease::Linear, Count()));
    EXPECT_TRUE(log.Contains(LogType::Warning, "material <b>is null</b>."));
    // Leaves time for a wrongly started tween to show, as even one with nothing to do runs its end
    // action a frame later.
    Frames(3, kFrameTime);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(RgbaTween::ActiveTweens(), 0);
}

TEST_F(RgbaTweenTest, SpriteRenderersFadeRecolourAndStopLikeTheOtherKinds) {
    auto* sprite = GameObject::Create("Sprite")->AddComponent<render::SpriteRenderer>();
    sprite->color = Color(0.2f, 0.4f, 0.6f, 1);
    RgbaTween::Fade(sprite, RgbaTween::FadeMode::Out, 0.25f, Ease::Linear, Count());
    Frames(2, kFrameTime);
    ExpectColor(sprite->color, Color(0.2f, 0.4f, 0.6f, 0));
    EXPECT_EQ(ended, 1) << "the end action runs after the fade";

    RgbaTween::Recolor(sprite, Color(1, 0, 0, 1), 1.0f, Ease::Linear, Count());
    Frames(3, kFrameTime);
    // Half of the one-second recolour is done: red 0.2 to 1 gives 0.6, green 0.4 to 0 gives 0.2
    // and blue 0.6 to 0 gives 0.3.
    ExpectColor(sprite->color, Color(0.6f, 0.2f, 0.3f, 0)); // red, green and blue only
    EXPECT_TRUE(RgbaTween::DoSoftStop(sprite)) << "found by its kind through the generic stop";
    Frames(3, kFrameTime);
    ExpectColor(sprite->color, Color(1, 0, 0, 0));
    EXPECT_TRUE(log.Contains(LogType::Log, "Rgba <b>soft stop</b> finished for Sprite"));
    EXPECT_EQ(ended, 1) << "the stopped tween's end action never runs";
    RgbaTween::ForcedStopColorTween(sprite);
    EXPECT_EQ(RgbaTween::ActiveTweens(), 0);

    EXPECT_FALSE(RgbaTween::RecolorWithAlpha(static_cast<render::SpriteRenderer*>(nullptr), Color::red, 1, Ease::Linear));
    EXPECT_TRUE(log.Contains(LogType::Warning, "spriteRenderer <b>is null</b>."));
}

TEST_F(RgbaTweenTest, CanvasGroupTakesOnlyTheAlpha) {
    auto* group = Make<ui::CanvasGroup>("Group");
    group->SetAlpha(0.5f);
    RgbaTween::Recolor(group, Color(0, 0, 0, 0), 0, Ease::Linear, Count());
    Frame(kFrameTime);
    EXPECT_EQ(group->alpha(), 0.5f);
    // No frame runs before the check, because a zero duration applies the value within the call.
    RgbaTween::RecolorWithAlpha(group, Color(0, 0, 0, 0), 0, Ease::Linear);
    EXPECT_EQ(group->alpha(), 0.0f);
}

TEST_F(RgbaTweenTest, SoftStopFinishesAtTheTargetColourWithoutTheOldEndAction) {
    auto* image = Make<Image>("Soft");
    image->SetColor(Color(0, 0, 0, 1));
    // Ten seconds would take 80 steps, so white after so few frames can only come from the soft
    // stop.
    RgbaTween::Recolor(image, Color(1, 1, 1, 1), 10.0f, Ease::Linear, Count());
    Frame(kFrameTime);
    EXPECT_EQ(RgbaTween::ActiveTweens(), 1);
    Coroutine soft = RgbaTween::StopColorTween(image);
    ASSERT_TRUE(soft);
    EXPECT_EQ(RgbaTween::ActiveTweens(), 1);
    Frame(kFrameTime); // the soft stop's start frame counted one step; this is the second of two
    ExpectColor(image->color(), Color(1, 1, 1, 1));
    Frame(kFrameTime);
    EXPECT_TRUE(log.Contains(LogType::Log, "Rgba <b>soft stop</b> finished for Soft"));
    Frames(5, kFrameTime);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(RgbaTween::ActiveTweens(), 1); // the entry outlives its tween
}

TEST_F(RgbaTweenTest, ForcedStopFreezesAndRemovesTheEntry) {
    auto* image = Make<Image>("Forced");
    image->SetColor(Color(0, 0, 0, 1));
    RgbaTween::Recolor(image, Color(1, 1, 1, 1), 1.0f, Ease::Linear, Count());
    Frame(kFrameTime);
    // Two of eight steps are done, a grey of 0.25. Without the stop, the ten frames that follow
    // would carry it to white.
    Color frozen = image->color();
    RgbaTween::ForcedStopColorTween(image);
    EXPECT_EQ(RgbaTween::ActiveTweens(), 0);
    Frames(10, kFrameTime);
    EXPECT_EQ(image->color(), frozen);
    EXPECT_EQ(ended, 0);
    RgbaTween::ForcedStopColorTween(image);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Trying to stop an <b>non-existent</b> tween"));

    // Without an entry a soft stop only warns; a tween it does not know goes on.
    auto* other = Make<Image>("Unknown");
    log.Clear();
    EXPECT_FALSE(RgbaTween::DoSoftStop(other));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Trying to stop an <b>non-existent</b> tween"));
}

TEST_F(RgbaTweenTest, DestroyedTargetEndsQuietly) {
    auto* image = Make<Image>("Doomed");
    RgbaTween::Fade(image, RgbaTween::FadeMode::Out, 1.0f, Ease::Linear, Count());
    Object::Destroy(image->gameObject());
    // Twelve frames outlast the eight steps of the fade, so an end action that survived its target
    // would have run by now.
    Frames(12, kFrameTime);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(log.Messages(LogType::Warning).empty());
}

TEST(RgbaTweenMeasures, InterpolationStepAndInverseLerp) {
    const Color black(0, 0, 0, 1), white(1, 1, 1, 1), grey(0.5f, 0.5f, 0.5f, 1);
    EXPECT_FLOAT_EQ(RgbaTween::GetColorInterpolationStep(black, white, grey), 0.5f);
    // Equal end points leave no range to divide by; the expected answer is 0.
    EXPECT_EQ(RgbaTween::GetColorInterpolationStep(grey, grey, grey), 0.0f);
    EXPECT_FLOAT_EQ(RgbaTween::GetColorInterpolationStep(black, white, white), 1.0f);

    const Color a(0, 0, 0, 0), b(1, 1, 1, 1);
    EXPECT_FLOAT_EQ(RgbaTween::InverseLerpColor(a, b, b), 1.0f);
    // The result is the mean of four channels, and one whose ends are equal counts 0. Alpha is 1
    // at both ends here, so (1 + 1 + 1 + 0) / 4 = 0.75.
    EXPECT_FLOAT_EQ(RgbaTween::InverseLerpColor(black, white, white), 0.75f);
    EXPECT_EQ(RgbaTween::InverseLerpColor(a, b, a), 0.0f);
    // Red and green lie outside the range by the same amount and cancel out: (2 - 1 + 0.5 + 0.5) /
    // 4 = 0.5. Clamping them to 0..1 first gives the same mean.
    EXPECT_FLOAT_EQ(RgbaTween::InverseLerpColor(a, b, Color(2, -1, 0.5f, 0.5f)), 0.5f);
}

} // namespace
