// The match between peers: the state machine's switches, the game manager's mission, research
// buffs and the end of a mission, the player registry's crew indices and the master client.
#include "game/progression/ResearchConfigSO.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <set>

using namespace Orvane;
using namespace Orvane::Progression;
using namespace Orvane::Session;
using namespace Orvane::Mission;
using engine::LogType;
using session_test::Peers;

namespace {

// A crew of n peers already in one session, with every state id that a peer's machine announces
// appended to that peer's list in changes. The lists begin after hosting, joining and five further
// steps, so an announcement from the setup does not appear in them. The handlers hold a pointer to
// this object, so it must stay where it was built.
struct Match : Peers {
    std::vector<std::vector<int>> changes;
    explicit Match(int n) : Peers(n) {
        EXPECT_TRUE(HostAndJoin(n));
        c.Step(5);
        // The lists must exist before the handlers are added, because each handler indexes changes
        // by its peer number without checking the size.
        changes.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            In(i, [&] { Machine(i)->StateChanged.Add(engine::Unowned([this, i](int id) { changes[static_cast<size_t>(i)].push_back(id); })); });
    }
    // Does not enter peer i itself. Active and the tests call it inside In(i, ...), so the machine
    // is used in the context of the peer that owns it.
    GameStateMachine* Machine(int i) { return Orvane::Mission::MatchMachine(Manager(i)); }
    // Gives -1 while the machine has no active state, so a check against a real id fails instead
    // of reading a null state. It may be called from inside another In, as the first test does.
    int Active(int i) {
        return In(i, [&] {
            auto* s = Machine(i)->ActiveState();
            return s ? s->StateId() : -1;
        });
    }
};

TEST(Match, SwitchesHappenInTheMachinesTickAndEveryPeerHearsOfThem) {
    Match m(3);
    // The passage to the summary stays put here; its own move on is the summary's test.
    m.In(0, [&] { m.Machine(0)->SummaryTransitionState->waitSecondsAfterSpawns = 1000; });
    // Two requests in one tick: only the second is entered.
    m.In(0, [&] {
        // The summary is requested first so that a wrong winner would show: its id would turn up
        // in changes, whereas the lists are expected to hold the single id 1.
        m.Machine(0)->Server_SetState<SummaryStateBehaviour>();
        m.Machine(0)->Server_SetState<PlayStateBehaviour>();
        EXPECT_EQ(m.Active(0), 0) << "nothing switches inside the request";
    });
    // The steps give the master's machine its tick and leave time for the new state and its
    // announcement to reach the two followers.
    m.c.Step(5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.Active(i), 1) << i;
        EXPECT_EQ(m.changes[static_cast<size_t>(i)], std::vector<int>{1}) << i;
        EXPECT_TRUE(m.In(i, [&] { return m.Machine(i)->IsInGame() && m.Machine(i)->IsInGameOrPregame(); }));
    }

    // A delayed switch replaced by an immediate one: the delayed state is never entered.
    m.In(0, [&] { m.Machine(0)->Server_DelaySetState<SummaryStateBehaviour>(2); });
    // Ten steps are far short of the two-second delay, so the delayed request is still waiting
    // when the next one replaces it.
    m.c.Step(10);
    m.In(0, [&] { m.Machine(0)->Server_SetState<SummaryStateTransitionBehaviour>(); });
    // 180 steps are three seconds at 60 a second, well past the moment the two-second switch would
    // have come due. Had it survived, its id would follow the 2 in changes.
    m.c.Step(60 * 3);
    EXPECT_TRUE(m.c.log.Contains(LogType::Log, "Delay state change to T for 2s"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.Active(i), 2) << i;
        EXPECT_EQ(m.changes[static_cast<size_t>(i)], (std::vector<int>{1, 2})) << i;
        // State 2, the passage, counts as neither the summary nor the game, so code that asks
        // these questions gets false for both while it lasts.
        EXPECT_FALSE(m.In(i, [&] { return m.Machine(i)->IsInSummary() || m.Machine(i)->IsInGameOrPregame(); }));
    }

    // A pending switch to the active state changes nothing but is still announced.
    m.In(0, [&] { m.Machine(0)->Server_SetState<SummaryStateTransitionBehaviour>(); });
    m.c.Step(5);
    // The lists record announcements, not distinct states, hence the second 2. This is also the
    // baseline for the refused requests below.
    EXPECT_EQ(m.changes[2], (std::vector<int>{1, 2, 2}));

    // Only the master client switches, and only the state authority's announcements count.
    m.In(1, [&] {
        m.Machine(1)->Server_SetState<PregameStateBehaviour>();
        // This follower announces state 0 without having the authority. If a peer accepted it, a 0
        // would be added after {1, 2, 2} in that peer's list.
        m.Machine(1)->RPC_StateChanged(0);
    });
    m.c.Step(5);
    EXPECT_EQ(m.Active(0), 2);
    EXPECT_EQ(m.changes[0], (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(m.changes[2], (std::vector<int>{1, 2, 2}));
}

TEST(Match, TheLaunchAndTheEndOfAMissionGoThroughTheGameManager) {
    Match m(2);
    // The mission has not been launched, so the manager finds another state active and logs a
    // warning. The log check below depends on this call coming before the launch.
    m.In(0, [&] { m.Manager(0)->MissionTimeReached(); });
    m.c.Step(3);
    EXPECT_TRUE(m.c.log.Contains(LogType::Warning, "StateMachine.ActiveState is NOT PlayStateBehaviour"));
    m.In(0, [&] { m.Machine(0)->Server_SetState<PregameStateBehaviour>(); });
    m.c.Step(3);

    m.In(0, [&] { m.Manager(0)->Server_StartGame(); });
    m.c.Step(30);
    ASSERT_EQ(m.Active(1), 1);
    m.In(0, [&] { m.Manager(0)->Server_StartGame(); });
    m.c.Step(3);
    EXPECT_EQ(m.Active(0), 1) << "a second launch in Play does nothing";

    m.In(0, [&] { m.Manager(0)->MissionTimeReached(); });
    m.c.Step(3);
    // Three steps after the time runs out the follower is in the passage, state 2, and not yet in
    // the summary itself.
    EXPECT_EQ(m.Active(1), 2);
    const auto* e = m.LastEvent(0, "mission.complete");
    ASSERT_NE(e, nullptr);
    std::vector<std::string> keys;
    for (auto& [k, v] : e->parameters) keys.push_back(k);
    // The order is part of the check, because the lines below read the parameters by position: 0
    // is the timer, 4 the room code and 5 the destination.
    EXPECT_EQ(keys, (std::vector<std::string>{"mission_timer", "tasks_completed", "emergencies_occurred", "emergent_occurred",
                                              "room_code", "destination_id"}));
    // The mission ran for 30 steps and then 3 more before its end, about 33 / 60 = 0.55 seconds,
    // which lies within the tolerance around 0.5.
    EXPECT_NEAR(std::stof(e->parameters[0].second), 0.5f, 0.1f);
    EXPECT_EQ(e->parameters[4].second, m.Code(0));
    EXPECT_EQ(e->parameters[5].second, "mission_moon");
    EXPECT_TRUE(m.In(0, [&] { return m.Manager(0)->GetCurrentMapData() == m.Manager(0)->winMapData.Get(); }));
}

TEST(Match, EveryPeerFollowsTheMissionByItsIndexALateJoinerIncluded) {
    Match m(2);
    for (int i = 0; i < 2; ++i) {
        auto settings = m.In(i, [&] { return m.Manager(i)->GetMissionSettings(); });
        ASSERT_TRUE(settings.has_value());
        ASSERT_NE(settings->RawSettings(), nullptr) << i;
        EXPECT_EQ(settings->RawSettings()->name(), "Moon") << i;
        // The index counts from one, so the first mission, Moon, is 1 and not 0.
        EXPECT_EQ(m.In(i, [&] { return m.Manager(i)->OneBasedMissionSettingsIndex.Get(); }), 1);
    }
    MissionSettingsSO* mars = m.Mission(0, "missions/Mars.mission.json");
    m.In(0, [&] { m.Manager(0)->SetNetworkedMissionSettings(mars); });
    m.c.Step(5);
    // Gives "none" both when peer 1 has no settings and when the settings carry no mission asset,
    // so either form counts as no mission.
    auto joinerSees = [&] {
        auto s = m.In(1, [&] { return m.Manager(1)->GetMissionSettings(); });
        return s && s->RawSettings() ? s->RawSettings()->name() : std::string("none");
    };
    EXPECT_EQ(joinerSees(), "Mars");
    EXPECT_FLOAT_EQ(m.In(1, [&] { return m.Manager(1)->GetMissionSettings()->TaskTime(); }), 60) << "the third row";

    // This peer is added after the switch to Mars, so it has to learn the mission from the
    // session's current state and cannot rely on having been there for the change.
    int late = m.Add();
    m.Start(late, false, false, m.Code(0));
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Joined(late); }, 6000));
    auto lateSettings = m.In(late, [&] { return m.Manager(late)->GetMissionSettings(); });
    ASSERT_TRUE(lateSettings && lateSettings->RawSettings());
    EXPECT_EQ(lateSettings->RawSettings()->name(), "Mars");

    // A mission that is not in the manifest reaches the others as no mission.
    MissionSettingsSO* stray = m.In(0, [] { return engine::Asset::CreateInstance<MissionSettingsSO>(); });
    m.In(0, [&] { m.Manager(0)->SetNetworkedMissionSettingsImmediately(stray); });
    m.c.Step(5);
    EXPECT_EQ(joinerSees(), "none");
    EXPECT_TRUE(m.c.log.Contains(LogType::Error, "CONTENT BUG!!!!: the mission"));
}

TEST(Match, ResearchBuffsAndExperienceMultipliers) {
    Match m(1);
    GameManager* gm = m.Manager(0);
    // Takes a pointer to member so that one helper can write any purchase level. The refresh
    // afterwards makes the manager take up the edited record; the buffs are read after it.
    auto set = [&](std::uint8_t Research::ResearchProgressData::*f, int level) {
        m.In(0, [&] {
            auto* progress = PlayerProgressSystem::Instance();
            progress->research.*f = static_cast<std::uint8_t>(level);
            gm->RefreshResearchProgress();
        });
    };
    auto openRooms = [&](int count) {
        m.In(0, [&] {
            auto* progress = PlayerProgressSystem::Instance();
            // Writes every room, not just the opened ones, so a lower count closes rooms left open
            // by an earlier call.
            for (int i = 0; i < Research::ResearchProgressData::RoomCount; ++i)
                progress->research.*Research::ResearchProgressData::Rooms()[static_cast<size_t>(i)].member = i < count;
            gm->RefreshResearchProgress();
        });
    };
    auto q = [&](auto fn) { return m.In(0, [&] { return fn(); }); };

    // With nothing bought these are the base values that the purchases below are measured against.
    EXPECT_FLOAT_EQ(q([&] { return gm->GetBuffedShipHealth(); }), 100);
    EXPECT_FLOAT_EQ(q([&] { return gm->GetBuffedEngineSpeed(); }), 6);
    EXPECT_FLOAT_EQ(q([&] { return gm->GetBuffedTaskTime(); }), 80);
    EXPECT_FLOAT_EQ(q([&] { return gm->GetBuffedUrgentTaskTime(); }), 30);
    EXPECT_FLOAT_EQ(q([&] { return gm->GetBuffedFireResistance(); }), 1);
    EXPECT_FLOAT_EQ(q([&] { return gm->GetBuffedFoodQualityDurationSeconds(); }), 0);

    set(&Research::ResearchProgressData::shipWideHealthPurchased, 2);
    EXPECT_FLOAT_EQ(q([&] { return gm->GetBuffedShipHealth(); }), 125);
    set(&Research::ResearchProgressData::engineSpeedPurchased, 1);
    EXPECT_FLOAT_EQ(q([&] { return gm->GetBuffedEngineSpeed(); }), 7);
    set(&Research::ResearchProgressData::shipWideFlameRetardantPurchased, 2);
    EXPECT_FLOAT_EQ(q([&] { return gm->GetBuffedFireResistance(); }), 0.6f);

    // A level beyond its list is a content fault and counts as not bought.
    set(&Research::ResearchProgressData::shipWideHealthPurchased, 5);
    // The level that has no entry gives the base 100 again, not the 125 of level 2 that was in
    // force before.
    EXPECT_FLOAT_EQ(q([&] { return gm->GetBuffedShipHealth(); }), 100);
    EXPECT_TRUE(m.c.log.Contains(LogType::Error, "CONTENT BUG!!!!: research level 5 has no entry in shipHealthBuffs"));

    // One entry per open-room count, rising with the rooms the crew has opened.
    const float byRooms[] = {1, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f};
    // Runs from no opened room up to RoomCount inclusive, so byRooms needs RoomCount + 1 entries.
    // The number opened is the position in the list: with 2 opened, three rooms are open and the
    // entry is 1.2.
    for (int opened = 0; opened <= Research::ResearchProgressData::RoomCount; ++opened) {
        openRooms(opened);
        EXPECT_FLOAT_EQ(q([&] { return gm->GetRoomXpMultiplier(); }), byRooms[opened]) << opened + 1 << " rooms open";
    }
    // A count beyond a shorter list, or no list at all, multiplies by 1.
    ResearchConfigSO* config = gm->researchConfig.Get();
    ASSERT_NE(config, nullptr);
    // A copy, because the loop below overwrites the list in the config asset itself; it is put
    // back afterwards.
    const std::vector<float> authored = config->roomXpMultipliers;
    struct ShortList {
        std::vector<float> list;
        int opened;
        float expected;
    } shortLists[] = {{{1.5f}, 0, 1.5f}, {{1.5f}, 1, 1}, {{}, 0, 1}, {{1, 2, 3, 4}, 4, 1}, {{1, 2, 3, 4}, 3, 4}};
    // With four entries, 3 opened rooms reach the last one and give 4, while 4 opened rooms fall
    // past the end and give 1. The empty list gives 1 even with none opened.
    for (const ShortList& c : shortLists) {
        config->roomXpMultipliers = c.list;
        openRooms(c.opened);
        EXPECT_FLOAT_EQ(q([&] { return gm->GetRoomXpMultiplier(); }), c.expected) << c.list.size() << " entries, " << c.opened + 1 << " rooms";
    }
    config->roomXpMultipliers = authored;
    EXPECT_FLOAT_EQ(q([&] { return gm->GetPlayerXpMultiplier(); }), 1);
    EXPECT_FLOAT_EQ(q([&] { return gm->GetDifficultyXpMultiplier(); }), 1);
}

// The crew plays with the master client's research: a client reads the same record, slot for slot.
TEST(Match, TheMasterClientsResearchReachesTheCrew) {
    Match m(2);
    Research::ResearchProgressData mine;
    mine.kitchenUnlocked = true;
    mine.cargoUnlocked = true;
    mine.difficultyUnlockedCount = 2;
    mine.shipWideHealthPurchased = 1;
    mine.enginesPropagandaPosterPurchased = 3;
    m.In(0, [&] {
        PlayerProgressSystem::Instance()->research = mine;
        m.Manager(0)->RefreshResearchProgress();
    });
    // Waits for the whole record to be equal, so a field that was lost or landed in another slot
    // makes the wait run out.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return m.Manager(1)->NetworkedResearchProgressData.Get(); }) == mine; },
                              120));
    // Kitchen and cargo make two, and the room that is open from the start makes three.
    EXPECT_EQ(m.In(1, [&] { return m.Manager(1)->GetRoomsUnlocked(); }), 3);
}

TEST(Match, QuickJoinsNeverShareACrewIndex) {
    // Uses the plain peers and not Match, because the joins themselves are under test and must not
    // be done one by one by the fixture.
    Peers p(8);
    p.Start(0, true, true, "");
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Joined(0); }, 6000));
    std::string code = p.Code(0);
    // All seven start with no step in between, so their joins overlap and the master has to hand
    // out indices while others are still arriving.
    for (int i = 1; i < 8; ++i) p.Start(i, false, false, code);
    ASSERT_TRUE(p.c.StepUntil(
        [&] {
            for (int i = 1; i < 8; ++i)
                if (!p.Joined(i)) return false;
            return true;
        },
        2400));
    p.c.Step(30);
    for (int i = 0; i < 8; ++i) {
        std::set<int> indices;
        // The set drops duplicates, so two players sharing an index leave a value of 0 to 7
        // missing and the comparison fails.
        for (auto& r : p.Registry(i)->Players) indices.insert(r.Get()->UniqueIndex.Get());
        EXPECT_EQ(indices, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "peer " << i;
    }
}

TEST(Match, TheMasterListsAJoinerAtItsIndexBeforeTheRecordHasIt) {
    Peers p(3);
    p.Start(0, true, true, "");
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Joined(0); }, 6000));
    std::string code = p.Code(0);
    p.Start(1, false, false, code);
    p.Start(2, false, false, code);
    // At every step the master's list holds distinct indices, from the first step it lists a joiner.
    bool distinct = true;
    // The condition also does the checking: it runs as the session steps and gathers the result in
    // distinct until all three are listed.
    ASSERT_TRUE(p.c.StepUntil(
        [&] {
            std::set<int> indices;
            size_t listed = 0;
            p.c.In(0, [&] {
                for (auto& r : p.Registry(0)->Players)
                    if (auto* data = r.Get()) {
                        ++listed;
                        // Asks the registry for the index and not the record, since the record may
                        // not have received its own yet.
                        indices.insert(p.Registry(0)->CrewIndexOf(*data));
                    }
            });
            // Once false it stays false, so a clash that lasts a single step is still caught. Two
            // players both at index 1 give one index for two listed.
            distinct = distinct && indices.size() == listed;
            return listed == 3;
        },
        2400));
    EXPECT_TRUE(distinct);
}

TEST(Match, CrewIndicesComeOnlyFromTheMasterAndOnlyInRange) {
    Match m(3);
    // Reads the owner's index as the viewer sees it, or -1 if the viewer has no record for that
    // player.
    auto indexOf = [&](int viewer, int owner) {
        return m.In(viewer, [&] {
            auto* data = m.Registry(viewer)->GetPlayerData(m.Net(owner)->LocalPlayer());
            return data ? data->UniqueIndex.Get() : -1;
        });
    };
    ASSERT_EQ(indexOf(0, 2), 2);
    // A joiner sends another joiner's record a new index.
    m.In(1, [&] { m.Registry(1)->GetPlayerData(m.Net(2)->LocalPlayer())->Rpc_SetUniqueIndex(5); });
    // The master sends one outside the crew.
    m.In(0, [&] { m.Registry(0)->GetPlayerData(m.Net(2)->LocalPlayer())->Rpc_SetUniqueIndex(9); });
    m.c.Step(10);
    for (int viewer = 0; viewer < 3; ++viewer) EXPECT_EQ(indexOf(viewer, 2), 2) << viewer;
    // The two requests are refused for different reasons, the sender in one and the range in the
    // other, so each must leave its own warning.
    EXPECT_TRUE(m.c.log.Contains(LogType::Warning, "PlayerNetworkData.Rpc_SetUniqueIndex: this peer may not send it"));
    EXPECT_TRUE(m.c.log.Contains(LogType::Warning, "with index 9 outside 0..7: ignored"));

    // The ready flag only changes in pregame or play.
    m.In(2, [] { PlayerNetworkData::Local()->SetReady(true); });
    m.c.Step(5);
    EXPECT_TRUE(m.In(0, [&] { return m.Registry(0)->GetPlayerData(m.Net(2)->LocalPlayer())->IsReady.Get(); }));
    m.In(0, [&] { m.Machine(0)->Server_SetState<SummaryStateBehaviour>(); });
    m.c.Step(5);
    m.In(2, [] { PlayerNetworkData::Local()->SetReady(false); });
    m.c.Step(5);
    // The flag was set to true while that was allowed, so a refused change to false can be told
    // apart from a flag that was never set.
    EXPECT_TRUE(m.In(0, [&] { return m.Registry(0)->GetPlayerData(m.Net(2)->LocalPlayer())->IsReady.Get(); }));
}

TEST(Match, WhenTheMasterLeavesTheNextPlayerIsMasterClient) {
    Match m(3);
    // Taken while the master is still in the session, for use in the check that follows.
    auto master = m.Net(0)->LocalPlayer();
    EXPECT_TRUE(m.In(1, [&] { return Managers::MasterClientTracker::IsPlayerMasterClient(master); }));
    // The role goes to the most experienced ape: make the next player that one.
    m.In(2, [] { PlayerNetworkData::Local()->PlayerLevel = 0; });
    auto p2 = m.Net(2)->LocalPlayer();
    // The role is decided by level, so the lowered level must have reached peer 1 before the
    // master leaves.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return m.Manager(1)->findPlayerDataByRef(p2)->PlayerLevel.Get(); }) == 0; }, 600));
    m.In(0, [] { GameSessionRunner::EndSession(nullptr, false); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [] { return GameSessionRunner::IsMasterClient(); }); }, 600));
    m.c.Step(10);
    EXPECT_FALSE(m.In(2, [] { return GameSessionRunner::IsMasterClient(); }));
    auto next = m.Net(1)->LocalPlayer();
    EXPECT_EQ(m.In(2, [] { return Managers::MasterClientTracker::GetMasterClientPlayerRef(); }), next);
    // Being master client is not enough: the game manager's state authority has to move to the
    // same peer for the match to be run from there.
    EXPECT_TRUE(m.In(1, [&] { return m.Manager(1) && m.Manager(1)->HasStateAuthority(); }));
    EXPECT_EQ(m.Registry(2)->Players.size(), 2u) << "the leaver's record went with its avatar";
    EXPECT_EQ(m.Manager(0), nullptr);
}

} // namespace
