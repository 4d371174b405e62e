// The region table over real relays: the probe asks every relay and leaves out the ones
// that do not answer, a join goes to the relay of its region, and a region no relay serves
// is refused.
#include "tests/engine/net/udp/UdpLoopback.h"

#include "engine/net/udp/RegionalTransport.h"

#include <algorithm>

using namespace udptest;

namespace {

struct Regions {
    UdpLoopback net;
    std::shared_ptr<RegionalTransport> transport;
    int peer = 0;

    Regions() {
        net.AddRelay(LoopbackRelay("eu"));
        net.AddRelay(LoopbackRelay("us"));
        net.AddRelay(LoopbackRelay("asia"));
        net.SetServiced(2, false); // asia stops answering
        transport = std::make_shared<RegionalTransport>(
            std::vector<RegionEndpoint>{{"eu", net.Endpoint(0)}, {"us", net.Endpoint(1)}, {"asia", net.Endpoint(2)},
                                        {"", net.Endpoint(1)}},
            // Long enough for a loaded machine's relays to answer; the silent one still times out.
            UdpLoopback::Link(), 2.0);
        peer = net.AddPeer(transport);
    }
    StartGameResult Join(const std::string& region, const std::string& session = "ROOM") {
        NetworkRunner* r = net.Runner(peer);
        if (!r || r->IsShutdown()) net.NewRunner(peer);
        StartGameArgs a = net.Args(peer, session);
        a.CustomAppSettings.FixedRegion = region;
        return net.Start(peer, a);
    }
};

} // namespace

TEST(UdpRegions, TheProbeListsTheRegionsThatAnswerWithTheirPings) {
    Regions t;
    auto task = t.net.In(t.peer, [&] { return t.net.Runner(t.peer)->GetAvailableRegions(t.transport); });
    ASSERT_TRUE(t.net.PumpUntil([&] { return task.IsCompleted(); }));
    ASSERT_FALSE(task.IsFaulted());
    auto regions = task.Result();
    std::vector<std::string> codes;
    for (auto& r : regions) {
        codes.push_back(r.RegionCode);
        EXPECT_GE(r.RegionPing, 0);
        EXPECT_LT(r.RegionPing, 2000);
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"eu", "us"})) << "asia did not answer; the entry without a code is us again";
}

TEST(UdpRegions, AJoinGoesToTheRelayOfItsRegion) {
    Regions t;
    ASSERT_TRUE(t.Join("US").Ok);
    EXPECT_EQ(t.net.Runner(t.peer)->SessionInfo().Region(), "us");
    EXPECT_TRUE(t.net.RelayHost(1).Sessions().FindSession("ROOM"));
    EXPECT_FALSE(t.net.RelayHost(0).Sessions().FindSession("ROOM"));

    t.net.In(t.peer, [&] { (void)t.net.Runner(t.peer)->Shutdown(); });
    t.net.PumpFor(0.05);
    auto refused = t.Join("mars");
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.ShutdownReason, ShutdownReason::InvalidRegion);
}

TEST(UdpRegions, AJoinWithoutARegionGoesToTheNearestRelayThatAnswers) {
    Regions t;
    // Only eu answers among the coded entries when us is silent too.
    t.net.SetServiced(1, false);
    ASSERT_TRUE(t.Join("").Ok);
    EXPECT_EQ(t.net.Runner(t.peer)->SessionInfo().Region(), "eu");
}
