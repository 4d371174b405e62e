// The window on SDL's dummy video driver: no display needed, real SDL event queue.
#include "engine/platform/Window.h"

#include "engine/core/Application.h"
#include "engine/base/Exceptions.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Pointer.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/WindowSystem.h"
#include "tests/engine/platform/RecordingSink.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace engine::platform;
using engine::Application;
using platform_testing::RecordingSink;

// SDL_PushEvent returns 1 for a queued event, 0 for one a filter dropped and a negative number on
// error, so comparing with 1 catches both ways of losing an event. ASSERT_EQ leaves just this
// helper: a test whose push fails is marked as failed but runs on.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// windowID stays 0 from the zeroed struct, and SDL gives no window that id. The tests using this
// helper therefore need PumpEvents to act on an event without matching it to the open window.
void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    Push(e);
}

class WindowTest : public testkit::WorldFixture {
protected:
    // The sink is attached after the window opens, so devices found while opening must be
    // announced by SetInputSink itself. If an assertion fails here, the test body is skipped but
    // TearDown still runs.
    void SetUp() override {
        std::string error;
        window = Window::Open(options, error);
        ASSERT_TRUE(window) << error;
        window->SetInputSink(&sink);
    }
    void TearDown() override {
        // The window closes while the sink and the world still exist. A test that has already
        // reset it loses nothing, as resetting an empty pointer does nothing.
        window.reset();
        WorldFixture::TearDown();
    }

    // As a member, this is set during construction, ahead of SetUp, where SDL picks its driver.
    // Being declared before the window, it is also destroyed after it.
    testkit::ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
    WindowOptions options{"test", 320, 200, true};
    RecordingSink sink;
    std::unique_ptr<Window> window;
};

TEST_F(WindowTest, OpensWithKeyboardAndMouseAndReportsTheScreen) {
    // Nothing has been pumped yet, so these lines come from attaching the sink. The ids 1 and 2
    // are the ones the system test expects to see removed.
    EXPECT_EQ(sink.Take(), "added 1 Keyboard 'Keyboard'; added 2 Mouse 'Mouse'");
    window->PumpEvents(0.5);
    EXPECT_EQ(ScreenInfo::width(), 320);
    EXPECT_EQ(ScreenInfo::height(), 200);
    EXPECT_EQ(ScreenInfo::safeArea(), engine::Rect(0, 0, 320, 200));
    EXPECT_GE(ScreenInfo::dpi(), 0.0f);

    std::string error;
    // One window at a time: a second Open returns null and explains itself through the error
    // string, while the first window stays open.
    EXPECT_FALSE(Window::Open(options, error));
    EXPECT_EQ(error, "a window is already open");
}

TEST_F(WindowTest, WindowEventsReachTheApplication) {
    // Focus is set by hand first, so that the false expected below must come from the focus event
    // and not from a value that was already there.
    Application::SetFocused(true);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    window->PumpEvents(1);
    EXPECT_FALSE(Application::isFocused());
    EXPECT_TRUE(Application::isPaused());
    EXPECT_FALSE(Application::isQuitRequested());

    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Closing is a request: the application's quit flag goes up, but the Window object lives on
    // until TearDown.
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    window->PumpEvents(2);
    EXPECT_TRUE(Application::isFocused());
    EXPECT_FALSE(Application::isPaused());
    EXPECT_TRUE(Application::isQuitRequested());
}

TEST_F(WindowTest, InputFromTheQueueReachesTheSink) {
    // Drops the two "added" lines left from SetUp, so that Take returns just what this test's own
    // events cause.
    sink.lines.clear();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    // The key symbol stays zero, so the name "space" in the sink's line has to come from the
    // scancode.
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    Push(key);
    // A controller index that does not exist: reported, nothing opened.
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERDEVICEADDED;
    // In an added event, which is a device index; SDL's other controller events carry an instance
    // id in that field.
    pad.cdevice.which = 42;
    Push(pad);
    window->PumpEvents(1);
    EXPECT_EQ(sink.Take(), "key 1 space down");
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "A gamepad could not be opened"));
}

TEST_F(WindowTest, CursorStateIsAppliedAndWarpsLandWhereAsked) {
    engine::input::Cursor::SetVisible(false);
    window->ApplyCursor();
    // SDL_QUERY reads the cursor state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    engine::input::Cursor::SetVisible(true);
    window->ApplyCursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    // Screen pixels from the bottom left, so y 150 is 50 points below the top.
    engine::input::Cursor::RequestWarp(engine::Vector2(100, 150));
    window->ApplyCursor();
    // Applying the cursor used up the warp request. Were it still there, the next ApplyCursor
    // would pull the pointer back again.
    EXPECT_FALSE(engine::input::Cursor::TakeWarpRequest());
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
}

TEST_F(WindowTest, AppliesRequestedResolutionsAndReportsTheDisplaysModes) {
    ASSERT_FALSE(ScreenInfo::resolutions().empty());
    EXPECT_EQ(ScreenInfo::fullScreenMode(), FullScreenMode::Windowed);
    ScreenInfo::SetResolution(800, 600, FullScreenMode::Windowed);
    window->ApplyDisplay();
    // ApplyDisplay has taken the request, so a later call does not resize the window a second
    // time.
    EXPECT_FALSE(ScreenInfo::TakeDisplayRequest());
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdlWindow(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // SDL's own size is asked for directly above, whereas ScreenInfo is compared after a pump has
    // run.
    window->PumpEvents(1);
    EXPECT_EQ(ScreenInfo::width(), 800);
    EXPECT_EQ(ScreenInfo::height(), 600);

    // Both directions are checked, since the screen saver setting belongs to SDL as a whole and
    // not to one window. NeverSleep has to turn it off and SystemSetting has to turn it on again.
    ScreenInfo::SetSleepTimeout(SleepTimeout::NeverSleep);
    window->ApplyDisplay();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    ScreenInfo::SetSleepTimeout(SleepTimeout::SystemSetting);
    window->ApplyDisplay();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(WindowTest, ClipboardGoesThroughTheWindowWhileOpen) {
    EXPECT_TRUE(Clipboard::SetText("ROOM42"));
    EXPECT_EQ(Clipboard::GetText(), "ROOM42");
    // Reading through SDL shows that the text really got there and was not just kept by Clipboard.
    // SDL hands out a copy that the caller must release with SDL_free.
    char* held = SDL_GetClipboardText();
    EXPECT_STREQ(held, "ROOM42");
    SDL_free(held);
    window.reset();
    // Back on the in-process clipboard, which the window's text never reached.
    EXPECT_NE(Clipboard::GetText(), "ROOM42");
}

// The system in a world's frame: close quits at the end of that frame's loop turn.
class WindowSystemTest : public testkit::WorldFixture {
protected:
    testkit::ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
};

TEST_F(WindowSystemTest, DrainsEventsEachFrameAndClosesWithTheWorld) {
    std::string error;
    // The world's shutdown closes this window, so system is not used after that point.
    WindowSystem* system = WindowSystem::Install(world, WindowOptions{"test", 640, 480, false}, error);
    ASSERT_TRUE(system) << error;
    EXPECT_EQ(world.GetSystem<WindowSystem>(), system);
    EXPECT_EQ(ScreenInfo::width(), 640); // known before the first frame
    RecordingSink sink;
    system->window().SetInputSink(&sink);
    Frame();
    // A frame without a quit event leaves the flag down, which ties the later true to SDL_QUIT.
    EXPECT_FALSE(Application::isQuitRequested());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Frame();
    EXPECT_TRUE(Application::isQuitRequested());

    sink.lines.clear();
    // Shut down by hand while the local sink is still alive, because closing the window reports
    // the removed devices to it.
    world.Shutdown();
    EXPECT_EQ(sink.Take(), "removed 1; removed 2");
    // The window is gone, so another may open.
    EXPECT_TRUE(Window::Open(WindowOptions{}, error)) << error;
}

TEST_F(WindowSystemTest, KeysReachTheActionsInTheFrameTheyArrive) {
    std::string error;
    WindowSystem* system = WindowSystem::Install(world, WindowOptions{"test", 640, 480, false}, error);
    ASSERT_TRUE(system) << error;
    auto* keyboard = engine::input::Keyboard::current();
    ASSERT_TRUE(keyboard);
    EXPECT_TRUE(keyboard->description().native);
    ASSERT_TRUE(engine::input::Mouse::current());

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    Push(key);
    Frame();
    // The press was queued before the frame and is seen within it, so events must be drained
    // before the frame's input state is worked out. Drained later, it would show up one frame
    // late.
    EXPECT_TRUE(keyboard->escapeKey().wasPressedThisFrame());

    world.Shutdown();
    EXPECT_FALSE(engine::input::Keyboard::current());
}

TEST(WindowOpenTest, NoWindowWithoutAReachableDisplay) {
    engine::LogCapture log;
    // Both have to go: without WAYLAND_DISPLAY the Wayland client library tries a default socket
    // name inside XDG_RUNTIME_DIR.
    testkit::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt), runtime("XDG_RUNTIME_DIR", std::nullopt);
    std::string error;
    {
        // The display server cannot be reached, so SDL falls back to a driver that shows nothing.
        testkit::ScopedEnv driver("SDL_VIDEODRIVER", "wayland,offscreen");
        // SDL's video starts successfully here, so Open has to refuse because of the driver that
        // was chosen.
        EXPECT_FALSE(Window::Open(WindowOptions{}, error));
        EXPECT_EQ(error, "no display could be reached (SDL fell back to its offscreen driver)");
    }
    {
        testkit::ScopedEnv driver("SDL_VIDEODRIVER", "nosuchdriver");
        // Here SDL itself fails to start. The test looks for the leading words alone, which leaves
        // room for further detail in the message.
        EXPECT_FALSE(Window::Open(WindowOptions{}, error));
        EXPECT_NE(error.find("SDL could not start its video"), std::string::npos) << error;
    }
    // A failed attempt leaves nothing open.
    testkit::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    EXPECT_TRUE(Window::Open(WindowOptions{}, error)) << error;
}

TEST(ClipboardTest, InProcessWithoutWindow) {
    EXPECT_TRUE(Clipboard::SetText(""));
    EXPECT_EQ(Clipboard::GetText(), "");
    // The letter after k is two UTF-8 bytes. The n that follows is no hex digit, so it ends the
    // escape.
    EXPECT_TRUE(Clipboard::SetText("k\xc3\xb6nnen"));
    EXPECT_EQ(Clipboard::GetText(), "k\xc3\xb6nnen");
}

TEST(ScreenInfoTest, HeadlessResolutionRequestsResizeTheScreenAtOnce) {
    engine::World world("screen");
    engine::World::Scope scope(world);
    EXPECT_EQ(ScreenInfo::currentResolution(), (Resolution{1920, 1080, 60}));
    ScreenInfo::SetResolution(1280, 720, FullScreenMode::ExclusiveFullScreen);
    EXPECT_EQ(ScreenInfo::width(), 1280);
    EXPECT_EQ(ScreenInfo::safeArea(), engine::Rect(0, 0, 1280, 720)); // it was the whole screen
    EXPECT_EQ(ScreenInfo::fullScreenMode(), FullScreenMode::ExclusiveFullScreen);
    // Without a window the new size counts at once, yet the request is still kept for whoever
    // applies it. Taking it empties the slot, as the second call shows.
    auto request = ScreenInfo::TakeDisplayRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->width, 1280);
    EXPECT_FALSE(ScreenInfo::TakeDisplayRequest());
    ScreenInfo::SetFullScreenMode(FullScreenMode::MaximizedWindow);
    EXPECT_EQ(ScreenInfo::TakeDisplayRequest()->height, 720); // keeps the size

    // A zero width and a mode outside the enum are both refused before anything is stored, so the
    // width stays at 1280.
    EXPECT_THROW(ScreenInfo::SetResolution(0, 720, FullScreenMode::Windowed), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(ScreenInfo::SetResolution(640, 480, FullScreenMode(7)), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(ScreenInfo::width(), 1280);

    // The list comes back sorted by size, without the 0 x 0 entry and with one entry per size: of
    // 1920 x 1080 at 60 and at 144, the one at 144 remains.
    ScreenInfo::SetResolutions({{1920, 1080, 60}, {800, 600, 60}, {1920, 1080, 144}, {0, 0, 60}, {1280, 720, 60}});
    EXPECT_EQ(ScreenInfo::resolutions(),
              (std::vector<Resolution>{{800, 600, 60}, {1280, 720, 60}, {1920, 1080, 144}}));
    world.Shutdown();
}

TEST(ScreenInfoTest, KeepsValuesUsable) {
    engine::World world("screen");
    engine::World::Scope scope(world);
    int changes = 0;
    auto counter = [&] { ++changes; };
    ScreenInfo::changed().Add(engine::Unowned(counter));
    EXPECT_EQ(ScreenInfo::width(), 1920);
    // Unusable values are pulled into range: 0 and -5 become 1, and the NaN dpi becomes 0. The
    // safe area spans x from -10 to 90, and cutting it to the 1 x 1 screen leaves (0, 0, 1, 1).
    ScreenInfo::Set({0, -5, std::nanf(""), engine::Rect(-10, 0, 100, 100)});
    EXPECT_EQ(ScreenInfo::width(), 1);
    EXPECT_EQ(ScreenInfo::height(), 1);
    EXPECT_EQ(ScreenInfo::dpi(), 0.0f);
    EXPECT_EQ(ScreenInfo::safeArea(), engine::Rect(0, 0, 1, 1));
    ScreenInfo::Set({800, 600, 120, engine::Rect(40, 0, 720, 600)});
    ScreenInfo::Set({800, 600, 120, engine::Rect(40, 0, 720, 600)});
    // Three Set calls give two notifications, since the last one repeats the values already held.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(ScreenInfo::safeArea(), engine::Rect(40, 0, 720, 600));
    world.Shutdown();
}

} // namespace
