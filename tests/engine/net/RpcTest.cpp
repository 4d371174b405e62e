// RPCs: source and target rules, the local-invocation rule, the sender as the receiver
// sees it, order and reliability, and what happens with no other peer.
#include "engine/net/Protocol.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::net;
using namespace testkit;
using testkit::NetCluster;

namespace {

struct Call {
    int on;     // raw player of the peer that ran the body
    int source; // the sender the body was told
    bool local;
    int arg;
    friend bool operator==(const Call&, const Call&) = default;
};
std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << "{on " << c.on << " from " << c.source << (c.local ? " local" : "") << " arg " << c.arg << "}";
}

class Caller : public NetworkBehaviour {
    ENGINE_COMPONENT(Caller)

public:
    std::vector<Call>* calls = nullptr;
    void Note(int arg, const RpcInfo& info) {
        if (calls) calls->push_back(Call{Runner()->LocalPlayer().raw, info.Source.raw, info.IsInvokeLocal, arg});
    }

    Rpc<int> ToStateAuthority{this, "ToStateAuthority", RpcSources::All, RpcTargets::StateAuthority, &Caller::Note};
    Rpc<int> ToInputAuthority{this, "ToInputAuthority", RpcSources::All, RpcTargets::InputAuthority, &Caller::Note};
    Rpc<int> ToAll{this, "ToAll", RpcSources::All, RpcTargets::All, &Caller::Note};
    Rpc<int> FromStateAuthority{this, "FromStateAuthority", RpcSources::StateAuthority, RpcTargets::All, &Caller::Note};
    Rpc<int> ToOthers{this, "ToOthers", RpcSources::All, RpcTargets::All, &Caller::Note, RpcOptions{false}};
    TargetedRpc<int> ToNamedAuthority{this, "ToNamedAuthority", RpcSources::All, RpcTargets::StateAuthority,
                                      [this](PlayerRef, int arg, RpcInfo info) { Note(arg, info); }};
    TargetedRpc<int> ToNamedPlayer{this, "ToNamedPlayer", RpcSources::All, RpcTargets::All,
                                   [this](PlayerRef, int arg, RpcInfo info) { Note(arg, info); }};
    Rpc<> Empty{this, "Empty", RpcSources::All, RpcTargets::All, [this](RpcInfo info) { Note(-1, info); }};
};

// Player 1 holds the state authority, player 2 the input authority, player 3 neither.
struct Trio {
    ScopedPrefab prefab{"test/Caller", [](GameObject& go) { go.AddComponent<Caller>(); }};
    std::vector<Call> calls;
    NetCluster c;
    NetworkId id;
    explicit Trio(testkit::ClusterOptions options = {}) : c(3, options) {
        EXPECT_TRUE(c.StartAll());
        id = c.In(0, [&] {
            return c.Runner(0)->Spawn(prefab.id(), {}, Quaternion::identity, PlayerRef::FromRaw(2))->Id();
        });
        EXPECT_TRUE(c.StepUntil([&] { return On(1) && On(2); }, 600));
        for (int i = 0; i < 3; ++i) On(i)->calls = &calls;
    }
    Caller* On(int peer) { return Find<Caller>(c.Runner(peer), id); }
};

} // namespace

TEST(NetRpc, TargetsSourcesAndTheLocalInvocationRule) {
    struct Case {
        const char* what;
        int caller; // peer index
        std::function<void(Caller&)> call;
        std::vector<Call> expected;
    };
    const std::vector<Case> cases = {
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
    };
    Trio t;
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        t.calls.clear();
        t.c.In(tc.caller, [&] { tc.call(*t.On(tc.caller)); });
        t.c.Step(2);
        auto sorted = [](std::vector<Call> v) {
            std::stable_sort(v.begin(), v.end(), [](const Call& a, const Call& b) { return a.local > b.local; });
            return v;
        };
        std::vector<Call> got = sorted(t.calls), want = sorted(tc.expected);
        // The remote order follows the peers' stepping order, which the table lists.
        EXPECT_EQ(got, want);
    }
    EXPECT_TRUE(t.c.log.Contains(LogType::Warning, "Caller.FromStateAuthority: this peer may not send it"));
    EXPECT_TRUE(t.c.log.Contains(LogType::Warning, "[Player:7] is not in the session"));
}

TEST(NetRpc, ReliableAndInOrderOverALossyLink) {
    testkit::ClusterOptions options;
    options.link.latency = 0.05;
    options.link.lossRate = 0.3;
    options.link.seed = 7;
    Trio t(options);
    for (int i = 0; i < 40; ++i) {
        t.c.In(2, [&] { t.On(2)->ToStateAuthority(i); });
        t.c.Step();
    }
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
    c.Step();
    auto before = c.Runner(0)->ConnectionStats().messagesSent;
    c.In(0, [&] { obj->GetComponent<Caller>()->ToAll(1); });
    EXPECT_EQ(calls, (std::vector<Call>{{1, 1, true, 1}})) << "still raised locally";
    EXPECT_EQ(c.Runner(0)->ConnectionStats().messagesSent, before);
}

TEST(NetRpc, CallingBeforeSpawnDropsTheCall) {
    ScopedPrefab prefab("test/Caller", [](GameObject& go) { go.AddComponent<Caller>(); });
    NetCluster c(1);
    c.In(0, [&] {
        auto* go = GameObject::Create("Loose");
        go->AddComponent<NetworkObject>();
        go->AddComponent<Caller>()->ToAll(1);
    });
    EXPECT_TRUE(c.log.Contains(LogType::Warning, "Caller.ToAll: the object is not spawned"));
}

// A peer that speaks the protocol itself: whatever it claims, the service stamps its true
// player on what it relays, and the receivers check that sender.
namespace {
struct RawPeer {
    std::shared_ptr<INetConnection> link;
    explicit RawPeer(relay::InProcessNetwork& net) : link(net.Connect()) {}
    void Join(const std::string& session) {
        wire::JoinRequest join;
        join.appVersion = "1.0";
        join.region = "eu";
        join.sessionName = session;
        link->Send(wire::EncodeJoin(join));
    }
    void Rpc(NetworkId id, int rpcIndex, std::vector<std::uint32_t> payload, std::uint8_t address, PlayerRef target = {}) {
        wire::Writer w(wire::Msg::Rpc);
        w.Id(id);
        w.U16(0);
        w.U16(static_cast<std::uint16_t>(rpcIndex));
        w.U8(address);
        w.Player(target);
        w.I32(1);
        w.Words(payload);
        link->Send(w.Take());
    }
};
} // namespace

TEST(NetRpc, ReceiversSeeTheTrueSenderAndRefuseBadCalls) {
    Trio t;
    RawPeer raw(t.c.Network());
    raw.Join("TEST");
    t.c.Step(2);
    ASSERT_EQ(t.c.Runner(0)->ActivePlayers().size(), 4u);
    int toAll = t.On(0)->ToAll.Index();
    int fromAuthority = t.On(0)->FromStateAuthority.Index();

    raw.Rpc(t.id, toAll, {42}, wire::kToProxies | wire::kToStateAuthority | wire::kToInputAuthority);
    t.c.Step(2);
    ASSERT_EQ(t.calls.size(), 3u);
    for (const auto& call : t.calls) EXPECT_EQ(call.source, 4) << "the sender the service saw";

    struct Bad {
        const char* what;
        std::function<void()> send;
        const char* log;
    };
    const std::vector<Bad> bad = {
        {"sent from a source it may not use",
         [&] { raw.Rpc(t.id, fromAuthority, {1}, wire::kToProxies | wire::kToInputAuthority); },
         "Caller.FromStateAuthority from [Player:4]: that peer may not send it"},
        {"an unknown object", [&] { raw.Rpc(NetworkId(999), toAll, {1}, wire::kToProxies); }, "unknown object [Id:999]"},
        {"an unknown RPC", [&] { raw.Rpc(t.id, 50, {1}, wire::kToProxies); }, "has no RPC 50"},
        {"malformed arguments", [&] { raw.Rpc(t.id, toAll, {1, 2, 3}, wire::kToProxies); }, "malformed arguments"},
        {"oversized arguments", [&] { raw.Rpc(t.id, toAll, std::vector<std::uint32_t>(kMaxRpcPayloadWords + 1), wire::kToProxies); },
         "too many words"},
        {"a truncated message",
         [&] {
             wire::Writer w(wire::Msg::Rpc);
             w.Id(t.id);
             raw.link->Send(w.Take());
         },
         "refused a malformed Rpc message"},
        {"a state write without authority",
         [&] {
             raw.link->Send(wire::EncodeState(wire::Msg::State, {1, 0, 0},
                                              {wire::StateEntry{t.id, 0, {wire::StateRun{0, {0xBAD}}}}}));
         },
         "who has no state authority over it"},
        {"a despawn without authority",
         [&] {
             wire::Writer w(wire::Msg::Despawn);
             w.Id(t.id);
             raw.link->Send(w.Take());
         },
         "refused a despawn"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        t.calls.clear();
        auto before = t.c.Network().Service().CachedState("TEST", t.id.Raw);
        b.send();
        t.c.Step(2);
        EXPECT_TRUE(t.calls.empty());
        EXPECT_TRUE(t.c.log.Contains(LogType::Warning, b.log));
        EXPECT_EQ(t.c.Network().Service().CachedState("TEST", t.id.Raw), before);
        for (int i = 0; i < 3; ++i) EXPECT_NE(t.c.Runner(i)->FindObject(t.id), nullptr);
    }
}
