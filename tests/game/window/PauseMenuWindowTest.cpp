// The pause menu in a real window: the game hosts from its main menu into the lobby, Escape
// opens the pause menu over the ship with the crew list (the player's controls off, the
// cursor free), Escape closes it, the gamepad's start button opens it again, and a click on
// Leave takes the player back to the main menu.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/LoadingScreenSelectorController.h"
#include "game/frontend/MainMenuUiController.h"
#include "game/hud/PauseMenu.h"
#include "game/hud/PlayerItemUIController.h"
#include "game/hud/PlayerListUIController.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/SceneStateManager.h"
#include "game/uicommon/ViewUIController.h"
#include "tests/game/window/GameStart.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using State = SceneStateManager::SceneStateType;
// One pair of numbers serves the window, the screen resolution and the click helper, so a change
// of size here reaches all three.
constexpr int kPauseMenuWidth = 640, kPauseMenuHeight = 360;

// Both the start and the end of the test wait on this. The state alone is not enough: a load or
// unload may still be running, or the menu's controller may not exist yet. A null manager gives
// false, so it can be polled from the first frame.
bool PauseInMenu() {
    auto* states = SceneStateManager::Instance();
    return states && states->CurrentState() == State::Menu && !states->IsLoadingOrUnloading() &&
           engine::FindObjectOfType<Orvane::Frontend::MainMenuUiController>() != nullptr;
}

// Finds the root by name, then walks the path from its transform. A missing root or a missing step
// on the path both give null.
engine::GameObject* PauseNamed(const char* root, const char* path) {
    auto* r = engine::GameObject::Find(root);
    auto* t = r ? r->transform()->Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
}

KestrumGames::UI::Common::ViewUIController* PauseView() {
    auto* controller = engine::FindObjectOfType<Orvane::Hud::PauseMenuUiController>(true);
    return controller ? controller->GetComponent<KestrumGames::UI::Common::ViewUIController>() : nullptr;
}

// A view still in its showing transition does not count, so a wait on this ends with the menu
// fully open. False does not mean fully closed.
bool PauseShown() {
    auto* view = PauseView();
    return view && view->IsShown && !view->IsShowing;
}

// Missing input maps also read as false, so a false result means switched off only where the maps
// are known to exist; the check for true before the menu opens settles that.
bool PlayerControlsOn() {
    auto* maps = Orvane::Input::InputManager::Maps();
    return maps && maps->Player.enabled();
}

// One continuous session: each step starts from the state the step before it left, so the order
// matters and a failed ASSERT ends the run.
TEST(PauseMenuWindow, EscapeAndStartOpenTheMenuAndLeaveReturnsToTheMainMenu) {
    std::string why;
    const auto* display = window_test::SharedDisplay(why);
    if (!display) GTEST_SKIP() << "No virtual display for window tests: " << why;
    const char* content = std::getenv("ORVANE_CONTENT_DIR");
    if (!content) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    // Locals are destroyed in reverse order: the game closes first, then its folder, then the
    // display environment, and this pause ends last, so it spans the whole teardown.
    window_test::LeakCheckPause leaks;
    testkit::DisplayEnvironment env(*display);
    engine::SetContentRoot(content);
    testkit::TempFolder folder;
    window_test::GameStart game;
    if (!game.Open(folder.path().string(), engine::platform::CredentialStore::InMemory(), kPauseMenuWidth, kPauseMenuHeight, why))
        GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;
    const auto frames = game.Stepper();
    ASSERT_TRUE(game.FramesUntil(PauseInMenu, 1500));
    engine::render::Screen::SetResolution(kPauseMenuWidth, kPauseMenuHeight, engine::render::Screen::fullScreenMode());
    game.Frames(30);

    // Hosting from the menu, into the lobby.
    auto* host = PauseNamed("MenuCanvas", "MenuUI/HostPrivate");
    ASSERT_NE(host, nullptr);
    window_test::ClickMiddleOf(game.windows(), host->transform(), kPauseMenuHeight, frames);
    ASSERT_TRUE(game.FramesUntil([] { return Player::PlayerController::Local() != nullptr; }, 3000)) << "hosting reaches the map";
    // The local player can exist while the loading screen is still up, so this second wait is
    // needed before any key is pressed. The search must also return inactive objects, because the
    // condition holds only for a screen that is found and switched off.
    ASSERT_TRUE(game.FramesUntil(
        [] {
            auto* screen = engine::FindObjectOfType<Orvane::Frontend::LoadingScreenSelectorController>(true);
            return screen && !screen->gameObject()->activeSelf() && !SceneStateManager::Instance()->IsLoadingOrUnloading();
        },
        900));
    game.Frames(30);
    ASSERT_NE(PauseView(), nullptr) << "the map's HUD holds the pause menu";
    ASSERT_FALSE(PauseShown());
    ASSERT_TRUE(PlayerControlsOn());
    auto before = game.renderer().lastFrame();
    ASSERT_TRUE(before);
    // The closed-menu pixels are taken now, as the baseline for the comparison once the menu is
    // open.
    const auto a = before->GetPixels32();
    window_test::KeepFrame(*before, "Lobby before the pause menu");

    // Escape opens it: the crew list names this player, the controls are off, the cursor free.
    window_test::PressKey(game.windowId(), SDL_SCANCODE_ESCAPE, frames);
    ASSERT_TRUE(game.FramesUntil(PauseShown, 300)) << "Escape opens the pause menu";
    EXPECT_FALSE(PlayerControlsOn()) << "the player's controls are off behind the menu";
    auto* cursor = Orvane::Input::CursorManager::Instance();
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->IsLayerActive(Orvane::Input::CursorStateLayer::PauseMenu));
    auto* list = engine::FindObjectOfType<Orvane::Hud::PlayerListUIController>();
    ASSERT_NE(list, nullptr);
    // Waiting for exactly one entry also makes the index 0 below valid.
    ASSERT_TRUE(game.FramesUntil([&] { return list->playerItems.size() == 1; }, 120));
    EXPECT_EQ(list->playerItems[0]->playerNameText->text(), PlayerNetworkData::Local()->Nickname.Get().Value());
    game.Frames(3);
    auto open = game.renderer().lastFrame();
    ASSERT_TRUE(open);
    window_test::KeepFrame(*open, "Pause menu in the lobby");
    // Drawn: the panel's area of the frame changed.
    const auto b = open->GetPixels32();
    // The loop below reads both frames with one index, so their sizes must match.
    ASSERT_EQ(a.size(), b.size());
    // This pointer is used again for the click at the end, after the menu has been closed and
    // reopened.
    auto* leave = PauseNamed("Hud", "PauseMenu/PauseMenu/PauseViews/Pause/Panel/Leave");
    ASSERT_NE(leave, nullptr);
    EXPECT_TRUE(leave->activeInHierarchy());
    size_t changed = 0;
    // The channel differences are summed: 8, 8 and 8 give 24 and are not counted, while 9, 8 and 8
    // give 25 and are. In a 640 by 360 frame, 230400 pixels, more than 23040 must change, so small
    // movements in the scene do not pass for a menu.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 24) ++changed;
    EXPECT_GT(changed, a.size() / 10) << changed << " of " << a.size() << " pixels";
    EXPECT_TRUE(PauseNamed("Hud", "PauseMenu/PauseMenu/PauseViews/Pause/Panel/Respawn")->activeSelf())
        << "respawn is offered in the lobby";

    // Escape again closes it and gives the controls back.
    window_test::PressKey(game.windowId(), SDL_SCANCODE_ESCAPE, frames);
    // Waits for the view to be hidden, not merely for PauseShown to turn false, which can happen
    // during a transition.
    ASSERT_TRUE(game.FramesUntil([] { return PauseView()->IsHidden(); }, 300)) << "Escape closes the pause menu";
    EXPECT_TRUE(PlayerControlsOn());
    EXPECT_FALSE(cursor->IsLayerActive(Orvane::Input::CursorStateLayer::PauseMenu));

    // The gamepad's start button opens it too.
    window_test::VirtualPad pad;
    // The pad gets a way to run game frames while it waits for its own condition, at most 120 of
    // them per wait.
    ASSERT_TRUE(pad.Attach([&](const std::function<bool()>& done) { return game.FramesUntil(done, 120); }))
        << "no virtual gamepad: " << SDL_GetError();
    game.Frames(10);
    pad.Press(SDL_CONTROLLER_BUTTON_START, frames);
    ASSERT_TRUE(game.FramesUntil(PauseShown, 300)) << "start opens the pause menu";
    pad.Detach();
    game.Frames(10);

    // A click on Leave: back in the main menu.
    window_test::ClickMiddleOf(game.windows(), leave->transform(), kPauseMenuHeight, frames);
    ASSERT_TRUE(game.FramesUntil(PauseInMenu, 1800)) << "leaving returns to the main menu";
    EXPECT_EQ(Player::PlayerController::Local(), nullptr);
    game.Frames(10);
    // The last picture is only kept for viewing; having no frame here does not fail the test.
    if (auto frame = game.renderer().lastFrame()) window_test::KeepFrame(*frame, "Main menu after leaving");
}

} // namespace
