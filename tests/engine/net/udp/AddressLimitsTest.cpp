#include "engine/net/udp/AddressLimits.h"

#include <gtest/gtest.h>

using namespace engine::net::udp;

namespace {
constexpr std::uint32_t kAbuser = 0x0100007F;
constexpr std::uint32_t kPlayer = 0x0200007F;
} // namespace

TEST(AddressLimits, OneAddressCannotTakeEveryLinkOrConnectWithoutPause) {
    double now = 0;
    AddressLimitOptions o;
    o.maxLinksPerAddress = 3;
    o.connectsPerSecond = 2;
    o.connectBurst = 4;
    AddressLimits limits(o, [&] { return now; });

    int allowed = 0;
    for (int i = 0; i < 4000; ++i) allowed += limits.AllowConnect(kAbuser);
    EXPECT_EQ(allowed, 4);
    EXPECT_TRUE(limits.AllowConnect(kPlayer)) << "another address keeps its own budget";
    now += 1;
    EXPECT_TRUE(limits.AllowConnect(kAbuser));
    EXPECT_TRUE(limits.AllowConnect(kAbuser));
    EXPECT_FALSE(limits.AllowConnect(kAbuser));

    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limits.AdmitLink(kAbuser));
    EXPECT_FALSE(limits.AdmitLink(kAbuser));
    EXPECT_EQ(limits.Links(kAbuser), 3);
    limits.LinkGone(kAbuser);
    EXPECT_TRUE(limits.AdmitLink(kAbuser));
    EXPECT_TRUE(limits.AdmitLink(kPlayer));
}

TEST(AddressLimits, HalfOpenHandshakesStopNewConnectsAndIdleAddressesAreForgotten) {
    double now = 0;
    AddressLimitOptions o;
    o.maxHalfOpenPerAddress = 2;
    o.maxAddresses = 2;
    AddressLimits limits(o, [&] { return now; });
    limits.SetHalfOpen(kAbuser, 2);
    EXPECT_FALSE(limits.AllowConnect(kAbuser));
    limits.SetHalfOpen(kAbuser, 1);
    EXPECT_TRUE(limits.AllowConnect(kAbuser));

    // The table is full: a third address waits until an idle one is forgotten.
    EXPECT_TRUE(limits.AllowConnect(kPlayer));
    EXPECT_FALSE(limits.AllowConnect(0x0300007F));
    limits.SetHalfOpen(kAbuser, 0);
    now += 60;
    EXPECT_TRUE(limits.AllowConnect(0x0300007F));
}

TEST(AddressLimits, ManyAddressesEachUnderTheirLimitShareTheRelaysHandshakeRate) {
    double now = 0;
    AddressLimitOptions o;
    o.handshakesPerSecond = 50;
    o.handshakeBurst = 100;
    AddressLimits limits(o, [&] { return now; });
    // 129 addresses, four connects each at once, each within its own budget: the first of each
    // address is a newcomer's, the rest share the relay's rate.
    int allowed = 0;
    for (std::uint32_t a = 0; a < 129; ++a)
        for (int k = 0; k < 4; ++k) allowed += limits.AllowConnect(0x0A000000u + a);
    EXPECT_EQ(allowed, 129 + 100);
    now += 1;
    allowed = 0;
    for (std::uint32_t a = 0; a < 129; ++a) allowed += limits.AllowConnect(0x0A000000u + a);
    EXPECT_EQ(allowed, 50);
    // The relay's rate is used up, and a player from an address of its own still gets in.
    EXPECT_TRUE(limits.AllowConnect(kPlayer));
    EXPECT_FALSE(limits.AllowConnect(kPlayer));
}
