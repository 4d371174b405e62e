/*
 * Decides per IPv4 host whether a connect attempt or a finished handshake may go on, from one
 * table entry per host. An attempt is checked first against the host's half-open count, then its
 * own rate, then a rate shared by all hosts. Links are counted up on admission and down when they
 * go, while half-open counts are overwritten from outside. Entries appear on demand and go only in
 * the sweep.
 */
#include "engine/net/udp/AddressLimits.h"

#include <utility>

namespace engine::net::udp {

AddressLimits::AddressLimits(AddressLimitOptions options, std::function<double()> clock)
    : options_(options), clock_(std::move(clock)), handshakes_(options_.handshakesPerSecond, options_.handshakeBurst, clock_()) {}

// The pointer survives later insertions, as unordered_map never moves its elements, but not a
// Sweep that erases the entry.
AddressLimits::Entry* AddressLimits::Find(std::uint32_t host, bool create) {
    auto it = entries_.find(host);
    if (it != entries_.end()) return &it->second;
    if (!create) return nullptr;
    if (entries_.size() >= options_.maxAddresses) Sweep();
    if (entries_.size() >= options_.maxAddresses) return nullptr;
    Entry e;
    e.connects = relay::RateBudget(options_.connectsPerSecond, options_.connectBurst, clock_());
    // Far in the past, so a host's first attempt passes the newcomer test whatever the clock
    // starts at.
    e.lastConnect = -1e9;
    return &entries_.emplace(host, e).first->second;
}

bool AddressLimits::AllowConnect(std::uint32_t host) {
    Entry* e = Find(host, true);
    if (!e) return false;
    if (e->halfOpen >= options_.maxHalfOpenPerAddress) return false;
    const double now = clock_();
    // An address that holds nothing and was quiet a while is a newcomer: the relay's rate is
    // for the addresses that keep connecting, so a flood from many cannot keep one out.
    const bool newcomer = e->links == 0 && e->halfOpen == 0 && now - e->lastConnect >= options_.handshakeTimeout;
    // Set after the newcomer test, which needs the previous attempt's time.
    e->lastConnect = now;
    // The order matters: a host over its own rate stops here and takes nothing from the shared
    // budget.
    return e->connects.Take(now) && (newcomer || handshakes_.Take(now));
}

void AddressLimits::ClearHalfOpen() {
    for (auto& [host, e] : entries_) e.halfOpen = 0;
}

void AddressLimits::SetHalfOpen(std::uint32_t host, int count) {
    // A zero count never creates an entry.
    if (Entry* e = Find(host, count > 0)) e->halfOpen = count;
}

bool AddressLimits::AdmitLink(std::uint32_t host) {
    Entry* e = Find(host, true);
    if (!e || e->links >= options_.maxLinksPerAddress) return false;
    ++e->links;
    return true;
}

void AddressLimits::LinkGone(std::uint32_t host) {
    if (Entry* e = Find(host, false); e && e->links > 0) --e->links;
}

int AddressLimits::Links(std::uint32_t host) const {
    auto it = entries_.find(host);
    return it == entries_.end() ? 0 : it->second.links;
}

void AddressLimits::Sweep() {
    const double now = clock_();
    // Idle long enough for its connect budget to be whole again.
    const double refill = options_.connectsPerSecond > 0 ? options_.connectBurst / options_.connectsPerSecond : 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        const Entry& e = it->second;
        // With the defaults, 32 / 4 gives 8 quiet seconds; erasing sooner would let a host swap a
        // spent budget for a new one.
        if (e.links == 0 && e.halfOpen == 0 && now - e.lastConnect >= refill)
            it = entries_.erase(it);
        else
            ++it;
    }
}

} // namespace engine::net::udp
