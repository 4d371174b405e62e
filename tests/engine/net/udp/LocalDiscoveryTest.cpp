// Relay discovery: what an answer must be to be believed, an embedded relay answering on
// loopback, and a join that finds its session in another game's relay before the table's.
#include "tests/engine/net/udp/UdpLoopback.h"

#include "engine/net/udp/EmbeddedRelay.h"
#include "engine/net/udp/LocalDiscovery.h"
#include "engine/net/udp/RegionalTransport.h"

#include <arpa/inet.h>

using namespace udptest;

namespace {

// Returns the address in network byte order, as sin_addr holds it; text that does not parse gives
// 0.
std::uint32_t Ip(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

TEST(LocalDiscovery, OnlyAWellFormedAnswerToThisQueryPointingBackAtItsSenderIsBelieved) {
    const std::uint32_t nonce = 0x12345678, source = Ip("192.168.1.20");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> datagram;
        std::uint32_t source;
        // Empty when the answer must be rejected.
        std::optional<UdpEndpoint> relay;
    };
    // Address 0 leaves the relay's address to be taken from the datagram's sender; any other
    // address has to equal that sender.
    auto answer = [&](std::uint32_t n, std::uint32_t address, std::uint16_t port) { return EncodeDiscoveryAnswer(n, address, port); };
    auto truncated = answer(nonce, 0, 27015);
    truncated.pop_back();
    auto padded = answer(nonce, 0, 27015);
    padded.push_back(0);
    auto otherVersion = answer(nonce, 0, 27015);
    // Only byte 4 differs from an answer that is accepted, so nothing else can cause the refusal.
    otherVersion[4] = 2;
    const Case cases[] = {
        {"the sender's address", answer(nonce, 0, 27015), source, UdpEndpoint{"192.168.1.20", 27015}},
        {"its own address, the sender's", answer(nonce, source, 40000), source, UdpEndpoint{"192.168.1.20", 40000}},
        {"another address", answer(nonce, Ip("10.0.0.1"), 27015), source, std::nullopt},
        {"another query's", answer(nonce + 1, 0, 27015), source, std::nullopt},
        {"port 0", answer(nonce, 0, 0), source, std::nullopt},
        {"a query, not an answer", EncodeDiscoveryQuery(nonce), source, std::nullopt},
        {"truncated", truncated, source, std::nullopt},
        {"padded", padded, source, std::nullopt},
        {"another version", otherVersion, source, std::nullopt},
        {"from a broadcast address", answer(nonce, 0, 27015), Ip("255.255.255.255"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeDiscoveryAnswer(c.datagram, nonce, c.source), c.relay);
    }
    EXPECT_EQ(DecodeDiscoveryQuery(EncodeDiscoveryQuery(nonce)), nonce);
    EXPECT_FALSE(DecodeDiscoveryQuery(answer(nonce, 0, 1))) << "an answer is not a query";
    // With equal sizes, a relay sends back no more bytes than the query brought in.
    EXPECT_EQ(EncodeDiscoveryAnswer(nonce, 0, 1).size(), EncodeDiscoveryQuery(nonce).size()) << "no amplification";
}

// A relay of another game on this machine, found by discovery on a port of its own.
struct OtherGame {
    EmbeddedRelay relay;
    OtherGame() {
        std::string error;
        // Discovery port 0 lets the system choose, so tests do not collide on a fixed port;
        // DiscoveryPort then gives the real one. EXPECT is used because a gtest ASSERT cannot
        // return from a constructor.
        EXPECT_TRUE(relay.Start(LoopbackRelay("local"), error, std::uint16_t{0})) << error;
        EXPECT_NE(relay.DiscoveryPort(), 0);
    }
    // Queries go to the discovery port, which is separate from the port that players connect to.
    std::vector<UdpEndpoint> Targets() const { return {UdpEndpoint{"127.0.0.1", relay.DiscoveryPort()}}; }
};

TEST(LocalDiscovery, AnEmbeddedRelayAnswersWithItsPort) {
    OtherGame other;
    DiscoveryQuery query(other.Targets(), 60);
    std::vector<UdpEndpoint> found;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The test does nothing to drive the relay, which has to answer by itself. The loop stops at
    // the first poll that finds something, or after 20 seconds if none does.
    while (found.empty() && std::chrono::steady_clock::now() < guard) {
        found = query.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The endpoint found carries the relay's game port, not the discovery port that was asked.
    EXPECT_EQ(found, (std::vector<UdpEndpoint>{{"127.0.0.1", other.relay.Port()}}));
}

TEST(LocalDiscovery, AJoinTriesTheDiscoveredRelaysBeforeTheTable) {
    OtherGame other;
    UdpLoopback net;
    net.AddRelay(LoopbackRelay("local")); // this game's own relay, where the session is not
    // The host connects straight to the other game's relay, so NEAR1 exists there and not on relay
    // 0.
    int host = net.AddPeer(std::make_shared<UdpTransport>(UdpEndpoint{"127.0.0.1", other.relay.Port()}, UdpLoopback::Link()));
    // The table's single entry leads to relay 0, which lacks the session, so the join can succeed
    // only through discovery.
    auto joining = std::make_shared<RegionalTransport>(std::vector<RegionEndpoint>{{"", net.Endpoint(0)}}, UdpLoopback::Link());
    // The window only bounds how long joins look; answers on loopback come at once.
    joining->DiscoverJoins(other.Targets(), 30);
    int joiner = net.AddPeer(joining);

    StartGameArgs hostArgs = net.Args(host, "NEAR1");
    hostArgs.CreateOnly = true;
    ASSERT_TRUE(net.Start(host, hostArgs).Ok);
    StartGameArgs joinArgs = net.Args(joiner, "NEAR1");
    // Without this a joiner that missed the session could create its own NEAR1, and the join would
    // look successful.
    joinArgs.EnableClientSessionCreation = false;
    auto joined = net.Start(joiner, joinArgs);
    ASSERT_TRUE(joined.Ok) << joined.ErrorMessage;
    // Two players show that the joiner is in the host's session.
    EXPECT_EQ(net.Runner(joiner)->SessionInfo().PlayerCount(), 2);
    EXPECT_FALSE(net.RelayHost(0).Sessions().FindSession("NEAR1"));
}

TEST(LocalDiscovery, AJoinNoRelayNearbyHoldsFallsBackToTheTableAndIsRefusedThere) {
    OtherGame other;
    UdpLoopback net;
    net.AddRelay(LoopbackRelay("local"));
    auto joining = std::make_shared<RegionalTransport>(std::vector<RegionEndpoint>{{"", net.Endpoint(0)}}, UdpLoopback::Link());
    // The other relay does answer, but it does not hold NOWHERE, so the join has to move on to the
    // table's relay.
    joining->DiscoverJoins(other.Targets(), 0.5);
    int joiner = net.AddPeer(joining);
    StartGameArgs joinArgs = net.Args(joiner, "NOWHERE");
    joinArgs.EnableClientSessionCreation = false;
    auto refused = net.Start(joiner, joinArgs);
    EXPECT_FALSE(refused.Ok);
    // The reason is that of a relay that was reached and lacks the session, not that of a failed
    // connection.
    EXPECT_EQ(refused.ShutdownReason, ShutdownReason::GameNotFound);
}

} // namespace
