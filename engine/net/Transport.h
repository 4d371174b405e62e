#pragma once
// The one boundary between a runner and its session service: a reliable, ordered stream
// of messages in each direction, state messages excepted: those may be lost or dropped as
// stale (the runner and the service acknowledge them, so the next one repairs a loss).
// The in-process service of engine/net/relay implements it for local play and tests; the
// UDP transport of engine/net/udp plugs in behind the same two interfaces.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::net {

struct TransportStats {
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    std::uint64_t messagesSent = 0;
    std::uint64_t messagesReceived = 0;
    // What went over the wire, where the transport knows it: datagrams and their bytes with
    // the transport's own headers (not the IP and UDP ones), and the largest datagram.
    std::uint64_t datagramsSent = 0;
    std::uint64_t datagramsReceived = 0;
    std::uint64_t datagramBytesSent = 0;
    std::uint64_t datagramBytesReceived = 0;
    std::uint64_t largestDatagramSent = 0;
    std::uint64_t largestDatagramReceived = 0;
};

class INetConnection {
public:
    virtual ~INetConnection() = default;
    // False once either side closed the link or it was lost.
    virtual bool IsConnected() const = 0;
    // Queues one message for the service (dropped when not connected). A transport that
    // bundles messages into datagrams may hold it until Flush or the next Receive.
    virtual void Send(std::vector<std::uint8_t> message) = 0;
    // Sends what was queued, together. A runner flushes once a frame, at its end.
    virtual void Flush() {}
    // The next message that has arrived, in order; false when none is waiting.
    virtual bool Receive(std::vector<std::uint8_t>& message) = 0;
    // Closes the link after the messages already sent.
    virtual void Disconnect() = 0;
    virtual TransportStats Stats() const = 0;
};

class INetTransport {
public:
    virtual ~INetTransport() = default;
    // A new link to the session service; null when it cannot be reached.
    virtual std::shared_ptr<INetConnection> Connect() = 0;
};

// The transport runners use when their start arguments name none: per world, falling
// back to the process-wide one.
void SetDefaultTransport(std::shared_ptr<INetTransport> transport);
void SetWorldDefaultTransport(std::shared_ptr<INetTransport> transport);
std::shared_ptr<INetTransport> DefaultTransport();

} // namespace engine::net
