// Leaving the map is quiet: a peer that leaves mid-mission and a crew that ends the session at
// its summary tear down without one warning or error on any peer (no send to an object already
// gone, no read of a networked property before its object spawned, no lookup of a player that
// has left).
#include "game/mission/GameStateMachine.h"
#include "game/mission/SummaryStates.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orvane;
using namespace Orvane::Session;
using namespace Orvane::Mission;

namespace {

struct LeavingCrew : session_test::Peers {
    explicit LeavingCrew(int n) : Peers(n) { EXPECT_TRUE(HostAndJoin(n)); }
    int StateOf(int i) {
        return In(i, [&] {
            auto* gm = GameManager::Instance();
            auto* s = gm && MatchMachine(gm) ? MatchMachine(gm)->ActiveState() : nullptr;
            return s ? s->StateId() : -1;
        });
    }
    bool Running(int i) {
        return In(i, [&] {
            auto* r = Runner(i)->Runner();
            return r && r->IsRunning();
        });
    }
    // Every warning, error and exception logged so far, one per line.
    std::string Complaints() const {
        std::string all;
        for (const auto& e : c.log.Entries())
            if (e.type != engine::LogType::Log) all += std::string(engine::LogTypeName(e.type)) + ": " + e.message + " [" + e.contextName + "]\n";
        return all;
    }
};

TEST(LeavingTheMap, APeerLeavingMidMissionAndTheSessionEndingLogNothing) {
    LeavingCrew m(4);
    m.In(0, [&] { MatchMachine(m.Manager(0))->Server_SetState<PlayStateBehaviour>(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.StateOf(0) == 1 && m.StateOf(1) == 1 && m.StateOf(2) == 1 && m.StateOf(3) == 1; }, 600));
    // Some mission: tasks dealt, apes spawned, the crew's state mirrored.
    m.c.Step(60 * 20);
    m.c.log.Clear();

    // A follower leaves mid-mission; the others play on.
    m.In(3, [&] { m.Manager(3)->LeaveGame(GameManager::LeaveGameSource::GamePause); });
    ASSERT_TRUE(m.c.StepUntil([&] { return !m.Running(3); }, 60 * 20)) << "the leaver's session ends";
    m.c.Step(60 * 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.StateOf(i), 1) << "the mission goes on on peer " << i;
    EXPECT_EQ(m.Complaints(), "") << "a peer leaving mid-mission";
    m.c.log.Clear();

    // The mission ends; at the summary the whole crew leaves.
    m.In(0, [&] { m.Manager(0)->MissionTimeReached(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.StateOf(0) == 3 && m.StateOf(1) == 3 && m.StateOf(2) == 3; }, 60 * 10));
    m.c.Step(60 * 2);
    for (int i : {1, 2, 0}) m.In(i, [&] { m.Manager(i)->LeaveGame(GameManager::LeaveGameSource::GameSummary); });
    ASSERT_TRUE(m.c.StepUntil([&] { return !m.Running(0) && !m.Running(1) && !m.Running(2); }, 60 * 20))
        << "every peer's session ends";
    m.c.Step(60 * 2);
    EXPECT_EQ(m.Complaints(), "") << "the session ending";
}

TEST(LeavingTheMap, TheMasterLeavingMidMissionHandsOverQuietly) {
    LeavingCrew m(3);
    m.In(0, [&] { MatchMachine(m.Manager(0))->Server_SetState<PlayStateBehaviour>(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.StateOf(0) == 1 && m.StateOf(1) == 1 && m.StateOf(2) == 1; }, 600));
    m.c.Step(60 * 20);
    m.c.log.Clear();

    m.In(0, [&] { m.Manager(0)->LeaveGame(GameManager::LeaveGameSource::GamePause); });
    ASSERT_TRUE(m.c.StepUntil([&] { return !m.Running(0); }, 60 * 20)) << "the master's session ends";
    m.c.Step(60 * 5);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(m.StateOf(i), 1) << "the mission goes on on peer " << i;
    EXPECT_EQ(m.Complaints(), "") << "the master leaving mid-mission";
}

} // namespace
