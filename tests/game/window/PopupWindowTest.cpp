// The game's popup in a real window on a virtual X display: SDL mouse, keyboard and gamepad
// events, made the way a person's devices make them, press its buttons, move the focus
// between them and close it. The event system comes from the prefab the main scene uses.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/WindowSystem.h"
#include "engine/gl/GlRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/setup/GameSetup.h"
#include "game/uicommon/UIPopupManager.h"
#include "game/uicommon/ViewGroupManager.h"
#include "framework/tweens/TweenManager.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/WorldFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace {

using Orvane::UICommon::UIPopupController;
using KestrumGames::UI::Common::UIPopupManager;

// Shows the game's popups in a real window and checks that device input answers them. The fixture
// builds a window, the input and view managers, the tween runner and two prefabs in the test
// world. Each test then queues a popup, waits for it to finish showing, sends input and waits for
// it to close. The input helpers receive a callback that steps the world, so events and frames
// interleave. Results are read from callback counters and from the event system's current
// selection.
constexpr int kPopupWidth = 320, kPopupHeight = 180;

class PopupWindowTest : public testkit::WorldFixture {
public:
    // GoogleTest still calls TearDown after a skip or a failed assertion here, so TearDown can run
    // with no window, renderer or prefabs in place.
    void SetUp() override {
        std::string why;
        const auto* display = window_test::SharedDisplay(why);
        if (!display) GTEST_SKIP() << "No virtual display for window tests: " << why;
        const char* content = std::getenv("ORVANE_CONTENT_DIR");
        if (!content) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
        // Built only once a display and a content folder are known, so a skipped run leaves both
        // optionals empty.
        leaks_.emplace();
        env_.emplace(*display);
        engine::SetContentRoot(content);
        // Preferences and credentials go to memory, so a run neither reads nor changes what is
        // stored on the machine.
        engine::PlayerPrefs::UseInMemoryStore();
        engine::platform::Credentials::SetStore(engine::platform::CredentialStore::InMemory());
        Orvane::Setup::RegisterGameTypes();
        Orvane::Setup::SetUpGameWorld(world);
        engine::platform::WindowOptions options;
        options.width = kPopupWidth;
        options.height = kPopupHeight;
        options.resizable = false;
        options.openGL = true;
        windows_ = engine::platform::WindowSystem::Install(world, options, why);
        if (!windows_) GTEST_SKIP() << "No window on the virtual display: " << why;
        // Drawing is optional for these tests. Without a renderer the pointer stays null, the
        // input checks still run, and KeepFrame simply saves nothing.
        renderer_ = engine::gl::GlRenderer::Install(*windows_, why);
        if (renderer_) renderer_->SetCaptureFrames(true);

        engine::GameObject::Create("InputManager")->AddComponent<Orvane::Input::InputManager>();
        engine::GameObject::Create("CursorManager")->AddComponent<Orvane::Input::CursorManager>();
        engine::GameObject::Create("ViewGroupManager")->AddComponent<Orvane::UICommon::ViewGroupManager>();
        // The game makes it after its first scene; the popup's animations run on it.
        engine::GameObject::Create("Tweens")->AddComponent<KestrumGames::Tweens::TweenManager>();
        for (const char* path : {"prefabs/Overlays.prefab.json", "prefabs/EventSystem.prefab.json"}) {
            auto* prefab = engine::AssetDatabase::LoadPrefab(path);
            ASSERT_NE(prefab, nullptr) << path;
            engine::Instantiate(prefab);
        }
        Frames(3);
        ASSERT_NE(engine::ui::EventSystem::current(), nullptr) << "the prefab brings the event system";
        ASSERT_NE(UIPopupManager::Inst(), nullptr);
    }

    void TearDown() override {
        // The queue is reached through the class, not through an object of this world, so popups
        // left by a test that stopped early are dropped before the next one.
        UIPopupManager::PopupQueue().clear();
        pad_.Detach();
        WorldFixture::TearDown();
        engine::SetContentRoot("");
    }

    // The helpers are public: the tests' tables of cases call them.
    // Frames until `done`, at most a generous number (a guard, not a timing).
    bool FramesUntil(const std::function<bool()>& done, int limit = 300) {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // default limit allows 300 frames of 0.05 s, which is 15 s of game time.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame(0.05f);
        }
        // The loop ends on a frame, so this last check catches a condition that the final frame
        // made true.
        return done();
    }

    // Gives null without a manager or a popup, and also while the popup is still animating in, so
    // a non-null result is ready for input.
    UIPopupController* Shown() {
        auto* manager = UIPopupManager::Inst();
        auto* popup = manager ? manager->currentlyShownPopup.Get() : nullptr;
        return popup && popup->IsShown && !popup->IsShowing ? popup : nullptr;
    }
    // A function that returns a value cannot use ASSERT, so a timeout is recorded and null comes
    // back. Callers must assert on the result before using it.
    UIPopupController* WaitShown() {
        EXPECT_TRUE(FramesUntil([&] { return Shown() != nullptr; })) << "the popup never finished showing";
        Frames(2); // its view takes the focus once shown
        return Shown();
    }
    // Relies on the manager that SetUp asserted. Returns false if a popup is still showing at the
    // frame limit.
    bool WaitClosed() {
        return FramesUntil([&] { return !UIPopupManager::Inst()->IsAPopupShowing(); });
    }
    // Null means either no event system or nothing selected.
    engine::GameObject* Selected() {
        auto* events = engine::ui::EventSystem::current();
        return events ? events->currentSelectedGameObject() : nullptr;
    }

    Uint32 WindowId() const { return SDL_GetWindowID(windows_->window().sdlWindow()); }

    void Key(SDL_Scancode code) {
        window_test::PressKey(WindowId(), code, [this](int n) { Frames(n); });
    }
    // A left click at the middle of `target`.
    void Click(engine::Component* target) {
        window_test::ClickMiddleOf(*windows_, target, kPopupHeight, [this](int n) { Frames(n); });
    }
    bool AttachPad() {
        return pad_.Attach([this](const std::function<bool()>& done) { return FramesUntil(done); });
    }
    void PadButton(SDL_GameControllerButton button) {
        pad_.Press(button, [this](int n) { Frames(n); });
    }

    // Does nothing when there is no renderer or no captured frame yet, so tests may call it
    // unconditionally.
    void KeepFrame(const std::string& name) {
        if (auto frame = renderer_ ? renderer_->lastFrame() : nullptr) window_test::KeepFrame(*frame, name);
    }

    engine::platform::WindowSystem* windows_ = nullptr;
    engine::gl::GlRenderer* renderer_ = nullptr;
    window_test::VirtualPad pad_;
    // These two live until the fixture is destroyed, after TearDown has ended the world. Members
    // go in reverse order, so the display environment ends before the leak check pause.
    std::optional<window_test::LeakCheckPause> leaks_;
    std::optional<testkit::DisplayEnvironment> env_;
};

TEST_F(PopupWindowTest, AMouseClickTheKeyboardOrAGamepadClosesTheErrorPopup) {
    // Every action gets the popup, though only the click needs it to find a target. The key and
    // pad cases name no button.
    struct Case {
        const char* name;
        std::function<void(PopupWindowTest&, UIPopupController&)> act;
    } cases[] = {
        {"a click on its button", [](PopupWindowTest& t, UIPopupController& p) { t.Click(p.PrimaryButton.Get()); }},
        {"Return", [](PopupWindowTest& t, UIPopupController&) { t.Key(SDL_SCANCODE_RETURN); }},
        {"Space", [](PopupWindowTest& t, UIPopupController&) { t.Key(SDL_SCANCODE_SPACE); }},
        {"Escape", [](PopupWindowTest& t, UIPopupController&) { t.Key(SDL_SCANCODE_ESCAPE); }},
        {"the gamepad's south button", [](PopupWindowTest& t, UIPopupController&) { t.PadButton(SDL_CONTROLLER_BUTTON_A); }},
        {"the gamepad's east button", [](PopupWindowTest& t, UIPopupController&) { t.PadButton(SDL_CONTROLLER_BUTTON_B); }},
    };
    ASSERT_TRUE(AttachPad()) << "no virtual gamepad: " << SDL_GetError();
    // The popup callbacks hold this by reference, so it is declared outside the loop and outlives
    // each popup.
    int confirmed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UIPopupManager::ShowErrorPopup("ErrorDialog_RoomNotFound", [&] { ++confirmed; });
        auto* popup = WaitShown();
        ASSERT_NE(popup, nullptr);
        // Zero only until a case has confirmed, so normally just the first popup is saved.
        if (confirmed == 0) KeepFrame("ErrorPopup");
        EXPECT_EQ(Selected(), popup->PrimaryButton->gameObject()) << "the answer has the focus";
        // Comparing with the count before this case catches a callback that never ran as well as
        // one that ran twice. With all six cases passing, the count goes from 0 to 6.
        const int before = confirmed;
        c.act(*this, *popup);
        EXPECT_TRUE(WaitClosed()) << "still showing";
        EXPECT_EQ(confirmed, before + 1) << "the popup's own action ran once";
    }
}

// The focus goes primary, cancel, primary, cancel, by keyboard and pad in turn, so both devices
// must move the same selection.
TEST_F(PopupWindowTest, ArrowsAndTheDpadMoveTheFocusBetweenTheAnswers) {
    ASSERT_TRUE(AttachPad()) << "no virtual gamepad: " << SDL_GetError();
    int confirmed = 0, cancelled = 0;
    UIPopupManager::ShowConfirmPopup("Popup_GenericConfirm", "ErrorDialog_RoomFull", [&] { ++confirmed; },
                                     [&] { ++cancelled; }, 0);
    auto* popup = WaitShown();
    ASSERT_NE(popup, nullptr);
    KeepFrame("ConfirmPopup");
    auto* primary = popup->PrimaryButton->gameObject();
    auto* cancel = popup->CancelButton->gameObject();
    // The moves below are all counted from this button, so a wrong start ends the test.
    ASSERT_EQ(Selected(), primary);
    Key(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(Selected(), cancel) << "right arrow";
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(Selected(), primary) << "the pad's left";
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(Selected(), cancel) << "the pad's right";
    // The focus now rests on cancel, so Return must raise cancelled to 1 and leave confirmed at 0.
    // A key tied to the primary button would fail here.
    Key(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(WaitClosed());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 0);

    // The back key answers as the cancel button, never as the confirmation.
    UIPopupManager::ShowConfirmPopup("Popup_GenericConfirm", "ErrorDialog_RoomFull", [&] { ++confirmed; },
                                     [&] { ++cancelled; }, 0);
    ASSERT_NE(WaitShown(), nullptr);
    // Sent without moving the focus first. The counters carry on from the first popup, so
    // cancelled goes from 1 to 2.
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(WaitClosed());
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(confirmed, 0);
}

} // namespace
