#pragma once
// The transport of a game that knows several relays, one per region (RegionSettings.h).
// A connection picks its relay from the first message the runner sends:
// - a region request is answered here: every relay is asked for its region and the round
//   trip is measured (the region probe); relays that do not answer in time are left out,
//   and when none answers the request fails;
// - a join goes to the relay of the join's region; a join without a region goes to the
//   relay of the lowest ping (probing first when there was no probe yet); a region no relay
//   serves is refused here with InvalidRegion.
// An entry without a code stands for whatever region its relay serves (a relay given as
// HOST:PORT alone).
// With discovery on, a join of an existing session first asks for the relays embedded in
// games on this machine or network (LocalDiscovery.h) and tries each that answers, in turn,
// while they answer GameNotFound; then it goes to the table as above.
#include "engine/net/SessionInfo.h"
#include "engine/net/Transport.h"
#include "engine/net/udp/UdpEndpoint.h"
#include "engine/net/udp/UdpTransport.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::net::udp {

struct RegionEndpoint {
    // Lower case; empty: the region the relay says it serves.
    std::string code;
    UdpEndpoint relay;
};

struct RegionProbeResult {
    // The reachable regions with their pings in milliseconds, in the order of the table.
    std::vector<RegionInfo> regions;
    // For each of `regions`, the index of its entry in the table.
    std::vector<size_t> entries;
};

// Asks every relay of `table` for its regions at once and measures the round trips; gives
// up on a relay after `timeout` seconds. Blocks the calling thread.
RegionProbeResult ProbeRegions(const std::vector<RegionEndpoint>& table, const UdpLinkOptions& link, double timeout);

class RegionalTransport final : public INetTransport {
public:
    explicit RegionalTransport(std::vector<RegionEndpoint> table, UdpLinkOptions link = {}, double probeTimeout = 3.0);
    ~RegionalTransport() override;

    std::shared_ptr<INetConnection> Connect() override;
    // Discovery for joins from now on: queries to `targets` collected for `window` seconds.
    // No targets: off (the default).
    void DiscoverJoins(std::vector<UdpEndpoint> targets, double window = 1.0);
    const std::vector<RegionEndpoint>& Table() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace engine::net::udp
