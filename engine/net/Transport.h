#pragma once
// The one boundary between a runner and its session service: a reliable, ordered stream
// of messages in each direction (state messages excepted where StateMayBeLost says so).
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
};

class INetConnection {
public:
    virtual ~INetConnection() = default;
    // False once either side closed the link or it was lost.
    virtual bool IsConnected() const = 0;
    // Queues one message for the service (dropped when not connected).
    virtual void Send(std::vector<std::uint8_t> message) = 0;
    // The next message that has arrived, in order; false when none is waiting.
    virtual bool Receive(std::vector<std::uint8_t>& message) = 0;
    // Closes the link after the messages already sent.
    virtual void Disconnect() = 0;
    virtual TransportStats Stats() const = 0;
    // True when state messages may be lost or dropped as stale (an unreliable channel):
    // the runner then also sends the whole state of its objects now and then, so every
    // peer converges on it.
    virtual bool StateMayBeLost() const { return false; }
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
