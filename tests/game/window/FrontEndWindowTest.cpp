// The way in, in a real window: the game starts on its first scene, the splash gives way to
// the main menu, and a player's clicks and keys host a game and arrive in the lobby on the
// map; the join popup refuses what is no room code. The menu's flourishes: stars behind it,
// buttons that light up under the pointer, the quality preset and the devices panel.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextComponent.h"
#include "engine/ui/Image.h"
#include "game/frontend/AppearingLetters.h"
#include "game/frontend/ButtonLooks.h"
#include "game/frontend/StarsVfxController.h"
#include "game/frontend/JoinMissionPopup.h"
#include "game/frontend/LoadingScreenSelectorController.h"
#include "game/frontend/MainMenuUiController.h"
#include "game/frontend/SplashScreens.h"
#include "game/session/GameSessionRunner.h"
#include "game/session/SceneStateManager.h"
#include "game/player/PlayerController.h"
#include "game/tutorial/TutorialStateManager.h"
#include "framework/localization/LocalizationUtilities.h"
#include "tests/game/window/GameStart.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using State = SceneStateManager::SceneStateType;
// Start opens every game window at this size, and KeepWindowSmall asks for the same size again
// once the menu is up.
constexpr int kFrontEndWidth = 640, kFrontEndHeight = 360;
constexpr const char* kGraphics = "MenuCanvas/SettingsPopup/Settings/Pages/GraphicsPage";

// Splits the path at its first slash: "MenuCanvas/MenuUI/Settings" finds the object "MenuCanvas"
// and then looks up "MenuUI/Settings" below its transform. Answers null when either step finds
// nothing, so predicates can poll it while scenes are still loading.
engine::GameObject* Named(const char* path) {
    // "Root/Child/..." among the loaded scenes.
    std::string p = path;
    const auto slash = p.find('/');
    engine::GameObject* root = engine::GameObject::Find(p.substr(0, slash));
    // Without a slash, substr(0, npos) is the whole string, so the root itself is the answer.
    if (!root || slash == std::string::npos) return root;
    auto* child = root->transform()->Find(p.substr(slash + 1));
    return child ? child->gameObject() : nullptr;
}

// The first start sizes the window to the display's largest resolution; the tests draw in a
// small one so that software drawing stays quick.
void KeepWindowSmall(window_test::GameStart& game) {
    // The full screen mode in force is handed back unchanged, so only the size is set. The frames
    // after it let the change go through before a test measures the window for its clicks.
    engine::render::Screen::SetResolution(kFrontEndWidth, kFrontEndHeight, engine::render::Screen::fullScreenMode());
    game.Frames(3);
}

// Polled from the very first frame on, when there may be no state manager yet. The state alone is
// not enough: loading must also be over and the menu's controller present, or the first click
// could come before its button.
bool InMenu() {
    auto* states = SceneStateManager::Instance();
    return states && states->CurrentState() == State::Menu && !states->IsLoadingOrUnloading() &&
           engine::FindObjectOfType<Orvane::Frontend::MainMenuUiController>() != nullptr;
}

// Every start within one test shares this fixture's folder and credential store. That is what lets
// a second Start() stand for the same player starting the game again.
class FrontEndWindow : public ::testing::Test {
protected:
    // A skip raised in SetUp also keeps the test's body from running, so the bodies can rely on
    // the display and the content folder being there.
    void SetUp() override {
        std::string why;
        display_ = window_test::SharedDisplay(why);
        if (!display_) GTEST_SKIP() << "No virtual display for window tests: " << why;
        content_ = std::getenv("ORVANE_CONTENT_DIR");
        if (!content_) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
        // The pause begins before the display environment and, as members are destroyed in reverse
        // order of declaration, ends after the environment, the folder and the credentials are
        // gone.
        leaks_.emplace();
        env_.emplace(*display_);
        engine::SetContentRoot(content_);
    }

    // A start of the game on this test's folder; skips when no window opens.
    std::unique_ptr<window_test::GameStart> Start() {
        auto game = std::make_unique<window_test::GameStart>();
        std::string why;
        // A failed Open answers null and the half-built game is destroyed here. The caller decides
        // what that means: a first start skips the test, the second start of the settings test
        // asserts.
        if (!game->Open(folder_.path().string(), credentials_, kFrontEndWidth, kFrontEndHeight, why)) return nullptr;
        return game;
    }

    // Clicks the middle of the named object's rect.
    void Click(window_test::GameStart& game, const char* path) {
        // A fatal assertion in a helper returns from the helper only; the test that called Click
        // goes on with its next line. The path in the message tells which click failed.
        engine::GameObject* target = Named(path);
        ASSERT_NE(target, nullptr) << path;
        ASSERT_TRUE(target->activeInHierarchy()) << path;
        int width = 0, height = 0;
        // Asked of SDL at each click, since the window's height changes during a test:
        // KeepWindowSmall resizes it and the window mode option makes it full screen.
        SDL_GetWindowSize(game.windows().window().sdlWindow(), &width, &height);
        window_test::ClickMiddleOf(game.windows(), target->transform(), height, game.Stepper());
    }

    // Picks an option of the named dropdown as a player does: opens its list and clicks the item.
    void Pick(window_test::GameStart& game, const std::string& dropdown, int index) {
        Click(game, dropdown.c_str());
        // The open list hangs below the dropdown itself under this name, so finding it proves that
        // the click opened it.
        engine::GameObject* list = Named((dropdown + "/Dropdown List").c_str());
        ASSERT_NE(list, nullptr) << "the list of " << dropdown << " opened";
        auto* content = list->transform()->Find("Viewport")->Find("Content");
        // The index counts from zero, so picking option 1 needs at least two children under
        // Content.
        ASSERT_GT(content->childCount(), index);
        engine::GameObject* item = content->GetChild(index)->gameObject();
        int width = 0, height = 0;
        SDL_GetWindowSize(game.windows().window().sdlWindow(), &width, &height);
        window_test::ClickMiddleOf(game.windows(), item->transform(), height, game.Stepper());
        // Gives the choice time to be applied before the caller checks its effect.
        game.Frames(5);
    }

    const testkit::VirtualDisplay* display_ = nullptr;
    const char* content_ = nullptr;
    std::optional<window_test::LeakCheckPause> leaks_;
    std::optional<testkit::DisplayEnvironment> env_;
    // Holds the data and the preferences of each start. It outlives the games, which are locals of
    // the test bodies.
    testkit::TempFolder folder_;
    std::shared_ptr<engine::platform::CredentialStore> credentials_ = engine::platform::CredentialStore::InMemory();
};

TEST_F(FrontEndWindow, TheSplashGivesWayToTheMenuAndHostingArrivesInTheLobbyOnTheMap) {
    auto game = Start();
    if (!game) GTEST_SKIP() << "No OpenGL window on the virtual display";
    game->Frames(1);

    // The brand splash shows its lettering, then the menu comes up and the splash goes.
    bool lettering = false;
    // The condition runs before each step, so it also serves as an observer of every frame on the
    // way to the menu. The bound of 1200 frames is 40 seconds of game time at 30 steps a second.
    ASSERT_TRUE(game->FramesUntil(
        [&] {
            auto* letters = engine::FindObjectOfType<Orvane::Frontend::AppearingLetters>();
            // Latched, because the letters play for only part of the wait; by the time the menu is
            // up there may be nothing left to see.
            lettering = lettering || (letters && letters->lettersPlaying);
            return InMenu();
        },
        1200));
    EXPECT_TRUE(lettering) << "the brand splash played its letters";
    KeepWindowSmall(*game);
    // The argument true makes the search count inactive objects as well, so a splash that was
    // merely hidden would not pass: it has to be destroyed.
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
    // The text is sent as one finished input event instead of single key presses. The window's id
    // goes with it, as it would in an event from SDL itself.
    typed.type = SDL_TEXTINPUT;
    typed.text.windowID = game->windowId();
    std::snprintf(typed.text.text, sizeof typed.text.text, "AB-1");
    window_test::PushEvent(typed);
    game->Frames(2);
    // Proves that the text reached the field, so that the refusal below is about this code and not
    // about an empty field.
    EXPECT_EQ(popup->inputField.Get()->text(), "AB-1");
    Click(*game, "MenuCanvas/JoinPopup/JoinMission/Join");
    // Exactly one shake for one press of Join.
    EXPECT_EQ(popup->shakesStarted, 1);
    // One second of game time, so that a join wrongly begun would have a chance to change the
    // state before it is checked.
    game->Frames(30);
    EXPECT_EQ(SceneStateManager::Instance()->CurrentState(), State::Menu) << "a bad code joins nothing";
    Click(*game, "MenuCanvas/JoinPopup/JoinMission/Close");
    // Lets the popup go away before the next click is aimed at the menu behind it.
    game->Frames(20);

    // Hosting: the launch zoom, the launch look of the loading screen, then the lobby.
    Click(*game, "MenuCanvas/MenuUI/HostPrivate");
    bool launchLook = false;
    ASSERT_TRUE(game->FramesUntil(
        [&] {
            auto* launch = Named("LoadingScreen/Launch");
            // Latched like the lettering above: the launch look belongs to the way there and is
            // looked for in each frame until the local player exists.
            launchLook = launchLook || (launch && launch->activeInHierarchy());
            // The local player's controller is the sign of arrival; the scene state is checked
            // separately afterwards. The bound of 3000 frames is 100 seconds of game time.
            return ::Player::PlayerController::Local() != nullptr;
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
            // The overlay must be visible through all its parents, not only switched on itself.
            return overlay && overlay->gameObject()->activeInHierarchy();
        },
        600))
        << "the lobby overlay shows";
    ASSERT_TRUE(game->FramesUntil(
        [] {
            // This screen is switched off and not destroyed, so the search has to include inactive
            // objects. A missing screen does not count as gone: the condition stays false until
            // the object is found inactive and loading is over.
            auto* screen = engine::FindObjectOfType<Orvane::Frontend::LoadingScreenSelectorController>(true);
            return screen && !screen->gameObject()->activeSelf() && !SceneStateManager::Instance()->IsLoadingOrUnloading();
        },
        900))
        << "the loading screen goes once the map is up";
    if (auto frame = game->renderer().lastFrame()) window_test::KeepFrame(*frame, "Hosted lobby");
}

TEST_F(FrontEndWindow, TheMenusTutorialEntryStartsTheTutorialWithItsLinesOnScreen) {
    auto game = Start();
    if (!game) GTEST_SKIP() << "No OpenGL window on the virtual display";
    ASSERT_TRUE(game->FramesUntil(InMenu, 1200));
    KeepWindowSmall(*game);
    game->Frames(5);

    // The player clicks the tutorial entry: the tutorial's own room opens on the ship's map
    // and its first lines come up on screen, in the player's language.
    Click(*game, "MenuCanvas/MenuUI/Tutorial");
    // Answers Init while there is no tutorial manager, which makes it fit for polling from the
    // click through the loading of the map.
    auto state = [] {
        auto* tutorial = Orvane::Tutorial::TutorialStateManager::Instance();
        return tutorial ? tutorial->CurrentState() : Orvane::Tutorial::TutorialState::Init;
    };
    ASSERT_TRUE(game->FramesUntil([&] { return state() == Orvane::Tutorial::TutorialState::DrVegaIntro; }, 3000))
        << "the tutorial did not start";
    // rfind with position 0 can match at the very start only, so this is a prefix test: "TUT0AB"
    // passes, while "XTUT0" gives npos and fails.
    EXPECT_TRUE(Orvane::GameSessionRunner::Instance() &&
                Orvane::GameSessionRunner::Instance()->RoomCodeInUse().rfind("TUT0", 0) == 0);
    // The expected text comes from the translation table by its key, so the test does not depend
    // on the language in use.
    const std::string line =
        KestrumGames::Localization::LocalizationUtilities::Translate("tutorial_vega_intro_1");
    auto shown = [] {
        auto* text = Named("Tutorial/TutorialSubtitles/SubtitleDisplay/Text");
        auto* label = text ? text->GetComponent<engine::ui::TextComponent>() : nullptr;
        return label ? label->text() : std::string();
    };
    // shown() answers an empty string while there is no label. Without the check on line, an empty
    // translation would equal that and pass before any subtitle came up.
    ASSERT_TRUE(game->FramesUntil([&] { return !line.empty() && shown() == line; }, 600))
        << "the subtitle shows \"" << shown() << "\"";
    if (auto frame = game->renderer().lastFrame()) window_test::KeepFrame(*frame, "Tutorial");
}

TEST_F(FrontEndWindow, ASettingChangedInTheMenuIsAppliedSavedAndFoundOnTheNextStart) {
    {
        // The inner block ends this first game before the second one starts. Its destructor writes
        // the preferences to the folder, which is where the second start finds them.
        auto game = Start();
        if (!game) GTEST_SKIP() << "No OpenGL window on the virtual display";
        ASSERT_TRUE(game->FramesUntil(InMenu, 1500));
        KeepWindowSmall(*game);
        game->Frames(60);
        // A precondition: were vsync off already, picking option 0 below would prove nothing.
        ASSERT_EQ(engine::render::QualitySettings::vSyncCount(), 1) << "vsync is on by default";
        Click(*game, "MenuCanvas/MenuUI/Settings");
        game->Frames(10);
        if (auto frame = game->renderer().lastFrame()) window_test::KeepFrame(*frame, "Settings controls");
        Click(*game, "MenuCanvas/SettingsPopup/Settings/Tabs/TabGraphics");
        game->Frames(10);
        ASSERT_TRUE(Named(kGraphics)->activeInHierarchy()) << "the graphics tab shows its page";
        // Option 0 of this dropdown stands for a sync count of 0, and the value read back at the
        // end of the test is the same index.
        Pick(*game, std::string(kGraphics) + "/VSync/Dropdown", 0);
        EXPECT_EQ(engine::render::QualitySettings::vSyncCount(), 0) << "applied at once";
        Pick(*game, std::string(kGraphics) + "/WindowMode/Dropdown", 1);
        // The flag is read from the SDL window, not from the game's settings, and is polled
        // because the switch may take some frames. SDL's constant holds more than one bit, so a
        // nonzero result means that at least one full screen bit is set.
        ASSERT_TRUE(game->FramesUntil(
            [&] { return (SDL_GetWindowFlags(game->windows().window().sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }, 120))
            << "the window went full screen";
        if (auto frame = game->renderer().lastFrame()) window_test::KeepFrame(*frame, "Graphics settings");
        Click(*game, "MenuCanvas/SettingsPopup/Settings/Close");
        game->Frames(20);
    }
    // The game started again on the same folder finds the choices and applies them.
    auto again = Start();
    // An assertion and not a skip: the first start has already shown that a window can be opened
    // here.
    ASSERT_NE(again, nullptr);
    // KeepWindowSmall is not called after this start, so the window flags read below are those the
    // start itself brought about.
    ASSERT_TRUE(again->FramesUntil(InMenu, 1500));
    again->Frames(10);
    EXPECT_EQ(engine::render::QualitySettings::vSyncCount(), 0);
    EXPECT_NE(SDL_GetWindowFlags(again->windows().window().sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    Click(*again, "MenuCanvas/MenuUI/Settings");
    Click(*again, "MenuCanvas/SettingsPopup/Settings/Tabs/TabGraphics");
    again->Frames(10);
    // The engine's value was checked above; this checks that the settings page reads the same
    // stored choice when it is built again.
    auto* vsync = Named((std::string(kGraphics) + "/VSync/Dropdown").c_str())->GetComponent<engine::ui::Dropdown>();
    EXPECT_EQ(vsync->value(), 0) << "the screen shows the stored choice";
}

TEST_F(FrontEndWindow, TheMenuIsWorkedByKeyboardAndGamepad) {
    auto game = Start();
    if (!game) GTEST_SKIP() << "No OpenGL window on the virtual display";
    ASSERT_TRUE(game->FramesUntil(InMenu, 1500));
    KeepWindowSmall(*game);
    game->Frames(30);
    // The name of the selected object, or an empty string when nothing is selected or there is no
    // event system.
    auto selected = [] {
        auto* events = engine::ui::EventSystem::current();
        auto* go = events ? events->currentSelectedGameObject() : nullptr;
        return go ? go->name() : std::string();
    };
    const auto frames = game->Stepper();

    // The first arrow press selects the first way in; the next ones move down the list.
    window_test::PressKey(game->windowId(), SDL_SCANCODE_DOWN, frames);
    EXPECT_EQ(selected(), "HostPrivate");
    // Two more presses lead from HostPrivate to JoinByCode, so one entry lies between them. A
    // change to the menu's order or navigation shows up here.
    window_test::PressKey(game->windowId(), SDL_SCANCODE_DOWN, frames);
    window_test::PressKey(game->windowId(), SDL_SCANCODE_DOWN, frames);
    ASSERT_EQ(selected(), "JoinByCode");
    window_test::PressKey(game->windowId(), SDL_SCANCODE_RETURN, frames);
    game->Frames(20);
    ASSERT_NE(Named("MenuCanvas/JoinPopup/JoinMission"), nullptr) << "Enter opened the join popup";
    Click(*game, "MenuCanvas/JoinPopup/JoinMission/Close");
    game->Frames(20);

    // A gamepad moves on to the settings and opens them.
    window_test::VirtualPad pad;
    // The pad brings its own condition for being attached, and this callback steps the game until
    // it holds, at most 120 frames or four seconds of game time.
    ASSERT_TRUE(pad.Attach([&](const std::function<bool()>& done) { return game->FramesUntil(done, 120); }));
    // Sets a known starting point, since the popup was opened by key and closed by mouse. From
    // Tutorial, down leads to Quit and left from there to Settings.
    engine::ui::EventSystem::current()->SetSelectedGameObject(Named("MenuCanvas/MenuUI/Tutorial"));
    pad.Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, frames);
    ASSERT_EQ(selected(), "Quit");
    pad.Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, frames);
    ASSERT_EQ(selected(), "Settings");
    pad.Press(SDL_CONTROLLER_BUTTON_A, frames);
    game->Frames(20);
    auto* settings = Named("MenuCanvas/SettingsPopup/Settings");
    EXPECT_TRUE(settings && settings->activeInHierarchy()) << "the pad's A opened the settings";
    // Unplugged while the game still exists.
    pad.Detach();
}

TEST_F(FrontEndWindow, TheMenusFlourishesAnswerThePointerAndTheQualityPresetTakesEffect) {
    auto game = Start();
    if (!game) GTEST_SKIP() << "No OpenGL window on the virtual display";
    ASSERT_TRUE(game->FramesUntil(InMenu, 1500));
    KeepWindowSmall(*game);
    game->Frames(30);
    auto* stars = engine::FindObjectOfType<Orvane::Frontend::StarsVfxController>();
    ASSERT_NE(stars, nullptr);
    // Counted from the start of the scene, so the frames stepped so far must have popped at least
    // one star.
    EXPECT_GT(stars->StarsPopped(), 0) << "stars sparkle behind the menu";

    // The pointer over a button gives it its lit look; leaving it puts the plain one back.
    int width = 0, height = 0;
    SDL_GetWindowSize(game->windows().window().sdlWindow(), &width, &height);
    auto* settingsButton = Named("MenuCanvas/MenuUI/Settings");
    auto* looks = settingsButton->GetComponent<Orvane::Frontend::MenuButtonVisualsController>();
    ASSERT_NE(looks, nullptr);
    // Sends a bare motion event with no button, then steps three frames so the hover can take
    // effect. Coordinates are SDL's, counted from the window's top left corner.
    auto moveTo = [&](SDL_Point at) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = game->windowId();
        move.motion.x = at.x;
        move.motion.y = at.y;
        window_test::PushEvent(move);
        game->Frames(3);
    };
    moveTo(window_test::MiddleOf(settingsButton->transform(), height));
    // Compared with the controller's own colour fields and not with fixed numbers, so restyling
    // the button does not break the test.
    EXPECT_EQ(looks->frameBackgroundImage.Get()->color(), looks->frameNegativeColor);
    EXPECT_GT(settingsButton->transform()->localScale().x, 1) << "and grows a little";
    // A point in the window's top left corner, off the button.
    moveTo({4, 4});
    EXPECT_EQ(looks->frameBackgroundImage.Get()->color(), looks->frameColor);
    if (auto frame = game->renderer().lastFrame()) window_test::KeepFrame(*frame, "Menu with stars");

    // The quality preset of the graphics page switches the engine's level at once.
    Click(*game, "MenuCanvas/MenuUI/Settings");
    game->Frames(10);
    Click(*game, "MenuCanvas/SettingsPopup/Settings/Tabs/TabGraphics");
    game->Frames(10);
    const std::string preset = std::string(kGraphics) + "/Preset/Dropdown";
    auto* presetDropdown = Named(preset.c_str())->GetComponent<engine::ui::Dropdown>();
    ASSERT_NE(presetDropdown, nullptr);
    const int before = engine::render::QualitySettings::GetQualityLevel();
    // Also shows that the dropdown's index and the engine's level number are the same thing, which
    // the pick below relies on.
    EXPECT_EQ(presetDropdown->value(), before) << "the preset shows the level in force";
    // Always a level other than the current one, so the pick is a real change: from 0 it goes to
    // 1, from 2 it goes to 0.
    const int wanted = before == 0 ? 1 : 0;
    Pick(*game, preset, wanted);
    EXPECT_EQ(engine::render::QualitySettings::GetQualityLevel(), wanted);
    auto* connected = Named((std::string(kGraphics) + "/Devices/Connected").c_str())->GetComponent<engine::ui::TextComponent>();
    EXPECT_NE(connected->text().find("Mouse"), std::string::npos) << "the devices panel lists the mouse: " << connected->text();
    if (auto frame = game->renderer().lastFrame()) window_test::KeepFrame(*frame, "Quality preset");

    // The note under the menu follows the mouse inversion once the settings close.
    Click(*game, "MenuCanvas/SettingsPopup/Settings/Tabs/TabControls");
    game->Frames(10);
    Pick(*game, "MenuCanvas/SettingsPopup/Settings/Pages/ControlsPage/MouseInvertY/Dropdown", 1);
    Click(*game, "MenuCanvas/SettingsPopup/Settings/Close");
    // activeSelf reads the note's own switch, whatever its parents do. It is polled because the
    // note changes only after the settings have closed.
    ASSERT_TRUE(game->FramesUntil([] { return Named("MenuCanvas/MenuUI/LookInvertedNote/Note")->activeSelf(); }, 60))
        << "the note shows while the inversion is stored";
}

} // namespace
