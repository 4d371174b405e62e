/*
 * Checks how the network state is derived from the text of Linux's IPv4 and IPv6 route tables, and
 * how often a world's system asks for it. The parsing takes plain strings, so no real network is
 * involved. The system takes the probe as a function, calls it during Install, keeps the answer
 * for Application::internetReachability and asks again as frame time passes.
 */
#include "engine/platform/Reachability.h"

#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using engine::Application;
using engine::NetworkReachability;
using engine::platform::Reachability;
using engine::platform::ReachabilitySystem;

namespace {

constexpr const char* kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// The second entry has prefix length 00, which makes it a default route, but it sits on lo and has
// the reject bit 200 in its flags 00200200, so it offers no way out.
constexpr const char* kIpv6LoopbackOnly =
    "00000000000000000000000000000001 80 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000000 00000002 00000000 80200001       lo\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "ffffffff 00000001 00000000 00200200       lo\n";

TEST(ReachabilityTest, ADefaultRouteOnARealInterfaceCountsAsReachable) {
    struct Case {
        std::string ipv4;
        std::string ipv6;
        NetworkReachability expected;
    };
    // Flags are hexadecimal bits: 1 is up, 2 is gateway, 200 is reject. So 0003 counts, 0002 lacks
    // up, and 0201 is up but rejects. The last row has flags that are no number and ends early; it
    // must not count as a route.
    const Case cases[] = {
        {"", "", NetworkReachability::NotReachable},
        {kIpv4Header, kIpv6LoopbackOnly, NetworkReachability::NotReachable},
        {std::string(kIpv4Header) + "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "",
         NetworkReachability::ReachableViaLocalAreaNetwork},
        // Only a local subnet: no way out.
        {std::string(kIpv4Header) + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", "",
         NetworkReachability::NotReachable},
        // A default route that is down or rejects.
        {std::string(kIpv4Header) + "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", "",
         NetworkReachability::NotReachable},
        {std::string(kIpv4Header) + "eth0\t00000000\t00000000\t0201\t0\t0\t100\t00000000\t0\t0\t0\n", "",
         NetworkReachability::NotReachable},
        {kIpv4Header,
         std::string(kIpv6LoopbackOnly) +
             "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 "
             "00000400 00000001 00000000 00450003     wlan0\n",
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {std::string(kIpv4Header) + "eth0\t00000000\t0100A8C0\tzz\n", "", NetworkReachability::NotReachable},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Reachability::FromRouteTables(cases[i].ipv4, cases[i].ipv6), cases[i].expected);
    }
}

class ReachabilitySystemTest : public testkit::WorldFixture {};

TEST_F(ReachabilitySystemTest, ProbesAtInstallAndThenEveryInterval) {
    NetworkReachability answer = NetworkReachability::NotReachable;
    int probes = 0;
    // The probe captures answer by reference, so the test can change the network between probes.
    ReachabilitySystem::Install(world, [&] {
        ++probes;
        return answer;
    });
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    answer = NetworkReachability::ReachableViaLocalAreaNetwork;
    // Nine frames of 0.2 s make 1.8 s, too short for a second probe, and the old answer stays in
    // place; two more reach 2.2 s and pass the interval.
    Frames(9, 0.2f);
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    Frames(2, 0.2f);
    EXPECT_EQ(probes, 2);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

} // namespace
