/*
 * Splits fuzz input into records, turns each into a raw or mutated message, and plays the messages
 * into one end of the network layer. On the relay side they go to a session service as if from its
 * clients, and whatever the service sends comes back through an output that decodes it again and
 * aborts on a mismatch. On the runner side they are queued on a wrapped connection that the runner
 * reads while its world steps. Both sides run on a local clock moved by hand and build their
 * session anew for each input; only the templates and the registered prefab are kept between
 * inputs.
 */
#include "tests/fuzz/harness/FuzzHarness.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Networked.h"
#include "engine/net/Protocol.h"
#include "engine/net/Rpc.h"
#include "engine/net/relay/InProcessNetwork.h"
#include "engine/net/relay/SessionService.h"
#include "engine/net/udp/RelayEventLog.h"
#include "engine/net/udp/StateChannel.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fuzzing {

using namespace engine;
using namespace engine::net;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Aborting is what makes libFuzzer count the input as a failure and keep it; the message names the
// rule and the kind involved.
[[noreturn]] void Broken(const char* what, wire::Msg type) {
    std::fprintf(stderr, "fuzz invariant broken: %s (%s)\n", what, wire::MsgName(type));
    std::abort();
}

// The top bit of `selector` chooses raw bytes or a template. The relay run also takes the sending
// client, or a lost link, from the low seven bits.
struct Record {
    std::uint8_t selector;
    std::vector<std::uint8_t> bytes;
};

// A length larger than what is left is cut to the rest, so the last record may be short: 05 04 00
// AA BB gives selector 5 with the two bytes AA BB. One or two trailing bytes cannot hold a header
// and are dropped, and reading stops at 256 records to bound a run.
std::vector<Record> Records(const std::uint8_t* data, size_t size) {
    std::vector<Record> out;
    size_t at = 0;
    while (at + 3 <= size && out.size() < 256) {
        std::uint8_t selector = data[at];
        size_t n = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
        at += 3;
        n = std::min(n, size - at);
        out.push_back(Record{selector, Bytes(data + at, data + at + n)});
        at += n;
    }
    return out;
}

// A record as a message: raw, or a template with bytes flipped.
Bytes Message(const Record& r, const std::vector<Bytes>& templates) {
    if (r.selector < 0x80 || templates.empty()) return r.bytes;
    if (r.bytes.empty()) return templates[0];
    // The first byte only picks the template; the mutations start at the second. A position is one
    // byte, so flips reach no further than the first 256 bytes of a template.
    Bytes m = templates[r.bytes[0] % templates.size()];
    // Pairs of (position, xor); a position past the end appends (or, at 0xFF, truncates).
    for (size_t i = 1; i + 1 < r.bytes.size(); i += 2) {
        size_t pos = r.bytes[i];
        if (pos < m.size()) {
            if (pos == 0) continue; // keep the kind
            m[pos] ^= r.bytes[i + 1];
        } else if (pos == 0xFF && m.size() > 1) {
            // Keeps at least the kind byte and always drops at least one byte: with 10 bytes and a
            // value of 20 the new size is 1 + 20 % 9 = 3. The size check above keeps the divisor
            // from being 0; a one-byte message is appended to instead.
            m.resize(1 + r.bytes[i + 1] % (m.size() - 1));
        } else {
            m.push_back(r.bytes[i + 1]);
        }
    }
    return m;
}

// ---- what the service sends must read back ----

void ReadRecord(wire::Reader& r) { (void)wire::GetObjectRecord(r); }

// Reads the fields of each kind in the order they are expected on the wire and throws the values
// away; only whether the read succeeds matters. A kind the service starts to send needs a case
// here, or the default aborts, and a changed field order has to be followed here too.
void CheckServiceMessage(const Bytes& bytes) {
    // Declared outside the try so that the handler can name the kind; it stays zero if reading the
    // kind itself fails.
    wire::Msg type{};
    try {
        wire::Reader r(bytes);
        type = r.Type();
        switch (type) {
        case wire::Msg::Regions: {
            for (std::uint16_t n = r.U16(), i = 0; i < n; ++i) {
                r.Str();
                r.I32();
            }
            r.Bool();
            break;
        }
        case wire::Msg::JoinRefused:
        case wire::Msg::Disconnect:
            r.I32();
            r.Str();
            break;
        case wire::Msg::Joined: {
            r.Player();
            r.U32();
            r.I32();
            r.U16();
            wire::GetSessionData(r);
            r.Player();
            for (std::uint16_t n = r.U16(), i = 0; i < n; ++i) r.Player();
            r.Bool();
            r.U32(); // objects to come in JoinObjects
            for (std::uint16_t n = r.U16(), i = 0; i < n; ++i) {
                r.Player();
                r.Id();
            }
            break;
        }
        case wire::Msg::JoinObjects:
            for (std::uint16_t n = r.U16(), i = 0; i < n; ++i) ReadRecord(r);
            break;
        case wire::Msg::PlayerJoined:
        case wire::Msg::PlayerLeft:
            r.Player();
            r.U16();
            break;
        case wire::Msg::MasterChanged: r.Player(); break;
        case wire::Msg::SessionUpdate: wire::GetSessionData(r); break;
        case wire::Msg::Spawned: ReadRecord(r); break;
        case wire::Msg::SceneObjects:
            for (std::uint32_t n = r.U32(), i = 0; i < n; ++i) ReadRecord(r);
            break;
        case wire::Msg::Despawned: r.Id(); break;
        case wire::Msg::StateRelay: {
            wire::GetStateHeader(r);
            // The entries have no count in front, so they are read until the message is used up,
            // with the same `previous` passed to each in turn.
            std::uint32_t previous = 0;
            while (r.Remaining() > 0) wire::GetStateEntry(r, previous, false);
            break;
        }
        case wire::Msg::Authority: {
            // Here `previous` starts from the object's own id rather than 0, as it does where
            // ServiceTemplates writes this kind.
            std::uint32_t previous = r.Id().Raw;
            r.Player();
            wire::GetStateEntry(r, previous, false);
            break;
        }
        case wire::Msg::AuthorityRefused:
        case wire::Msg::InputAuthority:
            r.Id();
            r.Player();
            break;
        case wire::Msg::RpcRelay:
            r.Id();
            r.U16();
            r.U16();
            r.U8();
            r.Player();
            r.I32();
            r.Words(kMaxRpcPayloadWords);
            break;
        case wire::Msg::PlayerObject:
            r.Player();
            r.Id();
            break;
        default: Broken("the service sent a kind it has no business sending", type);
        }
        r.End();
    } catch (const wire::MalformedMessage&) {
        Broken("the service sent a message that does not read back", type);
    }
}

// A state message fits its datagram, unless it carries one object too large for one.
void CheckStateSize(const Bytes& message) {
    if (message.size() <= wire::kStateBudget) return;
    try {
        wire::Reader r(message);
        wire::GetStateHeader(r);
        std::uint32_t previous = 0;
        // The last argument differs between a client's State and the service's StateRelay. Bytes
        // left after this first entry mean that the message carries more than one object and could
        // have been divided.
        wire::GetStateEntry(r, previous, r.Type() == wire::Msg::State);
        if (r.Remaining() > 0) Broken("a state message of several objects is over the datagram budget", r.Type());
    } catch (const wire::MalformedMessage&) {
        Broken("a state message does not read back", static_cast<wire::Msg>(message[0]));
    }
}

// ---- the relay ----

constexpr std::uint32_t kIdBits = 20;

// Version and region are the same in every join, and the region is the one that RelayMessages
// offers, so joins differ only in the name and the right to create.
Bytes Join(const std::string& name, bool mayCreate) {
    wire::JoinRequest join;
    join.appVersion = "1.0";
    join.region = "local";
    join.sessionName = name;
    join.mayCreate = mayCreate;
    return wire::EncodeJoin(join);
}

// Spawned objects are given ids with a player number above the low 20 bits; the scene objects in
// the templates use the small ids 5 and 6.
wire::ObjectRecord Thing(std::uint32_t id, bool scene = false) {
    wire::ObjectRecord rec;
    rec.id = NetworkId(id);
    rec.prefab.RawValue = 0x1234;
    rec.scene = scene;
    rec.flags = wire::kAllowStateAuthorityOverride;
    rec.words = {1, 2, 3};
    return rec;
}

// Message picks from this list by position, so adding or moving an entry changes what existing
// inputs mean. With these 16 templates a first byte of 18 gives index 2, the Spawn.
std::vector<Bytes> ClientTemplates() {
    // 0x100001, the id of the object that client 1 spawns before the records are played, so the
    // templates below refer to something that was set up.
    const NetworkId mine((1u << kIdBits) | 1);
    std::vector<Bytes> t;
    t.push_back(Join("ROOM", true));
    t.push_back(Join("", true));
    {
        wire::Writer w(wire::Msg::Spawn);
        // 0x200002, which differs from `mine`, so the first use of this template does not repeat
        // the id of the opening spawn.
        wire::Put(w, Thing((2u << kIdBits) | 2));
        t.push_back(w.Take());
    }
    {
        // Both entries name the same object, so one message updates it twice.
        t.push_back(wire::EncodeState(wire::Msg::State, {3, 0, 0},
                                      {wire::StateEntry{mine, 0, {wire::StateRun{1, {7, 8}}}},
                                       wire::StateEntry{mine, 4, {wire::StateRun{0, {9}}}}}));
    }
    {
        wire::Writer w(wire::Msg::Rpc);
        w.Id(mine);
        w.U16(0);
        w.U16(0);
        w.U8(wire::kToProxies | wire::kToStateAuthority);
        w.Player(PlayerRef::FromRaw(2));
        w.I32(5);
        w.Words({42});
        t.push_back(w.Take());
    }
    // These three kinds have the same body, a single object id.
    for (wire::Msg m : {wire::Msg::RequestAuthority, wire::Msg::ReleaseAuthority, wire::Msg::Despawn}) {
        wire::Writer w(m);
        w.Id(mine);
        t.push_back(w.Take());
    }
    {
        wire::Writer w(wire::Msg::SetInputAuthority);
        w.Id(mine);
        w.Player(PlayerRef::FromRaw(2));
        t.push_back(w.Take());
    }
    {
        wire::Writer w(wire::Msg::SetSessionFlags);
        w.U8(3);
        w.Bool(false);
        w.Bool(false);
        t.push_back(w.Take());
    }
    {
        wire::Writer w(wire::Msg::SetSessionProperties);
        w.Properties({{"k", SessionProperty(1)}, {"s", SessionProperty("x")}, {"b", SessionProperty(true)}});
        t.push_back(w.Take());
    }
    {
        wire::Writer w(wire::Msg::SetMasterClient);
        w.Player(PlayerRef::FromRaw(2));
        t.push_back(w.Take());
    }
    {
        wire::Writer w(wire::Msg::RegisterSceneObjects);
        w.U32(2);
        wire::Put(w, Thing(5, true));
        wire::Put(w, Thing(6, true));
        t.push_back(w.Take());
    }
    {
        wire::Writer w(wire::Msg::SetPlayerObject);
        w.Id(mine);
        t.push_back(w.Take());
    }
    t.push_back(wire::Writer(wire::Msg::Leave).Take());
    t.push_back(wire::Writer(wire::Msg::RegionsRequest).Take());
    return t;
}

struct Output final : relay::IServiceOutput {
    // Starts null because of the order of construction: the service needs this output, and the log
    // needs the service. RelayMessages fills it in once all three exist.
    udp::RelayEventLog* events = nullptr;
    void Send(relay::ClientId client, Bytes message) override {
        if (events) events->Sent(client, message);
        CheckServiceMessage(message);
        if (udp::IsStateMessage(message)) CheckStateSize(message);
    }
    // A closed link goes the way the transport would take it: disconnected, then replaced.
    void Close(relay::ClientId client) override { closed.push_back(client); }
    // Closes are only noted here and handled by RelayMessages after the delivery, so the service
    // is not called again from inside its own call.
    std::vector<relay::ClientId> closed;
};

void QuietLog() {
    // A function static is initialized on the first call only, so later inputs skip the work.
    static bool once = [] {
        Debug::SetConsoleEnabled(false);
        return true;
    }();
    (void)once;
}

} // namespace

// Sets up a room with two players and one object, plays the records into it, and replaces each
// link that is lost or closed, so there are three connected clients for every record.
void RelayMessages(const std::uint8_t* data, size_t size) {
    QuietLog();
    static const std::vector<Bytes> templates = ClientTemplates();
    double now = 0;
    Output out;
    relay::ServiceOptions options;
    options.regions = {RegionInfo{"local", 0}};
    options.maxObjectsPerSession = 64;
    // Limits small enough for short inputs to reach them.
    options.maxSessionStateBytes = 16u << 10;
    options.link.messageBurst = 64;
    options.link.messagesPerSecond = 600;
    options.link.byteBurst = 64u << 10;
    options.link.refusalsToDisconnect = 16;
    // The service reads `now` through the reference, so time passes for it only when this function
    // moves the variable.
    relay::SessionService service(out, [&] { return now; }, options);
    udp::RelayEventLog events(service, true);
    out.events = &events;

    relay::ClientId clients[3] = {1, 2, 3};
    // Each replacement link takes the next number, so an id is not used twice within an input.
    relay::ClientId next = 4;
    // For the kinds the log watches, Begin and End enclose the service call, so answers sent
    // during it reach the log between the two; what Flush sends comes after End. A delivered
    // record moves time by 0.01 + 1/60, about 0.027 seconds, so 256 of them cover under 7 seconds.
    auto deliver = [&](relay::ClientId c, const Bytes& m) {
        if (udp::RelayEventLog::Watches(m)) {
            events.Begin(c, m);
            service.OnMessage(c, m);
            events.End();
        } else {
            service.OnMessage(c, m);
        }
        now += 1.0 / 60.0;
        service.Flush();
    };
    for (relay::ClientId c : clients) service.OnConnect(c);
    // Client 1 comes first and so creates the room, and client 2 joins it. Client 3 is connected
    // but has not joined, which leaves one link for messages that arrive before any join.
    deliver(1, Join("ROOM", true));
    deliver(2, Join("ROOM", true));
    {
        wire::Writer w(wire::Msg::Spawn);
        wire::Put(w, Thing((1u << kIdBits) | 1));
        deliver(1, w.Take());
    }
    for (const Record& r : Records(data, size)) {
        now += 0.01;
        // Selector 0x85 has low bits 5, and 5 % 3 = 2, so the third client sends a template
        // message.
        size_t who = static_cast<size_t>(r.selector & 0x7F) % 3;
        // Selectors 0x7F and 0xFF drop a link instead of sending, and the record's bytes are
        // ignored. As 127 % 3 is 1, this always hits the second client. The log has to hear of the
        // loss before the slot gets its new id, and the new link has to join again.
        if ((r.selector & 0x7F) == 0x7F) {
            events.Begin(clients[who], {});
            service.OnDisconnect(clients[who]);
            events.End("timed out of");
            events.LinkLost(clients[who], true);
            clients[who] = next++;
            service.OnConnect(clients[who]);
            continue;
        }
        deliver(clients[who], Message(r, templates));
        // The exchange empties the list before the loop, so a close noted during the disconnects
        // below waits for the next delivery. A client listed twice is handled once, because its
        // slot already holds a new id the second time.
        for (relay::ClientId gone : std::exchange(out.closed, {}))
            for (relay::ClientId& c : clients)
                if (c == gone) {
                    service.OnDisconnect(c);
                    events.LinkLost(c, false);
                    c = next++;
                    service.OnConnect(c);
                }
    }
    // Done while the log and the output are still alive, so messages sent because of these
    // departures are checked as well.
    for (relay::ClientId c : clients) service.OnDisconnect(c);
}

// ---- the runner ----

namespace {

// The component behind both the runner's own object and the ones the templates spawn, giving state
// and RPC messages two networked fields and one call to land on.
class FuzzThing : public NetworkBehaviour {
    ENGINE_COMPONENT(FuzzThing)

public:
    Networked<int> A{this, "A"};
    Networked<float> B{this, "B"};
    Rpc<int> Poke{this, "Poke", RpcSources::Anyone("any peer may poke; the sum is only counted"), RpcTargets::All,
                  [this](int v, RpcInfo) { pokes += v; }};
    int pokes = 0;
};

const char* kThing = "fuzz/Thing";

// The runner's link with messages slipped in ahead of the service's.
class Injected final : public INetConnection {
public:
    explicit Injected(std::shared_ptr<INetConnection> inner) : inner_(std::move(inner)) {}
    bool IsConnected() const override { return inner_->IsConnected(); }
    void Send(Bytes message) override { inner_->Send(std::move(message)); }
    // Hands out one message per call, oldest first. The inner link is not read until the queue is
    // empty, so the real service's messages wait behind the injected ones.
    bool Receive(Bytes& message) override {
        if (!queue.empty()) {
            message = std::move(queue.front());
            queue.pop_front();
            return true;
        }
        return inner_->Receive(message);
    }
    void Disconnect() override { inner_->Disconnect(); }
    TransportStats Stats() const override { return inner_->Stats(); }
    std::deque<Bytes> queue;

private:
    std::shared_ptr<INetConnection> inner_;
};

// Wraps each connection it opens and keeps a share of the newest one, which is how RunnerMessages
// reaches the queue. `last` is null until the runner first connects.
class InjectingTransport final : public INetTransport {
public:
    explicit InjectingTransport(std::shared_ptr<INetTransport> inner) : inner_(std::move(inner)) {}
    std::shared_ptr<INetConnection> Connect() override {
        last = std::make_shared<Injected>(inner_->Connect());
        return last;
    }
    std::shared_ptr<Injected> last;

private:
    std::shared_ptr<INetTransport> inner_;
};

// Most templates refer to the object 0x200001, which exists for the runner only once the Spawned
// template has been played. `prefab` has to be the registered value for that spawn to find its
// factory. There are 15 entries chosen by position, so first bytes 1 and 16 both give Spawned.
std::vector<Bytes> ServiceTemplates(std::uint32_t prefab) {
    const NetworkId theirs((2u << kIdBits) | 1);
    const PlayerRef other = PlayerRef::FromRaw(2), me = PlayerRef::FromRaw(1);
    wire::ObjectRecord rec;
    rec.id = theirs;
    rec.prefab.RawValue = prefab;
    rec.stateAuthority = other;
    rec.words = {5, 0};
    std::vector<Bytes> t;
    auto add = [&](wire::Msg m, const std::function<void(wire::Writer&)>& body) {
        wire::Writer w(m);
        body(w);
        t.push_back(w.Take());
    };
    add(wire::Msg::PlayerJoined, [&](wire::Writer& w) {
        w.Player(other);
        w.U16(2);
    });
    add(wire::Msg::Spawned, [&](wire::Writer& w) { wire::Put(w, rec); });
    add(wire::Msg::StateRelay, [&](wire::Writer& w) {
        wire::Put(w, wire::StateHeader{9, 0, 0});
        std::uint32_t previous = 0;
        wire::PutStateEntry(w, wire::StateEntry{theirs, 0, {wire::StateRun{0, {6, 7}}}}, previous, false);
    });
    add(wire::Msg::Authority, [&](wire::Writer& w) {
        w.Id(theirs);
        w.Player(me);
        std::uint32_t previous = theirs.Raw;
        wire::PutStateEntry(w, wire::StateEntry{theirs, 0, {wire::StateRun{0, {8, 9}}}}, previous, false);
    });
    add(wire::Msg::RpcRelay, [&](wire::Writer& w) {
        w.Id(theirs);
        w.U16(0);
        w.U16(0);
        w.U8(wire::kToProxies | wire::kToStateAuthority | wire::kToInputAuthority);
        w.Player(other);
        w.I32(3);
        w.Words({1});
    });
    add(wire::Msg::Despawned, [&](wire::Writer& w) { w.Id(theirs); });
    add(wire::Msg::InputAuthority, [&](wire::Writer& w) {
        w.Id(theirs);
        w.Player(me);
    });
    add(wire::Msg::PlayerObject, [&](wire::Writer& w) {
        w.Player(other);
        w.Id(theirs);
    });
    add(wire::Msg::MasterChanged, [&](wire::Writer& w) { w.Player(other); });
    add(wire::Msg::SessionUpdate, [&](wire::Writer& w) {
        wire::SessionData d;
        d.name = "ROOM";
        d.region = "local";
        d.playerCount = 2;
        d.maxPlayers = 8;
        wire::Put(w, d);
    });
    add(wire::Msg::PlayerLeft, [&](wire::Writer& w) {
        w.Player(other);
        w.U16(1);
    });
    add(wire::Msg::SceneObjects, [&](wire::Writer& w) {
        wire::ObjectRecord scene = rec;
        // A small id without a player number, unlike the spawned object this record is copied
        // from.
        scene.id = NetworkId(3);
        scene.scene = true;
        w.U32(1);
        wire::Put(w, scene);
    });
    add(wire::Msg::AuthorityRefused, [&](wire::Writer& w) {
        w.Id(theirs);
        w.Player(other);
    });
    add(wire::Msg::Disconnect, [&](wire::Writer& w) {
        w.I32(4);
        w.Str("bye");
    });
    add(wire::Msg::JoinRefused, [&](wire::Writer& w) {
        w.I32(7);
        w.Str("full");
    });
    return t;
}

} // namespace

void RunnerMessages(const std::uint8_t* data, size_t size) {
    QuietLog();
    // Registered once per process under a fixed name. The templates below embed its raw value, so
    // it has to come first.
    static const NetworkPrefabId prefab = NetworkPrefabTable::Register(kThing, [] {
        auto* go = GameObject::Create("Thing");
        go->AddComponent<NetworkObject>();
        go->AddComponent<FuzzThing>();
        return go;
    });
    static const std::vector<Bytes> templates = ServiceTemplates(prefab.RawValue);

    double now = 0;
    auto network = std::make_shared<relay::InProcessNetwork>();
    network->SetClock([&] { return now; });
    auto transport = std::make_shared<InjectingTransport>(network);
    {
        // The world lives in an inner block, so it is gone before the transport, the network and
        // the clock they read.
        World world("fuzz");
        World::Scope scope(world);
        auto* runner = GameObject::Create("Runner")->AddComponent<NetworkRunner>();
        StartGameArgs args;
        args.SessionName = "ROOM";
        args.Transport = transport;
        args.CustomAppSettings.FixedRegion = "eu";
        auto start = runner->StartGame(args);
        // Allows up to five frames for the join. The clock and the world move by the same 1/60,
        // which keeps the service and the runner in step. If the start does not succeed, the
        // records are not played.
        for (int i = 0; i < 5 && !start.IsCompleted(); ++i) {
            now += 1.0 / 60;
            world.Step(1.0f / 60);
        }
        if (start.IsCompleted() && start.Result().Ok) {
            // Gives the runner an object of its own beside the ones the templates spawn.
            runner->Spawn(prefab);
            int k = 0;
            for (const Record& r : Records(data, size)) {
                if (!transport->last) break;
                transport->last->queue.push_back(Message(r, templates));
                // Up to four messages collect and are read in one frame, while selector 0x7E
                // forces a frame at once, so an input can also deliver them one at a time. Those
                // records count towards the four as well.
                if (++k % 4 == 0 || r.selector == 0x7E) {
                    now += 1.0 / 60;
                    world.Step(1.0f / 60);
                }
            }
            // One more frame for the messages queued since the last step.
            now += 1.0 / 60;
            world.Step(1.0f / 60);
        }
        world.Shutdown();
    }
}

} // namespace fuzzing
