#pragma once
// The transport between a runner and a relay on another process or machine: one ENet link
// per connection, on its own UDP socket. Everything runs on the caller's thread: the link
// is serviced when messages are received, which a runner does every frame (a link nobody
// reads from goes silent and times out). Messages sent wait for Flush or the next Receive,
// so what a frame sends goes out together, packed into as few datagrams as fit; those sent
// before the link is up wait for it. The link counts as connected
// until the relay closes it, it times out, or the peer disconnects; what arrived before
// that is still delivered.
//
// This module (engine_net_udp) stands apart from engine_net_relay so that in-process play
// and tests need no sockets and no ENet.
#include "engine/net/Transport.h"
#include "engine/net/udp/UdpEndpoint.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine::net::udp {

struct UdpLinkOptions {
    // Seconds without a datagram from the relay after which the link counts as lost; also the
    // longest the handshake may take.
    double timeout = 10.0;
    // Seconds a disconnected link goes on (on a thread of this module) for its goodbye to be
    // acknowledged; the caller does not wait.
    double lingerTimeout = 1.0;
    // The IPv4 address the link's socket binds to (its port chosen by the system); empty for
    // any. Benchmarks give their clients addresses of their own on loopback (127.0.0.2, …).
    std::string localAddress;
    // Tests: the share of received datagrams dropped, and of state messages not sent.
    double lossRate = 0;
    std::uint32_t lossSeed = 1;
};

class UdpConnection final : public INetConnection {
public:
    // Null when no socket could be opened or the host name does not resolve.
    static std::shared_ptr<UdpConnection> Open(const UdpEndpoint& relay, const UdpLinkOptions& options);
    ~UdpConnection() override;
    UdpConnection(const UdpConnection&) = delete;
    UdpConnection& operator=(const UdpConnection&) = delete;

    bool IsConnected() const override;
    void Send(std::vector<std::uint8_t> message) override;
    void Flush() override;
    bool Receive(std::vector<std::uint8_t>& message) override;
    void Disconnect() override;
    TransportStats Stats() const override;

    // True once the handshake completed (and until the link ends).
    bool IsEstablished() const;
    // Seconds of the steady clock at which the handshake completed.
    std::optional<double> EstablishedAt() const;
    // Whether the link ended because the relay stopped answering.
    bool TimedOut() const;
    // The relay's round-trip time as ENet estimates it, in milliseconds.
    std::uint32_t RoundTripMs() const;
    std::uint64_t DroppedDatagrams() const;
    // Tests: the share of received datagrams dropped, and of state messages not sent, from now on.
    void SetLossRate(double rate);
    const UdpEndpoint& Relay() const;

private:
    struct Impl;
    explicit UdpConnection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Connects to one relay.
class UdpTransport final : public INetTransport {
public:
    explicit UdpTransport(UdpEndpoint relay, UdpLinkOptions options = {});
    std::shared_ptr<INetConnection> Connect() override;
    const UdpEndpoint& Relay() const { return relay_; }

private:
    UdpEndpoint relay_;
    UdpLinkOptions options_;
    std::uint32_t connections_ = 0;
};

// Steady-clock seconds, the time base of this module.
double SteadySeconds();

} // namespace engine::net::udp
