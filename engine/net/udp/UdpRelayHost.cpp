#include "engine/net/udp/UdpRelayHost.h"

#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/log/LogLimiter.h"
#include "engine/text/LogText.h"
#include "engine/core/TypeName.h"
#include "engine/net/Protocol.h"
#include "engine/net/udp/DatagramBatch.h"
#include "engine/net/udp/EnetSupport.h"
#include "engine/net/udp/RelayEventLog.h"
#include "engine/net/udp/StateChannel.h"
#include "engine/net/udp/UdpTransport.h"

#include <enet/time.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <unordered_map>

namespace engine::net::udp {

namespace {
enet_uint32 Millis(double seconds) { return static_cast<enet_uint32>(std::clamp(seconds, 0.001, 3600.0) * 1000.0); }

// A call that may wait first lets this much time pass since the last one ended, so that
// what arrived meanwhile is handled in one pass: each pass walks every link slot.
constexpr double kServiceInterval = 0.001;

// Events handled per Service call at most, so a flood cannot keep the loop from its
// other duties (time-outs, flushing).
constexpr int kMaxEventsPerService = 8192;

// Links the configured sessions can use, and a share more for links that have not joined
// yet: ENet walks every slot on each service call, so unused slots cost CPU.
size_t PeersFor(const relay::ServiceOptions& service) {
    size_t players = service.maxSessions * static_cast<size_t>(std::max(1, service.maxPlayers));
    return players + std::max<size_t>(16, players / 8);
}

std::string AddressText(const ENetAddress& a) {
    char ip[64] = {};
    if (enet_address_get_host_ip(&a, ip, sizeof ip) != 0) return "?";
    return std::string(ip) + ":" + std::to_string(a.port);
}
} // namespace

struct UdpRelayHost::Impl final : relay::IServiceOutput {
    struct Link {
        ENetPeer* peer = nullptr;
        std::string address;
        double idleSince = 0;
        bool closing = false;
        std::uint32_t host = 0; // the address, for its link count
        enet_uint32 connectedMs = 0;
        detail::QueueMeter* meter = nullptr;  // what waits to be sent to it for itself
        detail::QueueMeter* caused = nullptr; // what its messages made wait for other links
        size_t Charge() const { return meter->bytes + caused->bytes; }
    };

    RelayHostOptions options;
    std::shared_ptr<void> enet;
    ENetHost* host = nullptr;
    // The host's datagrams, sent and read a batch per system call while it is serviced.
    std::unique_ptr<DatagramBatch> batch;
    std::uint64_t sendFailuresSeen = 0;
    std::uint64_t receiveFailuresSeen = 0;
    std::unique_ptr<relay::SessionService> service;
    std::unique_ptr<RelayEventLog> events;
    std::unordered_map<relay::ClientId, Link> links;
    relay::ClientId nextClient = 1;
    RelayStats stats;
    detail::DatagramLoss meter; // measures (and, for tests, drops)
    double lastIdleCheck = 0;
    double lastHeardCheck = 0;
    // Queued bytes of every link, and by address.
    detail::QueueMeter* queued = detail::QueueMeter::Make(nullptr);
    std::unordered_map<std::uint32_t, detail::QueueMeter*> addressQueues;
    double lastServiceEnd = 0;
    // The link whose message the service is handling: what it sends others meanwhile is charged
    // to that link.
    relay::ClientId sender = 0;
    Link* senderLink = nullptr;
    AddressLimits addresses;
    // Handshakes under way and when each was first seen.
    std::unordered_map<ENetPeer*, double> handshakes;
    LogLimiter refusals{[] { return SteadySeconds(); }};

    explicit Impl(RelayHostOptions o) : options(std::move(o)), addresses(options.addresses, [] { return SteadySeconds(); }) {
        meter.connects = &addresses;
        options.service.regions = {RegionInfo{options.region, 0}};
        for (const auto& code : options.alsoServes)
            if (code != options.region) options.service.regions.push_back(RegionInfo{code, 0});
        service = std::make_unique<relay::SessionService>(*this, [] { return SteadySeconds(); }, options.service);
        events = std::make_unique<RelayEventLog>(*service, options.logSessionEvents);
        if (!options.eventLogPath.empty() && !events->WriteTo(options.eventLogPath))
            Debug::LogWarning("relay: cannot open the event log " + options.eventLogPath + "; its lines go to this log");
    }
    ~Impl() override {
        if (host) enet_host_destroy(host);
        for (auto& [id, link] : links) {
            detail::QueueMeter::Release(link.meter);
            detail::QueueMeter::Release(link.caused);
        }
        for (auto& [address, meter] : addressQueues) detail::QueueMeter::Release(meter);
        detail::QueueMeter::Release(queued);
    }

    static relay::ClientId IdOf(ENetPeer* peer) {
        return static_cast<relay::ClientId>(reinterpret_cast<std::uintptr_t>(peer->data));
    }

    // IServiceOutput
    void Send(relay::ClientId client, std::vector<std::uint8_t> message) override {
        auto it = links.find(client);
        if (it == links.end() || it->second.closing || !it->second.peer) return;
        events->Sent(client, message);
        // The sender's link is looked up once per message it sent, not once per receiver.
        Link* from = sender && sender != client ? senderLink : nullptr;
        const relay::ClientId payer = from ? sender : client;
        Link& pays = from ? *from : it->second;
        if (!Queue(client, it->second, payer, pays, message.size())) return;
        stats.bytesSent += message.size();
        ++stats.messagesSent;
        if (!detail::SendMessage(it->second.peer, message, payer == client ? it->second.meter : pays.caused)) {
            Debug::LogWarning(Format("relay: a message of {0} bytes could not be sent to client {1}", message.size(), client));
        }
    }
    // Whether `bytes` more may wait for link `client`, charged to link `payer` (the client itself,
    // or the sender whose message this is). A link's own queue past its most closes it; an
    // address's or the host's past theirs closes the link there that answers for the most.
    bool Queue(relay::ClientId client, Link& link, relay::ClientId payer, Link& pays, size_t bytes) {
        if (payer == client && link.meter->bytes + bytes > options.maxQueuedBytesPerLink) {
            DropQueue(client, link, "the link");
            return false;
        }
        if (pays.meter->parent->bytes + bytes > options.maxQueuedBytesPerAddress) {
            relay::ClientId most = MostCharged(payer, pays.host);
            DropQueue(most, links.at(most), "its address");
            if (most == client) return false;
        }
        if (queued->bytes + bytes <= options.maxQueuedBytes) return true;
        relay::ClientId most = MostCharged(payer, std::nullopt);
        DropQueue(most, links.at(most), "the relay");
        return most != client;
    }
    // The open link (of `address`, or of any) that answers for the most queued bytes; `first`
    // when none answers for more.
    relay::ClientId MostCharged(relay::ClientId first, std::optional<std::uint32_t> address) {
        relay::ClientId most = first;
        size_t charge = links.at(first).Charge();
        for (auto& [id, l] : links)
            if (!l.closing && (!address || l.host == *address) && l.Charge() > charge) {
                most = id;
                charge = l.Charge();
            }
        return most;
    }
    // Closes a link that does not take what it is sent, dropping what waits for it.
    void DropQueue(relay::ClientId client, Link& link, const char* whose) {
        ++stats.linksOverQueue;
        refusals.Warn("queue", Format("relay: closed client {0}: it answers for {1} queued bytes, past the most {2} may have queued",
                                      client, link.Charge(), whose));
        link.closing = true;
        enet_peer_disconnect(link.peer, detail::kGoodbye);
    }

    void Close(relay::ClientId client) override {
        auto it = links.find(client);
        if (it == links.end() || it->second.closing) return;
        it->second.closing = true;
        enet_peer_disconnect_later(it->second.peer, detail::kGoodbye);
    }

    void Handle(ENetEvent& ev) {
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            handshakes.erase(ev.peer);
            if (!addresses.AdmitLink(ev.peer->address.host)) {
                ++stats.linksRefused;
                refusals.Warn("links per address", Format("relay: refused a link from {0}: the address holds its {1} links",
                                                          PartialAddress(AddressText(ev.peer->address)),
                                                          options.addresses.maxLinksPerAddress));
                enet_peer_disconnect_now(ev.peer, detail::kGoodbye);
                break;
            }
            MakeRoom();
            relay::ClientId id = nextClient++;
            ev.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
            // Silence ends a link (CheckHeard); unacknowledged messages only much later.
            enet_peer_timeout(ev.peer, 0, Millis(detail::UnacknowledgedTimeout(options.peerTimeout)),
                              Millis(detail::UnacknowledgedTimeout(options.peerTimeout)));
            Link link;
            link.peer = ev.peer;
            link.address = AddressText(ev.peer->address);
            link.idleSince = SteadySeconds();
            link.host = ev.peer->address.host;
            link.connectedMs = enet_time_get();
            auto& addressQueue = addressQueues[link.host];
            if (!addressQueue) addressQueue = detail::QueueMeter::Make(queued);
            link.meter = detail::QueueMeter::Make(addressQueue);
            link.caused = detail::QueueMeter::Make(addressQueue);
            links[id] = link;
            ++stats.linksAccepted;
            events->LinkAccepted(id, options.partialAddresses ? PartialAddress(link.address) : link.address);
            if (ev.data != wire::kProtocolVersion)
                events->Line(Format("client {0} speaks protocol {1}; this relay speaks {2}", id, ev.data, wire::kProtocolVersion));
            service->OnConnect(id, link.host);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            relay::ClientId id = IdOf(ev.peer);
            auto it = links.find(id);
            if (id != 0 && it != links.end() && !it->second.closing) {
                std::span<const std::uint8_t> message(ev.packet->data, ev.packet->dataLength);
                stats.bytesReceived += message.size();
                ++stats.messagesReceived;
                if (it->second.caused->bytes >= options.maxQueuedBytesPerSender) {
                    // Its receivers have not taken what it sent them yet: the sender waits, they
                    // are not closed for it.
                    ++stats.messagesOverBacklog;
                    refusals.Warn("backlog", Format("relay: refused a message of client {0}: {1} bytes it sent wait for its receivers",
                                                    id, it->second.caused->bytes));
                } else {
                    Deliver(id, it->second, message);
                }
            }
            enet_packet_destroy(ev.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            relay::ClientId id = IdOf(ev.peer);
            ev.peer->data = nullptr;
            auto it = links.find(id);
            if (id == 0 || it == links.end()) break;
            it->second.peer = nullptr; // ENet has reset it
            Lose(id, !it->second.closing && ev.data != detail::kGoodbye);
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
        }
    }

    // A link has gone (or is made to go): the service and the log learn of it, and its slot
    // is reset when ENet has not done so.
    void Lose(relay::ClientId id, bool timedOut, bool goodbye = false) {
        auto it = links.find(id);
        if (it == links.end()) return;
        if (timedOut) ++stats.linksTimedOut;
        addresses.LinkGone(it->second.host);
        events->Begin(id, {});
        Guarded(id, [&] { service->OnDisconnect(id); });
        events->End(timedOut ? "timed out of" : "disconnected from");
        events->LinkLost(id, timedOut);
        Link link = it->second;
        links.erase(it);
        if (link.peer) {
            link.peer->data = nullptr;
            if (goodbye)
                enet_peer_disconnect_now(link.peer, detail::kGoodbye);
            else
                enet_peer_reset(link.peer);
        }
        detail::QueueMeter::Release(link.meter);
        detail::QueueMeter::Release(link.caused);
        if (addresses.Links(link.host) == 0) {
            auto q = addressQueues.find(link.host);
            if (q != addressQueues.end()) {
                detail::QueueMeter::Release(q->second);
                addressQueues.erase(q);
            }
        }
    }

    // ENet notices a silent peer only when a resend falls due, and resends back off, so it
    // would take seconds past the time-out: links are checked against when they were last heard.
    void CheckHeard(double now) {
        if (now - lastHeardCheck < 0.1) return;
        lastHeardCheck = now;
        const enet_uint32 t = enet_time_get();
        std::vector<relay::ClientId> silent;
        for (auto& [id, link] : links) {
            if (!link.peer) continue;
            const enet_uint32 last = meter.LastHeard(host, link.peer, link.connectedMs);
            if (ENET_TIME_DIFFERENCE(t, last) > Millis(options.peerTimeout)) silent.push_back(id);
        }
        for (relay::ClientId id : silent) {
            bool closing = links.at(id).closing;
            Lose(id, !closing);
        }
    }

    // Links in no session may hold the slots but a reserve; a newcomer past that takes the
    // slot of the one in none for longest, unless that one only just came (a crowd joining
    // at once is in no session for a moment).
    bool MakeRoom() {
        const auto slots = static_cast<double>(host->peerCount);
        const auto most = static_cast<size_t>(std::max(1.0, slots - slots * std::clamp(options.reservedForSessions, 0.0, 0.9)));
        size_t outside = 0;
        relay::ClientId oldest = 0;
        double since = 0;
        for (auto& [id, link] : links) {
            if (link.closing || service->PlayerOf(id).IsRealPlayer()) continue;
            ++outside;
            if (!oldest || link.idleSince < since) {
                oldest = id;
                since = link.idleSince;
            }
        }
        if (outside < most || !oldest || SteadySeconds() - since < options.addresses.handshakeTimeout) return MakeShare();
        ++stats.linksMadeRoom;
        refusals.Warn("room", Format("relay: closed client {0}, in no session for {1:F1} s, to make room for a newcomer", oldest,
                                     SteadySeconds() - since));
        Lose(oldest, false, true);
        return true;
    }

    // Slots all but taken: the address holding the most links gives one up when it holds more
    // than its share (the slots over the addresses holding links and a newcomer's), so a crowd
    // of addresses cannot lock newcomers out. Its link in the smallest session goes, the
    // earliest first: a session of several players is the last to lose one.
    bool MakeShare() {
        if (links.size() + handshakes.size() + 2 < host->peerCount) return false;
        std::unordered_map<std::uint32_t, size_t> perAddress;
        for (auto& [id, link] : links)
            if (!link.closing) ++perAddress[link.host];
        if (perAddress.empty()) return false;
        auto top = std::max_element(perAddress.begin(), perAddress.end(), [](auto& a, auto& b) { return a.second < b.second; });
        if (top->second <= host->peerCount / (perAddress.size() + 1)) return false;
        relay::ClientId victim = 0;
        std::pair<int, enet_uint32> rank{};
        for (auto& [id, link] : links) {
            if (link.closing || link.host != top->first) continue;
            const std::pair<int, enet_uint32> r{service->PlayersWith(id), link.connectedMs};
            if (!victim || r < rank) {
                victim = id;
                rank = r;
            }
        }
        ++stats.linksMadeRoom;
        refusals.Warn("share", Format("relay: closed client {0} to make room for a newcomer: its address holds {1} of {2} links",
                                      victim, top->second, host->peerCount));
        Lose(victim, false, true);
        return true;
    }

    void Deliver(relay::ClientId id, Link& link, std::span<const std::uint8_t> message) {
        sender = id;
        senderLink = &link;
        struct Done {
            relay::ClientId& sender;
            Link*& senderLink;
            ~Done() {
                sender = 0;
                senderLink = nullptr;
            }
        } done{sender, senderLink};
        if (!RelayEventLog::Watches(message)) {
            Guarded(id, [&] { service->OnMessage(id, message); });
            return;
        }
        events->Begin(id, message);
        Guarded(id, [&] { service->OnMessage(id, message); });
        events->End("left");
    }

    // The service refuses what it cannot read; anything else that escapes it must not end
    // the relay either.
    template <class F>
    void Guarded(relay::ClientId id, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            Debug::LogError(Format("relay: dropped a message of client {0}: {1}", id, e.what()));
        }
    }

    void CheckIdle() {
        double now = SteadySeconds();
        CheckHeard(now);
        if (now - lastIdleCheck < 0.5) return;
        lastIdleCheck = now;
        std::vector<relay::ClientId> idle;
        for (auto& [id, link] : links) {
            if (link.closing) continue;
            if (service->PlayerOf(id).IsRealPlayer())
                link.idleSince = now;
            else if (now - link.idleSince > options.idleTimeout)
                idle.push_back(id);
        }
        for (relay::ClientId id : idle) {
            events->Line(Format("client {0} closed: in no session for {1} s", id, options.idleTimeout));
            Close(id);
        }
        // Slots full of links in no session leave no room for a newcomer's connect at all.
        while (MakeRoom()) {
        }
        CheckHandshakes(now);
    }

    // Connects that never finish their handshake would hold their slots for ENet's whole
    // time-out; each address may keep a few, for a few seconds.
    void CheckHandshakes(double now) {
        std::unordered_map<std::uint32_t, int> open;
        for (ENetPeer* peer = host->peers; peer < host->peers + host->peerCount; ++peer) {
            const bool halfOpen = peer->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                                  peer->state == ENET_PEER_STATE_CONNECTION_PENDING ||
                                  peer->state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
            if (!halfOpen) {
                if (!handshakes.empty()) handshakes.erase(peer);
                continue;
            }
            double since = handshakes.emplace(peer, now).first->second;
            int& count = open[peer->address.host];
            if (now - since > options.addresses.handshakeTimeout || count >= options.addresses.maxHalfOpenPerAddress) {
                handshakes.erase(peer);
                enet_peer_reset(peer);
                ++stats.handshakesTimedOut;
                continue;
            }
            ++count;
        }
        addresses.ClearHalfOpen();
        for (auto& [address, count] : open) addresses.SetHalfOpen(address, count);
        addresses.Sweep();
    }
};

UdpRelayHost::UdpRelayHost(RelayHostOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

UdpRelayHost::~UdpRelayHost() {
    if (impl_->host) Stop(ShutdownReason::ServerShutdown, 0.2);
}

bool UdpRelayHost::Start(std::string& error) {
    auto& m = *impl_;
    if (m.host) {
        error = "the relay is already started";
        return false;
    }
    m.enet = detail::AcquireEnet();
    ENetAddress address{};
    if (m.options.bindAddress.empty() || m.options.bindAddress == "0.0.0.0") {
        address.host = ENET_HOST_ANY;
    } else if (enet_address_set_host_ip(&address, m.options.bindAddress.c_str()) != 0) {
        error = "bad bind address '" + m.options.bindAddress + "' (an IPv4 address is expected)";
        return false;
    }
    address.port = m.options.port;
    size_t peers = std::clamp<size_t>(std::min(m.options.maxPeers, PeersFor(m.options.service)), 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    m.host = enet_host_create(&address, peers, 1, 0, 0);
    if (!m.host) {
        error = Format("cannot bind UDP {0}:{1} (in use, or not an address of this machine)", m.options.bindAddress, m.options.port);
        return false;
    }
    m.host->maximumPacketSize = wire::kMaxMessageBytes;
    detail::SetMtu(m.host);
    detail::InstallLossHook(m.host);
    m.batch = std::make_unique<DatagramBatch>(m.host->socket);
    return true;
}

bool UdpRelayHost::IsRunning() const { return impl_->host != nullptr; }

std::uint16_t UdpRelayHost::Port() const { return impl_->host ? impl_->host->address.port : 0; }

const RelayHostOptions& UdpRelayHost::Options() const { return impl_->options; }

void UdpRelayHost::Service(double waitSeconds) {
    auto& m = *impl_;
    if (!m.host) return;
    detail::DatagramLoss::Scope scope(&m.meter);
    {
        DatagramBatch::Scope batching(*m.batch);
        ServiceBatched(waitSeconds);
    }
    const auto& sent = m.batch->Stats();
    if (sent.dropped + sent.failed > m.sendFailuresSeen) {
        m.refusals.Warn("send", Format("relay: {0} datagrams could not be sent ({1} with a full socket buffer; last error {2})",
                                       sent.dropped + sent.failed - m.sendFailuresSeen, sent.dropped, sent.lastError));
        m.sendFailuresSeen = sent.dropped + sent.failed;
    }
    if (sent.discarded + sent.receiveErrors > m.receiveFailuresSeen) {
        m.refusals.Warn("receive", Format("relay: dropped {0} arriving datagrams ({1} too large, {2} reads in error; last error {3})",
                                          sent.discarded + sent.receiveErrors - m.receiveFailuresSeen, sent.discarded,
                                          sent.receiveErrors, sent.lastReceiveError));
        m.receiveFailuresSeen = sent.discarded + sent.receiveErrors;
    }
    m.lastServiceEnd = SteadySeconds();
}

void UdpRelayHost::ServiceBatched(double waitSeconds) {
    auto& m = *impl_;
    double rest = std::min(waitSeconds, kServiceInterval - (SteadySeconds() - m.lastServiceEnd));
    if (rest > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(rest));
        waitSeconds -= rest;
    }
    ENetEvent ev;
    auto wait = static_cast<enet_uint32>(std::clamp(waitSeconds, 0.0, 1.0) * 1000.0);
    int got = enet_host_service(m.host, &ev, wait);
    for (int n = 0; got > 0 && n < kMaxEventsPerService; ++n) {
        m.Handle(ev);
        got = enet_host_service(m.host, &ev, 0);
    }
    if (got > 0) m.Handle(ev);
    if (got < 0) m.refusals.Warn("service", "relay: servicing the socket reported an error");
    m.CheckIdle();
    m.service->Flush();
    enet_host_flush(m.host);
}

void UdpRelayHost::Stop(ShutdownReason reason, double lingerSeconds) {
    auto& m = *impl_;
    if (!m.host) return;
    for (int guard = 0; guard < 1 << 16; ++guard) {
        auto sessions = m.service->Sessions();
        if (sessions.empty()) break;
        m.events->Line(Format("session '{0}' closed by the relay: {1}", sessions.front().name, EnumName(reason)));
        if (!m.service->CloseSession(sessions.front().name, reason)) break;
    }
    std::vector<relay::ClientId> ids;
    for (auto& [id, link] : m.links) ids.push_back(id);
    for (relay::ClientId id : ids) m.Close(id);
    enet_host_flush(m.host);
    double until = SteadySeconds() + lingerSeconds;
    ENetEvent ev;
    while (!m.links.empty() && SteadySeconds() < until) {
        int got = enet_host_service(m.host, &ev, 10);
        if (got < 0) break;
        if (got > 0) m.Handle(ev);
    }
    for (auto& [id, link] : m.links) {
        m.service->OnDisconnect(id);
        if (link.peer) enet_peer_reset(link.peer);
        detail::QueueMeter::Release(link.meter);
        detail::QueueMeter::Release(link.caused);
    }
    m.links.clear();
    enet_host_destroy(m.host);
    m.host = nullptr;
    m.batch.reset();
}

relay::SessionService& UdpRelayHost::Sessions() { return *impl_->service; }

void UdpRelayHost::SetLossRate(double rate) { impl_->meter.rate = rate; }

RelayStats UdpRelayHost::Stats() const {
    RelayStats s = impl_->stats;
    s.peersConnected = impl_->links.size();
    detail::CopyDatagramCounters(impl_->host, s);
    s.largestDatagramReceived = impl_->meter.largest;
    s.connectsRefused = impl_->meter.connectsRefused;
    s.bytesQueued = impl_->queued->bytes;
    if (impl_->batch) {
        const auto& b = impl_->batch->Stats();
        s.datagramSendCalls = b.sendCalls;
        s.datagramReceiveCalls = b.receiveCalls;
        s.datagramsDropped = b.dropped;
        s.datagramSendErrors = b.failed;
        s.datagramsDiscarded = b.discarded;
        s.datagramReceiveErrors = b.receiveErrors;
    }
    return s;
}

} // namespace engine::net::udp
