#pragma once
// What one network address may hold of a relay: connect attempts a second, links at once, and
// handshakes left half-open; and the connect attempts of every address together a second, so
// many addresses each under their limits cannot keep the relay busy with handshakes. Keyed by the IPv4 host alone (every port of a machine counts
// together), so one socket or one machine cannot take every link slot. The clock is injected;
// the table forgets an address once it holds nothing and its connect budget has refilled,
// and holds at most `maxAddresses` entries (new addresses beyond that are refused until
// older ones are forgotten).
#include "engine/net/relay/LinkBudget.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace engine::net::udp {

struct AddressLimitOptions {
    // Eight players behind one home router, several sessions of a LAN party.
    int maxLinksPerAddress = 32;
    double connectsPerSecond = 4;
    double connectBurst = 32;
    int maxHalfOpenPerAddress = 8;
    // Seconds a handshake may take before its slot is freed.
    double handshakeTimeout = 3;
    size_t maxAddresses = 65536;
    // Connect attempts a second from every address together; the first of an address that
    // holds nothing and was quiet for `handshakeTimeout` does not count (a newcomer gets in).
    double handshakesPerSecond = 400;
    double handshakeBurst = 800;
};

class AddressLimits {
public:
    AddressLimits(AddressLimitOptions options, std::function<double()> clock);

    const AddressLimitOptions& Options() const { return options_; }

    // A connect attempt arriving from `host`: false when the address is over its rate or has
    // its most handshakes open, or the relay over its rate of handshakes.
    bool AllowConnect(std::uint32_t host);
    // Handshakes counted by the caller's scan of its half-open links: clear, then set each.
    void ClearHalfOpen();
    void SetHalfOpen(std::uint32_t host, int count);
    // A link completed its handshake: false (count unchanged) when the address holds its most.
    bool AdmitLink(std::uint32_t host);
    void LinkGone(std::uint32_t host);
    int Links(std::uint32_t host) const;
    // Forgets idle addresses; cheap enough to call a few times a second.
    void Sweep();

private:
    struct Entry {
        relay::RateBudget connects;
        int links = 0;
        int halfOpen = 0;
        double lastConnect = 0;
    };
    Entry* Find(std::uint32_t host, bool create);

    AddressLimitOptions options_;
    std::function<double()> clock_;
    std::unordered_map<std::uint32_t, Entry> entries_;
    relay::RateBudget handshakes_;
};

} // namespace engine::net::udp
