// The game's own session flow between real processes: a relay on a free loopback port, a
// headless host and two joiners that go from the menu state through the room code into the
// map scene and see each other's player records ("NET ..." lines of apps/orvane/NetScript.h).
#include "tests/e2e/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

using e2e::ChildProcess;

namespace {

constexpr double kWait = 30;

class SessionFlowE2E : public ::testing::Test {
protected:
    void SetUp() override {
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
                                         "--relay", address_, "--quit-after", "60", "--session-flow", "--nickname", name};
        argv.insert(argv.end(), args.begin(), args.end());
        return Spawn(name, argv);
    }
    // A relay for the region eu on a free port; its address goes to address_.
    ChildProcess& StartRelay() {
        auto& relay = Spawn("relay", {RELAY_BIN, "--port", "0", "--bind", "127.0.0.1", "--region", "eu"});
        int served = relay.WaitLine(R"(serving region eu on 127\.0\.0\.1:\d+)", kWait);
        std::smatch m;
        std::string text = served >= 0 ? relay.Line(static_cast<size_t>(served)) : std::string();
        if (std::regex_search(text, m, std::regex(R"(127\.0\.0\.1:(\d+))"))) address_ = "127.0.0.1:" + m[1].str();
        return relay;
    }
    static int Expect(ChildProcess& p, const std::string& pattern) {
        int line = p.WaitLine(pattern, kWait);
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

    auto& ana = Client("Ana", {"--host-code", "SPACE3", "--launch-after", "3"});
    Expect(ana, R"(NET map state=.* session=SPACE3 )");
    auto& ben = Client("Ben", {"--join-code", "SPACE3"});
    Expect(ben, R"(NET apes count=2)");
    Expect(ana, R"(NET launching the mission)");
    // Two players with two tasks each (the Moon's option row) on the master, whose task list
    // stays there; the phase and the ship's way replicate to everyone.
    Expect(ana, R"(NET mission state=Orvane::PlayStateBehaviour phase=1 tasks=4 distance=[1-9][0-9]*\.\d hull=100\.0)");
    Expect(ben, R"(NET mission state=Orvane::PlayStateBehaviour phase=1 tasks=\d+ distance=[1-9][0-9]*\.\d hull=100\.0)");
}

} // namespace
