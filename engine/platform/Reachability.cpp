/*
 * Guesses from the Linux route tables whether the machine has a network, and keeps that guess
 * current for a world. Each table's text is searched for a usable default route, and one hit in
 * either is enough. The system runs its probe once when installed and again whenever enough
 * unscaled time has built up, handing the answer to Application.
 */
#include "engine/platform/Reachability.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <fstream>
#include <sstream>
#include <string>

namespace engine::platform {

namespace {

// Bits of the hexadecimal flags column. A route counts when the first is set and the second clear,
// so 0003 passes and 0201 does not.
constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

// A file that cannot be opened gives an empty string, which then reads as a table without routes.
std::string ReadAll(const char* path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Iface Destination Gateway Flags ...: a default route is destination 00000000.
bool HasIpv4Default(std::string_view table) {
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags;
        if (!(fields >> iface >> destination >> gateway >> flags)) continue;
        // stoul throws on text that is not hexadecimal; FromRouteTables catches it.
        unsigned long f = std::stoul(flags, nullptr, 16);
        if (iface != "lo" && destination == "00000000" && (f & kRouteUp) && !(f & kRouteReject)) return true;
    }
    return false;
}

// destination, prefix length, source, source prefix, next hop, metric, refs, use, flags, iface
bool HasIpv6Default(std::string_view table) {
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refs, use, flags, iface;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refs >> use >> flags >> iface))
            continue;
        // The prefix must be zero too: an all-zero destination with a longer prefix covers only
        // part of the addresses.
        if (destination != std::string(32, '0') || prefix != "00" || iface == "lo") continue;
        unsigned long f = std::stoul(flags, nullptr, 16);
        if ((f & kRouteUp) && !(f & kRouteReject)) return true;
    }
    return false;
}

} // namespace

NetworkReachability Reachability::FromRouteTables(std::string_view ipv4Table, std::string_view ipv6Table) {
    try {
        if (HasIpv4Default(ipv4Table) || HasIpv6Default(ipv6Table)) return NetworkReachability::ReachableViaLocalAreaNetwork;
    } catch (const std::exception&) {
        // A line that does not read as the kernel writes it: no estimate from it.
    }
    return NetworkReachability::NotReachable;
}

NetworkReachability Reachability::ProbeSystem() {
    return FromRouteTables(ReadAll("/proc/net/route"), ReadAll("/proc/net/ipv6_route"));
}

ReachabilitySystem& ReachabilitySystem::Install(World& world, Reachability::Probe probe, float interval) {
    // A second install keeps the first system and ignores the new probe and interval.
    if (auto* existing = world.GetSystem<ReachabilitySystem>()) return *existing;
    auto& system = world.AddSystem<ReachabilitySystem>(std::move(probe), interval);
    World::Scope scope(world);
    system.Refresh();
    return system;
}

ReachabilitySystem::ReachabilitySystem(Reachability::Probe probe, float interval)
    : probe_(std::move(probe)), interval_(interval) {}

void ReachabilitySystem::EarlyUpdate() {
    sinceProbe_ += Time::unscaledDeltaTime();
    // With an interval of 2, a sum of 1.9 waits, while 2.1 probes and restarts from 0, not 0.1.
    if (sinceProbe_ < interval_) return;
    sinceProbe_ = 0.0f;
    Refresh();
}

void ReachabilitySystem::Refresh() {
    if (probe_) Application::SetInternetReachability(probe_());
}

} // namespace engine::platform
