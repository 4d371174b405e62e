/*
 * Carries messages over one ENet link per connection, polled on the caller's thread. Open starts
 * the handshake and returns before it completes; Receive and early Sends then drive Service, which
 * turns ENet events into state changes and inbox entries. Messages sent during the handshake wait
 * in the outbox and go out when the connect event arrives. Every way a link ends passes through
 * Lost, which leaves the inbox alone so that Receive can still hand out what had arrived.
 */
#include "engine/net/udp/UdpTransport.h"

#include "engine/log/Log.h"
#include "engine/net/Protocol.h"
#include "engine/net/udp/EnetSupport.h"
#include "engine/net/udp/StateChannel.h"

#include <enet/time.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

namespace engine::net::udp {

double SteadySeconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

namespace {
// The floor of 1 ms matters because ENet takes a time-out of 0 as its own default; the ceiling of
// an hour keeps the cast in range. 10.0 gives 10000, and -1 gives 1.
enet_uint32 Millis(double seconds) {
    return static_cast<enet_uint32>(std::clamp(seconds, 0.001, 3600.0) * 1000.0);
}
} // namespace

// The state only moves forward, and Closed is final: a new link needs a new connection.
struct UdpConnection::Impl {
    enum class State { Connecting, Connected, Closed };

    std::shared_ptr<void> enet;
    UdpEndpoint relay;
    UdpLinkOptions options;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    State state = State::Connecting;
    std::deque<std::vector<std::uint8_t>> outbox; // sent before the handshake completed
    std::deque<std::vector<std::uint8_t>> inbox;
    TransportStats stats;
    detail::DatagramLoss loss;
    // Separate from the generator in loss, so draws for outgoing messages do not shift which
    // incoming datagrams are dropped.
    std::mt19937 sendLoss{1};
    bool timedOut = false;
    std::optional<double> establishedAt;
    enet_uint32 connectedMs = 0;

    // The host is null here once Disconnect has handed it to Linger.
    ~Impl() {
        if (host) enet_host_destroy(host);
    }

    void Service() {
        if (!host || state == State::Closed) return;
        detail::DatagramLoss::Scope scope(&loss);
        ENetEvent ev;
        for (;;) {
            int got = enet_host_service(host, &ev, 0);
            // A socket failure ends the link without marking it as timed out.
            if (got < 0) {
                Debug::LogWarning("UdpConnection: the socket to " + relay.ToString() + " failed");
                Lost(false);
                return;
            }
            if (got == 0) break;
            Handle(ev);
            if (state == State::Closed) return;
        }
        // ENet checks its time-out only when a resend falls due, and resends back off, so it
        // notices a dead relay seconds late; the relay answers our pings twice a second, and
        // anything it sends counts.
        if (state == State::Connected && peer && ENET_TIME_DIFFERENCE(enet_time_get(), LastHeard()) > Millis(options.timeout)) {
            Debug::LogWarning("UdpConnection: no answer from " + relay.ToString() + " for " +
                              std::to_string(options.timeout) + " s; the link is lost");
            Lost(true);
        }
    }

    // When the relay last sent anything (ENet's time, in ms).
    enet_uint32 LastHeard() const { return loss.LastHeard(host, peer, connectedMs); }

    void Handle(ENetEvent& ev) {
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            state = State::Connected;
            connectedMs = enet_time_get();
            establishedAt = SteadySeconds();
            // From now on silence ends the link (Service); unacknowledged messages only much later.
            enet_peer_timeout(peer, 0, Millis(detail::UnacknowledgedTimeout(options.timeout)),
                              Millis(detail::UnacknowledgedTimeout(options.timeout)));
            // The state is already Connected, so later Sends bypass the outbox; emptying it here,
            // front first, keeps messages in the order they were sent.
            while (!outbox.empty()) {
                SendNow(outbox.front());
                outbox.pop_front();
            }
            enet_host_flush(host);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            stats.bytesReceived += ev.packet->dataLength;
            ++stats.messagesReceived;
            // Copied because the packet, and the data it owns, is destroyed on the next line.
            inbox.emplace_back(ev.packet->data, ev.packet->data + ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            peer = nullptr; // ENet has reset it
            // Only the goodbye code marks a deliberate close; a disconnect with any other data is
            // reported as a time-out.
            Lost(ev.data != detail::kGoodbye);
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
    }

    // The first cause wins: later calls return early and cannot change timedOut. The reset tells
    // the relay nothing, so Disconnect sends its goodbye beforehand.
    void Lost(bool timeout) {
        if (state == State::Closed) return;
        timedOut = timeout;
        state = State::Closed;
        outbox.clear();
        if (peer) enet_peer_reset(peer);
        peer = nullptr;
    }

    // A message that cannot be sent is logged and dropped; the link stays up.
    void SendNow(const std::vector<std::uint8_t>& message) {
        if (!peer) return;
        if (!detail::SendMessage(peer, message))
            Debug::LogWarning("UdpConnection: a message of " + std::to_string(message.size()) + " bytes could not be sent to " +
                              relay.ToString());
    }
};

UdpConnection::UdpConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

UdpConnection::~UdpConnection() { Disconnect(); }

std::shared_ptr<UdpConnection> UdpConnection::Open(const UdpEndpoint& relay, const UdpLinkOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->enet = detail::AcquireEnet();
    impl->relay = relay;
    impl->options = options;
    impl->loss.rate = options.lossRate;
    impl->loss.rng.seed(options.lossSeed);
    impl->sendLoss.seed(options.lossSeed ^ 0x9e3779b9u);
    ENetAddress address{};
    // Resolving a name can block the calling thread.
    if (enet_address_set_host(&address, relay.host.c_str()) != 0) {
        Debug::LogWarning("UdpConnection: the relay host '" + relay.host + "' cannot be resolved");
        return nullptr;
    }
    address.port = relay.port;
    ENetAddress local{};
    if (!options.localAddress.empty() && enet_address_set_host_ip(&local, options.localAddress.c_str()) != 0) {
        Debug::LogWarning("UdpConnection: '" + options.localAddress + "' is not an IPv4 address to bind");
        return nullptr;
    }
    // One peer and one channel, with no bandwidth limit in either direction.
    impl->host = enet_host_create(options.localAddress.empty() ? nullptr : &local, 1, 1, 0, 0);
    if (!impl->host) {
        Debug::LogWarning("UdpConnection: no UDP socket could be opened");
        return nullptr;
    }
    impl->host->maximumPacketSize = wire::kMaxMessageBytes;
    detail::SetMtu(impl->host);
    detail::InstallLossHook(impl->host);
    // The protocol version travels as the connect request's data, so the relay has it before any
    // message.
    impl->peer = enet_host_connect(impl->host, &address, 1, wire::kProtocolVersion);
    if (!impl->peer) {
        Debug::LogWarning("UdpConnection: no link to " + relay.ToString() + " could be started");
        return nullptr;
    }
    // Bounds the handshake; the connect event replaces these values. With minimum and maximum
    // equal, the first argument (0, ENet's default limit) does not move the deadline.
    enet_peer_timeout(impl->peer, 0, Millis(options.timeout), Millis(options.timeout));
    enet_host_flush(impl->host);
    return std::shared_ptr<UdpConnection>(new UdpConnection(std::move(impl)));
}

// Also true during the handshake; IsEstablished tells the two apart.
bool UdpConnection::IsConnected() const { return impl_->state != Impl::State::Closed; }

void UdpConnection::Send(std::vector<std::uint8_t> message) {
    auto& m = *impl_;
    if (m.state == Impl::State::Closed || message.empty()) return;
    // Counted before the simulated loss, so messages dropped for a test still show as sent.
    m.stats.bytesSent += message.size();
    ++m.stats.messagesSent;
    if (IsUnreliableMessage(message) && m.options.lossRate > 0 &&
        std::uniform_real_distribution<double>(0.0, 1.0)(m.sendLoss) < m.options.lossRate)
        return;
    if (m.state == Impl::State::Connecting) {
        m.outbox.push_back(std::move(message));
        // Moves the handshake on even for a caller that only sends. The message is queued first,
        // so if the link comes up in this call it goes out too.
        m.Service();
        return;
    }
    m.SendNow(message);
}

void UdpConnection::Flush() {
    auto& m = *impl_;
    if (m.state != Impl::State::Connected || !m.host) return;
    detail::DatagramLoss::Scope scope(&m.loss);
    enet_host_flush(m.host);
}

// Polls the network only when the inbox is empty, so a burst is handed out one message per call
// without polling in between.
bool UdpConnection::Receive(std::vector<std::uint8_t>& message) {
    auto& m = *impl_;
    if (m.inbox.empty()) m.Service();
    if (m.inbox.empty()) return false;
    message = std::move(m.inbox.front());
    m.inbox.pop_front();
    return true;
}

void UdpConnection::Disconnect() {
    auto& m = *impl_;
    m.inbox.clear();
    if (m.state == Impl::State::Closed) return;
    if (m.state == Impl::State::Connected && m.peer) {
        // The goodbye goes after what is queued; the host lingers on until it is acknowledged.
        enet_peer_disconnect_later(m.peer, detail::kGoodbye);
        enet_host_flush(m.host);
        // Linger takes over the host, so both pointers are cleared to keep Lost and the destructor
        // from touching it.
        detail::Linger(m.host, m.peer, m.options.lingerTimeout);
        m.host = nullptr;
        m.peer = nullptr;
    }
    m.Lost(false);
    m.inbox.clear();
}

TransportStats UdpConnection::Stats() const {
    TransportStats s = impl_->stats;
    detail::CopyDatagramCounters(impl_->host, s);
    s.largestDatagramReceived = impl_->loss.largest;
    return s;
}

bool UdpConnection::IsEstablished() const { return impl_->state == Impl::State::Connected; }
std::optional<double> UdpConnection::EstablishedAt() const { return impl_->establishedAt; }
bool UdpConnection::TimedOut() const { return impl_->timedOut; }
std::uint32_t UdpConnection::RoundTripMs() const { return impl_->peer ? impl_->peer->roundTripTime : 0; }
std::uint64_t UdpConnection::DroppedDatagrams() const { return impl_->loss.dropped; }
void UdpConnection::SetLossRate(double rate) {
    impl_->options.lossRate = rate;
    impl_->loss.rate = rate;
}
const UdpEndpoint& UdpConnection::Relay() const { return impl_->relay; }

UdpTransport::UdpTransport(UdpEndpoint relay, UdpLinkOptions options) : relay_(std::move(relay)), options_(options) {}

std::shared_ptr<INetConnection> UdpTransport::Connect() {
    UdpLinkOptions options = options_;
    // Gives each connection its own repeatable loss pattern: from a seed of 1, the links get 1, 2,
    // 3.
    options.lossSeed += connections_++;
    return UdpConnection::Open(relay_, options);
}

} // namespace engine::net::udp
