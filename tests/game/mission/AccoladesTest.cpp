// The mission's statistics per player, counted on the master client from checked senders, and
// the accolades and MVP made from them at the summary, as every peer sees them.
#include "engine/assets/AssetDatabase.h"
#include "game/mission/Accolades.h"
#include "game/mission/InteractablesManager.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/NetworkPlayerStatsSystem.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerSystem.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Orvane;
using namespace Orvane::Mission;
using namespace Orvane::Accolades;
using engine::LogType;
using engine::net::PlayerRef;
using Stats = PlayerStatsInfo;

namespace {

// Plays a networked session of one or three peers and tests two stages apart: reports sent as RPCs
// become counts per player, and counts become accolades and an MVP. The first test sends each
// report from a chosen peer and reads the counts back on the master and on a client. The second
// writes counts straight into the master's table, lets it assign the awards and reads them on
// another peer. Code for a peer runs through In, which decides whose singletons Instance()
// returns. Frames have to be stepped between a write on one peer and a read on another, or the
// read finds old state.
struct Crew : session_test::Peers {
    explicit Crew(int n) : Peers(n) {
        // The rewiring station stands beyond the Cockpit, so the host's research opens every room.
        OpenAllRooms(0);
        EXPECT_TRUE(HostAndJoin(n));
        // Setup ends once the host lists n active players, within 600 steps; the refs and counts
        // the tests ask for belong to these players.
        EXPECT_TRUE(c.StepUntil(
            [&] { return In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == static_cast<size_t>(n); },
            600));
        c.Step(3);
    }
    NetworkPlayerStatsSystem* Counts(int i) {
        return In(i, [] { return NetworkPlayerStatsSystem::Instance(); });
    }
    AccoladeSystem* Awards(int i) {
        return In(i, [] { return AccoladeSystem::Instance(); });
    }
    PlayerRef Player(int i) {
        return In(i, [&] { return Net(i)->LocalPlayer(); });
    }
    // What peer `viewer` sees of player `who`'s counts, once replicated.
    Stats SeenBy(int viewer, int who) {
        // The ref is taken on the player's own peer first, because LocalPlayer asked in the
        // viewer's context would name the viewer.
        PlayerRef p = Player(who);
        return In(viewer, [&] { return Counts(viewer)->StatsOf(p); });
    }
};

template <class T>
T* Make() {
    return engine::Asset::CreateInstance<T>();
}

TEST(MissionStatistics, EachPlayersCountsComeFromTheRightSendersAndTheConnectedTaskDecides) {
    Crew m(3);
    PlayerRef p1 = m.Player(1), p2 = m.Player(2);
    // Task configurations and item kinds of this test, the same on every peer.
    auto* mission = m.In(0, [] {
        auto* t = Make<BaseTaskSO>();
        t->Category = BaseTaskSO::TaskCategory::MissionTask;
        return t;
    });
    // Shares its category with the lone emergency below; ConnectedTask alone moves its completions
    // to the mission task counts.
    auto* emergency = m.In(0, [&] {
        auto* t = Make<BaseTaskSO>();
        t->Category = BaseTaskSO::TaskCategory::Emergency;
        t->ConnectedTask = mission;
        return t;
    });
    auto* lone = m.In(0, [] {
        auto* t = Make<BaseTaskSO>();
        t->Category = BaseTaskSO::TaskCategory::Emergency;
        return t;
    });
    auto* bathroom = m.In(0, [] {
        auto* t = Make<BaseTaskSO>();
        t->Category = BaseTaskSO::TaskCategory::MissionTask;
        return t;
    });
    // Loaded from the content, unlike the other tasks, and left out of this test's manifest.
    auto* rewire = m.In(0, [] { return engine::AssetDatabase::Load<BaseTaskSO>("tasks/RewireConsole.task.json"); });
    auto* ball = m.In(0, [] { return Make<PickupableSO>(); });
    auto* hammer = m.In(0, [&] {
        auto* h = Make<PickupableSO>();
        // This link is what lets an open rewiring task excuse a blow with the hammer.
        h->AssociatedTasks = {rewire};
        return h;
    });
    auto* banana = m.In(0, [] { return Make<ConsumableSO>(); });
    auto* tasks = m.In(0, [&] {
        auto* t = Make<TaskManifestSO>();
        t->Tasks = {mission, emergency, lone, bathroom};
        return t;
    });
    auto* items = m.In(0, [&] {
        auto* t = Make<InteractablesManifest>();
        t->pickupableSos = {ball, hammer};
        t->consumableSos = {banana};
        return t;
    });
    for (int i = 0; i < 3; ++i)
        m.In(i, [&] {
            // An index in an RPC means the same task or item on both ends only if every peer holds
            // the same lists in the same order.
            auto* s = m.Counts(i);
            s->TaskManifestSo = tasks;
            s->InteractablesManifest = items;
            s->BathroomTaskSo = bathroom;
            s->BallPickupableSo = ball;
            s->BananaConsumableSo = banana;
            s->HammerToolSo = hammer;
        });
    // The RPCs name tasks and items by position, so these values repeat the order of Tasks, and
    // Ball and Hammer that of pickupableSos. Whoever reorders a list must reorder its enum.
    // Nothing is 99, past the four tasks.
    enum : std::uint16_t { Mission, Emergency, Lone, Bathroom, Nothing = 99 };
    enum : std::uint16_t { Ball, Hammer };

    // An open rewiring task of player 1 justifies its hammer blows, not player 2's.
    m.In(0, [&] {
        // The station list is built from what the registry has collected, so collecting comes
        // first.
        Interactable::InteractablesManager::Instance()->CollectInteractables();
        auto stations = Interactable::InteractablesManager::CreateInteractablesListOrEmpty();
        TaskProgress made = TaskSystem::Instance()->CreateNewTask(rewire, 30, stations);
        std::vector<PlayerRef> only = {p1};
        // Narrowed to player 1, so that player 2's blow stays needless although a rewiring task is
        // open in the session.
        TaskSystem::Instance()->LimitTaskVisibility(rewire, made.TaskId, only);
    });
    m.c.Step(2);
    // Stops the test here if player 1 has no open rewiring task, since the later expectation of 0
    // needless blows rests on it.
    ASSERT_TRUE(m.In(0, [&] {
        for (const TaskProgress& t : TaskSystem::Instance()->Tasks)
            if (t.TaskConfig() == rewire && !t.IsComplete() && t.AssignedPlayers.Contains(p1)) return true;
        return false;
    })) << "player 1's open rewiring task";

    // The sender is the peer whose copy of the system makes the call. The same call can count or
    // be refused depending on it.
    struct Step {
        const char* what;
        int sender;
        std::function<void(NetworkPlayerStatsSystem*)> send;
    };
    // The steps add up in one session and are checked together at the end, so their order matters.
    // Player 2's one assignment from the first step has to be there before the two cancellations,
    // which take it from 1 to 0 and then leave it at 0.
    const std::vector<Step> steps = {
        {"a mission task for two, completed by both", 0,
         [&](auto* s) {
             s->Rpc_NotifyTaskAssigned(p1, Mission);
             s->Rpc_NotifyTaskAssigned(p2, Mission);
             s->Rpc_NotifyTaskCompleted(p1, Mission, 12.5f);
             s->Rpc_NotifyTaskCompleted(p2, Mission, 3.0f);
         }},
        {"an emergency connected to a mission task counts as a mission task", 0,
         [&](auto* s) { s->Rpc_NotifyTaskCompleted(p1, Emergency, 5.0f); }},
        {"a plain emergency", 0, [&](auto* s) { s->Rpc_NotifyTaskCompleted(p2, Lone, 7.0f); }},
        {"the bathroom fails", 0, [&](auto* s) { s->Rpc_NotifyTaskFailed(p2, Bathroom); }},
        {"an assignment taken back twice goes no lower than none", 0,
         [&](auto* s) {
             s->Rpc_NotifyTaskCancelled(p2, Mission);
             s->Rpc_NotifyTaskCancelled(p2, Mission);
         }},
        {"a task notice from a client is refused", 1, [&](auto* s) { s->Rpc_NotifyTaskAssigned(p1, Mission); }},
        {"an index naming nothing changes nothing", 0, [&](auto* s) { s->Rpc_NotifyTaskAssigned(p1, Nothing); }},
        {"the owner throws the ball and drops the hammer", 1,
         [&](auto* s) {
             s->Rpc_NotifyDroppedPickupable(p1, Ball);
             s->Rpc_NotifyDroppedPickupable(p1, Hammer);
         }},
        {"nobody reports another player's throws", 2, [&](auto* s) { s->Rpc_NotifyDroppedPickupable(p1, Ball); }},
        {"a banana", 2, [&](auto* s) { s->Rpc_NotifyUsedConsumable(p2, 0); }},
        {"a revive credited by the revived ape's player, not by oneself, once per revive", 2,
         [&](auto* s) {
             s->Rpc_NotifyCreditReceivedForRevive(p1);
             s->Rpc_NotifyCreditReceivedForRevive(p1);
         }},
        {"", 1, [&](auto* s) { s->Rpc_NotifyCreditReceivedForRevive(p1); }},
        {"a blame for a down, once per player blamed", 1,
         [&](auto* s) {
             s->Rpc_NotifyBlamedForKillingAlly(p2);
             s->Rpc_NotifyBlamedForKillingAlly(p2);
         }},
        {"hammer blows: justified for the rewiring player, needless for the other", 1,
         [&](auto* s) { s->Rpc_NotifyHitAllyWithTool(p1, Hammer); }},
        {"", 2,
         [&](auto* s) {
             s->Rpc_NotifyHitAllyWithTool(p2, Hammer);
             s->Rpc_NotifyHitAllyWithTool(p2, Ball);
         }},
    };
    // What the master saw: player 2's ape revived once, player 1's downed once.
    m.In(0, [&] {
        // One event covers one claim. With a single revive of player 2 and a single down of player
        // 1, the first credit and the first blame find their match and the repeats do not.
        PeerRequestValidator::SawDown(p2);
        PeerRequestValidator::SawRevive(p2);
        PeerRequestValidator::SawDown(p1);
    });
    for (const auto& step : steps) {
        m.In(step.sender, [&] { step.send(m.Counts(step.sender)); });
        // Gives one sender's RPCs time to arrive before the next sender's, so the result does not
        // hang on delivery between peers.
        m.c.Step(4);
    }
    // Long enough for the claims no event matches to give up waiting.
    m.c.Step(60 * 4);

    // Viewer 0 reads the master's own table and viewer 2 a client's replicated copy; both must
    // hold the same numbers.
    for (int viewer : {0, 2}) {
        Stats a = m.SeenBy(viewer, 1), b = m.SeenBy(viewer, 2);
        // One from the table, one from the scheduler dealing the rewiring task (index 0 of its
        // manifest, which is this test's mission task).
        EXPECT_EQ(a.TimesAssignedAnyMissionTask, 2) << viewer;
        EXPECT_EQ(a.TimesCompletedAnyMissionTask, 2) << viewer;
        // 12.5 from the mission task and 5.0 from the connected emergency, which is also why the
        // emergency count below stays 0.
        EXPECT_FLOAT_EQ(a.ExtraSecondsAcrossAllMissionTasks, 17.5f) << viewer;
        EXPECT_EQ(a.TimesCompletedEmergencyTask, 0) << viewer;
        // Three drops name player 1: its own ball counts, its hammer is no ball, and the ball
        // reported by player 2 is refused.
        EXPECT_EQ(a.BallsThrown, 1) << viewer;
        // Three credits were sent for player 1, two by player 2 and one by itself; one revive lets
        // one count.
        EXPECT_EQ(a.TimesRevivedAlly, 1) << viewer;
        EXPECT_EQ(a.UnnecessaryBonks, 0) << viewer;

        EXPECT_EQ(b.TimesAssignedAnyMissionTask, 0) << viewer;
        EXPECT_EQ(b.TimesCompletedAnyMissionTask, 1) << viewer;
        EXPECT_EQ(b.TimesCompletedEmergencyTask, 1) << viewer;
        EXPECT_FLOAT_EQ(b.ExtraSecondsAcrossEmergencyTasks, 7.0f) << viewer;
        // The single bathroom failure raises two counts, this one and PoopsCreated.
        EXPECT_EQ(b.TimesFailedAnyMissionTask, 1) << viewer;
        EXPECT_EQ(b.PoopsCreated, 1) << viewer;
        EXPECT_EQ(b.BananasEaten, 1) << viewer;
        EXPECT_EQ(b.TimesKilledAlly, 1) << viewer;
        // Player 2 struck with the hammer and with the ball; only the hammer is the HammerToolSo.
        EXPECT_EQ(b.UnnecessaryBonks, 1) << viewer;
    }
    EXPECT_TRUE(m.c.log.Contains(LogType::Warning, "Rpc_NotifyCreditReceivedForRevive refused from player"));
    // The second blame found no down left and gave up. The warning names the player said to be
    // down, not the one blamed.
    EXPECT_TRUE(m.c.log.Contains(LogType::Warning, "no down of player " + std::to_string(p1.raw)));
    // The table gains an entry with a player's first counted event, so the idle master has none.
    EXPECT_EQ(m.In(0, [&] { return m.Counts(0)->PlayerStatsInfos.Count(); }), 2) << "the master did nothing";
}

// ---- accolades

struct AwardCase {
    const char* name;
    std::vector<Stats> stats; // players 0, 1, 2
    bool weightless;
    std::function<void(const std::vector<PlayerAccoladeInfo>&)> check;
};

// Copied into a vector so that one EXPECT_EQ compares length, values and order; the cases expect
// manifest order.
std::vector<int> Achieved(const PlayerAccoladeInfo& info) {
    std::vector<int> out;
    for (int i = 0; i < info.AchievedAccolades.Count(); ++i) out.push_back(info.AchievedAccolades[i]);
    return out;
}

TEST(Accolades, AwardsFollowTheStatisticsTable) {
    // Positions in the manifest's Accolades list built below, which are also the numbers the
    // results carry.
    enum { Revived, Balls, Bananas, Tasks, Killed };
    auto stats = [](std::uint16_t revived, std::uint16_t balls, std::uint16_t bananas, std::uint16_t assigned,
                    std::uint16_t completed, std::uint16_t killed) {
        Stats s;
        s.TimesRevivedAlly = revived;
        s.BallsThrown = balls;
        s.BananasEaten = bananas;
        s.TimesAssignedAnyMissionTask = assigned;
        s.TimesCompletedAnyMissionTask = completed;
        s.TimesKilledAlly = killed;
        return s;
    };
    // Several players may achieve the same accolade, but one player at most shows it, and the MVP
    // shows none.
    const std::vector<AwardCase> cases = {
        {"the player with a single accolade gets it before one with three to come, the MVP shows none",
         {stats(1, 0, 0, 0, 0, 0), stats(1, 1, 1, 0, 0, 0), stats(0, 0, 0, 2, 2, 0)},
         false,
         [](const auto& a) {
             EXPECT_EQ(Achieved(a[0]), (std::vector<int>{Revived}));
             EXPECT_EQ(Achieved(a[1]), (std::vector<int>{Revived, Balls, Bananas}));
             EXPECT_EQ(Achieved(a[2]), (std::vector<int>{Tasks}));
             EXPECT_TRUE(a[2].IsMVP);
             EXPECT_FALSE(a[2].HasAccoladeToShow);
             EXPECT_TRUE(a[0].HasAccoladeToShow && a[0].AccoladeToShow == Revived);
             // Revived has gone to player 0, so the draw is between the other two and either is
             // right.
             EXPECT_TRUE(a[1].HasAccoladeToShow && (a[1].AccoladeToShow == Balls || a[1].AccoladeToShow == Bananas));
             EXPECT_FALSE(a[0].IsMVP || a[1].IsMVP);
         }},
        {"all weights 0: nobody shows an accolade, the MVP and achievements still come",
         {stats(1, 0, 0, 0, 0, 0), stats(0, 1, 0, 0, 0, 0), stats(0, 0, 0, 1, 1, 0)},
         true,
         [](const auto& a) {
             for (const auto& info : a) EXPECT_FALSE(info.HasAccoladeToShow);
             EXPECT_TRUE(a[2].IsMVP);
             EXPECT_EQ(Achieved(a[1]), (std::vector<int>{Balls}));
         }},
        {"a score below 0 never wins; too few completions achieve nothing",
         {stats(0, 0, 0, 0, 0, 1), stats(0, 0, 0, 0, 0, 2), stats(0, 0, 0, 4, 1, 0)},
         false,
         [](const auto& a) {
             EXPECT_TRUE(a[2].IsMVP);
             EXPECT_FALSE(a[0].IsMVP || a[1].IsMVP);
             EXPECT_TRUE(Achieved(a[2]).empty());
             // On two bools this is an exclusive or: exactly one of the killers shows the accolade
             // both achieved.
             EXPECT_TRUE(a[0].HasAccoladeToShow != a[1].HasAccoladeToShow) << "one killer shows it";
         }},
    };

    Crew m(3);
    std::vector<PlayerRef> players = {m.Player(0), m.Player(1), m.Player(2)};
    auto* manifest = m.In(0, [] {
        auto* revived = Make<RevivedAlliesAccoladeSO>();
        auto* balls = Make<BallsThrownAccoladeSO>();
        auto* bananas = Make<BananasEatenAccoladeSO>();
        auto* tasks = Make<TasksCompletedAccoladeSO>();
        // A share of the assigned tasks: 2 of 2 gives 1.0 and passes, 1 of 4 gives 0.25 and does
        // not.
        tasks->MinPercCompletedOfAssigned = 0.5f;
        tasks->MVPPoints = 10;
        auto* killed = Make<KilledAlliesAccoladeSO>();
        // Puts both killers below 0 in the last case, so player 2 becomes MVP without having
        // achieved anything.
        killed->MVPPoints = -1;
        auto* list = Make<AccoladesManifestSO>();
        list->Accolades = {revived, balls, bananas, tasks, killed};
        return list;
    });
    // Awards are drawn at random, so each case runs with four seeds and its check has to hold for
    // all of them.
    for (std::uint32_t seed : {1u, 2u, 3u, 4u})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            m.In(0, [&] {
                for (auto& a : manifest->Accolades) a->Weight = c.weightless ? 0.0f : 1.0f;
                // Has to follow the loop, which sets every weight to 1. At 5, Revived would be the
                // likeliest pick for player 1, leaving player 0 with nothing if player 1 were
                // served first.
                manifest->Accolades[Revived]->Weight = c.weightless ? 0.0f : 5.0f;
                auto* counts = m.Counts(0);
                // All twelve runs share one session, so the counts of the run before have to go.
                counts->PlayerStatsInfos.Clear();
                for (size_t i = 0; i < players.size(); ++i) counts->PlayerStatsInfos.Set(players[i], c.stats[i]);
                m.Awards(0)->AccoladesManifestSO = manifest;
                // Manifest, seed and counts must be in place before the call below, which works
                // from them.
                m.Awards(0)->rngSeed = seed;
                m.Awards(0)->Rpc_AssignAccolades();
            });
            m.c.Step(10);
            std::vector<PlayerAccoladeInfo> seen;
            // Read on a client that was not given the manifest here, so the awards have to arrive
            // by replication.
            for (PlayerRef p : players) seen.push_back(m.In(2, [&] { return m.Awards(2)->AccoladesOf(p); }));
            c.check(seen);
        }
}

TEST(Accolades, AlonePlayerGetsNothing) {
    Crew m(1);
    m.In(0, [&] {
        Stats s;
        s.TimesRevivedAlly = 3;
        m.Counts(0)->PlayerStatsInfos.Set(m.Player(0), s);
        m.Awards(0)->Rpc_AssignAccolades();
    });
    m.c.Step(3);
    // Three revives are on record, yet the lone player gets no entry at all, not even an empty
    // one.
    EXPECT_EQ(m.In(0, [&] { return m.Awards(0)->PlayerAccolades.Count(); }), 0);
}

} // namespace
