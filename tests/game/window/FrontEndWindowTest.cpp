// The way in, in a real window: the game starts on its first scene, the splash gives way to
// the main menu, and a player's clicks and keys host a game and arrive in the lobby on the
// map; the join popup refuses what is no room code.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/AppearingLetters.h"
#include "game/frontend/JoinMissionPopup.h"
#include "game/frontend/LoadingScreenSelectorController.h"
#include "game/frontend/MainMenuUiController.h"
#include "game/frontend/SplashScreens.h"
#include "game/managers/GameSessionRunner.h"
#include "game/managers/SceneStateManager.h"
#include "game/player/PlayerController.h"
#include "tests/game/window/GameStart.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using State = SceneStateManager::SceneStateType;
constexpr int kWidth = 640, kHeight = 360;

engine::GameObject* Named(const char* path) {
    // "Root/Child/..." among the loaded scenes.
    std::string p = path;
    const auto slash = p.find('/');
    engine::GameObject* root = engine::GameObject::Find(p.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    auto* child = root->transform()->Find(p.substr(slash + 1));
    return child ? child->gameObject() : nullptr;
}

bool InMenu() {
    auto* states = SceneStateManager::Instance();
    return states && states->CurrentState() == State::Menu && !states->IsLoadingOrUnloading() &&
           engine::FindObjectOfType<Orvane::Frontend::MainMenuUiController>() != nullptr;
}

class FrontEndWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        display_ = window_test::SharedDisplay(why);
        if (!display_) GTEST_SKIP() << "No virtual display for window tests: " << why;
        content_ = std::getenv("ORVANE_CONTENT_DIR");
        if (!content_) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
        leaks_.emplace();
        env_.emplace(*display_);
        engine::SetContentRoot(content_);
    }

    // A start of the game on this test's folder; skips when no window opens.
    std::unique_ptr<window_test::GameStart> Start() {
        auto game = std::make_unique<window_test::GameStart>();
        std::string why;
        if (!game->Open(folder_.path().string(), credentials_, kWidth, kHeight, why)) return nullptr;
        return game;
    }

    // Clicks the middle of the named object's rect.
    void Click(window_test::GameStart& game, const char* path) {
        engine::GameObject* target = Named(path);
        ASSERT_NE(target, nullptr) << path;
        window_test::ClickMiddleOf(game.windows(), target->transform(), kHeight, game.Stepper());
    }

    const testkit::VirtualDisplay* display_ = nullptr;
    const char* content_ = nullptr;
    std::optional<window_test::LeakCheckPause> leaks_;
    std::optional<testkit::DisplayEnvironment> env_;
    testkit::TempFolder folder_;
    std::shared_ptr<engine::platform::CredentialStore> credentials_ = engine::platform::CredentialStore::InMemory();
};

TEST_F(FrontEndWindow, TheSplashGivesWayToTheMenuAndHostingArrivesInTheLobbyOnTheMap) {
    auto game = Start();
    if (!game) GTEST_SKIP() << "No OpenGL window on the virtual display";

    // The brand splash shows its lettering, then the menu comes up and the splash goes.
    bool lettering = false;
    ASSERT_TRUE(game->FramesUntil(
        [&] {
            auto* letters = engine::FindObjectOfType<Orvane::Frontend::AppearingLetters>();
            lettering = lettering || (letters && letters->lettersPlaying);
            return InMenu();
        },
        1200));
    EXPECT_TRUE(lettering) << "the brand splash played its letters";
    ASSERT_TRUE(game->FramesUntil([] { return !engine::FindObjectOfType<Orvane::Frontend::SplashScreenUiController>(true); }, 300))
        << "the splash removes itself once the menu is up";
    game->Frames(5);
    if (auto frame = game->renderer().lastFrame()) window_test::KeepFrame(*frame, "Main menu");

    // A code that is no room code is refused by the popup: it shakes and nothing is joined.
    Click(*game, "MenuCanvas/MenuUI/JoinByCode");
    auto* popup = engine::FindObjectOfType<Orvane::Frontend::PopupJoinMissionController>();
    ASSERT_NE(popup, nullptr) << "the join popup opened";
    Click(*game, "MenuCanvas/JoinPopup/JoinMission/CodeField");
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    typed.text.windowID = game->windowId();
    std::snprintf(typed.text.text, sizeof typed.text.text, "AB-1");
    window_test::PushEvent(typed);
    game->Frames(2);
    EXPECT_EQ(popup->inputField.Get()->text(), "AB-1");
    Click(*game, "MenuCanvas/JoinPopup/JoinMission/Join");
    EXPECT_EQ(popup->shakesStarted, 1);
    game->Frames(30);
    EXPECT_EQ(SceneStateManager::Instance()->CurrentState(), State::Menu) << "a bad code joins nothing";
    Click(*game, "MenuCanvas/JoinPopup/JoinMission/Close");
    game->Frames(20);

    // Hosting: the launch zoom, the launch look of the loading screen, then the lobby.
    Click(*game, "MenuCanvas/MenuUI/HostPrivate");
    bool launchLook = false;
    ASSERT_TRUE(game->FramesUntil(
        [&] {
            auto* launch = Named("LoadingScreen/Launch");
            launchLook = launchLook || (launch && launch->activeInHierarchy());
            return Player::PlayerController::Local() != nullptr;
        },
        3000))
        << "hosting reaches the map";
    EXPECT_TRUE(launchLook) << "the loading screen showed the launch pad";
    EXPECT_EQ(SceneStateManager::Instance()->CurrentState(), State::Game);
    EXPECT_TRUE(Orvane::GameSessionRunner::IsMasterClient());
    ASSERT_TRUE(game->FramesUntil(
        [] {
            auto* lobby = engine::GameObject::Find("LobbyScreen");
            auto* overlay = lobby ? lobby->transform()->Find("LobbyOverlay") : nullptr;
            return overlay && overlay->gameObject()->activeInHierarchy();
        },
        600))
        << "the lobby overlay shows";
    ASSERT_TRUE(game->FramesUntil(
        [] {
            auto* screen = Named("LoadingScreen");
            return screen && !screen->activeSelf() && !SceneStateManager::Instance()->IsLoadingOrUnloading();
        },
        900))
        << "the loading screen goes once the map is up";
    if (auto frame = game->renderer().lastFrame()) window_test::KeepFrame(*frame, "Hosted lobby");
}

} // namespace
