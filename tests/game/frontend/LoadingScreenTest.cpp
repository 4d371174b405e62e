// The loading screen's looks: the raffle of photos, the slide show, the dots, the banner.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/LoadingScreenSelectorController.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Orvane::Frontend::LoadingScreenSelectorController;
using engine::LogType;

// Exercises the loading screen from its random draw up to the timed fades and the animated dots.
// Make() builds a screen with the wanted numbers of frames and photos and leaves it inactive,
// since the trigger calls are what show it. TriggerPolaroidsLoading picks distinct photos through
// the raffle and fades the frames in one by one as time is stepped, while TriggerLaunchLoading is
// used for the banner and dots. The raffle and the dot text are static, so they are also tested
// without a screen.
class LoadingScreen : public testkit::WorldFixture {
protected:
    // A screen with `frames` photo frames and `photos` photos.
    LoadingScreenSelectorController* Make(int frames, int photos) {
        auto* root = engine::GameObject::Create("LoadingScreen");
        engine::ui::RectTransform::Require(root);
        auto* screen = root->AddComponent<LoadingScreenSelectorController>();
        auto* label = engine::ui::RectTransform::Create("Loading", engine::ui::RectTransform::Of(root));
        screen->_LoadingText = label->gameObject()->AddComponent<engine::ui::Text>();
        auto* banner = engine::ui::RectTransform::Create("Banner", engine::ui::RectTransform::Of(root));
        screen->_BannerMessageText = banner->gameObject()->AddComponent<engine::ui::Text>();
        // The two lists are filled in step, so index i means the same frame in both. The photo is
        // a child of the frame, so the group's alpha fades it as well.
        for (int i = 0; i < frames; ++i) {
            auto* frame = engine::ui::RectTransform::Create("Frame", engine::ui::RectTransform::Of(root));
            screen->_PolaroidsCanvasGroup.push_back(frame->gameObject()->AddComponent<engine::ui::CanvasGroup>());
            auto* photo = engine::ui::RectTransform::Create("Photo", frame);
            screen->_PolaroidsImages.push_back(photo->gameObject()->AddComponent<engine::ui::Image>());
        }
        for (int i = 0; i < photos; ++i) {
            auto sprite = std::make_shared<engine::render::Sprite>();
            // Every photo gets its own name, because the tests tell drawn photos apart by name
            // alone.
            sprite->name = "photo" + std::to_string(i);
            screen->_PolaroidsSprites.push_back(sprite);
        }
        root->SetActive(false);
        return screen;
    }
    // An image without a sprite gives an empty string, so callers can detect a frame that was
    // never filled.
    static std::string Sprite(LoadingScreenSelectorController* s, size_t i) {
        auto sprite = s->_PolaroidsImages[i].Get()->sprite();
        return sprite ? sprite->name : std::string();
    }
};

TEST_F(LoadingScreen, TheRaffleDrawsDistinctNumbersOrRefusesARangeTooSmall) {
    // The draw is random, so it is repeated to give a duplicate or an out-of-range number a chance
    // to show. Both ends count: 5 to 9 offers five numbers.
    for (int round = 0; round < 20; ++round) {
        auto drawn = LoadingScreenSelectorController::Rifa(3, 5, 9);
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()).size(), 3u);
        for (int n : drawn) EXPECT_TRUE(n >= 5 && n <= 9) << n;
    }
    EXPECT_EQ(LoadingScreenSelectorController::Rifa(2, 0, 1).size(), 2u) << "the whole range";
    EXPECT_TRUE(LoadingScreenSelectorController::Rifa(3, 5, 4).empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "El inicio del rango no puede ser mayor que el final."));
    // The range 0 to 1 holds two numbers, one short of the three asked for, so nothing is drawn
    // instead of a partial result.
    EXPECT_TRUE(LoadingScreenSelectorController::Rifa(3, 0, 1).empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "No hay suficientes números en el rango para tantos ganadores."));
}

TEST_F(LoadingScreen, TheSlideShowShowsDifferentPhotosOneAfterAnother) {
    auto* screen = Make(3, 10);
    screen->TriggerPolaroidsLoading("  ");
    EXPECT_TRUE(screen->gameObject()->activeSelf());
    EXPECT_EQ(screen->_BannerMessageText.Get()->text(), "") << "a blank banner stays empty";
    // No frame has passed yet, so the photos must be assigned by the trigger call itself and not
    // as each frame's turn comes.
    std::set<std::string> shown{Sprite(screen, 0), Sprite(screen, 1), Sprite(screen, 2)};
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown.count(""));
    auto alpha = [&](size_t i) { return screen->_PolaroidsCanvasGroup[i].Get()->alpha(); };
    // Each photo fades in over a second, then the next waits 0.75 s.
    Frames(25, 0.02f);
    // After 25 frames of 0.02 s, half a second has gone: the first photo is mid-fade and the
    // second is not due until 1.75 s.
    EXPECT_GT(alpha(0), 0.0f);
    EXPECT_EQ(alpha(1), 0.0f);
    // This brings the time to 3.5 s. The first two fades are over by 2.75 s, and the third is due
    // to begin right about now, so it is not checked here.
    Frames(150, 0.02f);
    EXPECT_FLOAT_EQ(alpha(0), 1.0f);
    EXPECT_GT(alpha(1), 0.0f);
    // The third fade runs from 3.5 s to 4.5 s; stopping at 9.5 s leaves ample room.
    Frames(300, 0.02f);
    for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(alpha(i), 1.0f) << i;
}

TEST_F(LoadingScreen, FewerPhotosThanFramesLeavesTheRestHidden) {
    auto* screen = Make(3, 2);
    screen->TriggerPolaroidsLoading("");
    EXPECT_NE(Sprite(screen, 0), Sprite(screen, 1));
    EXPECT_FALSE(Sprite(screen, 0).empty());
    EXPECT_FALSE(screen->_PolaroidsImages[2].Get()->gameObject()->activeSelf());
    // Six seconds go past 3.5 s, when a third photo would have had its turn.
    Frames(300, 0.02f);
    // Two photos cannot fill three frames, so the number drawn has to be limited before the raffle
    // is called, or it would refuse and log this error.
    EXPECT_FALSE(log.Contains(LogType::Error, "No hay suficientes números en el rango para tantos ganadores."));
    auto none = Make(2, 0);
    none->TriggerPolaroidsLoading("");
    Frames(5);
    for (auto& image : none->_PolaroidsImages) EXPECT_FALSE(image.Get()->gameObject()->activeSelf());
}

TEST_F(LoadingScreen, TheDotsCountUpInTransparentCellsAndStartAgain) {
    for (int dots = 0; dots <= 3; ++dots) {
        const std::string text = LoadingScreenSelectorController::DotText("Loading", dots);
        size_t cells = 0;
        // The condition both stores and tests the position; stepping one past each hit keeps the
        // same dot from being counted again.
        for (size_t at = 0; (at = text.find('.', at)) != std::string::npos; ++at) ++cells;
        EXPECT_EQ(cells, 3u) << text;
        EXPECT_EQ(text.rfind("Loading", 0), 0u);
    }
    // One visible dot is followed by two cells that switch alpha to 00 and back to FF, so the text
    // always holds three dots and only their visibility changes.
    EXPECT_EQ(LoadingScreenSelectorController::DotText("L", 1), "L.<alpha=#00>.<alpha=#FF><alpha=#00>.<alpha=#FF>");
    auto* screen = Make(1, 1);
    screen->TriggerLaunchLoading("Hold on");
    EXPECT_EQ(screen->_BannerMessageText.Get()->text(), "Hold on");
    // Works back from the markup: with one dot showing there are four '#', so two hidden cells,
    // and 3 - 2 = 1.
    auto visible = [&] {
        const std::string& t = screen->_LoadingText.Get()->text();
        // Each transparent cell holds two '#'.
        return 3 - static_cast<int>(std::count(t.begin(), t.end(), '#')) / 2;
    };
    std::vector<int> seen;
    // The 120 frames cover 6 s, about three rounds of 2 s. Only changes are recorded, so the list
    // shows the order of the counts and not how long each lasted.
    for (int i = 0; i < 120; ++i) {
        Frame(0.05f);
        if (seen.empty() || seen.back() != visible()) seen.push_back(visible());
    }
    // 0, 1, 2, 3 dots at half a second each, then 0 again.
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 5), (std::vector<int>{0, 1, 2, 3, 0}));
    screen->Hide();
    EXPECT_FALSE(screen->gameObject()->activeSelf());
}

} // namespace
