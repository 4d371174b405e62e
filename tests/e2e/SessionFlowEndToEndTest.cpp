// The game's own session flow between real processes: a relay on a free loopback port, a
// headless host and two joiners that go from the menu state through the room code into the
// map scene and see each other's player records ("NET ..." lines of game/scripting/NetScript.h),
// and play missions through to the summary and into the next room.
// The programs' own time limit (--quit-after) only guards against a test that hangs: every
// wait is for a line, so a slow machine makes a test slower, never wrong.
#include "tests/e2e/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <regex>

using e2e::ChildProcess;

namespace {

// Seconds any expected line may take at most: only a guard against a hung test.
constexpr double kWait = 240;

class SessionFlowE2E : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {ORVANE_BIN, RELAY_BIN})
            if (!std::filesystem::exists(program)) GTEST_SKIP() << "needs the program " << program << ", which is not built";
        dir_ = std::filesystem::path(E2E_WORK_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (HasFailure())
            for (auto& p : procs_) std::cerr << p->Dump();
        procs_.clear();
        std::filesystem::remove_all(dir_);
    }

    ChildProcess& Spawn(const std::string& name, std::vector<std::string> argv) {
        procs_.push_back(std::make_unique<ChildProcess>(name, std::move(argv)));
        return *procs_.back();
    }
    ChildProcess& Client(const std::string& name, std::vector<std::string> args) {
        std::vector<std::string> argv = {ORVANE_BIN, "--headless", "--content", CONTENT_DIR, "--data-dir", (dir_ / name).string(),
                                         "--relay", address_, "--quit-after", "600", "--session-flow", "--nickname", name};
        argv.insert(argv.end(), args.begin(), args.end());
        return Spawn(name, argv);
    }
    // A game as a player starts it: no relay named, so it embeds one. Discovery stays on this
    // machine (the default also asks the local network).
    ChildProcess& Game(const std::string& name, std::vector<std::string> args) {
        std::vector<std::string> argv = {ORVANE_BIN,     "--headless",  "--content", CONTENT_DIR, "--data-dir", (dir_ / name).string(),
                                         "--quit-after", "600",         "--discover", "machine",  "--session-flow", "--nickname",
                                         name};
        argv.insert(argv.end(), args.begin(), args.end());
        return Spawn(name, argv);
    }
    // A relay for the region eu on a free port; its address goes to address_.
    ChildProcess& StartRelay(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {RELAY_BIN, "--port", "0", "--bind", "127.0.0.1", "--region", "eu"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        auto& relay = Spawn("relay", argv);
        int served = relay.WaitLine(R"(serving region eu on 127\.0\.0\.1:\d+)", kWait);
        std::smatch m;
        std::string text = served >= 0 ? relay.Line(static_cast<size_t>(served)) : std::string();
        if (std::regex_search(text, m, std::regex(R"(127\.0\.0\.1:(\d+))"))) address_ = "127.0.0.1:" + m[1].str();
        return relay;
    }
    static int Expect(ChildProcess& p, const std::string& pattern, size_t from = 0) {
        int line = p.WaitLine(pattern, kWait, from);
        EXPECT_GE(line, 0) << p.Name() << " never printed /" << pattern << "/";
        return line;
    }

    std::filesystem::path dir_;
    std::string address_;
    std::vector<std::unique_ptr<ChildProcess>> procs_;
};

TEST_F(SessionFlowE2E, AHostAndTwoJoinersReachTheMapAndSeeEachOthersPlayerData) {
    auto& relay = StartRelay();
    ASSERT_FALSE(address_.empty()) << relay.Dump();

    auto& ana = Client("Ana", {"--host-code", "SPACE1"});
    Expect(ana, R"(NET map state=Orvane::PregameStateBehaviour session=SPACE1 player=\[Player:1\] master=true)");
    auto& ben = Client("Ben", {"--join-code", "SPACE1"});
    Expect(ben, R"(NET map state=Orvane::PregameStateBehaviour session=SPACE1 player=\[Player:2\] master=false)");
    auto& cid = Client("Cid", {"--join-code", "space-1"});
    Expect(cid, R"(NET map state=Orvane::PregameStateBehaviour session=SPACE1 player=\[Player:3\] master=false)");

    const char* crew = R"(NET crew players=1:Ana:0,2:Ben:1,3:Cid:2)";
    for (ChildProcess* p : {&ana, &ben, &cid}) Expect(*p, crew);
    Expect(relay, R"(relay: session 'SPACE1' created in region eu by client \d+ as \[Player:1\])");
}

// Two games sharing one data folder, each named on its command line: each shows its own name,
// whatever the other saved there first.
TEST_F(SessionFlowE2E, TwoGamesSharingADataFolderEachShowTheNameTheyWereGiven) {
    auto& relay = StartRelay();
    ASSERT_FALSE(address_.empty()) << relay.Dump();
    auto shared = [&](const std::string& name, std::vector<std::string> args) -> ChildProcess& {
        std::vector<std::string> argv = {ORVANE_BIN, "--headless", "--content", CONTENT_DIR, "--data-dir", (dir_ / "shared").string(),
                                         "--relay", address_, "--quit-after", "600", "--session-flow", "--nickname", name};
        argv.insert(argv.end(), args.begin(), args.end());
        return Spawn(name, argv);
    };
    auto& ana = shared("Ana", {"--host-code", "SPACE7"});
    Expect(ana, R"(NET crew players=1:Ana:0$)");
    auto& ben = shared("Ben", {"--join-code", "SPACE7"});
    for (ChildProcess* p : {&ana, &ben}) Expect(*p, R"(NET crew players=1:Ana:0,2:Ben:1)");
}

TEST_F(SessionFlowE2E, ASecondHostOfATakenCodeIsRefusedAndBackInTheMenu) {
    auto& relay = StartRelay();
    ASSERT_FALSE(address_.empty()) << relay.Dump();

    auto& ana = Client("Ana", {"--host-code", "SPACE2"});
    Expect(ana, R"(NET map state=.* session=SPACE2 )");
    auto& eve = Client("Eve", {"--host-code", "SPACE2"});
    Expect(eve, R"(Popup: Popup_GenericError: Make sure you have a working internet connection and try again\.)");
    Expect(eve, R"(SceneStateManager - EnterState: Menu from Game)");
    Expect(ana, R"(NET crew players=1:Ana:0$)");
}

TEST_F(SessionFlowE2E, TwoClientsSpawnTheirApesAndSeeEachOtherWalk) {
    auto& relay = StartRelay();
    ASSERT_FALSE(address_.empty()) << relay.Dump();

    auto& ana = Client("Ana", {"--host-code", "APES1", "--walk"});
    Expect(ana, R"(NET map state=.* session=APES1 player=\[Player:1\])");
    auto& ben = Client("Ben", {"--join-code", "APES1", "--walk"});
    for (ChildProcess* p : {&ana, &ben}) Expect(*p, R"(NET apes count=2)");
    // Each sees the other's ape walk, from the other's own input.
    Expect(ana, R"(NET ape \[Player:2\] moved)");
    Expect(ben, R"(NET ape \[Player:1\] moved)");
}

TEST_F(SessionFlowE2E, TheHostLaunchesAMissionThatDealsTasksAndMovesTheShipForEveryone) {
    auto& relay = StartRelay();
    ASSERT_FALSE(address_.empty()) << relay.Dump();

    // The host waits for the crew it expects, however long the joiner takes.
    auto& ana = Client("Ana", {"--host-code", "SPACE3", "--launch-when-crew", "2"});
    Expect(ana, R"(NET map state=.* session=SPACE3 )");
    auto& ben = Client("Ben", {"--join-code", "SPACE3"});
    Expect(ana, R"(NET launching the mission crew=2)");
    Expect(ben, R"(NET apes count=2)");
    // Two players with two tasks each (the Moon's option row), dealt by the master; the task
    // list (ids and configurations), the phase and the ship's way replicate to everyone.
    int dealt = Expect(ana, R"(NET mission state=Orvane::PlayStateBehaviour phase=1 tasks=4 distance=[1-9][0-9]*\.\d hull=100\.0 list=\[[0-9:,]+\])");
    std::smatch m;
    std::string line = dealt >= 0 ? ana.Line(static_cast<size_t>(dealt)) : std::string();
    ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(list=\[([0-9:,]+)\])"))) << line;
    Expect(ben, R"(NET mission state=Orvane::PlayStateBehaviour phase=1 tasks=4 distance=[1-9][0-9]*\.\d hull=100\.0 list=\[)" + m[1].str() + R"(\])");
}

TEST_F(SessionFlowE2E, AMasterKilledMidMissionIsReplacedWithinTheRelaysTimeOutAndTheShipGoesOn) {
    // ENet left to itself ends a silent link at its resends' back-off, 6.35 s after for this one.
    constexpr double kPeerTimeout = 3.5;
    auto& relay = StartRelay({"--peer-timeout", "3.5"});
    ASSERT_FALSE(address_.empty()) << relay.Dump();
    auto& ana = Client("Ana", {"--host-code", "SPACE7", "--launch-when-crew", "3"});
    Expect(ana, R"(NET map state=.* session=SPACE7 )");
    auto& ben = Client("Ben", {"--join-code", "SPACE7"});
    auto& cid = Client("Cid", {"--join-code", "SPACE7"});
    Expect(ana, R"(NET launching the mission crew=3)");
    const std::string moving = R"(NET mission state=Orvane::PlayStateBehaviour phase=1 .*distance=[1-9][0-9]*\.\d)";
    Expect(ben, moving);
    Expect(cid, moving);

    // How far the ship had come on a survivor when the master died.
    auto distanceAt = [](ChildProcess& p, int line) {
        std::smatch m;
        std::string text = p.Line(static_cast<size_t>(line));
        return std::regex_search(text, m, std::regex(R"(distance=([0-9.]+))")) ? std::stod(m[1].str()) : -1.0;
    };
    int last = Expect(ben, moving);
    const double before = distanceAt(ben, std::max(last, 0));
    const size_t markRelay = relay.LineCount();
    const auto killed = std::chrono::steady_clock::now();
    ana.Signal(SIGKILL);
    int handover = relay.WaitLine(R"(relay: session 'SPACE7': the master client is now \[Player:2\])", kWait, markRelay);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    ASSERT_GE(handover, 0) << "the relay never handed the session over";
    EXPECT_LE(took, kPeerTimeout + 1.0);

    // The new master drives the ship on: a survivor sees it further than when the master died.
    bool goesOn = false;
    for (int line = last + 1, tries = 0; !goesOn && tries < 20; ++tries) {
        line = Expect(ben, moving, static_cast<size_t>(line));
        if (line < 0) break;
        goesOn = distanceAt(ben, line) > before + 1.0;
        ++line;
    }
    EXPECT_TRUE(goesOn) << "the ship stood still after the master died";
}

TEST_F(SessionFlowE2E, AfterTheMasterIsKilledTheOthersFinishTheMissionToTheSummary) {
    auto& relay = StartRelay({"--peer-timeout", "3.5"});
    ASSERT_FALSE(address_.empty()) << relay.Dump();
    // Only the survivors fly the short mission, so the master cannot land it before it dies.
    auto& ana = Client("Ana", {"--host-code", "SPACE8", "--launch-when-crew", "3"});
    Expect(ana, R"(NET map state=.* session=SPACE8 )");
    auto& ben = Client("Ben", {"--join-code", "SPACE8", "--fast-win"});
    auto& cid = Client("Cid", {"--join-code", "SPACE8", "--fast-win"});
    Expect(ana, R"(NET launching the mission crew=3)");
    const std::string moving = R"(NET mission state=Orvane::PlayStateBehaviour phase=1 .*distance=[1-9][0-9]*\.\d)";
    int benPlaying = Expect(ben, moving);
    int cidPlaying = Expect(cid, moving);
    ASSERT_TRUE(benPlaying >= 0 && cidPlaying >= 0);
    for (ChildProcess* p : {&ben, &cid})
        EXPECT_LT(p->WaitLine(R"(NET state Orvane::Summary)", 0), 0) << p->Name() << " was not left in mid-mission";

    const size_t markRelay = relay.LineCount();
    ana.Signal(SIGKILL);
    ASSERT_GE(relay.WaitLine(R"(relay: session 'SPACE8': the master client is now \[Player:[23]\])", kWait, markRelay), 0)
        << "the relay never handed the session over";

    // The new master lands the ship: both survivors pass the transition into the summary,
    // still in the same session, and one of them leads it.
    int masters = 0;
    for (ChildProcess* p : {&ben, &cid}) {
        const size_t from = static_cast<size_t>(p == &ben ? benPlaying : cidPlaying);
        int transition = Expect(*p, R"(NET state Orvane::SummaryStateTransitionBehaviour session=SPACE8 )", from);
        int summary = Expect(*p, R"(NET state Orvane::SummaryStateBehaviour session=SPACE8 master=(true|false))", from);
        if (transition < 0 || summary < 0) continue;
        EXPECT_LT(transition, summary) << p->Name();
        masters += p->Line(static_cast<size_t>(summary)).ends_with("master=true") ? 1 : 0;
        EXPECT_LT(p->WaitLine(R"(NET left the map|NET shutdown|Disconnected from server)", 0, from), 0) << p->Name() << " stays";
    }
    EXPECT_EQ(masters, 1) << "exactly one survivor leads the summary";
    int told = -1;
    for (ChildProcess* p : {&ben, &cid})
        if (told < 0) told = p->WaitLine(R"(SummaryStateTransitionBehaviour\.DriveSummaryFlow_MasterClient\(\) invoked!)", 0);
    EXPECT_GE(told, 0) << "the new master ran the summary's own flow";
}

TEST_F(SessionFlowE2E, TheCrewPlaysAgainIntoTheNextRoomsLobbyWhereALateJoinerFindsIt) {
    auto& relay = StartRelay();
    ASSERT_FALSE(address_.empty()) << relay.Dump();
    auto& ana = Client("Ana", {"--host-code", "SPIN1", "--launch-when-crew", "2", "--fast-win", "--play-again"});
    Expect(ana, R"(NET map state=.* session=SPIN1 )");
    auto& ben = Client("Ben", {"--join-code", "SPIN1"});
    Expect(ana, R"(NET launching the mission crew=2)");
    for (ChildProcess* p : {&ana, &ben}) Expect(*p, R"(NET state Orvane::SummaryStateBehaviour session=SPIN1 )");
    Expect(ana, R"(NET playing again from session=SPIN1 next=SPIN2)");

    // The master of the finished mission opens the next room; the follower joins it.
    Expect(ana, R"(NET map state=Orvane::PregameStateBehaviour session=SPIN2 player=\[Player:\d+\] master=true)");
    Expect(ben, R"(NET map state=Orvane::PregameStateBehaviour session=SPIN2 player=\[Player:\d+\] master=false)");
    for (ChildProcess* p : {&ana, &ben}) Expect(*p, R"(NET crew players=\d+:(Ana|Ben):\d,\d+:(Ana|Ben):\d$)");
    Expect(relay, R"(relay: session 'SPIN2' created in region eu by client \d+)");

    // One who comes later finds the crew in the lobby and is counted in it everywhere.
    auto& cid = Client("Cid", {"--join-code", "SPIN2"});
    Expect(cid, R"(NET map state=Orvane::PregameStateBehaviour session=SPIN2 player=\[Player:\d+\] master=false)");
    for (ChildProcess* p : {&ana, &ben, &cid}) Expect(*p, R"(NET crew players=(\d+:(Ana|Ben|Cid):\d,){2}\d+:(Ana|Ben|Cid):\d$)");
    EXPECT_LT(cid.WaitLine(R"(NET state Orvane::(Play|Summary))", 0), 0) << "the late joiner waits in the lobby";
}

TEST_F(SessionFlowE2E, AMissionsProgressIsSavedAndFoundByTheNextStartWithTheSameDataFolder) {
    // The account's token goes to a store of this test's own, so the next start signs in as the same player.
    const std::filesystem::path config = dir_ / "config";
    const char* before = std::getenv("ORVANE_CONFIG_DIR");
    const std::optional<std::string> savedConfig = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("ORVANE_CONFIG_DIR", config.c_str(), 1);
    struct RestoreConfig {
        const std::optional<std::string>& value;
        ~RestoreConfig() { value ? (void)setenv("ORVANE_CONFIG_DIR", value->c_str(), 1) : (void)unsetenv("ORVANE_CONFIG_DIR"); }
    } restore{savedConfig};

    auto& relay = StartRelay();
    ASSERT_FALSE(address_.empty()) << relay.Dump();
    // A fresh player whose research opened three rooms after the cockpit flies a mission alone.
    auto& first = Client("Ana", {"--host-code", "SPACE5", "--launch-when-crew", "1", "--fast-win", "--open-rooms", "3"});
    Expect(first, R"(NET rooms open=4$)");
    int summary = Expect(first, R"(NET state Orvane::SummaryStateBehaviour session=SPACE5 )");
    ASSERT_GE(summary, 0);
    const std::regex record(R"(Level (\d+), XP (\d+), Research (\d+)$)");
    int updated = Expect(first, R"(^Updated player progress: Level \d+, XP \d+, Research \d+$)", static_cast<size_t>(summary));
    ASSERT_GE(updated, 0);
    std::smatch m;
    std::string text = first.Line(static_cast<size_t>(updated));
    ASSERT_TRUE(std::regex_search(text, m, record)) << text;
    const std::string progress = m[0].str();
    EXPECT_TRUE(std::stoi(m[1].str()) > 1 || std::stoi(m[2].str()) > 0) << "the mission gave experience: " << progress;
    EXPECT_GT(std::stoi(m[3].str()), 0) << "the mission gave research: " << progress;
    ASSERT_GE(Expect(first, "^Saved player progress: " + progress, static_cast<size_t>(updated)), 0);

    // Quitting as the desktop asks a program to.
    first.Signal(SIGTERM);
    auto code = first.WaitExit(kWait);
    ASSERT_TRUE(code.has_value()) << "still running after the signal";
    EXPECT_EQ(*code, 0);

    // The next start, with no research flag, finds the level, experience and research points
    // and plays with the rooms its research opened.
    auto& second = Client("Ana", {"--host-code", "SPACE6"});
    Expect(second, "^Loaded player progress: " + progress);
    Expect(second, R"(NET map state=Orvane::PregameStateBehaviour session=SPACE6 player=\[Player:1\] master=true)");
    Expect(second, R"(NET rooms open=4$)");
    EXPECT_LT(second.WaitLine(R"(NET rooms open=[^4])", 0), 0);
}

TEST_F(SessionFlowE2E, TwoGamesWithDefaultFlagsMeetByRoomCode) {
    // A fresh code whose first letter names the region asia ('B'), so no other run on this
    // machine hosts it; the embedded relays serve every region a code can name.
    std::string code = "B";
    std::mt19937 random{std::random_device{}()};
    const std::string alphabet = "ABCDEFGHIJKLMNPQRSTUVWXYZ0123456789";
    for (int i = 0; i < 5; ++i) code += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];

    auto& ana = Game("Ana", {"--host-code", code});
    int anaRelay = Expect(ana, R"(Network: embedded relay on 127\.0\.0\.1:\d+)");
    Expect(ana, "NET map state=Orvane::PregameStateBehaviour session=" + code + R"( player=\[Player:1\] master=true)");
    // The second game's own relay cannot have the port the first one holds.
    auto& ben = Game("Ben", {"--join-code", code});
    int benRelay = Expect(ben, R"(Network: embedded relay on 127\.0\.0\.1:\d+)");
    Expect(ben, "NET map state=Orvane::PregameStateBehaviour session=" + code + R"( player=\[Player:2\] master=false)");
    for (ChildProcess* p : {&ana, &ben}) Expect(*p, R"(NET crew players=1:Ana:0,2:Ben:1)");
    if (anaRelay >= 0 && benRelay >= 0) {
        EXPECT_NE(ana.Line(static_cast<size_t>(anaRelay)), ben.Line(static_cast<size_t>(benRelay)));
    }
}

TEST_F(SessionFlowE2E, ARoomCodeTheGameRefusesStopsItOnTheCommandLine) {
    struct Case {
        const char* name;
        const char* flag;
        const char* code;
        const char* reason;
    };
    const Case cases[] = {
        {"outside the alphabet", "--join-code", "BOAT12", R"('O' is not in the room code alphabet)"},
        {"too long", "--host-code", "ABCDEFGHIJKLM", R"(longer than 12 characters)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& game = Game(c.name, {c.flag, c.code});
        Expect(game, std::string(c.flag) + ": " + c.code + ": .*" + c.reason);
        auto code = game.WaitExit(kWait);
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
        EXPECT_LT(game.WaitLine("Loaded scene", 0), 0) << "refused before anything started";
    }
}

} // namespace
