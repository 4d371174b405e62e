/*
 * Steps the colour utilities through frames of 0.125 s and reads the colour back from the Image or
 * Text they write to. The fixture creates the TweenManager and keeps the presets alive, while a
 * helper puts a utility and its graphic on one new object. The tests then hand over presets and
 * check both loop modes, stopping, alpha-only and zero-length presets, and a utility that has no
 * target.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "framework/tweens/TweenManager.h"
#include "framework/ui/ColorUtilities.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace engine;
using namespace KestrumGames::UI::Common;

class ColorUtilitiesTest : public testkit::WorldFixture {
protected:
    ColorUtilitiesTest() {
        Time::SetFixedDeltaTime(0.125f);
        GameObject::Create("Tweens")->AddComponent<KestrumGames::Tweens::TweenManager>();
    }
    // The fixture owns the preset, so the raw pointer stays valid for the whole test. Growing the
    // vector moves the unique_ptrs, not the presets.
    UIColorSO* Preset(Color color, float duration, UIColorSO::LoopType loop, bool alphaOnly = false) {
        presets.push_back(std::make_unique<UIColorSO>());
        UIColorSO* p = presets.back().get();
        p->Color = color;
        p->Duration = duration;
        p->Looping = loop;
        p->AlphaOnly = alphaOnly;
        p->Easing = KestrumGames::Tweens::Ease::Linear;
        return p;
    }
    // The object is inactive while the utility is added, so its target is set before it is first
    // enabled. G is deduced from the pointer passed in; only U has to be named.
    template <class U, class G>
    U* Utility(G*& graphic) {
        auto* go = ui::RectTransform::Create("Label")->gameObject();
        graphic = go->AddComponent<G>();
        go->SetActive(false);
        auto* u = go->AddComponent<U>();
        if constexpr (std::is_same_v<U, ImageUtility>) u->image = graphic;
        else u->text = graphic;
        go->SetActive(true);
        return u;
    }
    static void ExpectColor(Color actual, Color expected) {
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-3f) << i;
    }
    void Step(int frames) { Frames(frames, 0.125f); }
    std::vector<std::unique_ptr<UIColorSO>> presets;
};

TEST_F(ColorUtilitiesTest, BackAndForthAlternatesAndStopCompletesThePass) {
    ui::Image* image = nullptr;
    auto* u = Utility<ImageUtility>(image);
    u->SetColor(Preset(Color::red, 0.5f, UIColorSO::LoopType::BackAndForth));
    // Green over time: down on the way to red, up on the way back, down again. A new pass
    // starts in the frame in which the last one ends, so the turning colour is not held.
    std::vector<float> greens;
    for (int i = 0; i < 12; ++i) {
        Step(1);
        greens.push_back(image->color().g);
    }
    // A pass takes 0.5 / 0.125 = 4 steps. Frame 4 reaches green 0 and also takes the first step
    // back, so it reads 0.25; frame 7 turns the same way at 0.75. Quarters are exact in binary, so
    // the floats can be compared with ==.
    EXPECT_EQ(greens, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.25f, 0.5f, 0.75f, 0.75f, 0.5f, 0.25f, 0.25f, 0.5f, 0.75f}));
    // Step on until green is near the middle and falling, which means a pass towards red. Stop
    // completes the running pass, so on the way back it would not end at red.
    while (!(image->color().g > 0.3f && image->color().g < 0.7f && greens.back() > image->color().g)) {
        greens.push_back(image->color().g);
        Step(1);
    }
    u->Stop();
    ExpectColor(image->color(), Color::red); // the pass under way completes at once
    Step(8);
    ExpectColor(image->color(), Color::red);
    EXPECT_FALSE(u->isPlaying());
}

TEST_F(ColorUtilitiesTest, StartToEndSnapsBackAfterEachPass) {
    ui::Image* image = nullptr;
    auto* u = Utility<ImageUtility>(image);
    u->SetColor(Preset(Color::red, 0.5f, UIColorSO::LoopType::StartToEnd));
    Step(2);
    Color mid = image->color();
    EXPECT_LT(mid.g, 1.0f);
    EXPECT_GT(mid.g, 0.0f);
    Step(2); // past the end of the first pass: back to white and on towards red again
    EXPECT_GT(image->color().g, mid.g);
    u->Stop();
    // In this mode Stop leaves the starting white, not the preset's red.
    ExpectColor(image->color(), Color::white);
}

TEST_F(ColorUtilitiesTest, AlphaOnlyAndInstantPresets) {
    ui::Image* image = nullptr;
    auto* u = Utility<ImageUtility>(image);
    u->Play(Preset(Color(0, 0, 0, 0.25f), 0.25f, UIColorSO::LoopType::None, true), Color(0, 0, 0, 0.25f));
    Step(3);
    // The preset is black, yet red, green and blue stay 1: only alpha moved.
    ExpectColor(image->color(), Color(1, 1, 1, 0.25f));

    // No duration: the text label restores first, the image does not.
    ui::Text* text = nullptr;
    auto* t = Utility<TextLabelUtility>(text);
    // Set after enabling, so green differs from the white kept at enabling and the last check can
    // tell which of the two comes back.
    text->SetColor(Color::green);
    UIColorSO* instant = Preset(Color::blue, 0, UIColorSO::LoopType::None);
    t->SetColor(instant);
    ExpectColor(text->color(), Color::blue);
    u->SetColor(instant);
    ExpectColor(image->color(), Color::blue);

    // Disabling puts the colour of the last enabling back.
    t->gameObject()->SetActive(false);
    ExpectColor(text->color(), Color::white);
}

TEST_F(ColorUtilitiesTest, MissingTargetLogsAndDoesNothing) {
    auto* go = GameObject::Create("Bare");
    auto* u = go->AddComponent<ImageUtility>();
    u->SetColor(Preset(Color::red, 1, UIColorSO::LoopType::None));
    go->SetActive(false);
    // Three errors in total, from adding the component to an active object without an image,
    // setting a colour and disabling.
    EXPECT_EQ(log.Messages(LogType::Error).size(), 3u);
    EXPECT_TRUE(log.Contains(LogType::Error, "ImageUtility Bare Image not set"));
}

} // namespace
