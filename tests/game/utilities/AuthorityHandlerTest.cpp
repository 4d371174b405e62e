// The authority handshake between peers of one session: grants, refusals, the time-out in
// simulation time, forced take-overs, objects with parts, and owners that leave.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/utilities/AuthorityHandler.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::LogType;
using engine::net::NetworkId;
using engine::net::PlayerRef;

namespace {

// Three peers (players 1, 2, 3; peer 0 is the master) and two kinds of objects: a station
// and a part that can hang under it.
struct Handshake {
    testkit::ScopedPrefab station{"test/Station", [](engine::GameObject& go) { go.AddComponent<AuthorityHandler>(); }};
    // The override flag is cleared on the network object, so authority over this prefab is not
    // handed over on request. That keeps a request pending for as long as a test needs it.
    testkit::ScopedPrefab stubborn{"test/Stubborn", [](engine::GameObject& go) {
                                       go.GetComponent<engine::net::NetworkObject>()->AllowStateAuthorityOverride = false;
                                       go.AddComponent<AuthorityHandler>();
                                   }};
    testkit::ScopedPrefab part{"test/Part", [](engine::GameObject& go) { go.AddComponent<AuthorityHandler>(); }};
    // Declared after the prefabs: members are built in order and destroyed in reverse, so the
    // prefabs exist before the peers start and outlast them.
    testkit::NetCluster c{3};

    Handshake() { EXPECT_TRUE(c.StartAll()); }

    // Spawns in the context of one peer, which becomes the owner, then steps the cluster until
    // every peer can find the object. Tests may therefore use the id on any peer straight away.
    NetworkId Spawn(int peer, const testkit::ScopedPrefab& prefab) {
        NetworkId id = c.In(peer, [&] { return c.Runner(peer)->Spawn(prefab.id())->Id(); });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.Runner(i)->FindObject(id)) return false;
            return true;
        }));
        return id;
    }
    // Each peer has its own instance of the handler, so the peer chosen here decides whose view of
    // the object is read or acted on.
    AuthorityHandler* Handler(int peer, NetworkId id) { return testkit::Find<AuthorityHandler>(c.Runner(peer), id); }
    // Peer indexes start at 0 and player numbers at 1, so peer 1 is player 2.
    PlayerRef Player(int peer) { return c.Runner(peer)->LocalPlayer(); }
    // The answer is what this one peer believes, which can trail the others by some steps. The
    // object must exist there, as the result of the lookup is used without a null check.
    PlayerRef Owner(int peer, NetworkId id) { return c.Runner(peer)->FindObject(id)->StateAuthority(); }
    // Hangs `child` under `parent` in the listed peers' views.
    void Attach(NetworkId child, NetworkId parent, std::vector<int> peers) {
        // Parenting is done separately on each peer's own copy and is not left to replication.
        // Leaving a peer out of the list gives it a different hierarchy, which the mismatch test
        // depends on.
        for (int i : peers)
            c.In(i, [&] {
                c.Runner(i)->FindObject(child)->transform()->SetParent(c.Runner(i)->FindObject(parent)->transform());
            });
    }

    // What a request on `peer` ended with.
    struct Outcome {
        // Counters instead of flags, so that a callback which runs twice is caught by the checks
        // for exactly 1.
        int authorized = 0;
        int unauthorized = 0;
    };
    // The callbacks keep a reference to `out`, so the outcome has to live until the request has
    // ended or the cluster no longer steps.
    Outcome& Request(int peer, NetworkId id, Outcome& out) {
        c.In(peer, [&] { Handler(peer, id)->RequestAuthority([&] { ++out.authorized; }, [&] { ++out.unauthorized; }); });
        return out;
    }
    // True once each outcome has had at least one callback of either kind. It does not tell a
    // grant from a refusal; the tests check that afterwards.
    bool Settled(const std::vector<Outcome*>& outcomes) {
        for (auto* o : outcomes)
            if (o->authorized + o->unauthorized == 0) return false;
        return true;
    }
};

} // namespace

TEST(AuthorityHandshake, AFullyOwnedObjectRunsTheActionAtOnceAndAnotherPeerIsGrantedEveryPart) {
    Handshake h;
    NetworkId station = h.Spawn(0, h.station);
    // The part belongs to a different peer than the root, so a grant from the root's owner alone
    // has to be enough to move both.
    NetworkId part = h.Spawn(2, h.part);
    h.Attach(part, station, {0, 1, 2});

    Handshake::Outcome own;
    NetworkId lone = h.Spawn(0, h.station);
    h.Request(0, lone, own);
    EXPECT_EQ(own.authorized, 1) << "inside the call";
    EXPECT_FALSE(h.c.In(0, [&] { return h.Handler(0, lone)->IsRequestPending(); })) << "nothing queued";

    // Peer 1 asks the root's owner; it takes the root and the part of peer 2 together.
    Handshake::Outcome asked;
    h.Request(1, station, asked);
    EXPECT_EQ(asked.authorized, 0) << "not before the owner answered";
    ASSERT_TRUE(h.c.StepUntil([&] { return h.Settled({&asked}); }));
    EXPECT_EQ(asked.authorized, 1);
    EXPECT_EQ(asked.unauthorized, 0);
    // Read on the requesting peer with no step after the callback, so this shows what was held
    // when the action ran.
    EXPECT_EQ(h.Owner(1, part), h.Player(1)) << "it runs once every part is held";
    // The other peers learn of the new owner a little later, hence the extra steps before all
    // three views are compared.
    h.c.Step(2);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.Owner(i, station), h.Player(1));
        EXPECT_EQ(h.Owner(i, part), h.Player(1)) << "the part moves with the root";
    }
    // The mark for a transfer in progress has to be cleared on every peer once it is done, or
    // later requests from other players would be refused.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(h.c.In(i, [&] { return h.Handler(i, station)->authorityChangingToPlayer.Get().IsNone(); })) << i;
    EXPECT_TRUE(h.c.log.Contains(LogType::Log, "authorizing " + h.Player(1).ToString() + " for test/Station"));
}

TEST(AuthorityHandshake, TheHierarchyStateIsTheXorOfItsPartsAndAMismatchIsRefused) {
    Handshake h;
    NetworkId station = h.Spawn(0, h.station);
    NetworkId part = h.Spawn(0, h.part);
    // The state is computed from the hierarchy as the given peer sees it, so two peers can get
    // different values for the same id.
    auto state = [&](int peer) { return h.c.In(peer, [&] { return h.Handler(peer, station)->GetHierarchyState(); }); };
    auto guid = [&](NetworkId id) { return h.c.In(0, [&] { return h.Handler(0, id)->Guid.Get(); }); };
    EXPECT_NE(guid(station), engine::Guid::Empty) << "a fresh GUID when spawned";
    EXPECT_EQ(state(1), guid(station)) << "alone, the state is its own GUID";

    // Only the owner sees the part under the station.
    h.Attach(part, station, {0});
    auto expected = guid(station).ToByteArray();
    // XOR byte by byte does not depend on the order in which the parts are visited: 0x0F ^ 0x35
    // and 0x35 ^ 0x0F both give 0x3A. Peers need the same set of parts, not the same child order.
    for (size_t i = 0; i < expected.size(); ++i) expected[i] ^= guid(part).ToByteArray()[i];
    EXPECT_EQ(state(0), engine::Guid(expected));
    EXPECT_NE(state(0), state(1));

    Handshake::Outcome refused;
    // Peer 1 still sees the station alone, so its state is the bare GUID of the station, while the
    // owner's includes the part. The two differ and the owner keeps the object.
    h.Request(1, station, refused);
    ASSERT_TRUE(h.c.StepUntil([&] { return h.Settled({&refused}); }));
    EXPECT_EQ(refused.unauthorized, 1);
    EXPECT_EQ(refused.authorized, 0);
    EXPECT_EQ(h.Owner(1, station), h.Player(0));
    EXPECT_TRUE(h.c.log.Contains(LogType::Log, "Failed authorizing " + h.Player(1).ToString() +
                                                   ": Object hierarchy mismatched for test/Station"));
    EXPECT_TRUE(h.c.log.Contains(LogType::Log, "Failed to authorize because object hierarchy state mismatch"));
    // Rules out the other reason for a refusal, so the mismatch is known to be the cause.
    EXPECT_FALSE(h.c.log.Contains(LogType::Log, "authority changing to player already"));

    // Once both see the same parts, the same request is granted.
    h.Attach(part, station, {1, 2});
    Handshake::Outcome granted;
    h.Request(1, station, granted);
    ASSERT_TRUE(h.c.StepUntil([&] { return h.Settled({&granted}); }));
    EXPECT_EQ(granted.authorized, 1);
}

TEST(AuthorityHandshake, OfTwoPlayersAskingAtOnceTheFirstIsGrantedAndTheSecondRefused) {
    Handshake h;
    NetworkId station = h.Spawn(0, h.station);
    Handshake::Outcome first, second;
    h.Request(1, station, first);
    // Both requests are made before the cluster steps, so the second reaches an owner that is
    // already handing the object to the first player.
    h.Request(2, station, second);
    ASSERT_TRUE(h.c.StepUntil([&] { return h.Settled({&first, &second}); }));
    EXPECT_EQ(first.authorized, 1);
    EXPECT_EQ(first.unauthorized, 0);
    EXPECT_EQ(second.authorized, 0);
    EXPECT_EQ(second.unauthorized, 1);
    EXPECT_TRUE(h.c.log.Contains(LogType::Log, "Failed to authorize because authority changing to player already"));
    // Steps on after both answers to show that all views settle on the first player and the
    // refused request has no late effect.
    h.c.Step(3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h.Owner(i, station), h.Player(1)) << i;
}

TEST(AuthorityHandshake, AnUnansweredRequestGivesUpOnTheFirstFrameMoreThanThreeSecondsLater) {
    Handshake h;
    // The session refuses to hand this one over, so the grant never completes.
    NetworkId station = h.Spawn(0, h.stubborn);
    Handshake::Outcome waited;
    // Taken from the requester's simulation clock and before the request, because the time-out is
    // measured against that clock.
    const float asked = h.c.In(1, [&] { return h.c.Runner(1)->SimulationTime(); });
    h.Request(1, station, waited);
    float before = asked;
    float at = asked;
    ASSERT_TRUE(h.c.StepUntil(
        [&] {
            // `before` keeps the time of the last poll that was still waiting and `at` that of the
            // current one. With a limit of 3, polls at 2.99, 3.00 and 3.01 must end at 3.01: the
            // limit itself is not yet too late, and the poll before has to lie within it.
            before = at;
            at = h.c.In(1, [&] { return h.c.Runner(1)->SimulationTime(); });
            return h.Settled({&waited});
        },
        60 * 10));
    EXPECT_EQ(waited.unauthorized, 1);
    EXPECT_EQ(waited.authorized, 0);
    EXPECT_GT(at - asked, AuthorityHandler::kAuthorityTimeout);
    EXPECT_LE(before - asked, AuthorityHandler::kAuthorityTimeout) << "not a frame later than needed";
    EXPECT_TRUE(h.c.log.Contains(LogType::Log, "test/Stubborn authority timed out"));
    EXPECT_FALSE(h.c.In(1, [&] { return h.Handler(1, station)->IsRequestPending(); }));
}

TEST(AuthorityHandshake, AForcedTakeOverTakesEveryPartWithoutAskingAndRunsEveryQueuedGrant) {
    Handshake h;
    NetworkId station = h.Spawn(1, h.station);
    NetworkId part = h.Spawn(2, h.part);
    h.Attach(part, station, {0, 1, 2});
    std::vector<std::string> ran;
    // Both calls are made inside one context with no step between them, so the ordinary request is
    // still queued when the forced one joins it.
    h.c.In(0, [&] {
        AuthorityHandler* handler = h.Handler(0, station);
        handler->RequestAuthority([&] { ran.push_back("asked"); }, [&] { ran.push_back("gave up"); });
        handler->ForceAuthority([&] { ran.push_back("forced"); });
    });
    ASSERT_TRUE(h.c.StepUntil([&] { return !ran.empty(); }));
    // The wait above ends with the first action; these steps give a repeated or late callback time
    // to show up in the list.
    h.c.Step(3);
    EXPECT_EQ(ran, (std::vector<std::string>{"asked", "forced"})) << "once, in queue order; the give-up is dropped";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h.Owner(i, station), h.Player(0)) << i;
        EXPECT_EQ(h.Owner(i, part), h.Player(0)) << i;
    }

    // Held already: the forced action runs inside the call.
    int now = 0;
    h.c.In(0, [&] { h.Handler(0, station)->ForceAuthority([&] { ++now; }); });
    EXPECT_EQ(now, 1);
}

TEST(AuthorityHandshake, AnOwnerOfTheRootAloneTakesTheMissingPartsBeforeItsActionsRun) {
    Handshake h;
    NetworkId station = h.Spawn(0, h.station);
    NetworkId part = h.Spawn(2, h.part);
    h.Attach(part, station, {0, 1, 2});
    // Filled in from inside the action, since a check after the wait could not tell whether the
    // part was held before the action ran or only later.
    PlayerRef partOwnerWhenRun;
    int runs = 0;
    h.c.In(0, [&] {
        h.Handler(0, station)->RequestAuthority(
            [&] {
                ++runs;
                partOwnerWhenRun = h.c.Runner(0)->FindObject(part)->StateAuthority();
            },
            nullptr);
    });
    EXPECT_EQ(runs, 0) << "the part is not held yet";
    ASSERT_TRUE(h.c.StepUntil([&] { return runs > 0; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(partOwnerWhenRun, h.Player(0));
}

TEST(AuthorityHandshake, AnObjectWhoseOwnerLeftIsTakenWithoutAskingAndALeftGranteeBlocksNobody) {
    Handshake h;
    NetworkId station = h.Spawn(1, h.station);
    // Saved while the peer is still running, because its player is needed again after the
    // shutdown.
    const PlayerRef left = h.Player(1);
    h.c.In(1, [&] { h.c.Runner(1)->Shutdown(); });
    // Waits until peer 2 itself sees the object without an owner, as that is the peer which asks
    // next.
    ASSERT_TRUE(h.c.StepUntil([&] { return h.c.Runner(2)->FindObject(station)->StateAuthority().IsNone(); }));
    Handshake::Outcome taken;
    h.Request(2, station, taken);
    ASSERT_TRUE(h.c.StepUntil([&] { return h.Settled({&taken}); }));
    EXPECT_EQ(taken.authorized, 1);
    EXPECT_EQ(h.Owner(0, station), h.Player(2));

    // The new owner had granted the object to the player who left before taking it.
    h.c.In(2, [&] { h.Handler(2, station)->authorityChangingToPlayer = left; });
    h.c.Step(2);
    Handshake::Outcome next;
    h.Request(0, station, next);
    ASSERT_TRUE(h.c.StepUntil([&] { return h.Settled({&next}); }));
    EXPECT_EQ(next.authorized, 1);
    EXPECT_EQ(h.Owner(2, station), h.Player(0));
}

TEST(AuthorityHandshake, GrantsRefusalsAndDespawnsFromTheWrongSenderAreIgnored) {
    Handshake h;
    NetworkId station = h.Spawn(0, h.station);
    struct Case {
        const char* what;
        int sender;
        std::function<void(AuthorityHandler&)> call;
    };
    const PlayerRef p1 = h.Player(1);
    // Each row is a call that has to change nothing: the object stays in the session and peer 0
    // keeps it. The lambdas hold `p1` by reference, so it is declared first.
    const std::vector<Case> cases = {
        {"a grant for player 2 from a peer that does not own the object", 2, [&](AuthorityHandler& a) { a.Rpc_Authorized(p1); }},
        {"a grant nobody asked for, from the owner", 0, [&](AuthorityHandler& a) { a.Rpc_Authorized(p1); }},
        {"a despawn from a peer that is not the master", 1, [&](AuthorityHandler& a) { a.Rpc_Despawn(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        h.c.In(k.sender, [&] { k.call(*h.Handler(k.sender, station)); });
        h.c.Step(4);
        // Asserted before the owner is read, because Owner would use a null object if the despawn
        // had gone through.
        ASSERT_NE(h.c.Runner(1)->FindObject(station), nullptr);
        EXPECT_EQ(h.Owner(1, station), h.Player(0));
    }

    // A refusal from anybody but the owner leaves a pending request alone.
    NetworkId stubborn = h.Spawn(0, h.stubborn);
    Handshake::Outcome waiting;
    h.Request(1, stubborn, waiting);
    // Peer 2 does not own the object, so its refusal must not end the request that peer 1 has open
    // with peer 0.
    h.c.In(2, [&] { h.Handler(2, stubborn)->Rpc_NotAuthorized(p1, std::uint8_t{1}); });
    h.c.Step(4);
    EXPECT_EQ(waiting.unauthorized, 0);

    // The master may have it despawned.
    h.c.In(1, [&] { h.Handler(1, station)->RequestAuthority(nullptr, nullptr); });
    ASSERT_TRUE(h.c.StepUntil([&] { return h.Owner(0, station) == h.Player(1); }));
    h.c.In(0, [&] { h.Handler(0, station)->Rpc_Despawn(); });
    EXPECT_TRUE(h.c.StepUntil([&] { return h.c.Runner(2)->FindObject(station) == nullptr; }));
}
