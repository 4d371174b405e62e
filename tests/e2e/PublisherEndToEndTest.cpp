// The game's account against the local publisher service, as real processes on loopback:
// embedded by default, or the stand-alone program named on the command line.
#include "tests/e2e/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

using e2e::ChildProcess;

namespace {

constexpr double kWait = 60.0; // a failure guard only

// Gives each test an empty work folder and owns the programs it starts. Every program goes into
// procs_, whether through Game() or directly, so that TearDown() can print its output and end it.
class PublisherE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep the folders of test runs that overlap apart.
        dir_ = std::filesystem::path(E2E_WORK_DIR) / ("publisher-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An interrupted run may have left a folder of this name, and the tests rely on starting
        // without an account or a save.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The refresh token goes to the file store of this folder, not the user's.
        setenv("ORVANE_CONFIG_DIR", (dir_ / "config").c_str(), 1);
        // Child processes inherit the environment as it is when they start, so these variables
        // must be set before a test starts its first program. This address gives them no session
        // bus to connect to.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        // Keeps HTTP clients that honour this variable from sending loopback requests through a
        // configured proxy.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
    }
    void TearDown() override {
        // The output lives in the ChildProcess objects, so it has to be printed before they are
        // cleared.
        if (HasFailure())
            for (auto& p : procs_) std::cerr << p->Dump();
        // Destroying the objects kills programs that still run, so none of them writes into the
        // folder while it is removed.
        procs_.clear();
        std::filesystem::remove_all(dir_);
    }
    // Starts a game on the test's one data folder, so a second call after the first game has quit
    // acts as a restart on the same machine.
    ChildProcess& Game(const std::string& name, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {ORVANE_BIN, "--headless", "--content", CONTENT_DIR, "--data-dir",
                                         (dir_ / "data").string(), "--quit-after", "240"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // Held by pointer so that the returned reference stays valid when a later program makes
        // the vector grow.
        procs_.push_back(std::make_unique<ChildProcess>(name, argv));
        return *procs_.back();
    }
    // A game started by Game() runs until it is told to quit, as a player closing it would: its
    // time limit only guards against a hung test, so a slow machine never quits it early.
    static std::optional<int> Quit(ChildProcess& p) {
        p.Signal(SIGTERM);
        // Empty when the program still runs after kWait. ASSERT_TRUE on this result therefore
        // checks only that the program ended; a test that cares about the exit code compares it
        // separately.
        return p.WaitExit(kWait);
    }
    // Searches from the first line on every call, so a line printed earlier also matches and two
    // calls in a row do not prove an order. A miss is recorded as a failure but does not stop the
    // test: it returns -1, which callers must check before using it as an index.
    static int Expect(ChildProcess& p, const std::string& pattern) {
        int line = p.WaitLine(pattern, kWait);
        EXPECT_GE(line, 0) << p.Name() << " never printed /" << pattern << "/";
        return line;
    }

    std::filesystem::path dir_;
    std::vector<std::unique_ptr<ChildProcess>> procs_;
};

TEST_F(PublisherE2E, AFreshMachineSignsUpWithTheEmbeddedServiceAndKeepsTheAccountAcrossRuns) {
    auto& first = Game("first run");
    Expect(first, R"(Local publisher service on http://127\.0\.0\.1:\d+)");
    Expect(first, "CreateUnverifiedAccount -- signup succeeded");
    ASSERT_TRUE(Quit(first));
    // A signup is appended to the journal; the snapshot is written once the journal grows.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "publisher" / "accounts.journal"));

    auto& second = Game("second run");
    Expect(second, "RefreshAuthenticationToken -- refresh succeeded");
    ASSERT_TRUE(Quit(second));
    // The second run has to sign in with the stored token, so no line of it may mention a signup.
    for (const auto& line : second.Lines()) EXPECT_EQ(line.find("CreateUnverifiedAccount"), std::string::npos) << line;
}

TEST_F(PublisherE2E, TheStandAloneServiceServesAGameThatNamesIt) {
    // Port 0 lets the system choose a free port; the real one is then read from the line the
    // service prints.
    procs_.push_back(std::make_unique<ChildProcess>(
        "publisher", std::vector<std::string>{PUBLISHER_BIN, "--port", "0", "--data-dir", (dir_ / "service").string()}));
    auto& service = *procs_.back();
    int listening = Expect(service, R"(Listening on http://127\.0\.0\.1:\d+)");
    // Stops here on -1, which the cast below would turn into a huge index.
    ASSERT_GE(listening, 0);
    std::smatch m;
    // The match results point into this string, so it has to be a named variable that outlives
    // their use.
    std::string text = service.Line(static_cast<size_t>(listening));
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(http://127\.0\.0\.1:\d+)")));
    auto& game = Game("game", {"--publisher-url", m[0].str()});
    Expect(game, "CreateUnverifiedAccount -- signup succeeded");
    ASSERT_TRUE(Quit(game));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "service" / "accounts.journal"));
    // The folder of an embedded service is absent, which shows that the game used the named one
    // instead of starting its own.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "publisher"));
}

TEST_F(PublisherE2E, TheStandAloneServiceExitsCleanlyOnInterruptOrTerminate) {
    // Both rounds use the same service folder, so the first service must have exited before the
    // second starts.
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        procs_.push_back(std::make_unique<ChildProcess>(
            "publisher", std::vector<std::string>{PUBLISHER_BIN, "--port", "0", "--data-dir", (dir_ / "service").string()}));
        auto& service = *procs_.back();
        ASSERT_GE(Expect(service, R"(Listening on http://127\.0\.0\.1:\d+)"), 0);
        service.Signal(sig);
        auto code = service.WaitExit(kWait);
        ASSERT_TRUE(code) << "still running after the signal";
        // A program killed by the signal would report 130 for SIGINT or 143 for SIGTERM, so 0
        // means that it handled the signal and returned by itself.
        EXPECT_EQ(*code, 0);
        // The output is read on another thread and may lag behind the exit, hence a wait instead
        // of a single look.
        EXPECT_GE(service.WaitLine("^Stopped\\.$", kWait), 0);
    }
}

// The last telemetry, flushed at quit, reaches a publisher of its own before the game ends.
TEST_F(PublisherE2E, TelemetryFlushedAtQuitReachesAStandAloneService) {
    procs_.push_back(std::make_unique<ChildProcess>(
        "publisher", std::vector<std::string>{PUBLISHER_BIN, "--port", "0", "--data-dir", (dir_ / "service").string()}));
    auto& service = *procs_.back();
    int listening = Expect(service, R"(Listening on http://127\.0\.0\.1:\d+)");
    ASSERT_GE(listening, 0);
    std::smatch m;
    std::string text = service.Line(static_cast<size_t>(listening));
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(http://127\.0\.0\.1:\d+)")));
    auto& game = Game("game", {"--publisher-url", m[0].str()});
    Expect(game, "CreateUnverifiedAccount -- signup succeeded");
    // Signals directly instead of calling Quit(), so that the flush message can be checked before
    // the wait for the exit.
    game.Signal(SIGTERM);
    Expect(game, "Game is quitting, flushing telemetry.");
    ASSERT_TRUE(game.WaitExit(kWait));
    // Read only after the game has ended. If the file is missing, the text stays empty and the
    // check below fails.
    std::ifstream in(dir_ / "service" / "telemetry.jsonl");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("\"quit\""), std::string::npos) << log.str();
}

// Nothing listens on the discard port: the game plays offline with one popup, not one a second.
TEST_F(PublisherE2E, WithThePublisherUnreachableTheGameReachesTheMenuAndWarnsOnce) {
    // Started without Game() because the short time limit is part of this test: the game ends by
    // itself after 14 seconds, which bounds the number of attempts counted below.
    procs_.push_back(std::make_unique<ChildProcess>(
        "offline game", std::vector<std::string>{ORVANE_BIN, "--headless", "--content", CONTENT_DIR, "--data-dir",
                                                 (dir_ / "data").string(), "--publisher-url", "http://127.0.0.1:9",
                                                 "--quit-after", "14"}));
    auto& game = *procs_.back();
    Expect(game, "SceneStateManager - EnterState: Menu from None");
    auto code = game.WaitExit(kWait);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
    size_t popups = 0, attempts = 0;
    for (const auto& line : game.Lines()) {
        // Each comparison adds 0 or 1, so a line counts once however often the text occurs in it.
        popups += line.find("Network popup") != std::string::npos;
        attempts += line.find("-- CreateUnverifiedAccount --") != std::string::npos;
    }
    EXPECT_EQ(popups, 1u);
    EXPECT_GE(attempts, 2u) << "the account keeps trying on its own";
    // One attempt a second would give about 14 in this run, far above the limit.
    EXPECT_LE(attempts, 6u) << "on a growing interval, not every second";
}

TEST_F(PublisherE2E, AFreshMachineSavesItsProgressAndFindsItAfterARestart) {
    auto& first = Game("first run", {"--add-research", "25"});
    Expect(first, "CreateUnverifiedAccount -- signup succeeded");
    Expect(first, R"(^Saved player progress: Level 1, XP 0, Research 25$)");
    ASSERT_TRUE(Quit(first));
    // The save is also kept in the player's own data folder, apart from the publisher's files.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "localSaveCache.json"));

    auto& second = Game("second run");
    Expect(second, "RefreshAuthenticationToken -- refresh succeeded");
    Expect(second, R"(^Loaded player progress: Level 1, XP 0, Research 25$)");
    ASSERT_TRUE(Quit(second));
    // A start that only loads unchanged progress must not save it again.
    for (const auto& line : second.Lines()) EXPECT_EQ(line.find("Saved player progress"), std::string::npos) << line;
}

// A damaged file of the player's machine loses nothing and stops nothing.
TEST_F(PublisherE2E, ADamagedSaveComesBackFromItsCopyAndADamagedAccountsFileStopsNothing) {
    auto& first = Game("first run", {"--add-research", "25"});
    Expect(first, R"(^Saved player progress: Level 1, XP 0, Research 25$)");
    ASSERT_TRUE(Quit(first));
    const auto data = dir_ / "data";
    // Cutting the file to half its size leaves its beginning in place but the JSON incomplete.
    // Both files are damaged while no game is running, so nothing overwrites them before the
    // second start.
    std::filesystem::resize_file(data / "localSaveCache.json", std::filesystem::file_size(data / "localSaveCache.json") / 2);
    // The temporary stream closes at the end of this statement, so the broken text is in the file
    // before the next game opens it.
    std::ofstream(data / "publisher" / "accounts.json", std::ios::trunc) << "{\"accounts\":{\"a";

    auto& second = Game("second run");
    Expect(second, "accounts.json is not readable; it was kept as");
    Expect(second, "CreateUnverifiedAccount -- signup succeeded");
    Expect(second, "CloudSave - the unreadable save cache was kept as");
    // The progress returns even though this run had to sign up again.
    Expect(second, R"(^Loaded player progress: Level 1, XP 0, Research 25$)");
    auto code = Quit(second);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
    // The damaged files are set aside under a new name and not deleted.
    EXPECT_TRUE(std::filesystem::exists(data / "localSaveCache.json.malformed"));
    EXPECT_TRUE(std::filesystem::exists(data / "publisher" / "accounts.json.malformed"));
}

// An embedded service that cannot start (a file where its folder goes) leaves the game offline, not stopped.
TEST_F(PublisherE2E, AnEmbeddedServiceThatCannotStartLeavesTheGameOffline) {
    std::filesystem::create_directories(dir_ / "data");
    // A regular file with the folder's name makes it impossible to create the service's folder
    // there.
    std::ofstream(dir_ / "data" / "publisher") << "not a folder";
    procs_.push_back(std::make_unique<ChildProcess>(
        "offline game", std::vector<std::string>{ORVANE_BIN, "--headless", "--content", CONTENT_DIR, "--data-dir",
                                                 (dir_ / "data").string(), "--quit-after", "240"}));
    auto& game = *procs_.back();
    Expect(game, "the local publisher service did not start .*; playing offline");
    // Reaching the menu shows that the failed service did not hold up the start.
    Expect(game, "SceneStateManager - EnterState: Menu from None");
    auto code = Quit(game);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
}

} // namespace
