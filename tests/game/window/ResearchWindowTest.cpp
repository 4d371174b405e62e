// The research screen from its prefab on a canvas in a real window on a virtual X display: it
// draws, and mouse clicks made the way a person's mouse makes them buy through its buttons.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "framework/localization/LocalizationUtilities.h"
#include "framework/tweens/TweenManager.h"
#include "game/research/ResearchUIController.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/session/PlayerProgress.h"
#include "game/setup/GameSetup.h"
#include "game/uicommon/ViewGroupManager.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace {

using Orvane::Session::PlayerProgressSystem;
using Orvane::Research::UI::ResearchUIController;

// Draws the research screen in a real window and buys upgrades on it with mouse clicks. The
// fixture builds the managers, a funded progress record and a scaled canvas, then places the
// screen under it, inactive. Tests activate the screen themselves, so one can compare frames
// before and after, while the other clicks a choice, then the purchase button, and reads the
// progress record. Click and Pixels step frames on their own, so callers need not wait for the
// input or the drawing.
constexpr int kResearchWidth = 320, kResearchHeight = 180;

class ResearchWindowTest : public testkit::WorldFixture {
public:
    // The screen goes in last, after the progress record has its balance and the event system and
    // canvas exist. A skip on the way leaves the later pointers null, and TearDown still runs.
    void SetUp() override {
        std::string why;
        const auto* display = window_test::SharedDisplay(why);
        if (!display) GTEST_SKIP() << "No virtual display for window tests: " << why;
        const char* content = std::getenv("ORVANE_CONTENT_DIR");
        if (!content) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
        leaks_.emplace();
        env_.emplace(*display);
        engine::SetContentRoot(content);
        engine::PlayerPrefs::UseInMemoryStore();
        engine::platform::Credentials::SetStore(engine::platform::CredentialStore::InMemory());
        Orvane::Setup::RegisterGameTypes();
        Orvane::Setup::SetUpGameWorld(world);
        engine::platform::WindowOptions options;
        options.width = kResearchWidth;
        options.height = kResearchHeight;
        options.resizable = false;
        options.openGL = true;
        windows_ = engine::platform::WindowSystem::Install(world, options, why);
        if (!windows_) GTEST_SKIP() << "No window on the virtual display: " << why;
        renderer_ = engine::gl::GlRenderer::Install(*windows_, why);
        // Unlike input, the pixel comparison cannot do without a renderer, so its absence skips
        // the test.
        if (!renderer_) GTEST_SKIP() << "No GL renderer: " << why;
        renderer_->SetCaptureFrames(true);

        engine::GameObject::Create("InputManager")->AddComponent<Orvane::Input::InputManager>();
        engine::GameObject::Create("CursorManager")->AddComponent<Orvane::Input::CursorManager>();
        engine::GameObject::Create("ViewGroupManager")->AddComponent<Orvane::UICommon::ViewGroupManager>();
        engine::GameObject::Create("Tweens")->AddComponent<KestrumGames::Tweens::TweenManager>();
        // Uses the record the world already has, and makes one only if there is none, so the
        // screen and the tests work on the same instance.
        progress_ = PlayerProgressSystem::Instance();
        if (!progress_) progress_ = engine::GameObject::Create("Progress")->AddComponent<PlayerProgressSystem>();
        // Both values are set before the screen is first activated by a test. The balance has to
        // cover all three purchases of the buying test, as nothing tops it up between cases.
        progress_->hasSeenResearchTutorial = true;
        progress_->researchBalance = 100000;
        auto* events = engine::AssetDatabase::LoadPrefab("prefabs/EventSystem.prefab.json");
        ASSERT_NE(events, nullptr);
        engine::Instantiate(events);

        // The summary's canvas, as the map has it.
        auto* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::RectTransform>();
        canvas->AddComponent<engine::ui::Canvas>();
        auto* scaler = canvas->AddComponent<engine::ui::CanvasScaler>();
        // The layout is made for 1920 by 1080 and the window is 320 by 180. Width and height both
        // give a scale of 1/6, so the match value does not change the result at this size.
        scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1920, 1080};
        scaler->matchWidthOrHeight = 0.5f;
        canvas->AddComponent<engine::ui::GraphicRaycaster>();
        auto* prefab = engine::AssetDatabase::LoadPrefab("prefabs/ui/ResearchScreen.prefab.json");
        ASSERT_NE(prefab, nullptr);
        screenObject_ = engine::Instantiate(prefab, canvas->transform());
        // Kept inactive so that a test can capture the canvas without it. The controller is
        // fetched from the object directly, which does not need it active.
        screenObject_->SetActive(false);
        screen_ = screenObject_->GetComponent<ResearchUIController>();
        ASSERT_NE(screen_, nullptr);
        Frames(3);
    }

    void TearDown() override {
        WorldFixture::TearDown();
        engine::SetContentRoot("");
    }

    // Checks first, then steps, up to 300 frames of 0.05 s or 15 s of game time, with one more
    // check after the last frame.
    bool FramesUntil(const std::function<bool()>& done, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame(0.05f);
        }
        return done();
    }
    // A left click at the middle of `target`, then past the buttons' shared cooldown.
    void Click(engine::Component* target) {
        window_test::ClickMiddleOf(*windows_, target, kResearchHeight, [this](int n) { Frames(n); });
        // Four frames of 0.05 s pass 0.2 s of game time, so a click that follows at once is not
        // swallowed.
        Frames(4, 0.05f);
    }
    // Steps three frames first so that a change made just before the call is in the captured
    // picture. A missing frame is recorded as a failure and gives an empty list, which callers
    // must check for.
    std::vector<engine::Color32> Pixels(const std::string& name) {
        Frames(3);
        auto frame = renderer_->lastFrame();
        EXPECT_TRUE(frame);
        if (!frame) return {};
        window_test::KeepFrame(*frame, name);
        return frame->GetPixels32();
    }

    engine::platform::WindowSystem* windows_ = nullptr;
    engine::gl::GlRenderer* renderer_ = nullptr;
    PlayerProgressSystem* progress_ = nullptr;
    engine::GameObject* screenObject_ = nullptr;
    ResearchUIController* screen_ = nullptr;
    std::optional<window_test::LeakCheckPause> leaks_;
    std::optional<testkit::DisplayEnvironment> env_;
};

TEST_F(ResearchWindowTest, TheScreenDrawsWhenShownAndNotWhenHidden) {
    // Taken before activation, so anything else in the window is in both pictures and cancels out.
    const auto hidden = Pixels("Research hidden");
    screenObject_->SetActive(true);
    const auto shown = Pixels("Research shown");
    // Equal sizes keep the shared index within both lists. Two missing frames would also be equal,
    // so the next check rules out empty ones.
    ASSERT_EQ(hidden.size(), shown.size());
    ASSERT_FALSE(shown.empty());
    size_t changed = 0;
    // A pixel counts once its three channel differences add up to more than 24: 8, 8 and 8 do not
    // count, 9, 8 and 8 do. In a 320 by 180 frame, more than 28800 of the 57600 pixels must
    // change.
    for (size_t i = 0; i < shown.size(); ++i)
        if (std::abs(shown[i].r - hidden[i].r) + std::abs(shown[i].g - hidden[i].g) + std::abs(shown[i].b - hidden[i].b) > 24)
            ++changed;
    // The screen covers the canvas: most of the frame changes, not a stray corner.
    EXPECT_GT(changed, shown.size() / 2) << changed << " of " << shown.size() << " pixels";
    // Compared with the translation of the key, not with fixed words, so the check holds in
    // whichever language is active.
    EXPECT_EQ(screen_->headerTxt->text(), KestrumGames::Localization::LocalizationUtilities::Translate("room_shipwide"))
        << "it opens on the ship-wide page";
}

TEST_F(ResearchWindowTest, ClicksOnAPageAndThePurchaseButtonChangeTheResearchRecord) {
    // Each case pairs the button to click with a reader for the value it should change. Readers
    // return int, so a flag going from 0 to 1 and a count going up by one pass the same check.
    struct Case {
        const char* what;
        std::function<engine::Component*(ResearchUIController&)> choice;
        std::function<int(const Orvane::Research::ResearchProgressData&)> record;
    } cases[] = {
        {"the first ship-wide upgrade", [](ResearchUIController& s) { return s.upgradeButOne.Get(); },
         [](const auto& d) { return int(d.shipWideHealthPurchased); }},
        {"the kitchen", [](ResearchUIController& s) { return s.kitchenRoomButton.Get(); },
         [](const auto& d) { return int(d.kitchenUnlocked); }},
        {"Mars", [](ResearchUIController& s) { return s.marsButton.Get(); },
         [](const auto& d) { return int(d.difficultyUnlockedCount); }},
    };
    screenObject_->SetActive(true);
    Frames(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read afresh for each case, because the cases share one progress record and earlier
        // purchases stay in it.
        const int before = c.record(progress_->GetResearchProgress());
        const int balance = progress_->GetPlayerResearch();
        Click(c.choice(*screen_));
        // Without the panel there is nothing to buy from, so a failure ends the whole test, later
        // cases included.
        ASSERT_TRUE(FramesUntil([&] { return screen_->unlockContainerBackground->gameObject()->activeInHierarchy(); }))
            << "no purchase panel";
        EXPECT_TRUE(screen_->unlockResearchButton->interactable()) << "affordable";
        // Read between the two clicks, so a purchase made by the choice itself is not credited to
        // the purchase button.
        EXPECT_EQ(c.record(progress_->GetResearchProgress()), before) << "choosing alone buys nothing";
        Click(screen_->purchaseResearchButton.Get());
        // Polled, since the record may change some frames after the click. It must reach exactly
        // one more than before, while the balance only has to fall, so prices can change without
        // touching this test.
        EXPECT_TRUE(FramesUntil([&] { return c.record(progress_->GetResearchProgress()) == before + 1; }));
        EXPECT_LT(progress_->GetPlayerResearch(), balance) << "paid for";
    }
}

} // namespace
