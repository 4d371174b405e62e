/*
 * Checks the static Application interface: folders, focus and pause events, quit requests and the
 * default log file. Each test installs a fresh world store, sets state through static calls, then
 * reads it back or watches which handlers ran. The folder tests also steer environment variables
 * and the working directory, which belong to the whole process and so must be put back. Quitting
 * takes two steps: Quit records a request with its exit code, and ProcessQuitRequest asks the
 * hooks and, if they agree, raises the quitting event.
 */
#include "engine/core/Application.h"
#include "engine/base/WorldLocal.h"

#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using namespace engine;
using testkit::ReadFile;
using testkit::ScopedEnv;
using testkit::TempFolder;
using testkit::WriteFile;
namespace fs = std::filesystem;

namespace {

// Each test runs in its own world so flags and handlers start fresh.
class ApplicationTest : public ::testing::Test {
protected:
    // Must stay above scope, which takes its address: members are built in order and destroyed in
    // reverse, so the scope ends before the store goes.
    WorldLocalStore world;
    WorldStoreScope scope{&world};
    LogCapture log;
    void SetUp() override { Debug::SetConsoleEnabled(false); }
    // Runs while scope is still in place, so the paths are cleared with this test's world current.
    // The console is switched back on for the tests that follow.
    void TearDown() override {
        Application::SetPersistentDataPath("");
        Application::SetConfigPath("");
        Debug::SetConsoleEnabled(true);
    }
};

} // namespace

TEST_F(ApplicationTest, FoldersFollowOverrideThenOwnVariableThenXdgThenHome) {
    TempFolder home;
    std::string h = home.path().string();
    // The override and the own variable name the folder itself, while XDG and HOME values get a
    // subfolder added: h/xdg becomes h/xdg/orvane, but h/own/ becomes h/own, losing only its
    // trailing slash.
    struct Case {
        const char* what;
        std::string override;
        std::optional<std::string> own, xdg;
        std::string data, config;
    } cases[] = {
        {"home only", "", {}, {}, h + "/.local/share/orvane", h + "/.config/orvane"},
        {"xdg", "", {}, h + "/xdg", h + "/xdg/orvane", h + "/xdg/orvane"},
        {"relative xdg is ignored", "", {}, "rel/xdg", h + "/.local/share/orvane", h + "/.config/orvane"},
        {"own variable beats xdg", "", h + "/own/", h + "/xdg", h + "/own", h + "/own"},
        {"override beats all", h + "/flag", h + "/own", h + "/xdg", h + "/flag", h + "/flag"},
    };
    // HOME points into a temporary folder because reading a path also creates it; otherwise the
    // home-only case would write into the real home.
    ScopedEnv homeEnv("HOME", h);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv dataOwn("ORVANE_DATA_DIR", c.own), configOwn("ORVANE_CONFIG_DIR", c.own);
        ScopedEnv dataXdg("XDG_DATA_HOME", c.xdg), configXdg("XDG_CONFIG_HOME", c.xdg);
        Application::SetPersistentDataPath(c.override);
        Application::SetConfigPath(c.override);
        EXPECT_EQ(Application::persistentDataPath(), c.data);
        EXPECT_EQ(Application::configPath(), c.config);
        EXPECT_TRUE(fs::is_directory(c.data)) << "created on first use";
        EXPECT_TRUE(fs::is_directory(c.config));
    }
}

TEST_F(ApplicationTest, RelativeOverrideIsFixedWhenSet) {
    TempFolder root;
    auto previous = fs::current_path();
    fs::current_path(root.path());
    Application::SetPersistentDataPath("data/");
    // Moves back before the path is read. A path kept relative would now resolve against the old
    // folder, so the match below shows that it was made absolute when set, with the trailing slash
    // dropped.
    fs::current_path(previous);
    EXPECT_EQ(Application::persistentDataPath(), (root.path() / "data").string());
}

TEST_F(ApplicationTest, FlagsAndEventsBelongToTheirWorld) {
    int focusCalls = 0;
    std::vector<bool> seen;
    Application::focusChanged().Add([&](bool f) { seen.push_back(f); });
    // Sits between the two counting handlers, so focusCalls reaching 2 shows that the walk goes on
    // past the exception, which is logged and does not reach the caller of SetFocused.
    Application::focusChanged().Add([&](bool) { throw std::runtime_error("handler failed"); });
    Application::focusChanged().Add([&](bool) { ++focusCalls; });
    Application::SetVersion("2.3");
    Application::SetInternetReachability(NetworkReachability::NotReachable);
    Application::SetPlatform(RuntimePlatform::Android);
    EXPECT_TRUE(Application::isSplashScreenFinished()) << "no engine splash here";
    // Set away from its starting value so that the check in the other world can tell a separate
    // flag from a shared one.
    Application::SetSplashScreenFinished(false);

    Application::SetFocused(false);
    Application::SetFocused(false); // unchanged: no event
    Application::SetFocused(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(focusCalls, 2) << "a throwing handler does not stop the others";
    EXPECT_TRUE(log.Contains(LogType::Exception, "handler failed"));
    EXPECT_TRUE(Application::isMobilePlatform());

    WorldLocalStore other;
    {
        // While this scope lasts the static calls act on other; when it ends they act on world
        // again. The values read first are the defaults of an untouched store.
        WorldStoreScope inOther(&other);
        EXPECT_EQ(Application::version(), "0.1");
        EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
        EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
        EXPECT_EQ(Application::targetFrameRate(), -1);
        EXPECT_TRUE(Application::isFocused());
        EXPECT_TRUE(Application::isPlaying());
        EXPECT_TRUE(Application::isSplashScreenFinished());
        // No handler is registered in this world, so seen must still hold two entries afterwards.
        Application::SetFocused(false);
        EXPECT_EQ(Application::focusChanged().Count(), 0u);
    }
    EXPECT_TRUE(Application::isFocused()) << "the other world's focus is its own";
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(Application::version(), "2.3");
    EXPECT_FALSE(Application::isSplashScreenFinished());
}

TEST_F(ApplicationTest, PauseAndLowMemoryReachTheirHandlers) {
    std::vector<bool> pauses;
    int lowMemory = 0;
    Application::pauseChanged().Add([&](bool p) { pauses.push_back(p); });
    auto token = Application::lowMemory().Add([&] { ++lowMemory; });
    Application::SetPaused(true);
    Application::SetPaused(false);
    Application::RaiseLowMemory();
    // A token works once: the first Remove finds the handler, the second finds nothing and returns
    // false. The raise after it leaves the count at 1.
    EXPECT_TRUE(Application::lowMemory().Remove(token));
    EXPECT_FALSE(Application::lowMemory().Remove(token));
    Application::RaiseLowMemory();
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(lowMemory, 1);
}

TEST_F(ApplicationTest, QuitAsksEveryHookAndAVetoCancelsTheRequest) {
    std::vector<std::string> calls;
    bool allow = false;
    Application::wantsToQuit().Add([&] { calls.push_back("first"); return true; });
    Application::wantsToQuit().Add([&] { calls.push_back("veto?"); return allow; });
    Application::wantsToQuit().Add([&] { calls.push_back("last"); return true; });
    Application::quitting().Add([&] { calls.push_back("quitting"); });

    EXPECT_FALSE(Application::ProcessQuitRequest()) << "nothing asked for";
    EXPECT_TRUE(calls.empty());

    Application::Quit(3);
    EXPECT_TRUE(Application::isQuitRequested());
    // Hooks are asked in the order added and the first false ends the walk, so "last" is not asked
    // and quitting is not raised.
    EXPECT_FALSE(Application::ProcessQuitRequest());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "veto?"}));
    EXPECT_FALSE(Application::isQuitRequested()) << "a veto clears the request";
    EXPECT_FALSE(Application::isQuitting());

    calls.clear();
    allow = true;
    Application::Quit(4);
    // All three hooks agree, so quitting follows them. The exit code is that of this request; the
    // 3 from the vetoed one has no effect.
    EXPECT_TRUE(Application::ProcessQuitRequest());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "veto?", "last", "quitting"}));
    EXPECT_TRUE(Application::isQuitting());
    EXPECT_EQ(Application::exitCode(), 4);

    calls.clear();
    // Once the application is quitting, a further request changes nothing: processing still
    // reports true, but no hook is asked and the code stays 4, not 9.
    Application::Quit(9);
    EXPECT_TRUE(Application::ProcessQuitRequest());
    EXPECT_TRUE(calls.empty()) << "quitting is raised once";
    EXPECT_EQ(Application::exitCode(), 4);
}

TEST_F(ApplicationTest, DefaultLogFileKeepsThePreviousRun) {
    TempFolder data;
    Application::SetPersistentDataPath(data.path().string());
    // Both files exist beforehand, so opening the log must move Player.log over Player-prev.log:
    // the last run's text is kept and the older one's is lost.
    WriteFile(data / "Player.log", "line of the last run\n");
    WriteFile(data / "Player-prev.log", "line of the run before\n");

    ASSERT_TRUE(OpenDefaultLogFile());
    Debug::Log("first line of this run");
    // A second rotation here would move the first line into Player-prev.log and fail both checks
    // below.
    ASSERT_TRUE(OpenDefaultLogFile()); // a second call keeps the open file
    Debug::LogWarning("second line");
    Debug::OpenLogFile("");

    EXPECT_EQ(ReadFile(data / "Player-prev.log"), "line of the last run\n");
    EXPECT_EQ(ReadFile(data / "Player.log"), "[Log] first line of this run\n[Warning] second line\n");
}
