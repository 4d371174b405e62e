// Sessions between runners over real UDP links to a relay host: what the in-process
// service guarantees holds on the network too, and the network's own failures (silent
// peers, a relay that stops answering or shuts down, loss) end or heal as they should.
#include "tests/engine/net/udp/UdpLoopback.h"

#include "engine/net/Protocol.h"
#include "engine/net/udp/EnetSupport.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

using namespace udptest;

namespace {

// A client that speaks the protocol itself over UDP.
struct RawClient {
    std::shared_ptr<UdpConnection> link;
    explicit RawClient(const UdpEndpoint& relay) : link(UdpConnection::Open(relay, UdpLoopback::Link())) {}
    // The session must already be open, so the tests start a host under that name first. They then
    // wait for a third active player before sending anything more, because a message that overtook
    // the join would test something else.
    void Join(const std::string& session) {
        wire::JoinRequest join; // may not create the session
        join.appVersion = "1.0";
        join.sessionName = session;
        Send(wire::EncodeJoin(join));
    }
    // Each message goes at once, in a datagram of its own.
    void Send(std::vector<std::uint8_t> bytes) {
        link->Send(std::move(bytes));
        link->Flush();
    }
    // The kinds of the messages received so far.
    std::vector<wire::Msg> Drain() {
        std::vector<wire::Msg> kinds;
        std::vector<std::uint8_t> bytes;
        // Receive refills one buffer until nothing is waiting. An empty message has no kind byte,
        // and reading bytes[0] from it would run past the end, so it is taken off the queue and
        // left out of the result.
        while (link->Receive(bytes))
            if (!bytes.empty()) kinds.push_back(static_cast<wire::Msg>(bytes[0]));
        return kinds;
    }
};

// Keeps the links it makes, to look at them.
class KeepingTransport final : public INetTransport {
public:
    // The wrapped transport does the connecting. This class adds a second shared reference to each
    // link, so a test can read the link's counters or change its loss rate while the runner uses
    // the same object.
    KeepingTransport(UdpEndpoint relay, UdpLinkOptions link) : inner_(std::move(relay), link) {}
    std::shared_ptr<INetConnection> Connect() override {
        auto c = inner_.Connect();
        // The cast gives a null entry if the inner transport hands out another kind of connection;
        // the caller still gets its connection unchanged.
        links.push_back(std::dynamic_pointer_cast<UdpConnection>(c));
        return c;
    }
    // In the order of the Connect calls, so back() is the newest link. One transport may serve
    // several peers, and then holds a link for each. A size that stays at 1 shows that a peer
    // never connected a second time.
    std::vector<std::shared_ptr<UdpConnection>> links;

private:
    UdpTransport inner_;
};

// Runs a function once, in its first Update.
class OnUpdate : public Behaviour {
    ENGINE_COMPONENT(OnUpdate)
public:
    std::function<void()> run;

protected:
    void Update() override {
        // The member is emptied before the function is called, so a function that sets run again
        // leaves its successor in place for a later Update. The check matters because calling an
        // empty std::function throws.
        if (run) std::exchange(run, nullptr)();
    }
};

// Builds a State message with one object, one run and one value. The counter belongs to the
// process and not to a test, so a later call carries a higher number than the one before: the
// first message has 1, the next 2.
std::vector<std::uint8_t> StateWrite(NetworkId id, std::uint32_t value) {
    static std::uint32_t seq = 0;
    return wire::EncodeState(wire::Msg::State, {++seq, 0, 0}, {wire::StateEntry{id, 0, {wire::StateRun{0, {value}}}}});
}

} // namespace

// Follows one object through the whole path: spawned on the host, changed there, seen by the guest
// and cached by the relay. An RPC then goes the other way, from the guest's copy to the host's.
// The stranger shows that a name nobody has opened is refused.
TEST(UdpSession, JoinByNameReplicatesStateAndStampsTheRpcSender) {
    UdpLoopback net;
    net.AddRelay();
    int host = net.AddPeer();
    int guest = net.AddPeer();
    int stranger = net.AddPeer();
    ASSERT_TRUE(net.Start(host).Ok);
    ASSERT_TRUE(net.Start(guest).Ok);

    StartGameArgs unknown = net.Args(stranger, "NOPE");
    // With creation left on, a missing session could be opened instead of refused, and
    // GameNotFound would not be put to the test.
    unknown.EnableClientSessionCreation = false;
    auto refused = net.Start(stranger, unknown);
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.ShutdownReason, ShutdownReason::GameNotFound);

    NetworkObject* obj = net.Spawn(host);
    ASSERT_NE(obj, nullptr);
    NetworkId id = obj->Id();
    net.In(host, [&] { obj->GetComponent<Beacon>()->Value = 7; });
    ASSERT_TRUE(net.PumpUntil([&] {
        auto* b = net.Find<Beacon>(guest, id);
        return b && b->Value == 7;
    }));
    // The relay holds an object's state as 32-bit words. Beacon's state is a single word here, so
    // a Value of 7 is cached as {7}.
    EXPECT_EQ(net.RelayHost().Sessions().CachedState("ROOM", id.Raw), std::vector<std::uint32_t>{7});

    // Taken before the call, so that the sender the host records can be compared with the guest's
    // own player. Note(5) itself carries no player: the identity in sources has to come from the
    // delivery.
    PlayerRef guestPlayer = net.Runner(guest)->LocalPlayer();
    net.In(guest, [&] { net.Find<Beacon>(guest, id)->Note(5); });
    auto* mine = net.Find<Beacon>(host, id);
    ASSERT_TRUE(net.PumpUntil([&] { return !mine->notes.empty(); }));
    EXPECT_EQ(mine->notes, std::vector<int>{5});
    EXPECT_EQ(mine->sources, std::vector<PlayerRef>{guestPlayer});
    EXPECT_TRUE(net.log.Contains(LogType::Log, "relay: session 'ROOM' created in region eu"));
    EXPECT_TRUE(net.log.Contains(LogType::Log, "joined session 'ROOM' as [Player:2] (2/8)"));
    EXPECT_TRUE(net.log.Contains(LogType::Log, "was refused: GameNotFound"));
}

TEST(UdpSession, EveryDatagramStaysWithinTheLinkSizeWhenMuchIsSentAtOnce) {
    UdpLoopback net;
    net.AddRelay();
    auto keeping = std::make_shared<KeepingTransport>(net.Endpoint(), UdpLoopback::Link());
    int host = net.AddPeer(keeping);
    ASSERT_TRUE(net.Start(host).Ok);
    // Many spawns in one frame go up together (the link sends what was queued at once, not
    // each message as it comes), and a joiner's state comes down together.
    std::vector<NetworkId> ids;
    // The spawns happen inside one call with no pump between them, so they queue up together. The
    // last id is what the guest is waited on for below.
    net.In(host, [&] {
        for (int i = 0; i < 120; ++i) ids.push_back(net.Runner(host)->Spawn(NetworkPrefabTable::IdOf(kBeacon))->Id());
    });
    // The guest gets a keeping transport of its own, so the downward figure comes from its link
    // alone. The upward figure is read from the relay, which is the receiver in that direction.
    auto joining = std::make_shared<KeepingTransport>(net.Endpoint(), UdpLoopback::Link());
    int guest = net.AddPeer(joining);
    ASSERT_TRUE(net.Start(guest).Ok);
    ASSERT_TRUE(net.PumpUntil([&] { return net.Find<Beacon>(guest, ids.back()) != nullptr; }));
    ASSERT_FALSE(joining->links.empty());
    const std::uint64_t up = net.RelayHost().Stats().largestDatagramReceived;
    const std::uint64_t down = joining->links.back()->Stats().largestDatagramReceived;
    // The two bounds catch opposite mistakes. A largest datagram of 600 bytes or less would mean
    // the messages went out in small pieces; one above 1,200 would mean a bundle was not split. A
    // largest datagram of 1,150 passes both.
    EXPECT_GT(up, 600u) << "the spawns were bundled";
    EXPECT_LE(up, 1200u);
    EXPECT_GT(down, 600u) << "the join state was bundled";
    EXPECT_LE(down, 1200u);
}

TEST(UdpSession, WhatAFrameSendsLeavesAtTheEndOfThatFrame) {
    UdpLoopback net;
    net.AddRelay();
    auto keeping = std::make_shared<KeepingTransport>(net.Endpoint(), UdpLoopback::Link());
    int host = net.AddPeer(keeping);
    ASSERT_TRUE(net.Start(host).Ok);
    ASSERT_FALSE(keeping->links.empty());
    UdpConnection& link = *keeping->links.back();
    // Spawns made in an Update, after the runner's own step, are on the wire by the frame's end.
    int spawned = 0;
    net.In(host, [&] {
        // The component is only created here. Its spawns wait for its first Update, which comes
        // with the single step taken between the two readings of the link's counters.
        GameObject::Create("Spawner")->AddComponent<OnUpdate>()->run = [&] {
            for (; spawned < 10; ++spawned) net.Runner(host)->Spawn(NetworkPrefabTable::IdOf(kBeacon));
        };
    });
    const TransportStats before = link.Stats();
    // One frame of the host's world and no pump of the net, so nothing but the frame itself can
    // have sent what the spawns queued.
    net.In(host, [&] { net.World(host).StepRealtime(); });
    const TransportStats after = link.Stats();
    ASSERT_EQ(spawned, 10);
    EXPECT_GE(after.messagesSent - before.messagesSent, 10u);
    // Datagrams carry the messages plus headers, so their bytes must at least equal the message
    // bytes. If 500 bytes of messages were queued and 520 bytes of datagrams left, the check
    // holds; with 300 bytes gone, 200 or more are still waiting.
    EXPECT_GE(after.datagramBytesSent - before.datagramBytesSent, after.bytesSent - before.bytesSent)
        << "what the frame queued did not all go";
}

TEST(UdpSession, TheRelaySendsAndReadsItsDatagramsInBatches) {
    UdpLoopback net;
    net.AddRelay();
    int host = net.AddPeer();
    int guest = net.AddPeer();
    ASSERT_TRUE(net.Start(host).Ok);
    ASSERT_TRUE(net.Start(guest).Ok);
    NetworkObject* obj = net.Spawn(host);
    ASSERT_NE(obj, nullptr);
    NetworkId id = obj->Id();
    // Each value has to reach the guest before the next one is written, so the twenty updates
    // cannot collapse into one and the relay has steady traffic to receive and pass on.
    for (int v = 1; v <= 20; ++v) {
        net.In(host, [&] { obj->GetComponent<Beacon>()->Value = v; });
        ASSERT_TRUE(net.PumpUntil([&] {
            auto* b = net.Find<Beacon>(guest, id);
            return b && b->Value == v;
        }));
    }
    // The relay's datagrams went through its batches (ENet's socket calls reach them), and
    // none was refused.
    RelayStats stats = net.RelayHost().Stats();
    EXPECT_GT(stats.datagramSendCalls, 0u);
    // A call that carries a batch sends one datagram or more, so the calls may not outnumber the
    // datagrams. Equality is allowed, since light traffic can leave a batch with a single datagram
    // in it.
    EXPECT_LE(stats.datagramSendCalls, stats.datagramsSent);
    EXPECT_GT(stats.datagramReceiveCalls, 0u);
    EXPECT_EQ(stats.datagramsDropped + stats.datagramSendErrors, 0u);
}

TEST(UdpSession, TheRelayRefusesForeignWritesAndMalformedPacketsAndKeepsServing) {
    UdpLoopback net;
    net.AddRelay();
    int host = net.AddPeer();
    int guest = net.AddPeer();
    ASSERT_TRUE(net.Start(host).Ok);
    ASSERT_TRUE(net.Start(guest).Ok);
    NetworkObject* obj = net.Spawn(host);
    NetworkId id = obj->Id();
    net.In(host, [&] { obj->GetComponent<Beacon>()->Value = 3; });
    ASSERT_TRUE(net.PumpUntil([&] {
        auto* b = net.Find<Beacon>(guest, id);
        return b && b->Value == 3;
    }));

    RawClient raw(net.Endpoint());
    net.Also([&] { raw.Drain(); });
    raw.Join("ROOM");
    // The bad messages must come from a member of the session. Sent before the join is through,
    // the write without authority would be turned away for another reason, and the log text waited
    // for below would not appear.
    ASSERT_TRUE(net.PumpUntil([&] { return net.Runner(host)->ActivePlayers().size() == 3; }));

    // One malformed or forbidden message, with the piece of the warning it must cause. The log
    // keeps the lines of earlier cases, so each piece has to be unlike the others; a shared one
    // would match at once and prove nothing.
    struct Bad {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* log;
    };
    // Ends right after the protocol version, so the decoder runs out of bytes at the next field of
    // the join.
    wire::Writer truncatedJoin(wire::Msg::Join);
    truncatedJoin.U16(wire::kProtocolVersion);
    wire::Writer hugeCount(wire::Msg::State);
    wire::Put(hugeCount, wire::StateHeader{1000, 0, 0});
    hugeCount.VarU(2);      // an object id
    hugeCount.VarU(0);      // for everyone
    hugeCount.VarU(0xFFFF); // runs beyond the packet
    const std::vector<Bad> bad = {
        {"a state write without authority", StateWrite(id, 99), "who has no state authority over it"},
        {"an unknown kind", {0xEE, 1, 2, 3}, "unknown kind 238"},
        {"a truncated join", truncatedJoin.Take(), "refused a malformed Join message"},
        {"a count beyond the packet", hugeCount.Take(), "refused a malformed State message"},
        {"a bad flag byte", {static_cast<std::uint8_t>(wire::Msg::SetSessionFlags), 3, 7, 0}, "bad flag value"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        raw.Send(b.bytes);
        ASSERT_TRUE(net.PumpUntil([&] { return net.log.Contains(LogType::Warning, b.log); }));
        EXPECT_TRUE(net.RelayHost().IsRunning());
        // The first case tries to write 99. Both the relay's cache and the guest's copy must still
        // hold the host's 3, after that case and after each later one.
        EXPECT_EQ(net.RelayHost().Sessions().CachedState("ROOM", id.Raw), std::vector<std::uint32_t>{3});
        EXPECT_EQ(net.Find<Beacon>(guest, id)->Value, 3);
    }
    // The session carries on for everyone.
    net.In(host, [&] { obj->GetComponent<Beacon>()->Value = 4; });
    EXPECT_TRUE(net.PumpUntil([&] { return net.Find<Beacon>(guest, id)->Value == 4; }));
    // Still three: the sender of the bad messages keeps its place in the session, and so do the
    // two players.
    EXPECT_EQ(net.Runner(guest)->ActivePlayers().size(), 3u);
}

// A raw client floods RPCs that go to both players; the players keep playing and the refusal
// lines stay few. The settings cases make each queue bound small enough that the flood alone
// would pass it: the flood's bytes are the flooder's to answer for, never its receivers'.
struct FloodCase {
    const char* name;
    // Bounds in bytes. Zero means that the relay's default stays, not that nothing may be queued:
    // the test copies a bound into the options only when it is not zero.
    size_t perLink, perAddress, all, perSender;
    // GoogleTest finds this by argument lookup and prints the case by its name; without it a
    // failure would show the raw bytes of the struct.
    friend void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }
};

class UdpRpcFlood : public ::testing::TestWithParam<FloodCase> {};

// The raw client first joins, then sends its 3,000 RPCs without a pump between them. The host must
// still get five successive values through to the guest, and the warnings are counted at the end
// against the time that passed.
TEST_P(UdpRpcFlood, LeavesTheOthersLogsAFewLinesAndTheSessionPlaying) {
    const FloodCase& c = GetParam();
    UdpLoopback net;
    RelayHostOptions options = LoopbackRelay();
    if (c.perLink) options.maxQueuedBytesPerLink = c.perLink;
    if (c.perAddress) options.maxQueuedBytesPerAddress = c.perAddress;
    if (c.all) options.maxQueuedBytes = c.all;
    if (c.perSender) options.maxQueuedBytesPerSender = c.perSender;
    net.AddRelay(options);
    int host = net.AddPeer();
    int guest = net.AddPeer();
    ASSERT_TRUE(net.Start(host).Ok);
    ASSERT_TRUE(net.Start(guest).Ok);
    NetworkObject* obj = net.Spawn(host);
    NetworkId id = obj->Id();
    RawClient raw(net.Endpoint());
    net.Also([&] { raw.Drain(); });
    raw.Join("ROOM");
    ASSERT_TRUE(net.PumpUntil([&] { return net.Runner(host)->ActivePlayers().size() == 3; }));

    wire::Writer rpc(wire::Msg::Rpc);
    rpc.Id(id);
    rpc.U16(900); // no such behaviour
    rpc.U16(900);
    // Both targets together reach both players: the host holds the state authority over the object
    // and the guest has a proxy. Each of them refuses the RPC, which is why the line budget below
    // counts two peers.
    rpc.U8(wire::kToProxies | wire::kToStateAuthority);
    rpc.Player(PlayerRef::None());
    rpc.I32(0);
    rpc.Words({});
    const auto bytes = rpc.Take();
    // Read before the first RPC goes out, so the budget covers the whole stretch in which refusals
    // can be logged.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3000; ++i) raw.Send(bytes);
    int value = 0;
    for (int round = 1; round <= 5; ++round) {
        net.In(host, [&] {
            // Looked up by id in each round instead of using the pointer from the spawn, so if the
            // flood cost the host its object, the wait below fails cleanly.
            if (auto* b = net.Find<Beacon>(host, id)) b->Value = round;
        });
        ASSERT_TRUE(net.PumpUntil([&] {
            auto* b = net.Find<Beacon>(guest, id);
            // The assignment keeps the last value seen, so after the loop it tells how far the
            // guest got. The null check comes first because the guest's copy could be missing.
            return b && (value = b->Value) == round;
        }));
    }
    EXPECT_EQ(value, 5);
    // Checked just for the case that lowers the sender's bound, since with the default bound the
    // flood need not reach it.
    if (c.perSender) {
        EXPECT_GT(net.RelayHost().Stats().messagesOverBacklog, 0u);
    }
    EXPECT_TRUE(net.log.Contains(LogType::Warning, "refused an RPC from"));
    // Each refusing peer's budget: five lines a second of a kind and one count of the rest, so
    // the lines follow the seconds the test took (a loaded machine takes more), never the 3,000.
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Two peers, six lines a second each. A run of 3.4 s is cut to 3, and the 2 added cover the
    // cut fraction and a budget already open at the start: 2 * 6 * 5 + 8 = 68 lines.
    const size_t budget = 2 * 6 * (static_cast<size_t>(seconds) + 2) + 8;
    EXPECT_LE(net.log.Count(LogType::Warning), budget) << seconds << " s";
}

// Each case after the first lowers a single bound, to 16,384 bytes or, for the sender's share,
// 8,192, so a failure points at that bound. The name becomes part of the test's name, so it must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(UdpSession, UdpRpcFlood,
                         ::testing::Values(FloodCase{"DefaultBounds", 0, 0, 0, 0},
                                           FloodCase{"SmallLinkQueue", 16u << 10, 0, 0, 0},
                                           FloodCase{"SmallAddressQueue", 0, 16u << 10, 0, 0},
                                           FloodCase{"SmallRelayQueue", 0, 0, 16u << 10, 0},
                                           FloodCase{"SmallSenderShare", 0, 0, 0, 8u << 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UdpSession, OneAddressCannotTakeEverySlotWithLinksOrHalfOpenConnects) {
    UdpLoopback net;
    RelayHostOptions options = LoopbackRelay();
    options.service.maxSessions = 2; // 32 link slots
    // Far below the 40 connects made from the one address, so that the limits, not the number of
    // slots, decide how many of them get in.
    options.addresses.maxLinksPerAddress = 8;
    options.addresses.maxHalfOpenPerAddress = 4;
    options.addresses.handshakeTimeout = 1;
    net.AddRelay(options);
    // The abuser speaks from 127.0.0.2; the players from 127.0.0.1.
    auto enet = engine::net::udp::detail::AcquireEnet();
    // Zeroed, so the port stays 0 and the system picks a free one for each host. That is what lets
    // 40 hosts share one address.
    ENetAddress from{};
    enet_address_set_host_ip(&from, "127.0.0.2");
    ENetAddress relay{};
    enet_address_set_host_ip(&relay, "127.0.0.1");
    relay.port = net.RelayHost().Port();
    std::vector<ENetHost*> finishing, silent;
    for (int i = 0; i < 40; ++i) {
        ENetHost* h = enet_host_create(&from, 1, 1, 0, 0);
        ASSERT_NE(h, nullptr);
        // enet_host_connect just queues the request, with the protocol version as its data; the
        // flush puts it on the wire. Even numbers go to finishing and odd ones to silent, 20 each.
        // The silent hosts are never serviced, so they never answer the relay and their handshakes
        // stay half open.
        enet_host_connect(h, &relay, 1, wire::kProtocolVersion);
        enet_host_flush(h);
        (i % 2 ? silent : finishing).push_back(h);
    }
    bool abusing = true;
    net.Also([&] {
        ENetEvent ev;
        if (abusing)
            for (ENetHost* h : finishing)
            while (enet_host_service(h, &ev, 0) > 0) {
            }
    });
    // Shorter than the handshake time-out of 1 s, so half-open connects can still be holding their
    // places when the players arrive.
    net.PumpFor(0.5);

    int host = net.AddPeer();
    int guest = net.AddPeer();
    ASSERT_TRUE(net.Start(host).Ok);
    ASSERT_TRUE(net.Start(guest).Ok);
    NetworkObject* obj = net.Spawn(host);
    net.In(host, [&] { obj->GetComponent<Beacon>()->Value = 4; });
    ASSERT_TRUE(net.PumpUntil([&] {
        auto* b = net.Find<Beacon>(guest, obj->Id());
        return b && b->Value == 4;
    }));
    const RelayStats stats = net.RelayHost().Stats();
    // At most the abuser's 8 links plus the two players.
    EXPECT_LE(stats.peersConnected, 8u + 2u);
    // The sum is tested because timing decides which limit turns a given connect away; it is
    // enough that one of them did.
    EXPECT_GT(stats.linksRefused + stats.connectsRefused + stats.handshakesTimedOut, 0u);
    // The step handed to Also still refers to these hosts. Clearing the flag first keeps a later
    // pump from servicing a destroyed host.
    abusing = false;
    for (ENetHost* h : finishing) enet_host_destroy(h);
    for (ENetHost* h : silent) enet_host_destroy(h);
}

TEST(UdpSession, ASilentPeerTimesOutAndItsObjectsAreHandled) {
    UdpLoopback net;
    net.AddRelay();
    int host = net.AddPeer();
    int guest = net.AddPeer();
    ASSERT_TRUE(net.Start(host).Ok);
    ASSERT_TRUE(net.Start(guest).Ok);
    // Two prefabs with opposite fates: the first object must vanish from the host when its owner
    // is lost, the second must stay and end up with no state authority. Both have to be on the
    // host before the freeze, or the disappearance would prove nothing.
    NetworkId leaving = net.Spawn(guest, kLeavingBeacon)->Id();
    NetworkId staying = net.Spawn(guest, kBeacon)->Id();
    ASSERT_TRUE(net.PumpUntil([&] { return net.Find<Beacon>(host, leaving) && net.Find<Beacon>(host, staying); }));
    PlayerRef gone = net.Runner(guest)->LocalPlayer();

    net.SetFrozen(guest, true);
    ASSERT_TRUE(net.PumpUntil([&] { return net.Runner(host)->ActivePlayers().size() == 1; }));
    EXPECT_TRUE(net.PumpUntil([&] { return !net.Find<Beacon>(host, leaving); }));
    ASSERT_NE(net.Runner(host)->FindObject(staying), nullptr);
    EXPECT_EQ(net.Runner(host)->FindObject(staying)->StateAuthority(), PlayerRef::None());
    // The guest was the second client, and one of eight places is still taken once it is gone.
    EXPECT_TRUE(net.log.Contains(LogType::Log, "relay: " + gone.ToString() + " (client 2) timed out of session 'ROOM' (1/8)"));

    // The silent peer, once it runs again, finds its link lost.
    net.SetFrozen(guest, false);
    ASSERT_TRUE(net.PumpUntil([&] { return !net.Runner(guest) || net.Runner(guest)->IsShutdown(); }));
    EXPECT_EQ(net.Runner(guest)->LastShutdownReason(), ShutdownReason::ConnectionTimeout);
}

TEST(UdpSession, ARelayThatStopsAnsweringTimesItsPeersOut) {
    UdpLoopback net;
    net.AddRelay();
    int peer = net.AddPeer();
    ASSERT_TRUE(net.Start(peer).Ok);
    // The relay stays in place and is merely no longer serviced. No farewell reaches the peer, so
    // it has to conclude from the silence that the link is dead.
    net.SetServiced(0, false);
    ASSERT_TRUE(net.PumpUntil([&] { return net.Runner(peer)->IsShutdown(); }));
    EXPECT_EQ(net.Runner(peer)->LastShutdownReason(), ShutdownReason::ConnectionTimeout);
}

TEST(UdpSession, ALostRelayIsNoticedAtTheConfiguredTimeOutNotAfterEnetsBackOff) {
    UdpLoopback net;
    net.AddRelay();
    UdpLinkOptions link = UdpLoopback::Link();
    // Below the 3.15 s that 50 + 100 + 200 + 400 + 800 + 1,600 ms of resends add up to, so the two
    // ways of ending can be told apart by the clock.
    link.timeout = 2.0;
    int peer = net.AddPeer(nullptr, link);
    ASSERT_TRUE(net.Start(peer).Ok);
    net.SetServiced(0, false);
    const double start = SteadySeconds();
    ASSERT_TRUE(net.PumpUntil([&] { return net.Runner(peer)->IsShutdown(); }));
    const double took = SteadySeconds() - start;
    EXPECT_EQ(net.Runner(peer)->LastShutdownReason(), ShutdownReason::ConnectionTimeout);
    // Resends back off to 50, 100, … 1,600 ms, so left to itself the link would end at about 3.1 s.
    EXPECT_GE(took, 1.9);
    // The window from 1.9 to 2.8 s takes in the configured 2.0 and shuts out the back-off's 3.1.
    // The small margin below 2.0 allows for a last answer heard just before the clock was read.
    EXPECT_LT(took, 2.8);
}

TEST(UdpSession, TheRelayInsideAGameWritesItsEventsToAFileOfTheirOwnWithAddressesInPart) {
    // The process id keeps test runs that go on at the same time out of each other's files. What
    // an earlier process with the same id may have left is removed first.
    const auto dir = std::filesystem::temp_directory_path() / ("orvane-relaylog-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    RelayHostOptions options = LoopbackRelay();
    options.eventLogPath = (dir / "Relay.log").string();
    options.partialAddresses = true;
    {
        // The net lives in a scope of its own, so the relay is gone before its log file is read.
        UdpLoopback net;
        net.AddRelay(options);
        int host = net.AddPeer();
        ASSERT_TRUE(net.Start(host).Ok);
        EXPECT_FALSE(net.log.Contains(LogType::Log, "relay: "));
    }
    std::ifstream file(dir / "Relay.log");
    std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("relay: session 'ROOM' created"), std::string::npos) << text;
    EXPECT_NE(text.find("connected from 127.0.0.x"), std::string::npos) << text;
    // The masked form must be there and the full address must not: finding just the first would
    // still allow a line that prints both.
    EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

TEST(UdpSession, ARelayThatShutsDownEndsItsSessionsWithServerShutdown) {
    UdpLoopback net;
    net.AddRelay();
    int a = net.AddPeer();
    int b = net.AddPeer();
    ASSERT_TRUE(net.Start(a).Ok);
    ASSERT_TRUE(net.Start(b).Ok);
    // The relay gives its reason here, so the peers report ServerShutdown. A relay that merely
    // falls silent leaves them with ConnectionTimeout instead.
    net.RelayHost().Stop(ShutdownReason::ServerShutdown, 0.2);
    ASSERT_TRUE(net.PumpUntil([&] { return net.Runner(a)->IsShutdown() && net.Runner(b)->IsShutdown(); }));
    EXPECT_EQ(net.Runner(a)->LastShutdownReason(), ShutdownReason::ServerShutdown);
    EXPECT_EQ(net.Runner(b)->LastShutdownReason(), ShutdownReason::ServerShutdown);
}

TEST(UdpSession, NoRelayAtTheAddressFailsTheStart) {
    UdpLoopback net;
    std::uint16_t port;
    {
        UdpRelayHost gone(LoopbackRelay());
        std::string error;
        ASSERT_TRUE(gone.Start(error)) << error;
        // A relay is started only to learn a port that really could be bound. It is destroyed at
        // the end of the scope, so nobody answers there when the peer tries.
        port = gone.Port();
    }
    int peer = net.AddPeer(std::make_shared<UdpTransport>(UdpEndpoint{"127.0.0.1", port}, UdpLoopback::Link()));
    auto result = net.Start(peer);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.ShutdownReason, ShutdownReason::ConnectionTimeout);
}

TEST(UdpSession, StateConvergesOverALossyLink) {
    UdpLoopback net;
    net.AddRelay();
    int steady = net.AddPeer();
    UdpLinkOptions lossy = UdpLoopback::Link();
    // Long enough for resends to get through when a quarter of the datagrams is lost. The loss is
    // meant to delay the state, not to end the link.
    lossy.timeout = 5;
    lossy.lossRate = 0.25;
    lossy.lossSeed = 7;
    auto keeping = std::make_shared<KeepingTransport>(net.Endpoint(), lossy);
    int flaky = net.AddPeer(keeping);
    ASSERT_TRUE(net.Start(steady).Ok);
    ASSERT_TRUE(net.Start(flaky).Ok);
    NetworkObject* a = net.Spawn(steady);
    NetworkObject* b = net.Spawn(flaky);
    NetworkId ida = a->Id(), idb = b->Id();
    ASSERT_TRUE(net.PumpUntil([&] { return net.Find<Beacon>(steady, idb) && net.Find<Beacon>(flaky, ida); }));

    // Both change their object every frame for a while (until the loss has bitten), then stop.
    ASSERT_EQ(keeping->links.size(), 1u);
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int value = 0;
    // Runs for at least 300 values and goes on until more than 10 datagrams were dropped: with 8
    // dropped at value 300 it continues. The guard ends the loop after 60 s if the loss never
    // shows.
    while ((value < 300 || keeping->links[0]->DroppedDatagrams() <= 10) && std::chrono::steady_clock::now() < guard) {
        ++value;
        net.In(steady, [&] { a->GetComponent<Beacon>()->Value = value; });
        net.In(flaky, [&] { b->GetComponent<Beacon>()->Value = value; });
        net.Pump();
    }
    // Just the final value counts. Values in between may be missed on a lossy link, but the last
    // one must reach both sides although nothing is written after it.
    EXPECT_TRUE(net.PumpUntil(
        [&] { return net.Find<Beacon>(flaky, ida)->Value == value && net.Find<Beacon>(steady, idb)->Value == value; }));
    auto& sessions = net.RelayHost().Sessions();
    EXPECT_EQ(sessions.CachedState("ROOM", ida.Raw), std::vector<std::uint32_t>{static_cast<std::uint32_t>(value)});
    EXPECT_EQ(sessions.CachedState("ROOM", idb.Raw), std::vector<std::uint32_t>{static_cast<std::uint32_t>(value)});
    // Still the same single link, so the state arrived by way of resends and not through a new
    // connection.
    ASSERT_EQ(keeping->links.size(), 1u);
    EXPECT_GT(keeping->links[0]->DroppedDatagrams(), 10u) << "the loss was real";
}

TEST(UdpSession, TheRelayNoticesASilentPeerAtTheConfiguredTimeOutNotAfterEnetsBackOff) {
    UdpLoopback net;
    RelayHostOptions options = LoopbackRelay();
    options.peerTimeout = 2.0;
    net.AddRelay(options);
    UdpLinkOptions link = UdpLoopback::Link();
    // Much longer than the relay's 2 s, so it is the relay's time-out that ends the guest's link
    // and not one of the peers' own.
    link.timeout = 30;
    int host = net.AddPeer(nullptr, link);
    int guest = net.AddPeer(nullptr, link);
    ASSERT_TRUE(net.Start(host).Ok);
    ASSERT_TRUE(net.Start(guest).Ok);
    ASSERT_TRUE(net.PumpUntil([&] { return net.Runner(host)->ActivePlayers().size() == 2; }));
    net.SetFrozen(guest, true);
    const double start = SteadySeconds();
    ASSERT_TRUE(net.PumpUntil([&] { return net.Runner(host)->ActivePlayers().size() == 1; }));
    const double took = SteadySeconds() - start;
    // Resends back off to 50, 100, … 1,600 ms, so left to ENet the link would end at about 3.1 s.
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 2.8);
    EXPECT_TRUE(net.log.Contains(LogType::Log, "timed out of session 'ROOM'"));
}

TEST(UdpSession, LinksInNoSessionLeaveRoomForANewcomer) {
    UdpLoopback net;
    RelayHostOptions options = LoopbackRelay();
    options.service.maxSessions = 2; // 32 link slots, 8 of them kept for links in a session
    options.addresses.maxLinksPerAddress = 64;
    options.addresses.maxHalfOpenPerAddress = 64;
    options.addresses.handshakeTimeout = 0.5; // how long a link in no session counts as just come
    net.AddRelay(options);
    // Links from 127.0.0.2 that finish their handshake and never join.
    auto enet = engine::net::udp::detail::AcquireEnet();
    ENetAddress from{};
    enet_address_set_host_ip(&from, "127.0.0.2");
    ENetAddress relay{};
    enet_address_set_host_ip(&relay, "127.0.0.1");
    relay.port = net.RelayHost().Port();
    std::vector<ENetHost*> idle;
    for (int i = 0; i < 32; ++i) {
        ENetHost* h = enet_host_create(&from, 1, 1, 0, 0);
        ASSERT_NE(h, nullptr);
        // Not flushed here: the connect goes out when the step below first services the host, and
        // the same step finishes the handshake.
        enet_host_connect(h, &relay, 1, wire::kProtocolVersion);
        idle.push_back(h);
    }
    net.Also([&] {
        ENetEvent ev;
        for (ENetHost* h : idle)
            while (enet_host_service(h, &ev, 0) > 0) {
            }
    });
    // First all 32 must have been let in, which fills the slots. Only then does a fall to 24, the
    // 32 less the 8 kept, show that links were dropped to make room; checked alone, the second
    // wait could pass before the crowd had arrived.
    ASSERT_TRUE(net.PumpUntil([&] { return net.RelayHost().Stats().linksAccepted >= 32; }));
    EXPECT_TRUE(net.PumpUntil([&] { return net.RelayHost().Stats().peersConnected <= 24u; }));

    int host = net.AddPeer();
    int guest = net.AddPeer();
    ASSERT_TRUE(net.Start(host).Ok);
    ASSERT_TRUE(net.Start(guest).Ok);
    EXPECT_GT(net.RelayHost().Stats().linksMadeRoom, 0u);
    for (ENetHost* h : idle) enet_host_destroy(h);
}

// At 15 % loss both ways the acknowledgements of a link's pings (twice a second) miss a time-out
// of 0.6 s now and then, while state keeps coming at every tick: the link holds through a long
// stretch of play, and still ends once the other side is truly silent.
TEST(UdpSession, ALinkHoldsThroughLossBothWaysAndEndsOnlyWhenSilent) {
    UdpLoopback net;
    RelayHostOptions options = LoopbackRelay();
    options.peerTimeout = 0.6;
    net.AddRelay(options);
    UdpLinkOptions link = UdpLoopback::Link();
    link.timeout = 0.6;
    link.lossSeed = 5;
    // Shared by both peers, so links holds the host's link and then the guest's, and the loss can
    // be set on both in one loop.
    auto keeping = std::make_shared<KeepingTransport>(net.Endpoint(), link);
    int host = net.AddPeer(keeping);
    int guest = net.AddPeer(keeping);
    ASSERT_TRUE(net.Start(host).Ok);
    ASSERT_TRUE(net.Start(guest).Ok);
    ASSERT_TRUE(net.PumpUntil([&] { return net.Runner(host)->ActivePlayers().size() == 2; }));
    NetworkObject* a = net.Spawn(host);
    NetworkObject* b = net.Spawn(guest);
    ASSERT_EQ(keeping->links.size(), 2u);
    // The loss starts once the links are up (a handshake is bounded by the time-out too).
    for (auto& l : keeping->links) l->SetLossRate(0.15);
    // The links drop datagrams on the peers' side and the relay on its own, so state and
    // acknowledgements are lost in both directions.
    net.RelayHost().SetLossRate(0.15);

    // Both change their object every frame (the host even while the guest is silent).
    auto running = [&](int i) { return net.Runner(i) && net.Runner(i)->IsRunning(); };
    bool guestPlays = true;
    int value = 0;
    // Tests the condition before each frame and once more at the end, so a condition met by the
    // last frame still counts. Value grows with each frame, which gives both peers new state to
    // send.
    auto playUntil = [&](const std::function<bool()>& done, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < until) {
            ++value;
            if (running(host)) net.In(host, [&] { a->GetComponent<Beacon>()->Value = value; });
            if (guestPlays && running(guest)) net.In(guest, [&] { b->GetComponent<Beacon>()->Value = value; });
            net.Pump();
        }
        return done();
    };
    // A long stretch: thirty time-outs.
    playUntil([&] { return !running(host) || !running(guest); }, 18);
    EXPECT_TRUE(running(host));
    EXPECT_TRUE(running(guest));
    EXPECT_FALSE(net.log.Contains(LogType::Warning, "no answer from"));
    EXPECT_FALSE(net.log.Contains(LogType::Log, "timed out of session"));
    for (auto& l : keeping->links) EXPECT_GT(l->DroppedDatagrams(), 20u) << "the loss was real";

    // Silence still ends links at their time-out: a peer that stops, then a relay that stops.
    guestPlays = false;
    // The guest's writes were stopped just before, so from here it neither changes its object nor
    // answers, while the host plays on and keeps the relay busy.
    net.SetFrozen(guest, true);
    ASSERT_TRUE(playUntil([&] { return running(host) && net.Runner(host)->ActivePlayers().size() == 1; }, 60));
    EXPECT_TRUE(net.log.Contains(LogType::Log, "timed out of session 'ROOM'"));
    net.SetServiced(0, false);
    ASSERT_TRUE(playUntil([&] { return net.Runner(host)->IsShutdown(); }, 60));
    EXPECT_EQ(net.Runner(host)->LastShutdownReason(), ShutdownReason::ConnectionTimeout);
}

TEST(UdpSession, AddressesThatFillTheSlotsWithSessionsOfTheirOwnLeaveRoomForANewcomer) {
    UdpLoopback net;
    RelayHostOptions options = LoopbackRelay();
    // Fewer slots than the 2 players and 30 crowd links ask for together, so the relay has to
    // choose who stays.
    options.maxPeers = 24;
    options.addresses.maxLinksPerAddress = 64;
    options.addresses.maxHalfOpenPerAddress = 64;
    // Each address opens ten links at once. The rate is raised so that the shortage of slots, and
    // not the connect budget, is what the crowd runs into.
    options.addresses.connectsPerSecond = 1000;
    net.AddRelay(options);
    // A session of two players first.
    int host = net.AddPeer();
    int guest = net.AddPeer();
    ASSERT_TRUE(net.Start(host).Ok);
    ASSERT_TRUE(net.Start(guest).Ok);
    // Then links from three addresses, each in a session of its own, until the slots are full.
    std::vector<std::shared_ptr<UdpConnection>> crowd;
    for (int i = 0; i < 30; ++i) {
        UdpLinkOptions o;
        o.localAddress = "127.0.0." + std::to_string(2 + i % 3);
        auto link = UdpConnection::Open(net.Endpoint(), o);
        ASSERT_TRUE(link);
        wire::JoinRequest join;
        join.appVersion = "test";
        join.region = "eu";
        join.sessionName = "CROWD-" + std::to_string(i);
        // Each name is used once, so creating must be allowed. Every crowd link that gets in can
        // then sit in a session of its own, and is not merely an idle link that could be dropped
        // for that.
        join.mayCreate = true;
        link->Send(wire::EncodeJoin(join));
        crowd.push_back(link);
    }
    net.Also([&] {
        std::vector<std::uint8_t> bytes;
        for (auto& link : crowd)
            while (link->Receive(bytes)) {
            }
    });
    EXPECT_TRUE(net.PumpUntil([&] { return net.RelayHost().Stats().linksAccepted >= 24; }));
    EXPECT_TRUE(net.PumpUntil([&] { return net.RelayHost().Sessions().Sessions().size() >= 10; }));
    // A newcomer gets in, and the session of two keeps both.
    int newcomer = net.AddPeer();
    EXPECT_TRUE(net.Start(newcomer, "NEW").Ok);
    EXPECT_GT(net.RelayHost().Stats().linksMadeRoom, 0u);
    auto room = net.RelayHost().Sessions().FindSession("ROOM");
    ASSERT_TRUE(room);
    // Room was made at the crowd's cost: the session that two players share has lost neither of
    // them.
    EXPECT_EQ(room->players, 2);
}
