#pragma once
// Finding the relays embedded in games on this machine and on the local network: a joiner
// sends a small query to the discovery port (broadcast), and every embedded relay that
// hears it answers with its own address and port, nothing more. Answers are untrusted
// input: a datagram of the wrong size, kind or version, for another query, with a port of
// 0, or naming an address other than the one it came from is dropped. An answer is never
// larger than the query it answers, so a forged sender gains nothing by reflection.
#include "engine/net/udp/UdpEndpoint.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::net::udp {

// The port embedded relays answer queries on (every one of them on a machine hears a broadcast).
constexpr std::uint16_t kDefaultDiscoveryPort = 27016;
// Query and answer are both this size.
constexpr size_t kDiscoveryDatagramSize = 16;

std::vector<std::uint8_t> EncodeDiscoveryQuery(std::uint32_t nonce);
// The query's nonce; nullopt for anything else.
std::optional<std::uint32_t> DecodeDiscoveryQuery(std::span<const std::uint8_t> datagram);
// `address`: the relay's IPv4 address in network order, 0 for "the address this answer comes from".
std::vector<std::uint8_t> EncodeDiscoveryAnswer(std::uint32_t nonce, std::uint32_t address, std::uint16_t port);
// The relay an answer names, for an answer to `nonce` that came from `source` (IPv4, network order).
std::optional<UdpEndpoint> DecodeDiscoveryAnswer(std::span<const std::uint8_t> datagram, std::uint32_t nonce,
                                                 std::uint32_t source);

// The answering side, on the thread that services an embedded relay. Bound to every
// interface on the discovery port beside any other responder of this machine.
class DiscoveryResponder {
public:
    DiscoveryResponder() = default;
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    // Answers for the relay bound to `relayBind` (a loopback relay answers only queries from
    // this machine) on `relayPort`. `port` 0 takes a free one (tests). False with the reason.
    bool Open(std::uint16_t port, const std::string& relayBind, std::uint16_t relayPort, std::string& error);
    // Answers the queries that have arrived; never blocks.
    void Service();
    std::uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::uint32_t relayAddress_ = 0; // network order; 0: every interface
    std::uint16_t relayPort_ = 0;
    bool loopbackOnly_ = false;
};

// The asking side: sends the query to each target (again every quarter second, for answers
// lost or relays started late) and collects the relays that answer until `window` seconds
// have passed. Never blocks.
class DiscoveryQuery {
public:
    // Targets are IPv4 addresses (broadcast ones included) with the discovery port.
    DiscoveryQuery(std::vector<UdpEndpoint> targets, double window);
    ~DiscoveryQuery();
    DiscoveryQuery(const DiscoveryQuery&) = delete;
    DiscoveryQuery& operator=(const DiscoveryQuery&) = delete;

    // The relays that answered since the last call, each once.
    std::vector<UdpEndpoint> Poll();
    bool Done() const;

private:
    void Send();

    int fd_ = -1;
    std::vector<UdpEndpoint> targets_;
    std::uint32_t nonce_ = 0;
    double started_ = 0;
    double window_ = 0;
    double lastSent_ = 0;
    std::vector<UdpEndpoint> seen_;
};

// Where a joiner asks: this machine only, or this machine and the local network.
enum class DiscoveryScope { Off, Machine, Network };
std::vector<UdpEndpoint> DiscoveryTargets(DiscoveryScope scope, std::uint16_t port = kDefaultDiscoveryPort);

} // namespace engine::net::udp
