// Sessions, players, the master client and shutdown reasons, on the in-process service.
#include "engine/core/TypeName.h"
#include "engine/net/NetworkEvents.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::net;
using namespace testkit;
using testkit::NetCluster;

namespace {

// Records the runner's callbacks it is registered for.
struct CallbackLog : INetworkRunnerCallbacks {
    // Kept in the order the callbacks came, so a test can check the sequence as well as the
    // events.
    std::vector<std::string> lines;
    void OnPlayerJoined(NetworkRunner*, PlayerRef p) override { lines.push_back("joined " + p.ToString()); }
    void OnPlayerLeft(NetworkRunner*, PlayerRef p) override { lines.push_back("left " + p.ToString()); }
    // Written as the number, so ShutdownReason::DisconnectedByServerLogic gives "shutdown 4".
    void OnShutdown(NetworkRunner*, ShutdownReason r) override { lines.push_back("shutdown " + std::to_string(static_cast<int>(r))); }
    void OnConnectedToServer(NetworkRunner*) override { lines.push_back("connected"); }
    // Leaves the disconnect reason out. A kicked peer and a cut one log the same line here and
    // differ only in the shutdown line that follows.
    void OnDisconnectedFromServer(NetworkRunner*, NetDisconnectReason) override { lines.push_back("disconnected"); }
    // Recorded so that the tests comparing the whole list also fail on a scene load they do not
    // expect.
    void OnSceneLoadStart(NetworkRunner*) override { lines.push_back("scene start"); }
    void OnSceneLoadDone(NetworkRunner*) override { lines.push_back("scene done"); }
};

} // namespace

TEST(NetSession, TwoPeersJoinAndReplicate) {
    ScopedPrefab prefab("test/Counter", [](GameObject& go) { go.AddComponent<Counter>(); });
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    EXPECT_EQ(c.Runner(0)->ActivePlayers().size(), 2u);
    EXPECT_EQ(c.Runner(1)->ActivePlayers(), c.Runner(0)->ActivePlayers());
    // The peer that started first has the role.
    EXPECT_TRUE(c.Runner(0)->IsSharedModeMasterClient());
    EXPECT_FALSE(c.Runner(1)->IsSharedModeMasterClient());
    EXPECT_EQ(c.Runner(1)->SessionInfo().Name(), "TEST");
    EXPECT_EQ(c.Runner(1)->SessionInfo().Region(), "eu");

    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
    ASSERT_NE(obj, nullptr);
    c.Step(2);
    Counter* remote = Find<Counter>(c.Runner(1), obj->Id());
    ASSERT_NE(remote, nullptr);
    // No test code has set the value yet, so 5 is the Counter's starting value, arriving with the
    // spawn.
    EXPECT_EQ(remote->Value.Get(), 5);

    // Changed by the peer that spawned the object and so holds its state authority. The other
    // peer's copy follows after the steps.
    c.In(0, [&] { obj->GetComponent<Counter>()->Value = 9; });
    c.Step(2);
    EXPECT_EQ(remote->Value.Get(), 9);
}

TEST(NetSession, CallbacksOfJoiningLeavingAndShutdown) {
    // Declared before the cluster, so it outlives the runner that keeps a pointer to it.
    CallbackLog first;
    NetCluster c(3);
    // Registered before the start, which is why the list below begins with the peer's own
    // connection and its own join.
    c.Runner(0)->AddCallbacks(&first);
    ASSERT_TRUE(c.StartAll());
    c.In(2, [&] { c.Runner(2)->Shutdown(); });
    c.Step(2);
    EXPECT_EQ(first.lines, (std::vector<std::string>{"connected", "joined [Player:1]", "joined [Player:2]",
                                                     "joined [Player:3]", "left [Player:3]"}));
    c.In(0, [&] { c.Runner(0)->Shutdown(false, ShutdownReason::Ok); });
    // Only the last line is compared, as this check is about the reason: Ok has the number 0.
    EXPECT_EQ(first.lines.back(), "shutdown 0");
    c.Step();
    // Peer 0 was the master client, so its leaving both shortens the list to player 2 and passes
    // the role to it.
    EXPECT_EQ(c.Runner(1)->ActivePlayers(), std::vector<PlayerRef>{PlayerRef::FromRaw(2)});
    EXPECT_TRUE(c.Runner(1)->IsSharedModeMasterClient());
}

// A start that the service refuses ends with the reason the game shows its popup for.
TEST(NetSession, RefusedStartsGiveTheirReasons) {
    // Peer 0 opens the session, before changes it, and args alters how peer 1 then asks to join.
    struct Case {
        const char* what;
        std::function<void(NetCluster&)> before; // run on a session "ROOM" that peer 0 made
        std::function<void(StartGameArgs&)> args;
        ShutdownReason expected;
    };
    // Both rows that expect GameNotFound turn session creation off, as a start that may create
    // would open a new session instead of failing. The version row uses the existing name, so it
    // shows that sessions of another version are not found.
    const std::vector<Case> cases = {
        {"closed session", [](NetCluster& c) { c.In(0, [&] { c.Runner(0)->SessionInfo().SetIsOpen(false); }); c.Step(); },
         [](StartGameArgs&) {}, ShutdownReason::GameClosed},
        {"full session", [](NetCluster&) {}, [](StartGameArgs&) {}, ShutdownReason::GameIsFull},
        {"no such session", [](NetCluster&) {},
         [](StartGameArgs& a) { a.SessionName = "NOPE"; a.EnableClientSessionCreation = false; }, ShutdownReason::GameNotFound},
        {"create only, and the name is taken", [](NetCluster&) {}, [](StartGameArgs& a) { a.CreateOnly = true; },
         ShutdownReason::GameIdAlreadyExists},
        {"another application version", [](NetCluster&) {},
         [](StartGameArgs& a) { a.CustomAppSettings.AppVersion = "2.0"; a.EnableClientSessionCreation = false; },
         ShutdownReason::GameNotFound},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A new cluster for each row, so a session closed or filled by one cannot affect the next.
        NetCluster c(2);
        auto host = c.Args("ROOM");
        // With room for one player, the host alone fills the session. The row is picked out by its
        // text, so renaming it in the table means changing it here too.
        if (std::string(tc.what) == "full session") host.PlayerCount = 1;
        ASSERT_TRUE(c.Start(0, host).Ok);
        tc.before(c);
        auto args = c.Args("ROOM");
        tc.args(args);
        CallbackLog log;
        c.Runner(1)->AddCallbacks(&log);
        // Taken before the start because the runner is destroyed when the start fails. The Ref can
        // still be asked whether it is alive, where a plain pointer would dangle.
        Ref<NetworkRunner> runner = c.Runner(1);
        StartGameResult r = c.Start(1, args);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.ShutdownReason, tc.expected) << EnumName(r.ShutdownReason);
        // Fatal on failure, since back() on an empty vector is undefined.
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back(), "shutdown " + std::to_string(static_cast<int>(tc.expected)));
        // The runner is gone by the end of the next step, so its life is checked only after it.
        c.Step();
        EXPECT_FALSE(runner.IsAlive()) << "a failed start ends its runner";
    }
}

// Pins the values themselves: inserting or reordering a reason ahead of these would shift them,
// and the "shutdown 4" and "shutdown 18" lines expected in the next test with them.
TEST(NetSession, ShutdownReasonsKeepTheirNumbers) {
    EXPECT_EQ(static_cast<int>(ShutdownReason::DisconnectedByServerLogic), 4);
    EXPECT_EQ(static_cast<int>(ShutdownReason::GameClosed), 5);
    EXPECT_EQ(static_cast<int>(ShutdownReason::CloudTimeout), 14);
    EXPECT_EQ(static_cast<int>(ShutdownReason::ConnectionTimeout), 18);
}

TEST(NetSession, ServiceEndsAPeerWithAReasonAndLostLinksTimeOut) {
    CallbackLog kicked, cut;
    NetCluster c(3);
    ASSERT_TRUE(c.StartAll());
    // Added after the start, so these logs hold only how each session ended and can be compared
    // whole.
    c.Runner(1)->AddCallbacks(&kicked);
    c.Runner(2)->AddCallbacks(&cut);
    ASSERT_TRUE(c.Network().Service().Kick("TEST", PlayerRef::FromRaw(2), ShutdownReason::DisconnectedByServerLogic));
    // The third peer's link is cut without a goodbye.
    auto client = c.Network().Service().ClientOf("TEST", PlayerRef::FromRaw(3));
    // Fatal on failure, because the optional is dereferenced next.
    ASSERT_TRUE(client.has_value());
    c.Network().Sever(*client);
    c.Step(2);
    // The disconnect is told before the shutdown. The kicked peer gets the reason the service
    // gave, 4, while the cut one gets ConnectionTimeout, 18.
    EXPECT_EQ(kicked.lines, (std::vector<std::string>{"disconnected", "shutdown 4"}));
    EXPECT_EQ(cut.lines, (std::vector<std::string>{"disconnected", "shutdown 18"}));
    EXPECT_TRUE(c.Runner(1)->IsShutdown());
    EXPECT_TRUE(c.Runner(2)->IsShutdown());
    // The peer left behind must drop both players, including the one whose link went silent.
    EXPECT_EQ(c.Runner(0)->ActivePlayers(), std::vector<PlayerRef>{PlayerRef::FromRaw(1)});
}

TEST(NetSession, MatchmakingFillsPublicSessionsInOrder) {
    NetCluster c(4);
    auto pub = c.Args("");
    // Two places per session, so peers 0 and 1 fill the first one and peer 2 has to open another.
    pub.PlayerCount = 2;
    ASSERT_TRUE(c.Start(0, pub).Ok);
    ASSERT_TRUE(c.Start(1, pub).Ok);
    ASSERT_TRUE(c.Start(2, pub).Ok); // the first is full: a new public session
    std::string first = c.Runner(0)->SessionInfo().Name();
    EXPECT_GT(first.size(), 12u) << "public sessions get long generated names";
    EXPECT_EQ(c.Runner(1)->SessionInfo().Name(), first);
    EXPECT_NE(c.Runner(2)->SessionInfo().Name(), first);
    // A session made invisible is no longer matched.
    c.In(2, [&] { c.Runner(2)->SessionInfo().SetIsVisible(false); });
    // Gives the service time to take in the change before the next peer asks for a match.
    c.Step();
    ASSERT_TRUE(c.Start(3, pub).Ok);
    // Peer 2's session still has a free place, so only its being invisible keeps peer 3 out.
    EXPECT_NE(c.Runner(3)->SessionInfo().Name(), c.Runner(2)->SessionInfo().Name());
    // The full one, the hidden one and the one opened for peer 3.
    EXPECT_EQ(c.Network().Service().Sessions().size(), 3u);
}

TEST(NetSession, SessionHoldsAtMostEightPlayers) {
    NetCluster c(9);
    auto args = c.Args("BIG");
    // More than a session may hold. The request is lowered to the limit of eight instead of being
    // refused.
    args.PlayerCount = 12;
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(c.Start(i, args).Ok) << i;
    EXPECT_EQ(c.Runner(7)->SessionInfo().MaxPlayers(), 8);
    // The index counts from zero, so 7 is the eighth and last player to fit.
    EXPECT_EQ(c.Runner(7)->LocalPlayer(), PlayerRef::FromIndex(7));
    EXPECT_EQ(c.Start(8, args).ShutdownReason, ShutdownReason::GameIsFull);
}

TEST(NetSession, MasterClientMovesOnWhenItLeavesAndCanBeHandedOn) {
    ScopedPrefab prefab("test/MasterObject", [](GameObject& go) {
        // The flag ties the object's state authority to the master role rather than to the peer
        // that spawned it. Without it the object would have no reason to follow the role in the
        // checks below.
        go.GetComponent<NetworkObject>()->IsMasterClientObject = true;
        go.AddComponent<Counter>();
    });
    NetCluster c(3);
    ASSERT_TRUE(c.StartAll());
    NetworkId id = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id())->Id(); });
    c.Step(2);

    // Only the master client hands its role on.
    c.In(1, [&] { c.Runner(1)->SetMasterClient(PlayerRef::FromRaw(2)); });
    c.Step(2);
    // Player 2 tried to take the role for itself. Another peer is asked, to show that the attempt
    // did not spread.
    EXPECT_EQ(c.Runner(2)->MasterClient(), PlayerRef::FromRaw(1));

    c.In(0, [&] { c.Runner(0)->SetMasterClient(PlayerRef::FromRaw(3)); });
    c.Step(2);
    // Every peer must agree on the new master, and on the object having gone with the role.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.Runner(i)->MasterClient(), PlayerRef::FromRaw(3)) << i;
        EXPECT_EQ(c.Runner(i)->FindObject(id)->StateAuthority(), PlayerRef::FromRaw(3)) << i;
    }
    EXPECT_TRUE(c.Runner(2)->FindObject(id)->HasStateAuthority());

    // The master leaves: the earliest remaining player takes the role and its objects.
    c.In(2, [&] { c.Runner(2)->Shutdown(); });
    c.Step(2);
    // Only the two remaining peers are asked. Players 1 and 2 are left, so the role goes back to
    // player 1.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(c.Runner(i)->MasterClient(), PlayerRef::FromRaw(1)) << i;
        EXPECT_EQ(c.Runner(i)->FindObject(id)->StateAuthority(), PlayerRef::FromRaw(1)) << i;
    }
    EXPECT_TRUE(c.Runner(0)->IsSharedModeMasterClient());
}

TEST(NetSession, MasterChangesSessionFlagsAndProperties) {
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    // Sent before the master's changes and carried by the same steps, so the refusal of this one
    // must not hold up the ones that follow.
    c.In(1, [&] { c.Runner(1)->SessionInfo().SetIsOpen(false); });
    c.In(0, [&] {
        c.Runner(0)->SessionInfo().SetIsVisible(false);
        c.Runner(0)->SessionInfo().UpdateCustomProperties({{"mission", 3}, {"mode", "endless"}});
    });
    c.Step(2);
    // Read on the peer that is not the master, so the values have travelled through the service.
    const auto& info = c.Runner(1)->SessionInfo();
    EXPECT_FALSE(info.IsVisible());
    EXPECT_TRUE(info.IsOpen()) << "a non-master change is refused";
    EXPECT_EQ(info.Properties().at("mission"), SessionProperty(3));
    EXPECT_EQ(info.Properties().at("mode"), SessionProperty("endless"));
    EXPECT_TRUE(c.log.Contains(LogType::Warning, "only the master client"));
}

TEST(NetSession, RegionListWithPingsAndFailures) {
    NetCluster c(1);
    c.Network().Service().SetRegions({{"eu", 35}, {"us", 12}});
    // The runner has not been started, so it is given the transport to ask through.
    auto task = c.In(0, [&] { return c.Runner(0)->GetAvailableRegions(c.NetworkPtr()); });
    c.StepUntil([&] { return task.IsCompleted(); });
    // Fatal on failure, because the results are read next.
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    ASSERT_EQ(task.Result().size(), 2u);
    EXPECT_EQ(task.Result()[1].RegionCode, "us");
    EXPECT_EQ(task.Result()[1].RegionPing, 12);

    // Makes one request fail. The caller sees it as a faulted task, not as an empty list.
    c.Network().Service().FailRegionRequests(1);
    auto failed = c.In(0, [&] { return c.Runner(0)->GetAvailableRegions(c.NetworkPtr()); });
    c.StepUntil([&] { return failed.IsCompleted(); });
    EXPECT_TRUE(failed.IsFaulted());

    // Without a fixed region the service picks the one of lowest ping.
    auto args = c.Args("R");
    args.CustomAppSettings.FixedRegion = "";
    ASSERT_TRUE(c.Start(0, args).Ok);
    // A ping of 12 beats 35, although "eu" comes first in the list.
    EXPECT_EQ(c.Runner(0)->SessionInfo().Region(), "us");
}

TEST(NetSession, SinglePlayerRunsWithoutAService) {
    ScopedPrefab prefab("test/Counter", [](GameObject& go) { go.AddComponent<Counter>(); });
    NetCluster c(1);
    // No transport is set. Single mode starts without one, while the named session in the next
    // test fails for the lack of it.
    StartGameArgs args;
    args.GameMode = GameMode::Single;
    ASSERT_TRUE(c.Start(0, args).Ok);
    NetworkRunner* r = c.Runner(0);
    EXPECT_TRUE(r->IsSinglePlayer());
    EXPECT_TRUE(r->IsServer());
    EXPECT_EQ(r->ActivePlayers().size(), 1u);
    NetworkObject* obj = c.In(0, [&] { return r->Spawn(prefab.id()); });
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->HasStateAuthority());
    c.Step(10);
    // The simulation has to tick with no service driving it.
    EXPECT_GT(obj->GetComponent<Counter>()->ticks, 0);
    // The cluster's service exists but must not have been given a session.
    EXPECT_EQ(c.Network().Service().Sessions().size(), 0u);
}

TEST(NetSession, StartWithoutTransportFails) {
    NetCluster c(1);
    StartGameArgs args;
    args.SessionName = "X";
    StartGameResult r = c.Start(0, args);
    // The missing transport comes back as an ordinary failed result with its own reason.
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.ShutdownReason, ShutdownReason::NoTransport);
}
