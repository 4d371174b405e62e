// The menu's account and keyboard pieces in a real window: a gamepad player types a
// nickname with the on-screen keyboard (A on the field opens it, the d-pad and A type with
// caps and backspace, Done closes it, and the name the field is left with is the game's),
// and a new player is asked to sign in by the first-launch modal.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/MainMenuUiController.h"
#include "game/frontend/OnScreenKeyboard.h"
#include "game/frontend/SplashScreens.h"
#include "game/session/PlayerProgress.h"
#include "game/session/SceneStateManager.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "vellora/VLManager.h"
#include "vellora/user/VelloraUserManager.h"
#include "tests/game/window/GameStart.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class AccountAndKeyboardWindow : public ::testing::Test {
protected:
    // A skip returns from here and keeps the test body from running. The leak pause and the
    // display environment are therefore created only after both requirements are met, and the
    // content root is set before a test opens the game.
    void SetUp() override {
        std::string why;
        display_ = window_test::SharedDisplay(why);
        if (!display_) GTEST_SKIP() << "No virtual display for window tests: " << why;
        const char* content = std::getenv("ORVANE_CONTENT_DIR");
        if (!content) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
        leaks_.emplace();
        env_.emplace(*display_);
        engine::SetContentRoot(content);
    }

    // Gives an empty string when there is no event system or nothing is selected, so a failed
    // check prints a name instead of dereferencing null.
    static std::string Selected() {
        auto* events = engine::ui::EventSystem::current();
        auto* go = events ? events->currentSelectedGameObject() : nullptr;
        return go ? go->name() : std::string();
    }

    const testkit::VirtualDisplay* display_ = nullptr;
    // Declared before env_ so that it is destroyed after it: the pause still holds while the
    // display environment is torn down.
    std::optional<window_test::LeakCheckPause> leaks_;
    std::optional<testkit::DisplayEnvironment> env_;
    testkit::TempFolder folder_;
};

TEST_F(AccountAndKeyboardWindow, AGamepadTypesANicknameWithTheOnScreenKeyboard) {
    window_test::GameStart game;
    std::string why;
    if (!game.Open(folder_.path().string(), engine::platform::CredentialStore::InMemory(), 640, 360, why))
        GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;
    // Being in the menu state is not enough: loading must also be over and the menu's controller
    // must exist before its objects are looked up. The wait gives up after 1500 frames.
    ASSERT_TRUE(game.FramesUntil(
        [] {
            auto* states = SceneStateManager::Instance();
            return states && states->CurrentState() == SceneStateManager::SceneStateType::Menu &&
                   !states->IsLoadingOrUnloading() && engine::FindObjectOfType<Orvane::Frontend::MainMenuUiController>();
        },
        1500));
    game.Frames(30);
    auto* keyboard = engine::FindObjectOfType<OnScreenKeyboard>(true);
    ASSERT_NE(keyboard, nullptr) << "the menu carries the keyboard overlay";
    auto* nickname = engine::GameObject::Find("MenuCanvas")->transform()->Find("MenuUI/Nickname")->gameObject()
                         ->GetComponent<engine::ui::InputField>();
    ASSERT_NE(nickname, nullptr);

    window_test::VirtualPad pad;
    // The pad shows up only while the game runs frames, so attaching is handed a way to step them,
    // up to 120, until its condition holds.
    ASSERT_TRUE(pad.Attach([&](const std::function<bool()>& done) { return game.FramesUntil(done, 120); }));
    const auto frames = game.Stepper();
    // Presses one after the other, each with the game's stepper, so that a count of 3 is three
    // separate moves. A count of 0 presses nothing.
    auto press = [&](SDL_GameControllerButton button, int times = 1) {
        for (int i = 0; i < times; ++i) pad.Press(button, frames);
    };
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(Selected(), "HostPrivate");
    // Going down and back up brings the selection to the field with the pad alone, and checks that
    // the two are neighbours.
    press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    ASSERT_EQ(Selected(), "Nickname");
    press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(game.FramesUntil([&] { return keyboard->isActive && Selected() == "Key q"; }, 120))
        << "the pad's A on the field opened the keyboard on its first key";
    if (auto frame = game.renderer().lastFrame()) window_test::KeepFrame(*frame, "On-screen keyboard");

    // Backspace clears the name the game made up, then caps, A, caps off, p, e.
    const size_t start = nickname->text().size();
    // Caps lies three rows below q, and Back eight keys to the right of Caps. The moves are
    // relative, so a change to the keyboard's layout means changing these counts; the checks on
    // the selected key show where a path went astray.
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 3);
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 8);
    ASSERT_EQ(Selected(), "Back");
    press(SDL_CONTROLLER_BUTTON_A, static_cast<int>(start));
    EXPECT_EQ(nickname->text(), "");
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 8);
    ASSERT_EQ(Selected(), "Caps");
    press(SDL_CONTROLLER_BUTTON_A);
    press(SDL_CONTROLLER_BUTTON_DPAD_UP, 2);
    ASSERT_EQ(Selected(), "Key a");
    // Caps changes the label but not the object's name, which is why the selection above is still
    // "Key a" while the text reads "A".
    EXPECT_EQ(OnScreenKeyboard::LabelOf(engine::GameObject::Find("Key a"))->text(), "A") << "caps shows capitals";
    press(SDL_CONTROLLER_BUTTON_A);
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 2);
    ASSERT_EQ(Selected(), "Caps");
    // Caps stays on until it is pressed again; without this the name would come out as "APE".
    press(SDL_CONTROLLER_BUTTON_A);
    press(SDL_CONTROLLER_BUTTON_DPAD_UP, 3);
    ASSERT_EQ(Selected(), "Key q");
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 9);
    ASSERT_EQ(Selected(), "Key p");
    press(SDL_CONTROLLER_BUTTON_A);
    // p is nine keys right of q, so seven to the left lands on the third key, e. The selection is
    // not checked here; the finished text shows whether it was right.
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 7);
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(nickname->text(), "Ape");

    // Done closes the keyboard and gives the field back; leaving it makes the name the game's.
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 3);
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 7);
    ASSERT_EQ(Selected(), "Done");
    press(SDL_CONTROLLER_BUTTON_A);
    // Both are awaited together, since the keyboard closing and the field getting the selection
    // back need not fall in the same frame.
    ASSERT_TRUE(game.FramesUntil([&] { return !keyboard->isActive && Selected() == "Nickname"; }, 120));
    game.Frames(20);
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(Selected(), "HostPrivate");
    ASSERT_NE(Orvane::Session::PlayerProgressSystem::Instance(), nullptr);
    EXPECT_EQ(Orvane::Session::PlayerProgressSystem::Instance()->GetPlayername(), "Ape");
    pad.Detach();
}

// A window run asks a new player to sign in: the first-launch modal shows on the menu with
// the approval page's code, the badge and the labels show what they name, and "Not now"
// closes the modal for good.
TEST_F(AccountAndKeyboardWindow, TheFirstLaunchModalAsksANewPlayerToSignInAndCanBeDismissedForGood) {
    window_test::GameStart game;
    std::string why;
    if (!game.Open(folder_.path().string(), engine::platform::CredentialStore::InMemory(), 640, 360, why))
        GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;
    Vellora::Common::VLManager::SetOpensFirstLaunchModal(true);
    // Filled in by the wait below, which captures it by reference, and used for the rest of the
    // test.
    engine::GameObject* modal = nullptr;
    ASSERT_TRUE(game.FramesUntil(
        [&] {
            modal = engine::GameObject::Find("FirstBootModal");
            auto* account = Vellora::Common::VelloraUserManager::Find();
            // The code can arrive later than the modal, so both are awaited. This also gives the
            // later text check its meaning, because an empty code would be found in any text.
            return modal && modal->activeInHierarchy() && account && !account->UserCode().empty();
        },
        1500))
        << "the modal opened on the menu once the account had a code";
    ASSERT_TRUE(game.FramesUntil([] { return !engine::FindObjectOfType<Orvane::Frontend::SplashScreenUiController>(true); }, 900))
        << "the splash went, leaving the modal over the menu";
    game.Frames(10);
    if (auto frame = game.renderer().lastFrame()) window_test::KeepFrame(*frame, "First-launch modal");
    auto* account = Vellora::Common::VelloraUserManager::Find();
    auto* code = modal->transform()->Find("DeviceCode")->gameObject()->GetComponent<engine::ui::TextComponent>();
    // Looks for the code inside the text, so the label may carry other words around it.
    EXPECT_NE(code->text().find(account->UserCode()), std::string::npos) << code->text();
    auto* menu = engine::GameObject::Find("MenuCanvas")->transform();
    // Paths are relative to MenuCanvas and must name an existing object with a text component, as
    // each step is used directly.
    auto label = [&](const char* path) { return menu->Find(path)->gameObject()->GetComponent<engine::ui::TextComponent>()->text(); };
    EXPECT_EQ(label("MenuUI/InfoLabels/Build"), engine::Application::version() + "_dev");
    // Compared with the stored preference instead of a fixed value, so the test does not depend on
    // which id this run has.
    EXPECT_EQ(label("MenuUI/InfoLabels/Device"), engine::PlayerPrefs::GetString("kZrtTelemetryPlayerId"));
    EXPECT_TRUE(menu->Find("MenuUI/AccountBadge/Container/LoggedOut")->gameObject()->activeSelf());

    int width = 0, height = 0;
    // Asked of SDL because the window can end up with another size than the 640 by 360 requested.
    SDL_GetWindowSize(game.windows().window().sdlWindow(), &width, &height);
    window_test::ClickMiddleOf(game.windows(), modal->transform()->Find("NoQr/NotNow"), height, game.Stepper());
    // Not now is expected to hide the modal and not destroy it: the condition keeps reading the
    // pointer found earlier.
    ASSERT_TRUE(game.FramesUntil([&] { return !modal->activeInHierarchy(); }, 300)) << "Not now closed the modal";
    ASSERT_NE(Orvane::Session::PlayerProgressSystem::Instance(), nullptr);
    // A hidden modal alone would not show that it stays away; this flag in the player's progress
    // is what records the choice.
    EXPECT_TRUE(Orvane::Session::PlayerProgressSystem::Instance()->GetHasDismissedFirstVelloraIdModal());
}

} // namespace
