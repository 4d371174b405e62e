// What the UDP layer reads from people and files: relay addresses, region tables and the
// relay's settings; and how it cuts state messages for datagrams.
#include "engine/net/udp/RegionSettings.h"
#include "engine/net/udp/RelaySettings.h"
#include "engine/net/udp/UdpEndpoint.h"

#include <gtest/gtest.h>

using namespace engine::net;
using namespace engine::net::udp;

TEST(UdpSettings, EndpointsAreHostAndPortOrAClearError) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // Ports run from 1 to 65535, so 0 and 65536 sit just outside. The rest lack a host or a port,
    // have a letter after the digits, or use a character that is not allowed in a host.
    const Case cases[] = {
        {"127.0.0.1:27015", true, "127.0.0.1", 27015},
        {"relay-eu.example.org:1", true, "relay-eu.example.org", 1},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1", false, "", 0},
        {":27015", false, "", 0},
        {"host:", false, "", 0},
        {"host:12a", false, "", 0},
        {"ho st:1", false, "", 0},
        {"host;rm:1", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto e = ParseEndpoint(c.text, error);
        EXPECT_EQ(e.has_value(), c.ok);
        if (e) {
            EXPECT_EQ(e->host, c.host);
            EXPECT_EQ(e->port, c.port);
        } else {
            // A refusal must come with a message that can be shown to the person who typed the
            // address.
            EXPECT_FALSE(error.empty());
        }
    }
    std::string error;
    // The third argument permits port 0, which the same function refused by default in the table
    // above.
    EXPECT_TRUE(ParseEndpoint("0.0.0.0:0", error, true)) << "binding may ask for any port";
}

TEST(UdpSettings, RegionTablesFromFilesAndFlags) {
    std::string error;
    auto table = ParseRegionSettings(R"({"regions": [{"code": "EU", "relay": "10.0.0.1:27015"},
                                                     {"relay": "10.0.0.2:27016"}]})",
                                     error);
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->size(), 2u);
    // Codes are stored in lower case, so "EU" in a file and "eu" elsewhere name the same region.
    EXPECT_EQ((*table)[0].code, "eu");
    EXPECT_EQ((*table)[0].relay, (UdpEndpoint{"10.0.0.1", 27015}));
    EXPECT_EQ((*table)[1].code, "") << "a relay whose region is what it serves";

    // Each text breaks one thing: the syntax, the outer object, an empty list, a missing relay, a
    // space in the code, and a relay port of 0.
    const char* bad[] = {
        "not json", R"([])", R"({"regions": []})", R"({"regions": [{"code": "eu"}]})",
        R"({"regions": [{"code": "e u", "relay": "h:1"}]})", R"({"regions": [{"code": "eu", "relay": "h:0"}]})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Cleared each time, so a message left by the previous text cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(ParseRegionSettings(text, error));
        EXPECT_FALSE(error.empty());
    }
    auto flag = ParseRegionFlag("US=relay:9", error);
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->code, "us");
    // A file entry may leave its code out, but a flag with nothing before the equals sign is
    // refused.
    EXPECT_FALSE(ParseRegionFlag("=relay:9", error));
    EXPECT_FALSE(LoadRegionSettings("/nonexistent/regions.json", error));
    // The message has to name the path, so that a mistyped file name can be recognised.
    EXPECT_NE(error.find("/nonexistent/regions.json"), std::string::npos);
}

TEST(UdpSettings, RelaySettingsApplyWholeOrNotAtAll) {
    RelayHostOptions o;
    std::string error;
    ASSERT_TRUE(ApplyRelaySettings(R"({"port": 27015, "region": "EU", "peerTimeout": 4, "maxPlayers": 4})", o, error)) << error;
    EXPECT_EQ(o.port, 27015);
    EXPECT_EQ(o.region, "eu");
    EXPECT_EQ(o.peerTimeout, 4);
    EXPECT_EQ(o.service.maxPlayers, 4);
    // Applied to the same options as before: settings that a text does not mention keep their
    // values, which is why the port is still 27015 below.
    ASSERT_TRUE(ApplyRelaySettings(R"({"messagesPerSecond": 500, "joinsPerSecond": 2, "logKeep": 5})", o, error)) << error;
    EXPECT_EQ(o.service.link.messagesPerSecond, 500);
    // The text gives no burst; the expected 1000 is twice the rate of 500. The handshake burst
    // further down follows the same ratio, 100 for a rate of 50.
    EXPECT_EQ(o.service.link.messageBurst, 1000);
    EXPECT_EQ(o.service.link.joinsPerSecond, 2);
    EXPECT_EQ(o.logKeep, 5);
    EXPECT_EQ(o.port, 27015);
    // The budgets that bound what a client can make the relay hold and send.
    ASSERT_TRUE(ApplyRelaySettings(R"({"maxSessionStateBytes": 1048576, "maxServiceStateBytes": 8388608,
        "maxStateBytesPerOrigin": 2097152, "maxDepartedPrefixes": 64, "stateWindowBytes": 32768,
        "joinBytesPerSecond": 65536, "handshakesPerSecond": 50, "maxQueuedBytesPerLink": 2097152,
        "maxQueuedBytesPerSender": 1048576, "maxQueuedBytesPerAddress": 4194304, "maxQueuedBytes": 16777216, "reservedForSessions": 0.5})",
                                   o, error))
        << error;
    EXPECT_EQ(o.service.maxServiceStateBytes, 8388608u);
    EXPECT_EQ(o.service.maxStateBytesPerOrigin, 2097152u);
    EXPECT_EQ(o.service.maxDepartedPrefixes, 64u);
    EXPECT_EQ(o.service.stateWindowBytes, 32768u);
    EXPECT_EQ(o.service.link.joinBytesPerSecond, 65536);
    // Also not given in the text: 1.25 times the maxSessionStateBytes of 1048576 set above comes
    // to 1310720 bytes, far more than the 65536 allowed per second.
    EXPECT_EQ(o.service.link.joinByteBurst, 1.25 * 1048576);
    EXPECT_EQ(o.addresses.handshakesPerSecond, 50);
    EXPECT_EQ(o.addresses.handshakeBurst, 100);
    EXPECT_EQ(o.maxQueuedBytesPerLink, 2097152u);
    EXPECT_EQ(o.maxQueuedBytesPerSender, 1048576u);
    EXPECT_EQ(o.maxQueuedBytesPerAddress, 4194304u);
    EXPECT_EQ(o.maxQueuedBytes, 16777216u);
    EXPECT_EQ(o.reservedForSessions, 0.5);

    // Besides values out of range, the list holds a misspelt key, a number written as a string and
    // a document that is not an object; an unknown key is an error rather than being ignored.
    const char* bad[] = {
        R"({"port": 70000})", R"({"maxPlayers": 9})", R"({"region": "e u"})", R"({"prot": 1})", R"({"port": "1"})", "[1]",
        R"({"messagesPerSecond": 5})", R"({"refusalsToDisconnect": 0})", R"({"reservedForSessions": 1})",
        R"({"maxQueuedBytesPerLink": 100})", R"({"maxQueuedBytesPerSender": 100})", R"({"maxDepartedPrefixes": 4095})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // The options still hold values from the accepted texts, so a refused text that had
        // already written its port, region or maxPlayers would show up as a difference from this
        // copy.
        RelayHostOptions before = o;
        error.clear();
        EXPECT_FALSE(ApplyRelaySettings(text, o, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(o.port, before.port);
        EXPECT_EQ(o.region, before.region);
        EXPECT_EQ(o.service.maxPlayers, before.service.maxPlayers);
    }
}

