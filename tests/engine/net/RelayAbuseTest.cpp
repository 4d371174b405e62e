// The session service against one peer that misbehaves: floods of refused messages, join
// probing, join/leave cycles, names chosen to break a log line, other players' objects. In
// every case the legitimate players keep their session and the log stays a few lines long.
#include "engine/log/Log.h"
#include "engine/net/Protocol.h"
#include "engine/net/relay/SessionService.h"
#include "tests/support/ScopedRegistries.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace engine;
using namespace engine::net;
using namespace engine::net::relay;

namespace {

struct Answer {
    wire::Msg kind{};
    std::vector<std::uint8_t> bytes;
};

struct Recorder final : IServiceOutput {
    std::map<ClientId, std::vector<Answer>> sent;
    std::vector<ClientId> closed;
    void Send(ClientId client, std::vector<std::uint8_t> message) override {
        sent[client].push_back({static_cast<wire::Msg>(message.at(0)), std::move(message)});
    }
    void Close(ClientId client) override { closed.push_back(client); }
};

struct Joined {
    PlayerRef player;
    std::uint32_t prefix = 0;
};

// A join of the session `name` (created when there is none) and, once joined, the prefix.
std::optional<std::uint32_t> JoinSession(SessionService& service, Recorder& out, ClientId c, const std::string& name) {
    wire::JoinRequest join;
    join.appVersion = "1.0";
    join.region = "eu";
    join.sessionName = name;
    join.mayCreate = true;
    service.OnMessage(c, wire::EncodeJoin(join));
    for (auto& a : out.sent[c])
        if (a.kind == wire::Msg::Joined) {
            wire::Reader r(a.bytes);
            r.Type();
            r.Player();
            return r.U32();
        }
    return std::nullopt;
}

// These tests step the clock one tick per flush, so state goes out every tick.
ServiceOptions EveryTick() {
    ServiceOptions o;
    o.stateIntervalTicks = 1;
    return o;
}

struct AbuseFixture : ::testing::Test {
    double now = 100;
    Recorder out;
    LogCapture log;
    testkit::QuietConsole quiet;
    SessionService service{out, [this] { return now; }, EveryTick()};
    ClientId nextClient = 1;

    ClientId Connect() {
        ClientId id = nextClient++;
        service.OnConnect(id);
        return id;
    }
    // A new link that joins (or creates) the session `name`.
    ClientId Member(const std::string& name = "ROOM") {
        ClientId id = Connect();
        Join(id, name);
        return id;
    }
    void Join(ClientId c, const std::string& name, bool mayCreate = true) {
        wire::JoinRequest join;
        join.appVersion = "1.0";
        join.region = "eu";
        join.sessionName = name;
        join.mayCreate = mayCreate;
        service.OnMessage(c, wire::EncodeJoin(join));
    }
    const Answer& Last(ClientId c) { return out.sent.at(c).back(); }
    std::optional<Joined> JoinedAs(ClientId c) {
        for (auto& a : out.sent[c])
            if (a.kind == wire::Msg::Joined) {
                wire::Reader r(a.bytes);
                Joined j;
                j.player = r.Player();
                j.prefix = r.U32();
                return j;
            }
        return std::nullopt;
    }
    ShutdownReason RefusalOf(const Answer& a) {
        wire::Reader r(a.bytes);
        return static_cast<ShutdownReason>(r.I32());
    }
    void Send(ClientId c, wire::Writer w) { service.OnMessage(c, w.Take()); }
    NetworkId Spawn(ClientId c, std::uint32_t prefix, std::uint32_t counter, std::uint8_t flags = 0) {
        wire::ObjectRecord rec;
        rec.id = NetworkId((prefix << 20) | counter);
        rec.prefab = NetworkPrefabId{1};
        rec.flags = flags;
        wire::Writer w(wire::Msg::Spawn);
        wire::Put(w, rec);
        Send(c, std::move(w));
        return rec.id;
    }
};

} // namespace

TEST_F(AbuseFixture, RefusedMessageFloodsLogAFewLinesAndEndTheLink) {
    ClientId host = Connect();
    Join(host, "ROOM");
    ClientId abuser = Connect();
    Join(abuser, "ROOM");
    const size_t warningsBefore = log.Count(LogType::Warning);
    for (int i = 0; i < 4000; ++i) {
        std::vector<std::uint8_t> truncated{static_cast<std::uint8_t>(wire::Msg::State), 1, 2};
        service.OnMessage(abuser, truncated);
    }
    EXPECT_LE(log.Count(LogType::Warning) - warningsBefore, 12u);
    EXPECT_EQ(out.closed, std::vector<ClientId>{abuser});
    // The closed link's further messages cost nothing.
    service.OnMessage(abuser, std::vector<std::uint8_t>{1, 2, 3});
    now += 2;
    Spawn(host, JoinedAs(host)->prefix, 1);
    EXPECT_EQ(service.FindSession("ROOM")->objects, 1u);
}

TEST_F(AbuseFixture, JoinProbingRunsDryWhileOthersStillJoin) {
    ClientId prober = Connect();
    for (int i = 0; i < 40; ++i) Join(prober, "CODE" + std::to_string(i), false);
    int notFound = 0, refused = 0;
    for (auto& a : out.sent[prober]) {
        ASSERT_EQ(a.kind, wire::Msg::JoinRefused);
        auto reason = RefusalOf(a);
        notFound += reason == ShutdownReason::GameNotFound;
        refused += reason == ShutdownReason::ConnectionRefused;
    }
    EXPECT_EQ(notFound, 5);
    EXPECT_EQ(refused, 35);
    now += 1;
    Join(prober, "CODE99", false);
    EXPECT_EQ(RefusalOf(Last(prober)), ShutdownReason::GameNotFound);

    ClientId player = Connect();
    Join(player, "ROOM");
    EXPECT_TRUE(JoinedAs(player));
}

TEST_F(AbuseFixture, PlayersWhoLeftGiveTheirPrefixBackUnlessTheirObjectsStay) {
    ClientId host = Connect();
    Join(host, "ROOM");
    std::uint32_t first = 0;
    for (int i = 0; i < 5000; ++i) {
        ClientId guest = Connect();
        Join(guest, "ROOM");
        auto j = JoinedAs(guest);
        ASSERT_TRUE(j) << "cycle " << i;
        if (i == 0) first = j->prefix;
        EXPECT_EQ(j->prefix, first);
        service.OnDisconnect(guest);
        out.sent.erase(guest);
    }
    // An object that outlives its player keeps the prefix taken.
    ClientId keeper = Connect();
    Join(keeper, "ROOM");
    Spawn(keeper, JoinedAs(keeper)->prefix, 1);
    service.OnDisconnect(keeper);
    ClientId next = Connect();
    Join(next, "ROOM");
    ASSERT_TRUE(JoinedAs(next));
    EXPECT_NE(JoinedAs(next)->prefix, first);
}

TEST_F(AbuseFixture, SessionNamesThatCouldForgeLogLinesAreRefused) {
    const std::string bad[] = {"X\nSessionService: session FAKE created", "\x1b[31mRED", std::string(65, 'A'),
                               std::string("A\0B", 3)};
    for (const auto& name : bad) {
        ClientId c = Connect();
        Join(c, name);
        ASSERT_EQ(Last(c).kind, wire::Msg::JoinRefused);
        EXPECT_EQ(RefusalOf(Last(c)), ShutdownReason::InvalidArguments);
    }
    EXPECT_TRUE(service.Sessions().empty());
    ClientId ok = Connect();
    Join(ok, "ABC-123 room");
    EXPECT_TRUE(JoinedAs(ok));
}

TEST_F(AbuseFixture, APlayerObjectMustBeOneThePlayerHasAuthorityOver) {
    ClientId host = Connect();
    Join(host, "ROOM");
    ClientId guest = Connect();
    Join(guest, "ROOM");
    NetworkId hostAvatar = Spawn(host, JoinedAs(host)->prefix, 1);
    NetworkId guestAvatar = Spawn(guest, JoinedAs(guest)->prefix, 1);
    auto setPlayerObject = [&](ClientId c, NetworkId id) {
        wire::Writer w(wire::Msg::SetPlayerObject);
        w.Id(id);
        Send(c, std::move(w));
    };
    out.sent.clear();
    setPlayerObject(guest, hostAvatar);
    EXPECT_TRUE(out.sent[host].empty());
    EXPECT_TRUE(log.Contains(LogType::Warning, "who has no authority over it"));
    setPlayerObject(guest, guestAvatar);
    ASSERT_EQ(out.sent[host].size(), 1u);
    EXPECT_EQ(out.sent[host][0].kind, wire::Msg::PlayerObject);
}

TEST_F(AbuseFixture, AMessageFloodIsDroppedOverTheBudgetAndTheLinkEnds) {
    ClientId host = Connect();
    Join(host, "ROOM");
    ClientId guest = Connect();
    Join(guest, "ROOM");
    NetworkId id = Spawn(host, JoinedAs(host)->prefix, 1);
    out.sent.clear();
    // Valid state writes, far more than a second's budget at once.
    for (int i = 0; i < 2600; ++i) {
        service.OnMessage(host, wire::EncodeState(wire::Msg::State, {static_cast<std::uint32_t>(i + 1), 0, 0},
                                                  {wire::StateEntry{id, 0, {wire::StateRun{0, {static_cast<std::uint32_t>(i)}}}}}));
    }
    EXPECT_LT(out.sent[guest].size(), 2100u);
    EXPECT_EQ(out.closed, std::vector<ClientId>{host});
    EXPECT_LE(log.Count(LogType::Warning), 12u);
}

TEST_F(AbuseFixture, ASessionsStateStaysWithinItsBudget) {
    ClientId host = Connect();
    Join(host, "ROOM");
    const std::uint32_t prefix = JoinedAs(host)->prefix;
    // Objects of 60,000 words each (240 KB): the 16 MiB budget holds 69 of them.
    int held = 0;
    for (std::uint32_t i = 1; i <= 200; ++i) {
        wire::ObjectRecord rec;
        rec.id = NetworkId((prefix << 20) | i);
        rec.prefab = NetworkPrefabId{1};
        rec.words.assign(60000, i);
        wire::Writer w(wire::Msg::Spawn);
        wire::Put(w, rec);
        Send(host, std::move(w));
        now += 0.2; // within the byte budget
        held = static_cast<int>(service.FindSession("ROOM")->objects);
    }
    EXPECT_EQ(held, 69);
    EXPECT_TRUE(log.Contains(LogType::Warning, "the session holds its most state"));
}

TEST(LinkBudget, ALegitimatePeersPaceNeverMeetsTheLimits) {
    LinkLimits limits;
    LinkBudget budget(limits, 0);
    // Ten seconds at 60 ticks with four messages of 2 KB each a tick, and a join.
    EXPECT_TRUE(budget.AllowJoin(0));
    for (int tick = 0; tick < 600; ++tick)
        for (int m = 0; m < 4; ++m) ASSERT_EQ(budget.OnMessage(tick / 60.0, 2048), LinkBudget::Verdict::Deliver);
    // The largest message a peer may send passes once.
    EXPECT_EQ(budget.OnMessage(10, wire::kMaxMessageBytes), LinkBudget::Verdict::Deliver);
}

namespace {

// A session service with its options at hand, for the budgets that follow what a client
// sends: a host, a watcher and one client that misbehaves.
struct AmplificationFixture : AbuseFixture {
    static size_t Bytes(const std::vector<Answer>& answers, std::optional<wire::Msg> kind = std::nullopt) {
        size_t n = 0;
        for (auto& a : answers)
            if (!kind || a.kind == *kind) n += a.bytes.size();
        return n;
    }
    NetworkId SpawnWords(ClientId c, std::uint32_t counter, size_t words, std::uint8_t flags = 0) {
        wire::ObjectRecord rec;
        rec.id = NetworkId((JoinedAs(c)->prefix << 20) | counter);
        rec.prefab = NetworkPrefabId{1};
        rec.flags = flags;
        rec.words.assign(words, 7);
        wire::Writer w(wire::Msg::Spawn);
        wire::Put(w, rec);
        Send(c, std::move(w));
        return rec.id;
    }
    void Write(ClientId c, std::uint32_t seq, NetworkId id, std::uint16_t offset, std::vector<std::uint32_t> words,
               std::uint32_t ack = 0) {
        service.OnMessage(c, wire::EncodeState(wire::Msg::State, {seq, ack, 0}, {wire::StateEntry{id, 0, {wire::StateRun{offset, std::move(words)}}}}));
    }
    void Ack(ClientId c, std::uint32_t seq) {
        std::uint32_t newest = 0;
        for (auto& a : out.sent[c])
            if (a.kind == wire::Msg::StateRelay) {
                wire::Reader r(a.bytes);
                r.Type();
                newest = std::max(newest, wire::GetStateHeader(r).seq);
            }
        service.OnMessage(c, wire::EncodeState(wire::Msg::State, {seq, newest, 0xFFFFFFFFu}, {}));
    }
    void Request(ClientId c, NetworkId id, wire::Msg kind) {
        wire::Writer w(kind);
        w.Id(id);
        Send(c, std::move(w));
    }
    // The words an authority change told its receiver it lacked.
    static std::vector<wire::StateRun> RunsOf(const Answer& a) {
        wire::Reader r(a.bytes);
        r.Type();
        std::uint32_t previous = r.Id().Raw;
        r.Player();
        return wire::GetStateEntry(r, previous, false).runs;
    }
};

} // namespace

TEST_F(AmplificationFixture, AuthorityChangesCarryOnlyTheWordsEachReceiverLacks) {
    ClientId host = Connect();
    Join(host, "ROOM");
    ClientId watcher = Connect();
    Join(watcher, "ROOM");
    ClientId abuser = Connect();
    Join(abuser, "ROOM");
    // 256 KiB of state that anyone may take over.
    NetworkId big = SpawnWords(host, 1, 65535, wire::kAllowStateAuthorityOverride);
    out.sent.clear();

    // Taking and giving back, again and again, with nothing written in between.
    for (int i = 0; i < 200; ++i) {
        Request(abuser, big, wire::Msg::RequestAuthority);
        Request(abuser, big, wire::Msg::ReleaseAuthority);
        now += 0.01;
    }
    EXPECT_EQ(service.StateAuthorityOf("ROOM", big.Raw), PlayerRef::None());
    for (ClientId c : {host, watcher, abuser}) EXPECT_LT(Bytes(out.sent[c]), 400u * 20) << "client " << c;

    // With a word written while held, each receiver is sent that word and no more.
    out.sent.clear();
    std::uint32_t seq = 1;
    for (std::uint32_t i = 0; i < 50; ++i) {
        Request(abuser, big, wire::Msg::RequestAuthority);
        Write(abuser, seq++, big, static_cast<std::uint16_t>(1000 + i), {100 + i});
        Request(abuser, big, wire::Msg::ReleaseAuthority);
        now += 1.0 / 60;
        service.Flush();
    }
    EXPECT_LT(Bytes(out.sent[watcher], wire::Msg::Authority), 100u * 40);
    std::vector<wire::StateRun> last;
    for (auto& a : out.sent[watcher])
        if (a.kind == wire::Msg::Authority) last = RunsOf(a);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].offset, 1049);
    EXPECT_EQ(last[0].words, std::vector<std::uint32_t>{149});
    EXPECT_EQ(service.CachedState("ROOM", big.Raw).at(1049), 149u);
}

TEST(JoinStateBudget, ALinkJoinsABigSessionOnlyAsOftenAsItsJoinBudgetAllows) {
    double now = 0;
    Recorder out;
    testkit::QuietConsole quiet;
    ServiceOptions options;
    options.maxSessionStateBytes = 1u << 20;
    options.link.joinByteBurst = 1.25 * (1u << 20);
    options.link.joinBytesPerSecond = 128 << 10;
    SessionService service{out, [&] { return now; }, options};
    auto join = [&](ClientId c) { JoinSession(service, out, c, "ROOM"); };
    service.OnConnect(1);
    join(1);
    // 1 MiB of state in 4 objects.
    for (std::uint32_t i = 1; i <= 4; ++i) {
        wire::ObjectRecord rec;
        rec.id = NetworkId((1u << 20) | i);
        rec.prefab = NetworkPrefabId{1};
        rec.words.assign(65535, i);
        wire::Writer w(wire::Msg::Spawn);
        wire::Put(w, rec);
        service.OnMessage(1, w.Take());
        now += 0.6;
    }
    ASSERT_EQ(service.FindSession("ROOM")->objects, 4u);
    auto bytesOf = [&](ClientId c, wire::Msg kind) {
        size_t n = 0;
        for (auto& a : out.sent[c]) n += a.kind == kind ? a.bytes.size() : 0;
        return n;
    };
    service.OnConnect(2);
    for (int i = 0; i < 40; ++i) {
        join(2);
        service.OnMessage(2, wire::Writer(wire::Msg::Leave).Take());
        now += 0.05;
    }
    // Two seconds of cycling: the burst (one join into the largest session) and the refill.
    EXPECT_LT(bytesOf(2, wire::Msg::JoinObjects), 1.5 * (1u << 20));
    EXPECT_GT(bytesOf(2, wire::Msg::JoinRefused), 0u);
    // A newcomer of its own link is not held back by it.
    service.OnConnect(3);
    join(3);
    EXPECT_GT(bytesOf(3, wire::Msg::JoinObjects), 1u << 20);
}

TEST_F(AmplificationFixture, AReceiverThatNeverAcknowledgesIsSentAWindowThenAMessageASecond) {
    ClientId host = Connect();
    Join(host, "ROOM");
    ClientId acking = Connect();
    Join(acking, "ROOM");
    ClientId silent = Connect();
    Join(silent, "ROOM");
    NetworkId id = SpawnWords(host, 1, 400);
    out.sent.clear();
    // Ten seconds of 200 words changed every tick.
    for (std::uint32_t tick = 1; tick <= 600; ++tick) {
        std::vector<std::uint32_t> words(200, tick);
        Write(host, tick, id, static_cast<std::uint16_t>((tick % 2) * 200), std::move(words));
        now += 1.0 / 60;
        service.Flush();
        Ack(acking, tick);
    }
    const size_t toSilent = Bytes(out.sent[silent], wire::Msg::StateRelay);
    EXPECT_LE(toSilent, (64u << 10) + 12 * 1200);
    EXPECT_GE(Bytes(out.sent[acking], wire::Msg::StateRelay), 600u * 200);
    // Once it acknowledges, it is sent what it lacks at once.
    Ack(silent, 1);
    out.sent.erase(silent);
    Write(host, 601, id, 0, {424242});
    now += 1.0 / 60;
    service.Flush();
    EXPECT_GT(Bytes(out.sent[silent], wire::Msg::StateRelay), 0u);
}

namespace {

// A service with the state budgets of a test, and links that each make a session of their own
// from an origin and spawn objects into it.
struct StateBudgets {
    double now = 0;
    Recorder out;
    LogCapture log;
    testkit::QuietConsole quiet;
    std::unique_ptr<SessionService> service;
    ClientId next = 1;
    explicit StateBudgets(const ServiceOptions& options) : service(std::make_unique<SessionService>(out, [this] { return now; }, options)) {}
    // The link, and how many of `count` objects of `words` words its session holds.
    std::pair<ClientId, size_t> Session(std::uint64_t origin, std::uint32_t count, size_t words) {
        ClientId c = next++;
        service->OnConnect(c, origin);
        const std::string name = "S" + std::to_string(c);
        JoinSession(*service, out, c, name);
        for (std::uint32_t i = 1; i <= count; ++i) {
            wire::ObjectRecord rec;
            rec.id = NetworkId((1u << 20) | i);
            rec.prefab = NetworkPrefabId{1};
            rec.words.assign(words, 1);
            wire::Writer w(wire::Msg::Spawn);
            wire::Put(w, rec);
            service->OnMessage(c, w.Take());
            now += 1;
        }
        return {c, service->FindSession(name)->objects};
    }
};

} // namespace

TEST(ServiceStateBudgets, TheServiceAndEachOriginHoldTheirShareOfState) {
    ServiceOptions options;
    options.maxServiceStateBytes = 900000;
    options.maxStateBytesPerOrigin = 500000;
    options.serviceStateReserveBytes = 0;
    StateBudgets budgets(options);
    auto& service = *budgets.service;
    // Each link of its own session, spawning an object of 160,000 bytes.
    auto spawnFrom = [&](std::uint64_t origin) {
        auto [c, held] = budgets.Session(origin, 1, 40000);
        return std::pair{c, held == 1};
    };
    struct Case {
        std::uint64_t origin;
        bool held;
        const char* why;
        size_t bytesOfOrigin1;
    };
    // With the service full, origin 3 (within its fair share of 300,000) takes the room of one
    // of origin 1's sessions, which holds more than its share; origin 2, past its own, gets none.
    const Case cases[] = {{1, true, "", 160000},
                          {1, true, "", 320000},
                          {1, true, "", 480000},
                          {1, false, "its address holds its share", 480000},
                          {2, true, "", 480000},
                          {2, true, "", 480000},
                          {3, true, "its address held more than its share", 320000},
                          {2, false, "the service holds its most state", 320000}};
    std::vector<ClientId> ofOrigin1;
    for (const auto& c : cases) {
        auto [client, held] = spawnFrom(c.origin);
        EXPECT_EQ(held, c.held) << "origin " << c.origin;
        if (*c.why) {
            EXPECT_TRUE(budgets.log.Contains(LogType::Warning, c.why)) << c.why;
        }
        EXPECT_EQ(service.StateBytesOf(1), c.bytesOfOrigin1) << "origin " << c.origin;
        if (c.origin == 1 && held) ofOrigin1.push_back(client);
    }
    EXPECT_EQ(service.StateBytes(), 800000u);
    EXPECT_EQ(service.Sessions().size(), 7u) << "origin 1 lost one session";
    // A session that ends gives its state back.
    service.OnDisconnect(ofOrigin1[2]);
    EXPECT_EQ(service.StateBytesOf(1), 160000u);
    EXPECT_TRUE(spawnFrom(4).second);
}

TEST(DepartedPrefixes, ObjectsLeftBehindCannotUseUpTheSessionsPrefixes) {
    double now = 0;
    Recorder out;
    LogCapture log;
    testkit::QuietConsole quiet;
    ServiceOptions options;
    options.maxDepartedPrefixes = 16;
    SessionService service{out, [&] { return now; }, options};
    ClientId next = 1;
    auto join = [&] {
        ClientId c = next++;
        service.OnConnect(c);
        return std::pair{c, JoinSession(service, out, c, "ROOM")};
    };
    join();
    // Join, spawn a lasting object, leave: more cycles than a session has prefixes.
    for (int i = 0; i < 4100; ++i) {
        auto [guest, prefix] = join();
        ASSERT_TRUE(prefix) << "cycle " << i;
        wire::ObjectRecord rec;
        rec.id = NetworkId((*prefix << 20) | 1);
        rec.prefab = NetworkPrefabId{1};
        wire::Writer w(wire::Msg::Spawn);
        wire::Put(w, rec);
        service.OnMessage(guest, w.Take());
        service.OnDisconnect(guest);
        out.sent.erase(guest);
    }
    // The objects of the first who left stay; those beyond the bound went with their players.
    EXPECT_EQ(service.FindSession("ROOM")->objects, 16u);
    EXPECT_TRUE(log.Contains(LogType::Warning, "players who left"));
    EXPECT_TRUE(join().second);
}

TEST_F(AmplificationFixture, APlayerWhoTakesTheNumberOfOneWhoLeftIsSentWhatChanges) {
    ClientId host = Connect();
    Join(host, "ROOM");
    ClientId first = Connect();
    Join(first, "ROOM");
    NetworkId id = SpawnWords(host, 1, 4);
    Write(host, 1, id, 0, {11});
    service.OnDisconnect(first); // before the flush that would have sent it
    now += 1.0 / 60;
    service.Flush();
    ClientId second = Connect();
    Join(second, "ROOM");
    ASSERT_EQ(JoinedAs(second)->player, PlayerRef::FromRaw(2));
    Write(host, 2, id, 1, {22});
    now += 1.0 / 60;
    service.Flush();
    ASSERT_GT(Bytes(out.sent[second], wire::Msg::StateRelay), 0u);
    wire::Reader r(out.sent[second].back().bytes);
    r.Type();
    wire::GetStateHeader(r);
    std::uint32_t previous = 0;
    auto entry = wire::GetStateEntry(r, previous, false);
    ASSERT_EQ(entry.runs.size(), 1u);
    EXPECT_EQ(entry.runs[0].offset, 1);
    EXPECT_EQ(entry.runs[0].words, std::vector<std::uint32_t>{22});
}

TEST(StateInterval, StateGoesOutEverySecondTickWithTheNewestWords) {
    testkit::QuietConsole quiet;
    // A service whose state goes out every second tick, flushed every tick as a transport does.
    Recorder relayed;
    ServiceOptions options;
    options.stateIntervalTicks = 2;
    double clock = 0;
    SessionService halved{relayed, [&] { return clock; }, options};
    halved.OnConnect(1);
    halved.OnConnect(2);
    auto prefix = JoinSession(halved, relayed, 1, "ROOM");
    ASSERT_TRUE(prefix);
    ASSERT_TRUE(JoinSession(halved, relayed, 2, "ROOM"));
    wire::ObjectRecord rec;
    rec.id = NetworkId((*prefix << 20) | 1);
    rec.prefab = NetworkPrefabId{1};
    rec.words.assign(4, 0);
    wire::Writer spawn(wire::Msg::Spawn);
    wire::Put(spawn, rec);
    halved.OnMessage(1, spawn.Take());
    relayed.sent.clear();
    clock = 0.5 / 60; // halfway through a tick: no rounding at the tick's edge
    halved.OnMessage(1, wire::EncodeState(wire::Msg::State, {1, 0, 0}, {{rec.id, 0, {{0, {100}}}}}));
    halved.Flush(); // tick 0's
    relayed.sent.clear();
    std::uint32_t newest = 0;
    for (std::uint32_t tick = 1; tick <= 10; ++tick) {
        halved.OnMessage(1, wire::EncodeState(wire::Msg::State, {tick + 1, 0, 0}, {{rec.id, 0, {{0, {tick}}}}}));
        clock += 1.0 / 60;
        halved.Flush();
        for (auto& a : relayed.sent[2])
            if (a.kind == wire::Msg::StateRelay) {
                wire::Reader r(a.bytes);
                wire::GetStateHeader(r);
                std::uint32_t previous = 0;
                newest = wire::GetStateEntry(r, previous, false).runs.at(0).words.at(0);
            }
        EXPECT_EQ(newest, tick % 2 == 0 ? tick : tick - 1) << "after tick " << tick;
    }
    EXPECT_EQ(std::count_if(relayed.sent[2].begin(), relayed.sent[2].end(),
                            [](const Answer& a) { return a.kind == wire::Msg::StateRelay; }),
              5);
}

TEST_F(AmplificationFixture, ARunNeverTakesAlongAWordMeantForOthers) {
    ClientId host = Connect();
    Join(host, "ROOM");
    ClientId watcher = Connect();
    Join(watcher, "ROOM");
    ClientId confidant = Connect();
    Join(confidant, "ROOM");
    NetworkId id = SpawnWords(host, 1, 3);
    const std::uint32_t onlyConfidant = 1u << JoinedAs(confidant)->player.raw;
    out.sent.clear();
    // Words 0 and 2 for everyone, the one-byte word between them for the confidant alone.
    service.OnMessage(host, wire::EncodeState(wire::Msg::State, {1, 0, 0},
                                              {{id, 0, {{0, {1}}, {2, {3}}}}, {id, onlyConfidant, {{1, {5}}}}}));
    now += 1.0 / 60;
    service.Flush();
    auto runsTo = [&](ClientId c) {
        std::vector<std::pair<int, std::vector<std::uint32_t>>> runs;
        for (auto& a : out.sent[c])
            if (a.kind == wire::Msg::StateRelay) {
                wire::Reader r(a.bytes);
                wire::GetStateHeader(r);
                std::uint32_t previous = 0;
                for (auto& run : wire::GetStateEntry(r, previous, false).runs) runs.emplace_back(run.offset, run.words);
            }
        return runs;
    };
    using Runs = std::vector<std::pair<int, std::vector<std::uint32_t>>>;
    EXPECT_EQ(runsTo(watcher), (Runs{{0, {1}}, {2, {3}}}));
    EXPECT_EQ(runsTo(confidant), (Runs{{0, {1, 5, 3}}}));
}

namespace {

// The ids of the objects each state message to a receiver carried.
std::vector<std::vector<std::uint32_t>> EntriesOf(const std::vector<Answer>& answers) {
    std::vector<std::vector<std::uint32_t>> messages;
    for (auto& a : answers) {
        if (a.kind != wire::Msg::StateRelay) continue;
        wire::Reader r(a.bytes);
        r.Type();
        wire::GetStateHeader(r);
        std::uint32_t previous = 0;
        auto& ids = messages.emplace_back();
        while (r.Remaining() > 0) ids.push_back(wire::GetStateEntry(r, previous, false).id.Raw);
    }
    return messages;
}

} // namespace

TEST_F(AmplificationFixture, ABusyWriterCannotStarveAnotherWritersObject) {
    ClientId busy = Member();
    ClientId quiet = Member();
    ClientId viewer = Member();
    // Ten objects of 140 words, each a state message of its own, all rewritten every flush:
    // more than a receiver is sent in one flush.
    std::vector<NetworkId> crowd;
    for (std::uint32_t i = 1; i <= 10; ++i) crowd.push_back(SpawnWords(busy, i, 140));
    NetworkId calm = SpawnWords(quiet, 1, 4);
    std::uint32_t busySeq = 0, quietSeq = 0;
    auto writeCrowd = [&](std::uint32_t value) {
        std::vector<wire::StateEntry> entries;
        for (NetworkId id : crowd) entries.push_back({id, 0, {{0, std::vector<std::uint32_t>(140, 0x40000000u + value)}}});
        service.OnMessage(busy, wire::EncodeState(wire::Msg::State, {++busySeq, 0, 0}, entries));
    };
    for (std::uint32_t flush = 1; flush <= 5; ++flush) {
        writeCrowd(flush);
        now += 1.0 / 60;
        service.Flush();
        Ack(viewer, flush);
    }
    // Two bursts of the quiet writer, a second apart, while the crowd goes on.
    int flushes = 0, calmSeen = 0;
    for (int burst = 0; burst < 2; ++burst) {
        for (std::uint32_t k = 0; k < 60; ++k) {
            const std::uint32_t flush = 6 + static_cast<std::uint32_t>(burst * 120) + k;
            writeCrowd(flush);
            if (k < 30) Write(quiet, ++quietSeq, calm, 0, {flush});
            out.sent.erase(viewer);
            now += 1.0 / 60;
            service.Flush();
            Ack(viewer, flush);
            if (k >= 30) continue;
            ++flushes;
            for (auto& ids : EntriesOf(out.sent[viewer]))
                calmSeen += static_cast<int>(std::count(ids.begin(), ids.end(), calm.Raw));
        }
    }
    EXPECT_EQ(calmSeen, flushes);
}

TEST_F(AmplificationFixture, WritesInFlightWhenAuthorityMovesAreDroppedButNotHeldAgainstTheWriter) {
    ClientId holder = Member();
    ClientId taker = Member();
    ClientId forger = Member();
    // A hundred objects anyone may take over, and one that stays with its holder.
    std::vector<NetworkId> open;
    for (std::uint32_t i = 1; i <= 100; ++i) open.push_back(SpawnWords(holder, i, 4, wire::kAllowStateAuthorityOverride));
    NetworkId kept = SpawnWords(holder, 101, 4);
    for (NetworkId id : open) Request(taker, id, wire::Msg::RequestAuthority);
    Request(taker, kept, wire::Msg::RequestAuthority);
    ASSERT_EQ(service.StateAuthorityOf("ROOM", kept.Raw), JoinedAs(holder)->player);
    ASSERT_EQ(service.StateAuthorityOf("ROOM", open[0].Raw), JoinedAs(taker)->player);
    // The taker hands one back and takes it again, as a game may.
    Request(taker, open[0], wire::Msg::ReleaseAuthority);
    Request(taker, open[0], wire::Msg::RequestAuthority);

    // A second of the holder writing every object it held, as it does until it learns of the move.
    std::vector<wire::StateEntry> entries;
    for (NetworkId id : open) entries.push_back({id, 0, {{0, {5}}}});
    entries.push_back({kept, 0, {{0, {9}}}});
    for (std::uint32_t tick = 1; tick <= 60; ++tick) {
        service.OnMessage(holder, wire::EncodeState(wire::Msg::State, {tick, 0, 0}, entries));
        now += 1.0 / 60;
    }
    EXPECT_TRUE(out.closed.empty());
    EXPECT_EQ(service.CachedState("ROOM", kept.Raw).at(0), 9u);
    EXPECT_EQ(service.CachedState("ROOM", open[1].Raw).at(0), 7u);
    EXPECT_EQ(log.Count(LogType::Warning), 0u) << "writes in flight over a hand-over are expected";
    EXPECT_TRUE(log.Contains(LogType::Log, "dropped a stale state write"));

    // The same writes from a player who never held the objects are forged, and end its link.
    for (std::uint32_t tick = 1; tick <= 3; ++tick) service.OnMessage(forger, wire::EncodeState(wire::Msg::State, {tick, 0, 0}, entries));
    EXPECT_EQ(out.closed, std::vector<ClientId>{forger});
}

TEST_F(AbuseFixture, AHandOverToAPlayerWhoHasJustLeftIsIgnoredButOneToAStrangerIsRefused) {
    ClientId master = Member();
    Member();
    ClientId leaver = Member();
    const PlayerRef masterPlayer = JoinedAs(master)->player, gone = JoinedAs(leaver)->player;
    // The master chose the leaver before it heard of the departure.
    service.OnMessage(leaver, wire::Writer(wire::Msg::Leave).Take());
    auto handOver = [&](PlayerRef to) {
        wire::Writer w(wire::Msg::SetMasterClient);
        w.Player(to);
        Send(master, std::move(w));
    };
    now += 1;
    handOver(gone);
    EXPECT_EQ(service.FindSession("ROOM")->master, masterPlayer);
    EXPECT_EQ(log.Count(LogType::Warning), 0u) << "a departure crossing a hand-over is expected";
    EXPECT_TRUE(log.Contains(LogType::Log, "that player has just left"));

    // Long after, or to a player who was never here, it is refused.
    now += 10;
    handOver(gone);
    handOver(PlayerRef::FromRaw(7));
    EXPECT_EQ(log.Count(LogType::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogType::Warning, "refused SetMasterClient([Player:7]): not in the session"));
    EXPECT_EQ(service.FindSession("ROOM")->master, masterPlayer);
}

TEST_F(AmplificationFixture, ALargeObjectReachesAReceiverOnALossyLinkInParts) {
    ClientId writer = Member();
    ClientId viewer = Member();
    NetworkId big = SpawnWords(writer, 1, 65535);
    // The viewer's link loses 2 % of datagrams (a message is lost with any of its datagrams);
    // it holds what arrived and acknowledges exactly that.
    std::vector<std::uint32_t> held(65535, 7);
    std::mt19937 loss(61);
    std::uint32_t newest = 0, mask = 0, viewerSeq = 0, writerSeq = 0;
    auto receive = [&] {
        for (auto& a : out.sent[viewer]) {
            if (a.kind != wire::Msg::StateRelay) continue;
            bool lost = false;
            for (size_t d = 0; d < (a.bytes.size() + 1099) / 1100; ++d) lost |= loss() % 50 == 0;
            if (lost) continue;
            wire::Reader r(a.bytes);
            r.Type();
            const std::uint32_t seq = wire::GetStateHeader(r).seq;
            std::uint32_t previous = 0;
            while (r.Remaining() > 0) {
                auto e = wire::GetStateEntry(r, previous, false);
                if (e.id == big)
                    for (auto& run : e.runs) std::copy(run.words.begin(), run.words.end(), held.begin() + run.offset);
            }
            if (seq > newest) {
                const std::uint32_t shift = seq - newest;
                mask = shift >= 32 ? 0u : (mask << shift) | (newest ? 1u << (shift - 1) : 0u);
                newest = seq;
            }
        }
        out.sent.erase(viewer);
        service.OnMessage(viewer, wire::EncodeState(wire::Msg::State, {++viewerSeq, newest, mask}, {}));
    };
    // The whole object rewritten every two seconds: each time the viewer holds it within a second.
    for (std::uint32_t rewrite = 1; rewrite <= 4; ++rewrite) {
        std::vector<std::uint32_t> words(65535);
        for (size_t i = 0; i < words.size(); ++i) words[i] = 0x10000000u * rewrite + static_cast<std::uint32_t>(i);
        Write(writer, ++writerSeq, big, 0, words);
        int flushes = 0;
        for (; flushes < 120 && held != words; ++flushes) {
            now += 1.0 / 60;
            service.Flush();
            receive();
        }
        EXPECT_LE(flushes, 60) << "rewrite " << rewrite;
        for (; flushes < 120; ++flushes) {
            now += 1.0 / 60;
            service.Flush();
            receive();
        }
    }
}

TEST(ServiceStateBudgets, OriginsThatFillTheServicesStateLeaveRoomForNewSessions) {
    ServiceOptions options;
    options.maxServiceStateBytes = 2000000;
    options.maxStateBytesPerOrigin = 500000;
    options.serviceStateReserveBytes = 400000;
    options.reserveOriginBytes = 50000;
    StateBudgets budgets(options);
    auto session = [&](std::uint64_t origin, std::uint32_t count, size_t words) { return budgets.Session(origin, count, words).second; };
    // Four origins fill what is not kept back: the last of them gets only part of its share.
    for (std::uint64_t origin = 1; origin <= 3; ++origin) EXPECT_EQ(session(origin, 5, 25000), 5u);
    EXPECT_EQ(session(4, 5, 25000), 1u);
    EXPECT_EQ(budgets.service->StateBytes(), 1600000u);
    // New sessions from other origins still hold what a session of players needs.
    for (std::uint64_t origin = 10; origin < 14; ++origin) EXPECT_EQ(session(origin, 2, 5000), 2u) << origin;
    // A big newcomer is not kept back: the first origin's session, far past its fair share,
    // makes room for it.
    EXPECT_EQ(session(20, 5, 25000), 3u);
    EXPECT_TRUE(budgets.log.Contains(LogType::Warning, "its address held more than its share"));
    EXPECT_EQ(budgets.service->StateBytesOf(1) + budgets.service->StateBytesOf(2) + budgets.service->StateBytesOf(3),
              1000000u);
}

TEST(ServiceStateBudgets, ACrowdOfAddressesCannotLockNewSessionsOut) {
    ServiceOptions options;
    options.maxServiceStateBytes = 2000000;
    options.maxStateBytesPerOrigin = 500000;
    options.serviceStateReserveBytes = 200000;
    options.reserveOriginBytes = 50000;
    StateBudgets budgets(options);
    auto session = [&](std::uint64_t origin, std::uint32_t count, size_t words) { return budgets.Session(origin, count, words).second; };
    // Forty addresses, each under every limit of its own and small enough for the reserve,
    // fill the service.
    for (std::uint64_t origin = 1; origin <= 40; ++origin) EXPECT_EQ(session(origin, 1, 12500), 1u);
    EXPECT_EQ(budgets.service->StateBytes(), options.maxServiceStateBytes);
    // Each newcomer still gets what its session of players needs, one crowd session at a time
    // giving way; a newcomer asking for more than its share gets no more.
    for (std::uint64_t origin = 100; origin < 110; ++origin) EXPECT_EQ(session(origin, 2, 5000), 2u) << origin;
    EXPECT_LE(budgets.service->StateBytes(), options.maxServiceStateBytes);
    EXPECT_EQ(budgets.service->Sessions().size(), 42u) << "eight crowd sessions of 50,000 bytes made room for 400,000";
    EXPECT_EQ(session(100, 1, 12500), 0u);
    EXPECT_TRUE(budgets.log.Contains(LogType::Warning, "the service holds its most state"));
}
