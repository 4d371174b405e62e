// RPCs: source and target rules, the local-invocation rule, the sender as the receiver
// sees it, the declared senders and finite arguments, order and reliability, and what
// happens with no other peer.
#include "engine/net/Protocol.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"
#include "tests/support/RawNetPeer.h"

#include <gtest/gtest.h>

#include <limits>

using namespace engine;
using namespace engine::net;
using namespace testkit;
using testkit::NetCluster;

namespace {

// One record of an RPC body having run. The defaulted equality lets a test compare a whole vector
// of runs in one expectation, so an extra, missing or misordered run fails as surely as a wrong
// field.
struct Call {
    int on;     // raw player of the peer that ran the body
    int source; // the sender the body was told
    bool local;
    int arg;
    friend bool operator==(const Call&, const Call&) = default;
};
// Sits in the same namespace as Call, where argument-dependent lookup finds it, so gtest prints a
// failed comparison readably: Call{1, 3, false, 7} shows as "{on 1 from 3 arg 7}" and a local run
// has " local" after the source.
std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << "{on " << c.on << " from " << c.source << (c.local ? " local" : "") << " arg " << c.arg << "}";
}

// A value struct as an RPC argument. NetworkFields lists its members as member pointers, and
// spread keeps its floating-point values two levels down, in an array inside the struct, which is
// what the Fire case needs to try the finite check below the top level.
struct Shot {
    int id = 0;
    std::array<double, 2> spread{};
    static constexpr auto NetworkFields() { return std::tuple{&Shot::id, &Shot::spread}; }
};

// One RPC per rule under test, with the bodies of all of them ending in Note. Every peer has its
// own Caller for the same network object, so a test that points them all at one vector gets the
// runs of the whole cluster in the order they happened.
class Caller : public NetworkBehaviour {
    ENGINE_COMPONENT(Caller)

public:
    // Not owned, and null until a test sets it. Until then Note records nothing, so a body that
    // runs during setup leaves no trace.
    std::vector<Call>* calls = nullptr;
    // Takes the running peer from its own runner and the sender from info, so the two can be
    // compared: a call from player 3 that runs on player 1 gives on 1 and source 3.
    void Note(int arg, const RpcInfo& info) {
        if (calls) calls->push_back(Call{Runner()->LocalPlayer().raw, info.Source.raw, info.IsInvokeLocal, arg});
    }

    // RpcSources::Anyone is given a written reason along with the permission. Every open RPC here
    // shares this one.
    static constexpr RpcOwnCheck kOpen = "the test records every call";
    Rpc<int> ToStateAuthority{this, "ToStateAuthority", RpcSources::Anyone(kOpen), RpcTargets::StateAuthority, &Caller::Note};
    Rpc<int> ToInputAuthority{this, "ToInputAuthority", RpcSources::Anyone(kOpen), RpcTargets::InputAuthority, &Caller::Note};
    Rpc<int> ToAll{this, "ToAll", RpcSources::Anyone(kOpen), RpcTargets::All, &Caller::Note};
    Rpc<int> FromStateAuthority{this, "FromStateAuthority", RpcSources::StateAuthority, RpcTargets::All, &Caller::Note};
    // The false option turns off the run on the caller itself. Called by player 1 it runs on
    // players 2 and 3 only, where ToAll would also run on player 1.
    Rpc<int> ToOthers{this, "ToOthers", RpcSources::Anyone(kOpen), RpcTargets::All, &Caller::Note, RpcOptions{false}};
    // A targeted RPC takes the named player first, and the declared target role still applies.
    // With player 1 as the authority, player 3 naming itself reaches nobody, while player 3 naming
    // player 1 runs there. The authority naming player 3 still runs the body on itself, but player
    // 3 does not run it.
    TargetedRpc<int> ToNamedAuthority{this, "ToNamedAuthority", RpcSources::Anyone(kOpen), RpcTargets::StateAuthority,
                                      [this](PlayerRef, int arg, RpcInfo info) { Note(arg, info); }};
    // With every peer a permitted target, the name alone decides: player 1 naming player 2 runs
    // the body on 2 and not on the caller, and player 2 naming itself gets one local run.
    TargetedRpc<int> ToNamedPlayer{this, "ToNamedPlayer", RpcSources::Anyone(kOpen), RpcTargets::All,
                                   [this](PlayerRef, int arg, RpcInfo info) { Note(arg, info); }};
    // Has no argument to record, so it notes -1, a value the other cases do not use.
    Rpc<> Empty{this, "Empty", RpcSources::Anyone(kOpen), RpcTargets::All, [this](RpcInfo info) { Note(-1, info); }};
    // Declared senders beyond the roles.
    Rpc<int> FromMaster{this, "FromMaster", RpcSources::MasterClient, RpcTargets::All, &Caller::Note};
    // The permitted sender is read from the call itself: argument 0 must name the player who
    // sends. Player 3 may send (3, 16) but not (1, 17).
    Rpc<PlayerRef, int> FromNamedPlayer{this, "FromNamedPlayer", RpcSources::PlayerArgument(0), RpcTargets::All,
                                        [this](PlayerRef, int arg, RpcInfo info) { Note(arg, info); }};
    // Argument indexes count from zero, so 1 is the NetworkId and not the int. The sender must
    // hold the state authority of the object that id names, which need not be the object the RPC
    // is called on.
    Rpc<int, NetworkId> FromNamedObjectsAuthority{this, "FromNamedObjectsAuthority", RpcSources::AuthorityOfArgument(1),
                                                  RpcTargets::All, [this](int arg, NetworkId, RpcInfo info) { Note(arg, info); }};
    // Combined senders are alternatives: holding either role is enough. Player 1 passes as the
    // master client, and player 3, having neither role, is refused.
    Rpc<int> FromInputAuthorityOrMaster{this, "FromInputAuthorityOrMaster",
                                        RpcSources::InputAuthority | RpcSources::MasterClient, RpcTargets::All,
                                        &Caller::Note};
    // Floats, plain and inside a value struct.
    Rpc<int, Vector3> Aim{this, "Aim", RpcSources::Anyone(kOpen), RpcTargets::All,
                          [this](int arg, Vector3, RpcInfo info) { Note(arg, info); }};
    // The counterpart of Aim with the finite check switched off for this RPC alone, so an infinity
    // arrives at every peer instead of stopping the call.
    Rpc<int, Vector3> AimAnywhere{this, "AimAnywhere", RpcSources::Anyone(kOpen), RpcTargets::All,
                                  [this](int arg, Vector3, RpcInfo info) { Note(arg, info); },
                                  RpcOptions{.AllowNonFinite = true}};
    // Notes only the id, as the refusal of a non-finite spread has to happen before the body runs.
    Rpc<Shot> Fire{this, "Fire", RpcSources::Anyone(kOpen), RpcTargets::All,
                   [this](Shot shot, RpcInfo info) { Note(shot.id, info); }};
};

// The implicit "every peer" of old is gone: an RPC open to anyone says so.
template <class S>
constexpr bool kHasImplicitAll = requires { S::All; };
// The requires expression stands in a template so that a missing member makes it false instead of
// a compile error. Adding a member named All to RpcSources stops this file from compiling.
static_assert(!kHasImplicitAll<RpcSources>);

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Player 1 holds the state authority (and is the master client), player 2 the input
// authority, player 3 neither. Player 3 holds the state authority of a second object.
struct Trio {
    // Member order matters. The cluster is declared after the prefab and the call vector, so it is
    // destroyed before them, and no Caller outlives the vector it points to or the prefab it was
    // made from.
    ScopedPrefab prefab{"test/Caller", [](GameObject& go) { go.AddComponent<Caller>(); }};
    std::vector<Call> calls;
    NetCluster c;
    NetworkId id;
    NetworkId thirdsObject;
    explicit Trio(testkit::ClusterOptions options = {}) : c(3, options) {
        EXPECT_TRUE(c.StartAll());
        // Peer indexes count from 0 and raw players from 1, so peer 0 is player 1. It spawns the
        // object, which gives it the state authority, and the last argument names player 2 as the
        // input authority.
        id = c.In(0, [&] {
            return c.Runner(0)->Spawn(prefab.id(), {}, Quaternion::identity, PlayerRef::FromRaw(2))->Id();
        });
        // Spawned by peer 2, so player 3 holds its state authority. No input authority is named.
        thirdsObject = c.In(2, [&] { return c.Runner(2)->Spawn(prefab.id())->Id(); });
        // Spawns reach the other peers only after some steps. On returns null until then, and the
        // loop below dereferences it for each peer.
        EXPECT_TRUE(c.StepUntil([&] { return On(1) && On(2) && c.Runner(0)->FindObject(thirdsObject); }, 600));
        // The master client cases rest on player 1 having that role, so a change in who gets it
        // shows up here and not as a puzzling table failure.
        EXPECT_EQ(c.Runner(0)->MasterClient(), PlayerRef::FromRaw(1));
        // Each peer's copy gets the same pointer, which is what merges the runs of three peers
        // into one ordered list.
        for (int i = 0; i < 3; ++i) On(i)->calls = &calls;
    }
    // Looks the behaviour up afresh on each call and returns that peer's own copy, so calling an
    // RPC through On(2) is a call made by player 3.
    Caller* On(int peer) { return Find<Caller>(c.Runner(peer), id); }
};

} // namespace

TEST(NetRpc, TargetsSourcesAndTheLocalInvocationRule) {
    // call is handed the calling peer's own Caller. An empty expected list means the body must run
    // on no peer at all.
    struct Case {
        const char* what;
        int caller; // peer index
        std::function<void(Caller&)> call;
        std::vector<Call> expected;
    };
    // Each expected entry reads on, source, local, argument. In the first row peer 2 calls, which
    // is player 3, and {1, 3, false, 1} says the body ran on player 1, was told source 3, and was
    // not a local run. Arguments differ from row to row, so a call that arrives late, during a
    // later row, cannot pass for that row's own.
    std::vector<Case> cases = {
        {"proxy to the state authority", 2, [](Caller& c) { c.ToStateAuthority(1); }, {{1, 3, false, 1}}},
        {"state authority to itself", 0, [](Caller& c) { c.ToStateAuthority(2); }, {{1, 1, true, 2}}},
        {"proxy to the input authority", 2, [](Caller& c) { c.ToInputAuthority(3); }, {{2, 3, false, 3}}},
        {"proxy to all", 2, [](Caller& c) { c.ToAll(4); }, {{3, 3, true, 4}, {1, 3, false, 4}, {2, 3, false, 4}}},
        {"a source it may not send from", 2, [](Caller& c) { c.FromStateAuthority(5); }, {}},
        {"state authority to all", 0, [](Caller& c) { c.FromStateAuthority(6); },
         {{1, 1, true, 6}, {2, 1, false, 6}, {3, 1, false, 6}}},
        {"all but the caller", 0, [](Caller& c) { c.ToOthers(7); }, {{2, 1, false, 7}, {3, 1, false, 7}}},
        {"named player, caller holds the authority", 0, [](Caller& c) { c.ToNamedAuthority(PlayerRef::FromRaw(3), 8); },
         {{1, 1, true, 8}}},
        {"named itself without the authority", 2, [](Caller& c) { c.ToNamedAuthority(PlayerRef::FromRaw(3), 9); }, {}},
        {"named the authority", 2, [](Caller& c) { c.ToNamedAuthority(PlayerRef::FromRaw(1), 10); }, {{1, 3, false, 10}}},
        {"named another player", 0, [](Caller& c) { c.ToNamedPlayer(PlayerRef::FromRaw(2), 11); }, {{2, 1, false, 11}}},
        {"named itself", 1, [](Caller& c) { c.ToNamedPlayer(PlayerRef::FromRaw(2), 12); }, {{2, 2, true, 12}}},
        {"named a player not in the session", 0, [](Caller& c) { c.ToNamedPlayer(PlayerRef::FromRaw(7), 13); }, {}},
        {"no arguments", 1, [](Caller& c) { c.Empty(); }, {{2, 2, true, -1}, {1, 2, false, -1}, {3, 2, false, -1}}},
        {"the master client", 0, [](Caller& c) { c.FromMaster(14); }, {{1, 1, true, 14}, {2, 1, false, 14}, {3, 1, false, 14}}},
        {"not the master client", 1, [](Caller& c) { c.FromMaster(15); }, {}},
        {"the player the argument names", 2, [](Caller& c) { c.FromNamedPlayer(PlayerRef::FromRaw(3), 16); },
         {{3, 3, true, 16}, {1, 3, false, 16}, {2, 3, false, 16}}},
        {"naming another player", 2, [](Caller& c) { c.FromNamedPlayer(PlayerRef::FromRaw(1), 17); }, {}},
        {"the input authority or the master: the master", 0, [](Caller& c) { c.FromInputAuthorityOrMaster(18); },
         {{1, 1, true, 18}, {2, 1, false, 18}, {3, 1, false, 18}}},
        {"the input authority or the master: neither", 2, [](Caller& c) { c.FromInputAuthorityOrMaster(19); }, {}},
        {"a finite vector", 1, [](Caller& c) { c.Aim(20, {1, 2, 3}); }, {{2, 2, true, 20}, {1, 2, false, 20}, {3, 2, false, 20}}},
        {"a NaN in a vector", 1, [](Caller& c) { c.Aim(21, {1, kNaN, 3}); }, {}},
        {"an infinity where it is allowed", 1, [](Caller& c) { c.AimAnywhere(22, {kInf, 0, 0}); },
         {{2, 2, true, 22}, {1, 2, false, 22}, {3, 2, false, 22}}},
        {"an infinity inside a value struct", 1, [](Caller& c) { c.Fire(Shot{23, {0.5, -kInf}}); }, {}},
    };
    // Built after the table, whose rows need only the Caller they are handed. The two rows added
    // below also capture this object by reference to read its second id.
    Trio t;
    // The holder of a named object's authority, as the table cannot name the object.
    cases.push_back({"the authority of the object the argument names", 2,
                     [&](Caller& c) { c.FromNamedObjectsAuthority(24, t.thirdsObject); },
                     {{3, 3, true, 24}, {1, 3, false, 24}, {2, 3, false, 24}}});
    // The same object as above, called by player 2. Holding the input authority of the object the
    // RPC is on does not help, since the rule looks at the object named in the argument.
    cases.push_back({"not the authority of the object the argument names", 1,
                     [&](Caller& c) { c.FromNamedObjectsAuthority(25, t.thirdsObject); }, {}});
    // All rows share one cluster, so the record is cleared before each call and nothing from the
    // previous row is counted.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        t.calls.clear();
        t.c.In(tc.caller, [&] { tc.call(*t.On(tc.caller)); });
        // The local run happens inside the call itself. The steps carry the remote ones, and they
        // also give a call that should have been refused time to show up.
        t.c.Step(2);
        // Moves the local run to the front, since true compares greater than false, and the stable
        // sort keeps the remote runs in arrival order. Runs on 1, 3 (local), 2 become 3, 1, 2.
        auto sorted = [](std::vector<Call> v) {
            std::stable_sort(v.begin(), v.end(), [](const Call& a, const Call& b) { return a.local > b.local; });
            return v;
        };
        std::vector<Call> got = sorted(t.calls), want = sorted(tc.expected);
        // The remote order follows the peers' stepping order, which the table lists.
        EXPECT_EQ(got, want);
    }
    // An empty record alone cannot tell a refused call from a lost one. The log was not cleared
    // during the loop, so these lines show that the refusing rows were stopped by the intended
    // rule.
    EXPECT_TRUE(t.c.log.Contains(LogType::Warning, "Caller.FromStateAuthority: this peer may not send it"));
    EXPECT_TRUE(t.c.log.Contains(LogType::Warning, "Caller.FromMaster: this peer may not send it (senders: master client)"));
    EXPECT_TRUE(t.c.log.Contains(LogType::Warning, "Caller.Aim: an argument is not finite"));
    EXPECT_TRUE(t.c.log.Contains(LogType::Warning, "[Player:7] is not in the session"));
}

TEST(NetRpc, ReliableAndInOrderOverALossyLink) {
    // The link delays messages and loses three in ten, with a fixed seed for the losses. Without
    // resending, some of the forty calls below would be missing.
    testkit::ClusterOptions options;
    options.link.latency = 0.05;
    options.link.lossRate = 0.3;
    options.link.seed = 7;
    Trio t(options);
    // Stepping after each call spreads the sending over the run, so later calls are made while
    // earlier ones may still be waiting to be resent.
    for (int i = 0; i < 40; ++i) {
        t.c.In(2, [&] { t.On(2)->ToStateAuthority(i); });
        t.c.Step();
    }
    // Fatal on failure, because the loop below indexes up to 39. It also guards against repeats: a
    // call delivered twice would push the later arguments out of place and fail the comparison.
    ASSERT_TRUE(t.c.StepUntil([&] { return t.calls.size() == 40; }, 1200));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(t.calls[static_cast<size_t>(i)].arg, i);
}

TEST(NetRpc, NothingIsSentWithoutAnotherPeer) {
    ScopedPrefab prefab("test/Caller", [](GameObject& go) { go.AddComponent<Caller>(); });
    NetCluster c(1);
    ASSERT_TRUE(c.StartAll());
    std::vector<Call> calls;
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
    obj->GetComponent<Caller>()->calls = &calls;
    // Lets the traffic of the start and the spawn go out first, so that the count taken next is
    // not raised by it.
    c.Step();
    auto before = c.Runner(0)->ConnectionStats().messagesSent;
    c.In(0, [&] { obj->GetComponent<Caller>()->ToAll(1); });
    // Checked with no step in between, as the local run is finished when the call returns.
    EXPECT_EQ(calls, (std::vector<Call>{{1, 1, true, 1}})) << "still raised locally";
    EXPECT_EQ(c.Runner(0)->ConnectionStats().messagesSent, before);
}

TEST(NetRpc, CallingBeforeSpawnDropsTheCall) {
    ScopedPrefab prefab("test/Caller", [](GameObject& go) { go.AddComponent<Caller>(); });
    NetCluster c(1);
    // The cluster is never started and the object is made by hand rather than by Spawn, so the RPC
    // has a NetworkObject beside it but no session to send through.
    c.In(0, [&] {
        auto* go = GameObject::Create("Loose");
        go->AddComponent<NetworkObject>();
        go->AddComponent<Caller>()->ToAll(1);
    });
    EXPECT_TRUE(c.log.Contains(LogType::Warning, "Caller.ToAll: the object is not spawned"));
}

// Whatever a raw peer claims, the service stamps its true player on what it relays, and the
// receivers check that sender.
TEST(NetRpc, ReceiversSeeTheTrueSenderAndRefuseBadCalls) {
    // The raw peer joins the trio's own session and becomes player 4. It has no runner and no
    // Caller, so it speaks the wire format directly and none of the sender's own checks apply to
    // it.
    Trio t;
    RawNetPeer raw(t.c.Network());
    raw.Join("TEST");
    t.c.Step(2);
    ASSERT_EQ(t.c.Runner(0)->ActivePlayers().size(), 4u);
    // The number that stands for the RPC in a message. Reading it from a real Caller keeps the raw
    // calls aimed correctly when RPCs are added to the class or reordered.
    int toAll = t.On(0)->ToAll.Index();
    int fromAuthority = t.On(0)->FromStateAuthority.Index();

    // One flag for each role in the trio: player 1 is the state authority, player 2 the input
    // authority and player 3 a proxy, so all three together reach each real peer once.
    const std::uint8_t everyone = wire::kToProxies | wire::kToStateAuthority | wire::kToInputAuthority;
    // An int argument travels as one word. Three runs are expected, as the sender has no Caller of
    // its own to run.
    raw.Rpc(t.id, toAll, {42}, everyone);
    t.c.Step(2);
    ASSERT_EQ(t.calls.size(), 3u);
    for (const auto& call : t.calls) EXPECT_EQ(call.source, 4) << "the sender the service saw";
    t.calls.clear();
    // Encode turns typed arguments into payload words. Naming player 4, the raw peer itself, must
    // pass, which shows that the refusal of the same RPC below comes from the name and not from
    // the RPC.
    raw.Rpc(t.id, t.On(0)->FromNamedPlayer.Index(), net::detail::Encode(PlayerRef::FromRaw(4), 43), everyone);
    t.c.Step(2);
    EXPECT_EQ(t.calls.size(), 3u) << "the player it names is the sender";
    const PlayerRef master = PlayerRef::FromRaw(1);
    // Summed over the three runners, because the target flags decide which of them read a call and
    // so which of them refuse it.
    auto refusedSoFar = [&] {
        std::uint64_t n = 0;
        for (int i = 0; i < 3; ++i) n += t.c.Runner(i)->RpcStats().refused;
        return n;
    };

    // send runs only when its row is reached, and log is a piece of the warning that row must
    // cause.
    struct Bad {
        const char* what;
        std::function<void()> send;
        const char* log;
        bool peersReadIt = true; // else the service or the message reader refuses it first
    };
    const std::vector<Bad> bad = {
        {"sent from a source it may not use",
         [&] { raw.Rpc(t.id, fromAuthority, {1}, wire::kToProxies | wire::kToInputAuthority); },
         "Caller.FromStateAuthority from [Player:4]: that peer may not send it"},
        {"the master's RPC from another player",
         [&] { raw.Rpc(t.id, t.On(0)->FromMaster.Index(), {1}, everyone); },
         "Caller.FromMaster from [Player:4]: that peer may not send it (senders: master client)"},
        {"naming another player as the sender",
         [&] { raw.Rpc(t.id, t.On(0)->FromNamedPlayer.Index(), net::detail::Encode(master, 1), everyone); },
         "Caller.FromNamedPlayer from [Player:4]: that peer may not send it (senders: player in argument 0)"},
        {"naming an object whose authority it does not hold",
         [&] {
             // The named object belongs to player 3, so the real sender, player 4, does not match.
             raw.Rpc(t.id, t.On(0)->FromNamedObjectsAuthority.Index(), net::detail::Encode(1, t.thirdsObject), everyone);
         },
         "Caller.FromNamedObjectsAuthority from [Player:4]: that peer may not send it"},
        {"a NaN argument",
         [&] { raw.Rpc(t.id, t.On(0)->Aim.Index(), net::detail::Encode(1, Vector3{kNaN, 0, 0}), everyone); },
         "Caller.Aim from [Player:4]: an argument is not finite"},
        {"an unknown object", [&] { raw.Rpc(NetworkId(999), toAll, {1}, wire::kToProxies); }, "unknown object [Id:999]", false},
        {"an unknown RPC", [&] { raw.Rpc(t.id, 50, {1}, wire::kToProxies); }, "has no RPC 50"},
        {"malformed arguments", [&] { raw.Rpc(t.id, toAll, {1, 2, 3}, wire::kToProxies); }, "malformed arguments"},
        {"oversized arguments", [&] { raw.Rpc(t.id, toAll, std::vector<std::uint32_t>(kMaxRpcPayloadWords + 1), wire::kToProxies); },
         "too many words", false},
        {"a truncated message",
         [&] {
             // Writes the object id and nothing after it, so a reader runs out of bytes where the
             // rest of the call should be. It goes straight to the link because raw.Rpc takes a
             // whole call.
             wire::Writer w(wire::Msg::Rpc);
             w.Id(t.id);
             raw.link->Send(w.Take());
         },
         "refused a malformed Rpc message", false},
        {"a state write without authority",
         [&] {
             // Tries to write one word at offset 0 of an object player 1 holds. If it were
             // accepted, the service's cached state would no longer equal the copy taken before.
             raw.link->Send(wire::EncodeState(wire::Msg::State, {1, 0, 0},
                                              {wire::StateEntry{t.id, 0, {wire::StateRun{0, {0xBAD}}}}}));
         },
         "who has no state authority over it", false},
        {"a despawn without authority",
         [&] {
             // Names player 1's object. Were it accepted, the last check of the loop would find
             // the object gone.
             wire::Writer w(wire::Msg::Despawn);
             w.Id(t.id);
             raw.link->Send(w.Take());
         },
         "refused a despawn", false},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        t.calls.clear();
        // The service keeps its own copy of the object's state, so both that copy and the peers
        // are checked for damage.
        auto before = t.c.Network().Service().CachedState("TEST", t.id.Raw);
        auto refused = refusedSoFar();
        b.send();
        t.c.Step(2);
        EXPECT_TRUE(t.calls.empty());
        if (b.peersReadIt) {
            // Only a rise is asked for, not an exact number, since a call aimed at several roles
            // can be refused by several peers.
            EXPECT_GT(refusedSoFar(), refused) << "counted as refused";
        }
        // The log is not cleared between rows, so each row must look for text that no other row
        // produces.
        EXPECT_TRUE(t.c.log.Contains(LogType::Warning, b.log));
        EXPECT_EQ(t.c.Network().Service().CachedState("TEST", t.id.Raw), before);
        for (int i = 0; i < 3; ++i) EXPECT_NE(t.c.Runner(i)->FindObject(t.id), nullptr);
    }
}

// A declaration the RPC cannot honour is reported where the behaviour is made, and the RPC
// then refuses every call, from this peer and from others.
namespace {
// Every declaration here compiles: the fault lies in an argument's index or type, or in the roles
// together, and shows when the behaviour is made. runs is shared by all the bodies, so one zero at
// the end covers them all.
class Misdeclared : public NetworkBehaviour {
    ENGINE_COMPONENT(Misdeclared)

public:
    int runs = 0;
    // Argument 0 exists but is an int, which does not count as a player even when its value equals
    // a player's number.
    Rpc<int> NamesAnInt{this, "NamesAnInt", RpcSources::PlayerArgument(0), RpcTargets::All, [this](int) { ++runs; }};
    // The only argument has index 0, so index 1 points past the end.
    Rpc<PlayerRef> PastTheArguments{this, "PastTheArguments", RpcSources::PlayerArgument(1), RpcTargets::All,
                                    [this](PlayerRef) { ++runs; }};
    // The argument is a player, where the rule needs an object whose authority can be looked up.
    Rpc<PlayerRef> NotAnObject{this, "NotAnObject", RpcSources::AuthorityOfArgument(0), RpcTargets::All,
                               [this](PlayerRef) { ++runs; }};
    // The state authority, the input authority and the proxies together leave no peer out, so the
    // declaration amounts to Anyone without the reason that Anyone asks for.
    Rpc<int> EveryRole{this, "EveryRole", RpcSources::StateAuthority | RpcSources::InputAuthority | RpcSources::Proxies,
                       RpcTargets::All, [this](int) { ++runs; }};
};
} // namespace

TEST(NetRpc, ADeclarationItCannotHonourRefusesEveryCall) {
    ScopedPrefab prefab("test/Misdeclared", [](GameObject& go) { go.AddComponent<Misdeclared>(); });
    NetCluster c(1);
    ASSERT_TRUE(c.StartAll());
    auto* m = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id())->GetComponent<Misdeclared>(); });
    // The calls below pass the local player wherever they can. If the arguments were taken at face
    // value the sender would match, so only the faulty declaration can stop them.
    const PlayerRef me = c.Runner(0)->LocalPlayer();
    // The base pointer lets one table hold RPCs with different argument types.
    struct Case {
        const net::detail::RpcBase* rpc;
        std::function<void()> call;
        const char* error;
    };
    const std::vector<Case> cases = {
        {&m->NamesAnInt, [&] { m->NamesAnInt(me.raw); }, "its sender is the player in argument 0, which is not one"},
        {&m->PastTheArguments, [&] { m->PastTheArguments(me); }, "its sender is the player in argument 1, which is not one"},
        {&m->NotAnObject, [&] { m->NotAnObject(me); }, "the authority of the object in argument 0, which is not one"},
        {&m->EveryRole, [&] { m->EveryRole(1); }, "cover every peer: declare RpcSources::Anyone"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.rpc->Name());
        EXPECT_NE(tc.rpc->DeclarationError().find(tc.error), std::string::npos) << tc.rpc->DeclarationError();
        // This error comes from creating the behaviour, before any call is made. The calls
        // themselves are reported as warnings, checked after the loop.
        EXPECT_TRUE(c.log.Contains(LogType::Error, std::string("RPC ") + tc.rpc->Name() + " refuses every call"));
        c.In(0, tc.call);
    }
    EXPECT_EQ(m->runs, 0);
    EXPECT_TRUE(c.log.Contains(LogType::Warning, "Misdeclared.EveryRole: its declaration cannot be honoured"));
}
