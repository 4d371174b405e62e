#pragma once
// The internet-reachability estimate that Application::internetReachability reports.
// As on phones it is the device's own guess, not a test of any host: a network
// interface other than loopback holding a usable default route (IPv4 or IPv6) counts
// as reachable by local network, anything else as not reachable.
#include "engine/core/Application.h"
#include "engine/base/WorldSystem.h"

#include <functional>
#include <string_view>

namespace engine {
class World;
}

namespace engine::platform {

class Reachability {
public:
    using Probe = std::function<NetworkReachability()>;

    // Reads /proc/net/route and /proc/net/ipv6_route.
    static NetworkReachability ProbeSystem();
    // The estimate from the two kernel tables' text (either may be empty).
    static NetworkReachability FromRouteTables(std::string_view ipv4Table, std::string_view ipv6Table);
};

// Keeps the world's Application::internetReachability current: probes once when
// installed and then every `interval` seconds of unscaled time. Tests install it with a
// fake probe, or leave it out and set the value themselves.
class ReachabilitySystem : public WorldSystem {
public:
    static ReachabilitySystem& Install(World& world, Reachability::Probe probe = Reachability::ProbeSystem,
                                       float interval = 2.0f);
    ReachabilitySystem(Reachability::Probe probe, float interval);
    void EarlyUpdate() override;

private:
    void Refresh();
    Reachability::Probe probe_;
    float interval_;
    float sinceProbe_ = 0.0f;
};

} // namespace engine::platform
