// The session service against one peer that misbehaves: floods of refused messages, join
// probing, join/leave cycles, names chosen to break a log line, other players' objects. In
// every case the legitimate players keep their session and the log stays a few lines long.
#include "engine/log/Log.h"
#include "engine/net/Protocol.h"
#include "engine/net/relay/SessionService.h"
#include "tests/support/ScopedRegistries.h"

#include <gtest/gtest.h>

#include <map>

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

struct AbuseFixture : ::testing::Test {
    double now = 100;
    Recorder out;
    LogCapture log;
    testkit::QuietConsole quiet;
    SessionService service{out, [this] { return now; }};
    ClientId nextClient = 1;

    ClientId Connect() {
        ClientId id = nextClient++;
        service.OnConnect(id);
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
