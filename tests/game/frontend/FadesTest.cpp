// The menus' fades on the manual clock: the canvas fader's timing and its pick-up of a running
// fade, the shadows' ease-in, the slideshow, the distance fade's band, and the preference
// toggle and the older panel's sensitivity, both kept in the preferences file.
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/Fades.h"
#include "game/frontend/OptionsUIController.h"
#include "game/frontend/UIPlayerPrefToggle.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Orvane::Frontend;

// Steps the menu fades by fixed frame lengths and compares alpha, colour and flags with values
// worked out by hand. A fade's first step runs inside the call that starts it and uses the length
// of the latest frame, so the canvas, shadow and slideshow tests step one frame of the wanted
// length before they start anything. Preferences live in memory, except in the last test, which
// moves them to a temporary file to imitate a restart.
class Fades : public testkit::WorldFixture {
protected:
    // The in-memory store keeps the tests away from a real preferences file and from values left
    // by earlier runs.
    Fades() { engine::PlayerPrefs::UseInMemoryStore(); }

    CanvasFader* Fader(float in, float out) {
        auto* go = engine::GameObject::Create("Fader");
        auto* fader = go->AddComponent<CanvasFader>();
        fader->group = go->AddComponent<engine::ui::CanvasGroup>();
        fader->fadeInTime = in;
        fader->fadeOutTime = out;
        return fader;
    }
    // The three colour channels differ from each other and from 0 and 1, so a fade that touched
    // more than alpha would show.
    engine::ui::Image* Image(const char* name, float alpha = 1) {
        auto* image = engine::ui::RectTransform::Create(name)->gameObject()->AddComponent<engine::ui::Image>();
        image->SetColor({0.2f, 0.4f, 0.6f, alpha});
        return image;
    }
};

TEST_F(Fades, TheCanvasFaderReachesItsEndOnTime) {
    struct Case {
        bool in;
        float seconds;
        int frames; // of 0.1 s
        float alpha;
        bool fading;
    };
    // With 0.1 s frames a step is 0.1 divided by the fade time. Fading out over 1 s, 4 frames plus
    // the immediate step make 5 steps, so alpha is 1 - 0.5 = 0.5. Fading in over 0.5 s, each step
    // adds 0.2, so 2 frames give 3 steps and 0.6.
    const Case cases[] = {
        {false, 1, 0, 0.9f, true},  // the first step runs at once
        {false, 1, 4, 0.5f, true},
        {false, 1, 10, 0.0f, false},
        {true, 0.5f, 2, 0.6f, true},
        {true, 0.5f, 5, 1.0f, false},
        {true, 0, 0, 1.0f, false},  // no time: at the end at once
    };
    for (const auto& c : cases) {
        auto* fader = Fader(c.seconds, c.seconds);
        // Each case starts at the end opposite to its target, so the expected alpha can only come
        // from the fade.
        fader->group.Get()->SetAlpha(c.in ? 0.0f : 1.0f);
        // Sets the frame length to 0.1 s before the fade starts, because the immediate first step
        // already uses it.
        world.StepFrames(1, 0.1f);
        if (c.in) fader->FadeIn();
        else fader->FadeOut();
        world.StepFrames(c.frames, 0.1f);
        EXPECT_NEAR(fader->group.Get()->alpha(), c.alpha, 1e-4f) << (c.in ? "in " : "out ") << c.seconds << " after " << c.frames;
        EXPECT_EQ(fader->fading, c.fading);
        engine::Object::DestroyImmediate(fader->gameObject());
    }
}

TEST_F(Fades, AFadeOutDuringAFadeInStartsFromTheAlphaShown) {
    auto* fader = Fader(1, 1);
    fader->group.Get()->SetAlpha(0);
    world.StepFrames(1, 0.1f);
    fader->FadeIn();
    world.StepFrames(5, 0.1f);
    // One immediate step and five frames of 0.1 s each: 6 * 0.1 = 0.6.
    ASSERT_NEAR(fader->group.Get()->alpha(), 0.6f, 1e-4f);
    fader->FadeOut();
    // Both routines run now; the new one starts at t = 0.4 of its own way.
    EXPECT_LT(fader->group.Get()->alpha(), 0.75f) << "no jump back to full";
    // 1.2 s is longer than either fade has left, so both routines have ended when the flag is
    // read.
    world.StepFrames(12, 0.1f);
    EXPECT_FALSE(fader->fading);
}

TEST_F(Fades, ShadowsEaseInEachTimeTheyAreShownAndHideWhenDisabled) {
    auto* go = engine::GameObject::Create("Shadows");
    go->SetActive(false);
    auto* shadows = go->AddComponent<FadeShadowOnActive>();
    // The two alphas differ to show that each shadow eases towards its own authored value, not a
    // shared one.
    shadows->_ShadowOne = Image("One", 0.8f);
    shadows->_ShadowTwo = Image("Two", 0.4f);
    world.StepFrames(1, 0.15f);
    go->SetActive(true); // the fade's first step runs at once, half-way: 1 - 0.5^2
    // The authored alpha is kept as a percentage, 0.8 becoming 80. The eased factor is 1 - 0.5^2 =
    // 0.75, so the shadows stand at 0.6 and 0.3 after the first step.
    EXPECT_FLOAT_EQ(shadows->_OpacityShadowOne, 80);
    EXPECT_NEAR(shadows->_ShadowOne.Get()->color().a, 0.8f * 0.75f, 1e-4f);
    EXPECT_NEAR(shadows->_ShadowTwo.Get()->color().a, 0.4f * 0.75f, 1e-4f);
    EXPECT_FLOAT_EQ(shadows->_ShadowOne.Get()->color().r, 0.2f) << "the colour stays";
    world.StepFrames(3, 0.15f);
    EXPECT_NEAR(shadows->_ShadowOne.Get()->color().a, 0.8f, 1e-4f);
    go->SetActive(false);
    EXPECT_FLOAT_EQ(shadows->_ShadowTwo.Get()->color().a, 0);
}

TEST_F(Fades, TheSlideshowNeverFadesTheImageShowingTheNextPictureAndStopsWithOnlyOne) {
    auto a = std::make_shared<engine::render::Sprite>(), b = std::make_shared<engine::render::Sprite>();
    auto* go = engine::GameObject::Create("Slides");
    go->SetActive(false);
    auto* slides = go->AddComponent<ImageFader>();
    slides->image1 = Image("First");
    slides->image2 = Image("Second");
    slides->image1.Get()->SetSprite(a);
    slides->image2.Get()->SetSprite(b);
    slides->imagesList = {a, b};
    // Fade and wait are both four frames of 0.05 s, so two frames after activation the first fade
    // is still under way.
    slides->fadeDuration = 0.2f;
    slides->timeBetweenFades = 0.2f;
    world.StepFrames(1, 0.05f);
    go->SetActive(true);
    world.StepFrames(2, 0.05f);
    ASSERT_TRUE(slides->isFading);
    const auto pick = slides->imagesList[slides->currentImageIndex];
    // Either picture may be the pick, so the test finds out which image already shows it instead
    // of assuming an order.
    auto* keeps = slides->image1.Get()->sprite() == pick ? slides->image1.Get() : slides->image2.Get();
    auto* fades = keeps == slides->image1.Get() ? slides->image2.Get() : slides->image1.Get();
    EXPECT_FLOAT_EQ(keeps->color().a, 1) << "the image already showing the pick stays";
    EXPECT_LT(fades->color().a, 1);
    int seen = slides->currentImageIndex, changes = 0;
    // 200 frames are 10 s, about 25 rounds of 0.4 s, which leaves a wide margin over the 5 changes
    // required.
    for (int i = 0; i < 200; ++i) {
        world.StepFrames(1, 0.05f);
        if (slides->currentImageIndex != seen) {
            seen = slides->currentImageIndex;
            ++changes;
        }
    }
    EXPECT_GT(changes, 5) << "two pictures alternate";

    // With a single picture there is no different one to pick. No wait is set between fades
    // either, so a cycle that kept going would start again at once; 1 s is ten times the fade.
    auto* single = engine::GameObject::Create("Single");
    single->SetActive(false);
    auto* one = single->AddComponent<ImageFader>();
    one->image1 = Image("Only");
    one->imagesList = {a};
    one->fadeDuration = 0.1f;
    one->timeBetweenFades = 0;
    single->SetActive(true);
    world.StepFrames(20, 0.05f);
    EXPECT_EQ(one->image1.Get()->sprite(), a) << "the one picture shows";
    EXPECT_FLOAT_EQ(one->image1.Get()->color().a, 1);
    EXPECT_FALSE(one->isFading) << "and the cycle ended instead of looking for another";
}

TEST_F(Fades, TheDistanceFadeFollowsItsBandAndStaysHiddenUntilBackInside) {
    auto* tracked = engine::GameObject::Create("Ape");
    auto* go = engine::GameObject::Create("Label");
    auto* fader = go->AddComponent<Utility::UIDistanceFader>();
    fader->canvasGroup = go->AddComponent<engine::ui::CanvasGroup>();
    fader->trackingTransform = tracked->transform();
    struct Step {
        float distance;
        float alpha;
        bool hidden;
    };
    // Inside the band alpha falls by 0.5 per unit: 4 gives 0.5 and 4.5 gives 0.25, which puts full
    // alpha at 3 and zero at 5. 2 and 6 lie outside on either side. The steps depend on their
    // order, since 4 appears twice after 6: the first visit still reads 0 and only the second
    // reads 0.5.
    const Step steps[] = {
        {2, 1, false}, {4, 0.5f, false}, {4.5f, 0.25f, false}, {6, 0, true},
        {4, 0, false},    // the first frame back only clears the flag
        {4, 0.5f, false},
    };
    for (const auto& s : steps) {
        tracked->transform()->SetPosition({s.distance, 0, 0});
        Frame();
        EXPECT_NEAR(fader->canvasGroup.Get()->alpha(), s.alpha, 1e-4f) << "at " << s.distance;
        EXPECT_EQ(fader->makedFullyInvisible, s.hidden);
    }
}

TEST_F(Fades, ThePreferenceToggleShowsTheStoredChoiceAfterARestartAndFollowsChanges) {
    testkit::TempFolder folder;
    const std::string path = (folder.path() / "prefs.json").string();
    engine::PlayerPrefs::UseFileStore(path);
    auto* options = engine::GameObject::Create("Options")->AddComponent<OptionsUIController>();
    options->SetSensitivity(4.5f);
    engine::PlayerPrefs::SetInt("ShowHints", 1);
    // The values must reach the file before the store is opened again, or the second start would
    // not find them.
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    ASSERT_TRUE(engine::PlayerPrefs::Flush());

    // The next start reads the file again.
    engine::PlayerPrefs::UseFileStore(path);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat(OptionsUIController::kSensitivityKey, OptionsUIController::kDefaultSensitivity),
                    4.5f);
    auto* whenOn = engine::GameObject::Create("On");
    auto* whenOff = engine::GameObject::Create("Off");
    auto* go = engine::GameObject::Create("Toggle");
    // Inactive while the key and both object lists are set, so that the toggle's first look at the
    // preference uses them.
    go->SetActive(false);
    auto* toggle = go->AddComponent<UIPlayerPrefToggle>();
    toggle->playerPref = "ShowHints";
    toggle->objectsWhenTrue = {whenOn};
    toggle->objectsWhenFalse = {whenOff};
    go->SetActive(true);
    Frame();
    EXPECT_TRUE(whenOn->activeSelf());
    EXPECT_FALSE(whenOff->activeSelf());

    struct Change {
        int stored;
        bool on;
    };
    // Any stored value other than 0 counts as on, so 2 and -1 both show whenOn. The stored 1 was
    // on, so the leading 0 is a real switch, and the closing 0 checks the way back from a negative
    // value.
    for (const Change c : {Change{0, false}, Change{2, true}, Change{-1, true}, Change{0, false}}) {
        engine::PlayerPrefs::SetInt("ShowHints", c.stored);
        Frame();
        EXPECT_EQ(whenOn->activeSelf(), c.on) << c.stored << " switches within one frame";
        EXPECT_EQ(whenOff->activeSelf(), !c.on);
    }
}

} // namespace
