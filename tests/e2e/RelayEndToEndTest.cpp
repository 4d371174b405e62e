// The relay program and headless scripted clients as real processes on 127.0.0.1: each
// test starts its own relay on a free port and kills whatever is left at its end. The
// clients' "NET ..." lines (game/scripting/NetScript.h) and the relay's "relay: ..." lines are
// what is checked. Timeouts are generous (a loaded machine may stall a process for seconds)
// and --quit-after only guards against a hung test: every wait is for a line.
#include "tests/e2e/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <memory>
#include <regex>

using e2e::ChildProcess;

namespace {

// Seconds any expected line may take at most: only a guard against a hung test; a loaded
// machine (sanitizers, parallel tests) can take tens of seconds for a line.
constexpr double kWait = 90;

// Holds one relay's address and the processes of one test. StartRelay has to run before Client,
// which copies address_ into the command line at launch.
class RelayE2E : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(E2E_WORK_DIR) / info->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The output must be printed before the processes are destroyed, and they must be gone
        // before their folders are.
        if (HasFailure())
            for (auto& p : procs_) std::cerr << p->Dump();
        procs_.clear();
        std::filesystem::remove_all(dir_);
    }

    ChildProcess& StartRelay() {
        // Port 0 avoids clashes between tests running at once. The peer timeout of 8 is what the
        // killed-client test relies on to see its player dropped.
        auto& relay = Spawn("relay", {RELAY_BIN, "--port", "0", "--bind", "127.0.0.1", "--region", "eu", "--peer-timeout", "8"});
        int line = relay.WaitLine(R"(serving region eu on 127\.0\.0\.1:\d+)", kWait);
        EXPECT_GE(line, 0) << relay.Dump();
        std::smatch m;
        // A missed line gives -1, which is raised to 0 so that the index stays valid; if that line
        // holds no address either, address_ stays empty.
        std::string text = relay.Line(static_cast<size_t>(std::max(line, 0)));
        // The group captures the port alone: a line ending in ":40123" makes m[1] "40123".
        if (std::regex_search(text, m, std::regex(R"(127\.0\.0\.1:(\d+))"))) address_ = "127.0.0.1:" + m[1].str();
        return relay;
    }

    // Each client gets its own data folder by name, so names must differ within a test. probeTicks
    // is the number at which the clients' probe counters are expected to stop, for example "1:60"
    // for player 1 with the default.
    ChildProcess& Client(const std::string& name, std::vector<std::string> args, int probeTicks = 60) {
        std::vector<std::string> argv = {ORVANE_BIN,     "--headless", "--content",     CONTENT_DIR, "--data-dir",
                                         (dir_ / name).string(), "--relay",   address_,        "--quit-after", "600",
                                         "--app-version", "e2e",      "--probe-ticks", std::to_string(probeTicks)};
        // Test-specific arguments come last, after the common ones.
        argv.insert(argv.end(), args.begin(), args.end());
        return Spawn(name, argv);
    }

    // The reference stays valid while more processes are added, because the vector holds pointers
    // to them.
    ChildProcess& Spawn(const std::string& name, std::vector<std::string> argv) {
        procs_.push_back(std::make_unique<ChildProcess>(name, std::move(argv)));
        return *procs_.back();
    }

    // Waits for a line; on failure the output of every process is shown.
    static int Expect(ChildProcess& p, const std::string& pattern, size_t from = 0) {
        // Without from, a line printed long ago satisfies the wait; tests that look for a reaction
        // pass the line count taken before the event.
        int line = p.WaitLine(pattern, kWait, from);
        EXPECT_GE(line, 0) << p.Name() << " never printed /" << pattern << "/";
        return line;
    }

    std::filesystem::path dir_;
    std::string address_;
    std::vector<std::unique_ptr<ChildProcess>> procs_;
};

} // namespace

TEST_F(RelayE2E, CreateAndJoinByRoomCode) {
    auto& relay = StartRelay();
    auto& a = Client("a", {"--host-code", "ROOM1"});
    // Waiting here makes sure the room exists before b asks for it, and it fixes the numbering: a
    // is player 1, b player 2.
    Expect(a, R"(NET started session=ROOM1 region=eu player=\[Player:1\] master=\[Player:1\] players=1/8)");
    auto& b = Client("b", {"--join-code", "ROOM1"});
    Expect(b, R"(NET started session=ROOM1 region=eu player=\[Player:2\] master=\[Player:1\] players=2/8)");
    Expect(a, R"(NET player joined \[Player:2\])");
    // Both clients must print the same view, with each probe at its final 60, which shows that
    // state travelled in both directions.
    Expect(a, R"(NET view master=1 players=1,2 probes=1:60,2:60 masterprobe=1:60)");
    Expect(b, R"(NET view master=1 players=1,2 probes=1:60,2:60 masterprobe=1:60)");
    Expect(relay, R"(relay: session 'ROOM1' created in region eu by client \d+ as \[Player:1\] \(1/8, open, visible\))");
    Expect(relay, R"(relay: client \d+ joined session 'ROOM1' as \[Player:2\] \(2/8\))");
}

TEST_F(RelayE2E, AFullSessionAnUnknownCodeAndATakenCodeAreRefused) {
    auto& relay = StartRelay();
    // A limit of two lets b fill the room, so the next joiner meets a full session.
    auto& a = Client("a", {"--host-code", "ROOM2", "--players", "2"});
    Expect(a, R"(NET started session=ROOM2 .* players=1/2)");
    auto& b = Client("b", {"--join-code", "ROOM2"});
    Expect(b, R"(NET started session=ROOM2 .* players=2/2)");

    struct Refusal {
        const char* name;
        std::vector<std::string> args;
        const char* line;
    };
    const Refusal refusals[] = {
        {"full", {"--join-code", "ROOM2"}, R"(NET start failed reason=GameIsFull\(7\))"},
        {"unknown", {"--join-code", "NOSUCH"}, R"(NET start failed reason=GameNotFound\(6\))"},
        {"taken", {"--host-code", "ROOM2"}, R"(NET start failed reason=GameIdAlreadyExists\(8\))"},
    };
    // The cases run one after another against the same room; "taken" depends on a still hosting
    // it.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        auto& c = Client(r.name, r.args);
        Expect(c, r.line);
        // A refused start ends the program by itself with exit code 3, so no signal is needed.
        EXPECT_EQ(c.WaitExit(kWait), 3);
    }
    Expect(relay, R"(relay: client \d+ was refused: GameIsFull)");
    Expect(relay, R"(relay: client \d+ was refused: GameNotFound)");
    // The session is untouched by the refusals.
    Expect(a, R"(NET view master=1 players=1,2 probes=1:60,2:60)");
}

TEST_F(RelayE2E, PublicMatchmakingFillsOneSession) {
    StartRelay();
    auto& a = Client("a", {"--public"});
    // The session name is not known beforehand, so it is matched loosely here and captured below.
    // Waiting also makes sure there is a session for b to find.
    int started = Expect(a, R"(NET started session=\S+ region=eu player=\[Player:1\])");
    std::smatch m;
    std::string line = a.Line(static_cast<size_t>(std::max(started, 0)));
    ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(session=(\S+))")));
    auto& b = Client("b", {"--public"});
    // With the captured name in the pattern, b passes only by landing in a's session as its second
    // player, not by opening one of its own.
    Expect(b, "NET started session=" + m[1].str() + R"( region=eu player=\[Player:2\] .* players=2/8)");
}

TEST_F(RelayE2E, WhenTheMasterLeavesTheNextPlayerTakesOver) {
    auto& relay = StartRelay();
    auto& a = Client("a", {"--host-code", "ROOM4"});
    Expect(a, "NET started session=ROOM4");
    auto& b = Client("b", {"--join-code", "ROOM4"});
    Expect(b, R"(NET started .* player=\[Player:2\])");
    auto& c = Client("c", {"--join-code", "ROOM4"});
    // Both remaining clients must know all three players before the master goes. The trailing
    // space ends the list, so "1,2,3,4" would not match.
    Expect(b, R"(NET view master=1 players=1,2,3 )");
    Expect(c, R"(NET view master=1 players=1,2,3 )");

    // SIGTERM lets the client leave in an orderly way and exit with 0, unlike the SIGKILL used in
    // the time-out test.
    a.Signal(SIGTERM);
    EXPECT_EQ(a.WaitExit(kWait), 0);
    Expect(a, R"(NET shutdown reason=Ok\(0\))");
    for (ChildProcess* p : {&b, &c}) {
        Expect(*p, R"(NET player left \[Player:1\])");
        Expect(*p, R"(NET master \[Player:2\])");
        // The master's probe now belongs to player 2 and is at 60 as well, so it must carry on
        // under the new master.
        Expect(*p, R"(NET view master=2 players=2,3 probes=2:60,3:60 masterprobe=2:60)");
    }
    Expect(relay, R"(relay: session 'ROOM4': the master client is now \[Player:2\])");
}

TEST_F(RelayE2E, ALateJoinerSeesTheLatestState) {
    StartRelay();
    // A short count of 30 lets the first two players finish before the third joins.
    auto& a = Client("a", {"--host-code", "ROOM5"}, 30);
    Expect(a, "NET started session=ROOM5");
    auto& b = Client("b", {"--join-code", "ROOM5"}, 30);
    // Joining only after this line means the others' values no longer change, so c's very first
    // view can be checked against fixed numbers.
    Expect(a, R"(NET view master=1 players=1,2 probes=1:30,2:30 masterprobe=1:30)");
    auto& c = Client("c", {"--join-code", "ROOM5"}, 30);
    int first = Expect(c, R"(NET view )");
    // c's own probe may still be counting, hence any number for player 3, while players 1 and 2
    // must already show 30.
    EXPECT_TRUE(std::regex_search(c.Line(static_cast<size_t>(std::max(first, 0))),
                                  std::regex(R"(players=1,2,3 probes=1:30,2:30,3:\d+ masterprobe=1:30)")))
        << "the first view already holds the others' final state: " << c.Line(static_cast<size_t>(std::max(first, 0)));
    Expect(b, R"(NET player joined \[Player:3\])");
}

TEST_F(RelayE2E, AKilledClientTimesOutAndItsObjectsGo) {
    auto& relay = StartRelay();
    auto& a = Client("a", {"--host-code", "ROOM6"});
    Expect(a, "NET started session=ROOM6");
    auto& b = Client("b", {"--join-code", "ROOM6"});
    Expect(b, R"(NET started .* player=\[Player:2\])");
    auto& c = Client("c", {"--join-code", "ROOM6"});
    Expect(a, R"(NET view master=1 players=1,2,3 probes=1:60,2:60,3:60)");
    Expect(b, R"(NET view master=1 players=1,2,3 probes=1:60,2:60,3:60)");

    // While c was still joining, a and b may have printed the same two-player view that is
    // expected after its loss. Searching from these marks ignores such earlier lines.
    size_t markA = a.LineCount(), markB = b.LineCount();
    c.Signal(SIGKILL);
    // SIGKILL is 9, so the expected code is 137; the client gets no chance to say goodbye.
    EXPECT_EQ(c.WaitExit(kWait), 128 + SIGKILL);
    // The relay notices only through silence. The count falls from 3 to 2, and the one object the
    // lost player owned goes with it.
    Expect(relay, R"(relay: \[Player:3\] \(client \d+\) timed out of session 'ROOM6' \(2/8\); 1 of its objects despawned)");
    Expect(a, R"(NET player left \[Player:3\])", markA);
    Expect(a, R"(NET view master=1 players=1,2 probes=1:60,2:60 masterprobe=1:60)", markA);
    Expect(b, R"(NET view master=1 players=1,2 probes=1:60,2:60 masterprobe=1:60)", markB);
}

TEST_F(RelayE2E, StateConvergesWithTenPercentLossOnOneClient) {
    StartRelay();
    auto& a = Client("a", {"--host-code", "ROOM7"}, 180);
    Expect(a, "NET started session=ROOM7");
    // Only this client drops datagrams; the longer count of 180 gives losses more chances to
    // matter.
    auto& b = Client("lossy", {"--join-code", "ROOM7", "--net-loss", "0.1"}, 180);
    Expect(b, R"(NET started .* player=\[Player:2\])");
    auto& c = Client("c", {"--join-code", "ROOM7"}, 180);
    // Confirms that the loss was switched on, since the test would prove nothing without it.
    Expect(b, R"(dropping 0\.1 of the datagrams)");
    const char* converged = R"(NET view master=1 players=1,2,3 probes=1:180,2:180,3:180 masterprobe=1:180)";
    // All three must reach the same final view, so neither the lossy client nor the others'
    // picture of it may stay behind.
    for (ChildProcess* p : {&a, &b, &c}) Expect(*p, converged);
}

TEST_F(RelayE2E, VoiceReachesTheOtherClientThroughTheRelay) {
    StartRelay();
    auto& a = Client("a", {"--host-code", "TALK", "--voice-tone", "440"});
    Expect(a, R"(NET started session=TALK)");
    auto& b = Client("b", {"--join-code", "TALK"});
    Expect(b, R"(NET started session=TALK)");
    // Needs at least 30 frames and a peak from 0.3 up to just under 1: "frames=29" or "peak=0.12"
    // keeps waiting, "frames=30" with "peak=0.45" passes. Concealed frames may be any number.
    Expect(b, R"(VOICE heard \[Player:1\] frames=([3-9]\d|\d{3,}) concealed=\d+ peak=0\.[3-9])");
}
