#pragma once
// The session service behind a UDP socket: each ENet link is one client of the same
// SessionService the in-process network uses, so sessions by name, matchmaking, the master
// client, authority, the relay of state and RPCs with the sender the relay saw, and the
// cache for late joiners behave the same over the network. State goes out unreliable and
// sequenced, everything else reliable and ordered (StateChannel.h).
//
// Links are dropped when nothing was heard of them for `peerTimeout` (checked by the host
// itself, not left to ENet's backed-off resends) and when they join no session within
// `idleTimeout`. A packet the service cannot read is dropped with a log line. One line per
// session event goes to the log (RelayEventLog.h), a few a second of each kind.
//
// What waits to be sent is bounded, and what a client's messages make the relay send to others
// counts against that client, never against the receivers: a link's own queue (what the relay
// sends it for itself) has a most, past which the link is closed (it does not take what it is
// sent); a sender whose messages have left more than its share waiting in others' queues has
// its further messages refused until they drain; an address's most counts its links' own
// queues and what they made wait for others, and the host's counts everything; past either,
// the link of that address (or of the host) that answers for the most bytes is closed. A share of the link slots is kept for links in a session: when the links that are in
// none hold the rest, the one in none for longest is closed to make room for a newcomer.
//
// While Service runs, the socket's datagrams are sent and read a batch per system call
// (DatagramBatch.h); what the kernel refuses is counted in the statistics and logged.
//
// Single-threaded: the owner calls Service in a loop (the relay program) or runs it on a
// thread of its own (EmbeddedRelay).
#include "engine/net/relay/SessionService.h"
#include "engine/net/udp/AddressLimits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::net::udp {

struct RelayHostOptions {
    // IPv4 address to bind; "0.0.0.0" for every interface.
    std::string bindAddress = "0.0.0.0";
    // 0: a free port chosen by the system (Port() tells which).
    std::uint16_t port = 0;
    // The region this relay serves.
    std::string region = "local";
    // Further regions it serves as well (a relay inside a game serves every region a room
    // code can name, so a code from any region can be hosted and joined on it).
    std::vector<std::string> alsoServes;
    // Links at once, at most; fewer when the sessions configured need fewer (their players
    // and an eighth more for links still joining).
    size_t maxPeers = 4000;
    // Seconds without a datagram from a link after which it counts as lost.
    double peerTimeout = 10.0;
    // Seconds a link may stay connected without being in a session.
    double idleTimeout = 30.0;
    // Sessions and players per session; the region list is made from `region`.
    relay::ServiceOptions service;
    // Session event lines in the log.
    bool logSessionEvents = true;
    // A file of their own for the session event lines (the relay inside a game keeps them out
    // of the player's log); empty: the process log.
    std::string eventLogPath;
    // Client addresses in event lines with their last part hidden.
    bool partialAddresses = false;
    // What one address may hold: connects a second, links, half-open handshakes.
    AddressLimitOptions addresses;
    // Bytes queued towards one link for itself, the links of one address, and every link, at
    // most; and the bytes one link's messages may have waiting in other links' queues before
    // its messages are refused.
    size_t maxQueuedBytesPerLink = 24u << 20;
    size_t maxQueuedBytesPerSender = 24u << 20;
    size_t maxQueuedBytesPerAddress = 64u << 20;
    size_t maxQueuedBytes = 512u << 20;
    // The share of link slots only links in a session may hold.
    double reservedForSessions = 0.25;
    // The relay program's log file moves aside past this size, keeping this many old ones.
    size_t logMaxBytes = 64u << 20;
    int logKeep = 3;
};

struct RelayStats {
    std::uint64_t peersConnected = 0; // now
    std::uint64_t linksAccepted = 0;
    std::uint64_t linksTimedOut = 0;
    std::uint64_t connectsRefused = 0;   // over an address's connect rate or half-open limit
    std::uint64_t linksRefused = 0;      // over an address's link limit
    std::uint64_t handshakesTimedOut = 0;
    std::uint64_t linksOverQueue = 0;   // closed for a queue past its most
    std::uint64_t messagesOverBacklog = 0; // refused: the sender's share of others' queues was full
    std::uint64_t linksMadeRoom = 0;    // closed, in no session, to make room for a newcomer
    std::uint64_t bytesQueued = 0;      // now
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    std::uint64_t messagesSent = 0;
    std::uint64_t messagesReceived = 0;
    // Datagrams with ENet's headers (not the IP and UDP ones), and the largest that arrived.
    std::uint64_t datagramsSent = 0;
    std::uint64_t datagramsReceived = 0;
    std::uint64_t datagramBytesSent = 0;
    std::uint64_t datagramBytesReceived = 0;
    std::uint64_t largestDatagramReceived = 0;
    // System calls that sent and read those datagrams (several a call), and datagrams the
    // kernel refused: for a full socket buffer, or for another error.
    std::uint64_t datagramSendCalls = 0;
    std::uint64_t datagramReceiveCalls = 0;
    std::uint64_t datagramsDropped = 0;
    std::uint64_t datagramSendErrors = 0;
    // Datagrams that arrived too large (dropped unread) and reads the socket answered with an error.
    std::uint64_t datagramsDiscarded = 0;
    std::uint64_t datagramReceiveErrors = 0;
};

class UdpRelayHost {
public:
    explicit UdpRelayHost(RelayHostOptions options);
    ~UdpRelayHost();
    UdpRelayHost(const UdpRelayHost&) = delete;
    UdpRelayHost& operator=(const UdpRelayHost&) = delete;

    // Binds the socket; false with the reason in `error` when it cannot.
    bool Start(std::string& error);
    bool IsRunning() const;
    // The bound port (after Start).
    std::uint16_t Port() const;
    const RelayHostOptions& Options() const;

    // Handles what has arrived, waiting up to `waitSeconds` for the first event. A call that
    // may wait lets a millisecond pass since the previous one first, so one pass handles
    // what arrived meanwhile (each pass walks every link slot), then flushes the sessions'
    // state.
    void Service(double waitSeconds);
    // Ends every session with `reason` (its players shut down with it), says goodbye to
    // every link, waits up to `lingerSeconds` for the goodbyes and closes the socket.
    void Stop(ShutdownReason reason = ShutdownReason::ServerShutdown, double lingerSeconds = 1.0);

    relay::SessionService& Sessions();
    RelayStats Stats() const;
    // Tests: the share of received datagrams dropped from now on.
    void SetLossRate(double rate);

private:
    void ServiceBatched(double waitSeconds);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine::net::udp
