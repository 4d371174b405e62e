#pragma once
// What the UDP transport and the relay host share about ENet: the library's start-up (with its
// blocks kept on per-thread lists), sending a message with the delivery its kind needs, and the
// injected loss of tests. ENet's socket calls pass through this module, which hands them to a
// DatagramBatch while one is in scope for that socket.
#include "engine/net/udp/AddressLimits.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <vector>

namespace engine::net::udp::detail {

// Keeps ENet initialised while any holder lives.
std::shared_ptr<void> AcquireEnet();

// The one channel of every link, and the goodbye a peer sends when it disconnects on
// purpose (a link that ends with 0 timed out or was reset).
inline constexpr enet_uint8 kChannel = 0;
inline constexpr enet_uint32 kGoodbye = 1;
// Every datagram stays within this many bytes (a larger message travels in fragments), a
// size no path on the internet splits.
inline constexpr enet_uint32 kMtu = 1200;
// Sets a host's datagram size, its peers' included: ENet gives each peer the host's size
// when the host is made, and a connect offers the peer's size, not the host's.
void SetMtu(ENetHost* host, enet_uint32 mtu = kMtu);
// Links are judged lost by when anything was last heard of them (DatagramLoss::LastHeard).
// ENet's own time-out, which counts from a reliable message left unacknowledged, gets this
// longer bound, so loss that leaves datagrams arriving does not end a link.
inline double UnacknowledgedTimeout(double silenceTimeout) { return std::max(silenceTimeout * 3.0, 30.0); }

// Bytes handed to ENet and not yet let go of by it (an unreliable message once sent, a
// reliable one once acknowledged). A meter counts into its parent as well (a link into its
// address, an address into the host), and lives while its owner or a packet holds it.
struct QueueMeter {
    size_t bytes = 0;
    QueueMeter* parent = nullptr;
    int holders = 1;

    // A new meter counting into `parent` (which it holds), held by the caller.
    static QueueMeter* Make(QueueMeter* parent);
    // Lets go of one hold; the last frees the meter and lets go of its parent.
    static void Release(QueueMeter* meter);
};

// Queues one message: state unreliable and sequenced, the rest reliable. False when ENet
// refused it (the link is not connected, or the message is too large). With a meter, the
// message counts in it until ENet lets go of it.
bool SendMessage(ENetPeer* peer, std::span<const std::uint8_t> message, QueueMeter* meter = nullptr);

// Drops a share of the datagrams a host receives, before ENet reads them; tests use it to
// run a link with loss. It also notes the largest datagram that arrived, and when each peer
// was last heard. The state lives in the caller; Scope makes it the one used while a host is
// serviced on this thread.
struct DatagramLoss {
    // ENet's time (ms) of the last datagram each peer slot sent that was read (0: none yet).
    std::vector<enet_uint32> heard;
    // When the peer was last heard of, by any datagram (acknowledgements only are too few
    // under loss), and never before `since` (its link's start).
    enet_uint32 LastHeard(const ENetHost* host, const ENetPeer* peer, enet_uint32 since) const;
    // When set, connect attempts (datagrams to no peer yet) from an address over its limits
    // are dropped before ENet gives them a slot.
    AddressLimits* connects = nullptr;
    std::uint64_t connectsRefused = 0;
    double rate = 0;
    std::mt19937 rng{1};
    std::uint64_t dropped = 0;
    std::uint64_t largest = 0;

    bool Drop() {
        if (rate <= 0) return false;
        if (std::uniform_real_distribution<double>(0.0, 1.0)(rng) >= rate) return false;
        ++dropped;
        return true;
    }

    class Scope {
    public:
        explicit Scope(DatagramLoss* loss);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DatagramLoss* previous_;
    };
};

// Takes over a host whose peer was asked to disconnect: a thread of this module services
// it until the goodbye is acknowledged or `seconds` passed, then destroys it. The caller's
// frame never waits for a goodbye.
void Linger(ENetHost* host, ENetPeer* peer, double seconds);

// A host's datagram counters into transport statistics (TransportStats, RelayStats).
template <class Stats>
void CopyDatagramCounters(const ENetHost* host, Stats& stats) {
    if (!host) return;
    stats.datagramsSent = host->totalSentPackets;
    stats.datagramsReceived = host->totalReceivedPackets;
    stats.datagramBytesSent = host->totalSentData;
    stats.datagramBytesReceived = host->totalReceivedData;
}

// Installs the loss hook on a host (it does nothing while no Scope is active).
void InstallLossHook(ENetHost* host);

} // namespace engine::net::udp::detail
