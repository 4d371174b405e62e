// The splash's timing and its way out without a scrim, the letters' schedule, and the launch
// zoom's refusal of a second start and its end values.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/AppearingLetters.h"
#include "game/frontend/MainMenuLaunchZoomController.h"
#include "game/frontend/SplashScreens.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Orvane::Frontend;
using engine::LogType;

// Checks timed start-up visuals by stepping frames and looking at the state just before and just
// after each deadline. The fixture counts how often the brand splash reports its end, the signal
// that lets start-up go on. Splash tests cover the brand fade, the path without a scrim, the
// closing of the whole splash and the letter effect with its outro. The launch zoom tests further
// down use a separate fixture and compare the end state with the zoom's targets.
class Splash : public testkit::WorldFixture {
protected:
    Splash() { Orvane::Core::OnTessikSplashFinishedEvent().Add(engine::Unowned([this] { ++finished; })); }
    int finished = 0;
};

TEST_F(Splash, HidingFromHalfAlphaTakesAnEighthOfASecondThenReportsTheEnd) {
    auto* go = engine::GameObject::Create("Brand");
    auto* group = engine::ui::RectTransform::Create("Group", engine::ui::RectTransform::Require(go))
                      ->gameObject()->AddComponent<engine::ui::CanvasGroup>();
    auto* tessik = go->AddComponent<SplashTessikController>();
    tessik->group = group;
    group->gameObject()->SetActive(true);
    group->SetAlpha(0.5f);
    tessik->HideTessik();
    // Five frames make 0.1 s, so 0.5 - 4 * 0.1 leaves an alpha of 0.1 and no report yet. Two more
    // frames reach 0.14 s, past the end at 0.125 s.
    Frames(5, 0.02f);
    EXPECT_EQ(finished, 0);
    EXPECT_GT(group->alpha(), 0.0f);
    Frames(2, 0.02f);
    EXPECT_EQ(finished, 1) << "0.5 at 4 per second is gone after 0.125 s";
    EXPECT_FALSE(group->gameObject()->activeSelf());
}

TEST_F(Splash, WithoutAScrimTheStartUpIsNotHeld) {
    auto* go = engine::GameObject::Create("Splash");
    // No field is set, so there is no scrim to fade; the end must still be reported within the
    // first frame, or whatever waits for it would hang.
    go->AddComponent<SplashScreenUiController>();
    Frame();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(log.Contains(LogType::Warning, "The splash has no scrim: the brand splash is skipped"));
}

TEST_F(Splash, TheClosingRunsOnceThenTheSplashGoes) {
    auto* go = engine::GameObject::Create("Splash");
    auto* art = engine::ui::RectTransform::Create("Art", engine::ui::RectTransform::Require(go))
                    ->gameObject()->AddComponent<engine::ui::CanvasGroup>();
    auto* splash = go->AddComponent<SplashScreenUiController>();
    splash->splashContentGroup = art;
    splash->splashArtFadeDuration = 0;
    Frame();
    splash->OnMainSceneLoaded();
    // The repeated call must not start a second closing or restart the first one's timing.
    splash->OnMainSceneLoaded();
    EXPECT_FLOAT_EQ(art->alpha(), 1.0f);
    // One second of art, then a fade of no length sets the end alpha at once.
    Frames(40, 0.02f);
    EXPECT_FLOAT_EQ(art->alpha(), 1.0f);
    Frames(15, 0.02f);
    // Looked up by name, because the pointers to the splash and its art are no longer valid once
    // the object is destroyed. The time is now 1.1 s, just past the one second of art.
    EXPECT_EQ(engine::GameObject::Find("Splash"), nullptr);
}

TEST_F(Splash, FiveLettersFinishAtTheirScheduleAndTheOutroFollows) {
    auto* root = engine::ui::RectTransform::Require(engine::GameObject::Create("Word"));
    // Inactive while it is put together: the set-up check runs when it wakes.
    root->gameObject()->SetActive(false);
    auto* letters = root->gameObject()->AddComponent<AppearingLetters>();
    for (int i = 0; i < 5; ++i) {
        // Rects and graphics are matched by index, so each letter has to be added to both lists in
        // the same order.
        auto* rect = engine::ui::RectTransform::Create("Letter", root);
        letters->letterRects.push_back(rect);
        letters->letterGraphics.push_back(rect->gameObject()->AddComponent<engine::ui::Text>());
    }
    letters->outroTextLabel = engine::ui::RectTransform::Create("Outro", root)->gameObject()->AddComponent<engine::ui::Text>();
    letters->useUnscaledTime = false;
    root->gameObject()->SetActive(true);
    // The test gives the outro only a text, so finding a CanvasGroup here shows that waking the
    // effect added one.
    auto* outro = letters->outroTextLabel.Get()->gameObject()->GetComponent<engine::ui::CanvasGroup>();
    ASSERT_NE(outro, nullptr);
    Frame(0.01f);
    // 0.15 + 4 * 0.23 + 0.6 = 1.67 s; the outro starts 0.25 s later and is in after 0.5 s more.
    world.StepSeconds(1.6f, 0.01f);
    // With the frame above, 1.61 s have passed, just short of 1.67 s. The next steps reach 1.71 s
    // with the outro queued, 2.01 s with it fading since 1.92 s, and 2.51 s, after its end at 2.42
    // s.
    EXPECT_TRUE(letters->lettersPlaying);
    world.StepSeconds(0.1f, 0.01f);
    EXPECT_FALSE(letters->lettersPlaying);
    EXPECT_TRUE(letters->outroQueued);
    world.StepSeconds(0.3f, 0.01f);
    EXPECT_TRUE(letters->outroPlaying);
    EXPECT_LT(outro->alpha(), 1.0f);
    world.StepSeconds(0.5f, 0.01f);
    EXPECT_FALSE(letters->outroPlaying);
    EXPECT_FLOAT_EQ(outro->alpha(), 1.0f);
    // A letter rests on its place with full alpha.
    EXPECT_FLOAT_EQ(letters->letterGraphics[4].Get()->color().a, 1.0f);
}

TEST_F(Splash, MissingLettersDisableTheEffect) {
    auto* go = engine::GameObject::Create("Word");
    go->SetActive(false);
    auto* letters = go->AddComponent<AppearingLetters>();
    letters->letterRects.push_back(engine::ui::RectTransform::Create("A", engine::ui::RectTransform::Require(go)));
    // The lists have equal lengths, so it is the empty entry itself, not a mismatch in count, that
    // triggers the error and disables the effect.
    letters->letterGraphics.push_back(nullptr);
    go->SetActive(true);
    EXPECT_TRUE(log.Contains(LogType::Error, "[AppearingLetters] Missing refs at index 0."));
    EXPECT_FALSE(letters->enabled());
}

// Adds nothing to the base fixture; it gives the zoom its own suite without the splash's event
// counter.
class LaunchZoom : public testkit::WorldFixture {};

TEST_F(LaunchZoom, ASecondStartIsRefusedAndTheZoomEndsOnItsTargets) {
    auto* canvas = engine::ui::RectTransform::Require(engine::GameObject::Create("Canvas"));
    canvas->SetSizeDelta({1280, 720});
    auto* backdrop = engine::ui::RectTransform::Create("Backgrounds", canvas);
    auto* image = backdrop->gameObject()->AddComponent<engine::ui::Image>();
    auto* cloud = engine::ui::RectTransform::Create("Cloud", backdrop)->gameObject()->AddComponent<engine::ui::Image>();
    auto* ui = engine::ui::RectTransform::Create("UI", canvas)->gameObject()->AddComponent<engine::ui::CanvasGroup>();
    auto* zoom = canvas->gameObject()->AddComponent<MainMenuLaunchZoomController>();
    zoom->_Backgrounds = backdrop;
    zoom->_GrayscaleImages = {image};
    zoom->_CloudsImages = {cloud};
    zoom->_UiCanvasGroup = ui;
    // The zoom was added to an active object and wired afterwards, so the set-up that reads these
    // fields has to happen during this frame.
    Frame();
    ASSERT_TRUE(zoom->GrayscaleSharedInstancedMaterial());
    // The image must use the zoom's own material instance, so that changing one _Grayscale value
    // shows on it.
    EXPECT_EQ(image->material(), zoom->GrayscaleSharedInstancedMaterial());
    EXPECT_FLOAT_EQ(zoom->GrayscaleSharedInstancedMaterial()->GetFloat("_Grayscale"), 1.0f);
    // Read before the zoom starts, because the expected end position is derived from it.
    const float height = backdrop->rect().height;

    int first = 0, second = 0;
    EXPECT_TRUE(zoom->ZoomIn([&] { ++first; }));
    Frames(5);
    // Five frames in, the first zoom is still running. The refusal returns false and drops the new
    // action without disturbing the first one's.
    EXPECT_FALSE(zoom->ZoomIn([&] { ++second; }));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Zoom already in process"));
    EXPECT_FALSE(ui->interactable());
    world.StepSeconds(2.0f, 0.02f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "the refused start's action never runs";
    EXPECT_FALSE(zoom->IsZooming());
    EXPECT_FLOAT_EQ(ui->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(backdrop->transform()->localScale().x, 8.0f);
    // The offset of -0.5 * height * 0.75 is multiplied by the end scale of 8, which comes to -3
    // times the height: a backdrop 100 high ends at -300.
    EXPECT_NEAR(backdrop->anchoredPosition().y, 8.0f * (-0.5f * height * 0.75f), 0.01f);
    EXPECT_FLOAT_EQ(zoom->GrayscaleSharedInstancedMaterial()->GetFloat("_Grayscale"), 0.0f);
    EXPECT_FLOAT_EQ(cloud->color().a, 0.0f);
}

} // namespace
