// Leaving and playing again between peers: when the master client leaves mid-mission the
// most experienced ape takes the role and the mission goes on; the next room's code; a crew
// that plays again from the summary leaves the finished session together.
#include "engine/base/Exceptions.h"
#include "engine/net/relay/InProcessNetwork.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/RoomCode.h"
#include "game/mission/SummaryStates.h"
#include "game/mission/TaskSystem.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

using namespace Orvane;
using namespace Orvane::Session;
using namespace Orvane::Mission;
using engine::net::PlayerRef;

namespace {

struct HandOverCrew : session_test::Peers {
    explicit HandOverCrew(int n) : Peers(n) { EXPECT_TRUE(HostAndJoin(n)); }
    GameStateMachine* Machine(int i) {
        return In(i, [] { return Orvane::Mission::MatchMachine(GameManager::Instance()); });
    }
    int StateOf(int i) {
        return In(i, [&] {
            auto* gm = GameManager::Instance();
            auto* s = gm && Orvane::Mission::MatchMachine(gm) ? Orvane::Mission::MatchMachine(gm)->ActiveState() : nullptr;
            return s ? s->StateId() : -1;
        });
    }
    PlayerRef Me(int i) {
        return In(i, [&] { return Net(i)->LocalPlayer(); });
    }
    bool Running(int i) {
        return In(i, [&] {
            auto* r = Runner(i)->Runner();
            return r && r->IsRunning();
        });
    }
    // Every peer in `who` sees `value` for the self-reported level and experience of each.
    void SetProgress(const std::vector<int>& who, const std::vector<std::pair<int, int>>& progress) {
        for (size_t k = 0; k < who.size(); ++k)
            In(who[k], [&] {
                PlayerNetworkData::Local()->PlayerLevel = progress[k].first;
                PlayerNetworkData::Local()->PlayerXP = progress[k].second;
            });
        ASSERT_TRUE(c.StepUntil(
            [&] {
                for (int viewer : who)
                    for (size_t k = 0; k < who.size(); ++k) {
                        PlayerRef p = Me(who[k]);
                        bool seen = In(viewer, [&] {
                            const ::PlayerNetworkData* d = GameManager::Instance()->findPlayerDataByRef(p);
                            return d && d->PlayerLevel.Get() == progress[k].first && d->PlayerXP.Get() == progress[k].second;
                        });
                        if (!seen) return false;
                    }
                return true;
            },
            600));
    }
};

struct HandOverCase {
    const char* name;
    // Level and experience of peers 1, 2 and 3 (peer 0, the master, leaves).
    std::vector<std::pair<int, int>> progress;
    // The peer that ends up master; -1: the one of the tied pair with the lower player id.
    int expected;
};

TEST(MasterHandOver, TheMostExperiencedApeTakesOverAndTheMissionGoesOn) {
    const HandOverCase cases[] = {
        {"highest level", {{2, 900}, {5, 0}, {3, 500}}, 2},
        {"equal level, more experience", {{4, 10}, {4, 50}, {1, 999}}, 2},
        {"a full tie goes to the lower player id", {{4, 50}, {4, 50}, {1, 0}}, -1},
    };
    for (const HandOverCase& hc : cases) {
        SCOPED_TRACE(hc.name);
        HandOverCrew m(4);
        m.SetProgress({1, 2, 3}, hc.progress);
        m.In(0, [&] { m.Machine(0)->Server_SetState<PlayStateBehaviour>(); });
        ASSERT_TRUE(m.c.StepUntil([&] { return m.StateOf(1) == 1 && m.StateOf(2) == 1 && m.StateOf(3) == 1; }, 600));
        int expected = hc.expected;
        if (expected < 0) expected = m.Me(1).raw < m.Me(2).raw ? 1 : 2;

        m.In(0, [&] { m.Manager(0)->LeaveGame(GameManager::LeaveGameSource::GamePause); });
        ASSERT_TRUE(m.c.StepUntil(
            [&] {
                for (int i = 1; i < 4; ++i)
                    if (m.In(i, [&] { return m.Net(i)->MasterClient(); }) != m.Me(expected)) return false;
                return m.In(expected, [&] { return m.Manager(expected)->HasStateAuthority(); });
            },
            1200))
            << "every remaining peer agrees on the new master";
        // The role settles: nobody hands it on again.
        m.c.Step(60);
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(m.In(i, [&] { return m.Net(i)->MasterClient(); }), m.Me(expected));
            EXPECT_FALSE(m.In(i, [&] { return m.Manager(i)->IsLeavingGame; })) << "peer " << i << " stays";
            EXPECT_EQ(m.StateOf(i), 1) << "the mission goes on on peer " << i;
        }
        EXPECT_TRUE(m.In(expected, [&] { return TaskSystem::Instance() && TaskSystem::Instance()->HasStateAuthority(); }))
            << "the task scheduler moved with the role";
        EXPECT_TRUE(m.In(0, [&] { return m.Manager(0) == nullptr || m.Manager(0)->IsLeavingGame; }));
    }
}

// A master that is cut off (no goodbye) was the most experienced: the one the session hands
// the role to chooses among the apes still in it, and the session service takes the choice.
// Then the new master is cut off while half the messages are lost on the way, so what
// follows its departure reaches the others late: the choice still leaves it out.
TEST(MasterHandOver, AMasterCutOffIsNotChosenAgain) {
    HandOverCrew m(4);
    m.SetProgress({0, 1, 2, 3}, {{9, 999}, {2, 900}, {5, 0}, {3, 500}});
    m.In(0, [&] { m.Machine(0)->Server_SetState<PlayStateBehaviour>(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.StateOf(1) == 1 && m.StateOf(2) == 1 && m.StateOf(3) == 1; }, 600));
    const struct {
        const char* name;
        int gone;
        double lossRate;
        int successor;
        std::vector<int> staying;
    } stages[] = {{"a clean link", 0, 0.0, 2, {1, 2, 3}}, {"half the messages sent again", 2, 0.5, 3, {1, 3}}};
    for (const auto& st : stages) {
        SCOPED_TRACE(st.name);
        m.c.log.Clear(); // the role came to this stage's master by a transfer
        const PlayerRef gone = m.Me(st.gone);
        auto client = m.c.Network().Service().ClientOf(m.Net(st.gone)->SessionInfo().Name(), gone);
        ASSERT_TRUE(client.has_value());
        engine::net::relay::LinkConditions link;
        link.lossRate = st.lossRate;
        m.c.Network().SetConditions(link);
        m.c.Network().Sever(*client);

        const PlayerRef successor = m.Me(st.successor);
        ASSERT_TRUE(m.c.StepUntil(
            [&] {
                for (int i : st.staying)
                    if (m.In(i, [&] { return m.Net(i)->MasterClient(); }) != successor) return false;
                return m.In(st.successor, [&] { return m.Manager(st.successor)->HasStateAuthority(); });
            },
            1200))
            << "the most experienced ape still in the session is master everywhere";
        EXPECT_FALSE(m.c.log.Contains(engine::LogType::Log, "Transferring state authority to player " + gone.ToString()));
        EXPECT_FALSE(m.c.log.Contains(engine::LogType::Warning, "not in the session"));
        for (int i : st.staying) EXPECT_EQ(m.StateOf(i), 1) << "the mission goes on on peer " << i;
    }
}

TEST(NextRoomCode, AdvancesTheLastCharacterAndReencodesPublicNames) {
    struct Case {
        const char* code;
        const char* region;
        std::string expected;
    };
    // A public name is filtered to valid characters, upper-cased and encoded with its region.
    auto pub = [](const std::string& kept, const std::string& region) {
        std::string c = RoomCode::EncodeRoomCodeWithRegion(kept, region);
        c.back() = RoomCode::ValidChars[static_cast<size_t>(RoomCode::IndexOf(c.back()) + 1) % RoomCode::ValidChars.size()];
        return c;
    };
    const Case cases[] = {
        {"ABC12Z", "eu", "ABC120"},
        {"ABC129", "eu", "ABC12A"},
        {"ABC12O", "eu", "ABC12A"},
        {"abc12-", "", "abc12A"},
        {"public-lobby-name-x", "eu", pub("PUBLICLBBYNAMEX", "eu")},
        {"public-lobby-name-x", "", pub("PUBLICLBBYNAMEX", "us")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GameManager::getNextRoomCode(c.code, c.region), c.expected);
    }
    EXPECT_THROW(GameManager::getNextRoomCode("", "eu"), engine::ArgumentException);
    // Nothing usable in a long name: still a code of valid characters, not an empty one.
    std::string fresh = GameManager::getNextRoomCode("~~~~~~~~~~~~~~~~", "eu");
    ASSERT_FALSE(fresh.empty());
    for (char ch : fresh) EXPECT_GE(RoomCode::IndexOf(ch), 0) << fresh;
}

TEST(PlayAgain, TheCrewLeavesTheFinishedSessionTogetherAndOnlyTheMasterCanAsk) {
    HandOverCrew m(3);
    m.In(0, [&] { m.Machine(0)->Server_SetState<PlayStateBehaviour>(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.StateOf(0) == 1 && m.StateOf(1) == 1 && m.StateOf(2) == 1; }, 600));
    m.In(0, [&] { m.Manager(0)->MissionTimeReached(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.StateOf(0) == 3 && m.StateOf(1) == 3 && m.StateOf(2) == 3; }, 60 * 10));

    // A follower's next button does nothing.
    EXPECT_TRUE(m.In(1, [&] { return m.Machine(1)->SummaryState->HandleNext(); }));
    m.c.Step(10);
    EXPECT_FALSE(m.In(1, [&] { return m.Manager(1)->IsLeavingGame || m.Manager(1)->IsPlayingAgain; }));
    EXPECT_TRUE(m.Running(1));
    m.In(1, [&] { m.Machine(1)->SummaryState->HandlePrevious(); });
    EXPECT_EQ(m.In(1, [&] { return m.Machine(1)->SummaryState->ViewState.Get(); }), SummaryViewState::Intro);

    EXPECT_TRUE(m.In(0, [&] { return m.Machine(0)->SummaryState->HandleNext(); }));
    EXPECT_TRUE(m.In(0, [&] { return m.Manager(0)->IsPlayingAgain && m.Manager(0)->IsLeavingGame; }));
    // The master leaves after its three seconds; the others see the role change and follow.
    ASSERT_TRUE(m.c.StepUntil([&] { return !m.Running(0); }, 60 * 20)) << "the master ends the finished session";
    ASSERT_TRUE(m.c.StepUntil([&] { return !m.Running(1) && !m.Running(2); }, 60 * 20)) << "the followers end it too";
}

TEST(SummaryView, SteppedScreenMovesOnTheMasterAndPlaysAgainAtTheEnd) {
    HandOverCrew m(2);
    m.In(0, [&] { m.Machine(0)->Server_SetState<PlayStateBehaviour>(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.StateOf(0) == 1 && m.StateOf(1) == 1; }, 600));
    m.In(0, [&] { m.Manager(0)->MissionFailed(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.StateOf(0) == 3 && m.StateOf(1) == 3; }, 60 * 10));
    auto view = [&](int i) { return m.In(i, [&] { return m.Machine(i)->SummaryState->ViewState.Get(); }); };
    auto next = [&] { return m.In(0, [&] { return m.Machine(0)->SummaryState->HandleNextLegacy(); }); };
    auto back = [&] { m.In(0, [&] { m.Machine(0)->SummaryState->HandlePreviousLegacy(); }); };

    EXPECT_FALSE(next());
    EXPECT_FALSE(next());
    ASSERT_TRUE(m.c.StepUntil([&] { return view(1) == SummaryViewState::Difficulty; }, 600)) << "mirrored on the follower";
    back();
    back();
    back();
    ASSERT_TRUE(m.c.StepUntil([&] { return view(1) == SummaryViewState::Intro; }, 600));
    // A follower cannot step the shared screen.
    EXPECT_FALSE(m.In(1, [&] { return m.Machine(1)->SummaryState->HandleNextLegacy(); }));
    m.c.Step(10);
    EXPECT_EQ(view(0), SummaryViewState::Intro);

    EXPECT_FALSE(next());
    EXPECT_FALSE(next());
    EXPECT_TRUE(next());
    EXPECT_TRUE(m.In(0, [&] { return m.Manager(0)->IsPlayingAgain; }));
}

} // namespace
