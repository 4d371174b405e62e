/*
 * Simulates the links between peers and a session service inside one process. Each link has a
 * queue per direction whose packets carry a due time, worked out from the link conditions and a
 * seeded generator. There is no background work: sending, receiving and disconnecting run Pump,
 * which hands due peer packets to the service and then flushes it, while the service answers
 * through Send and Close into the downward queues. The flags on a link, shared by both ends,
 * decide what is still accepted and when the link is forgotten. Nothing here locks.
 */
#include "engine/net/relay/InProcessNetwork.h"

#include "engine/net/Protocol.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <random>

namespace engine::net::relay {

namespace {

struct Packet {
    double due = 0;
    // Rises with each packet on the whole network, so Pump can order packets of different links
    // that fall due at the same moment.
    std::uint64_t seq = 0;
    bool close = false;
    std::vector<std::uint8_t> bytes;
};

// Owned jointly by the core's map and the peer's Connection, so the Connection can still read its
// flags and stats after Pump has erased the map entry.
struct Link {
    ClientId id = 0;
    std::deque<Packet> up;   // peer -> service
    std::deque<Packet> down; // service -> peer
    // The latest due time given out per direction. The reliable pair below leaves out jittered
    // state, which may overtake other state but not an earlier reliable message.
    double lastUpDue = 0;
    double lastDownDue = 0;
    double lastUpReliableDue = 0;
    double lastDownReliableDue = 0;
    bool peerClosed = false;    // the peer said goodbye (or its connection went)
    bool serviceClosed = false; // the service's close reached the peer
    bool severed = false;
    bool serviceGone = false;   // the service has seen the peer leave
    TransportStats stats;
};

} // namespace

// The network and each Connection share ownership of this, so a Connection that outlives the
// network can still pump and say goodbye.
struct InProcessNetwork::Core final : IServiceOutput {
    std::function<double()> clock;
    LinkConditions conditions;
    std::mt19937 rng{1};
    std::map<ClientId, std::shared_ptr<Link>> links;
    ClientId nextClient = 1;
    std::uint64_t seq = 0;
    bool accepting = true;
    bool pumping = false;
    TransportStats total;
    std::unique_ptr<SessionService> service;

    explicit Core(ServiceOptions options) {
        auto start = std::chrono::steady_clock::now();
        clock = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        // The service gets a lambda that reads the clock member at each call, so a later SetClock
        // reaches it as well.
        service = std::make_unique<SessionService>(*this, [this] { return clock(); }, std::move(options));
    }

    // A loss costs time here instead of the message: with latency 0.05, retransmitDelay 0.2 and
    // two losses the result is 0.45. The cap of 16 tries ends the loop even at a loss rate of 1.
    double Delay() {
        double d = conditions.latency;
        std::uniform_real_distribution<double> draw(0.0, 1.0);
        for (int tries = 0; tries < 16 && conditions.lossRate > 0 && draw(rng) < conditions.lossRate; ++tries)
            d += conditions.retransmitDelay;
        return d;
    }

    static bool IsState(const std::vector<std::uint8_t>& bytes) {
        return !bytes.empty() &&
               (bytes[0] == static_cast<std::uint8_t>(wire::Msg::State) || bytes[0] == static_cast<std::uint8_t>(wire::Msg::StateRelay));
    }

    // Both ways of queueing keep the queue sorted by due time, which is why Pump and Receive need
    // to look only at its front.
    void Enqueue(Link& l, bool up, std::vector<std::uint8_t> bytes, bool close) {
        std::deque<Packet>& queue = up ? l.up : l.down;
        double& lastDue = up ? l.lastUpDue : l.lastDownDue;
        double& lastReliableDue = up ? l.lastUpReliableDue : l.lastDownReliableDue;
        std::uniform_real_distribution<double> draw(0.0, 1.0);
        // Voice frames are unreliable: a lost one is gone, not sent again.
        if (!bytes.empty() && conditions.lossRate > 0 &&
            (bytes[0] == static_cast<std::uint8_t>(wire::Msg::Voice) || bytes[0] == static_cast<std::uint8_t>(wire::Msg::VoiceRelay)) &&
            draw(rng) < conditions.lossRate)
            return;
        if (IsState(bytes) && (conditions.stateLossRate > 0 || conditions.stateJitter > 0)) {
            // Unreliable: lost for good, or late past the ones sent after it (never past an
            // earlier reliable message).
            if (draw(rng) < conditions.stateLossRate) return;
            // With latency 0.05 and jitter 0.1, a state message sent at 1.00 that draws 0.8 is due
            // at 1.13; one sent at 1.02 that draws 0.1 is due at 1.08 and overtakes it.
            double due = std::max(lastReliableDue, clock() + conditions.latency + conditions.stateJitter * draw(rng));
            lastDue = std::max(lastDue, due);
            Packet packet{due, ++seq, close, std::move(bytes)};
            // Finds the place after packets with an equal due time, so ties keep their sending
            // order.
            auto at = std::upper_bound(queue.begin(), queue.end(), due, [](double d, const Packet& p) { return d < p.due; });
            queue.insert(at, std::move(packet));
            return;
        }
        // Not earlier than anything queued before it, state included, so one retransmission also
        // holds back the messages behind it.
        double due = std::max(lastDue, clock() + Delay());
        lastDue = lastReliableDue = due;
        queue.push_back(Packet{due, ++seq, close, std::move(bytes)});
    }

    // IServiceOutput
    void Send(ClientId client, std::vector<std::uint8_t> message) override {
        auto it = links.find(client);
        if (it == links.end() || it->second->severed || it->second->peerClosed) return;
        Link& l = *it->second;
        total.bytesSent += message.size();
        ++total.messagesSent;
        Enqueue(l, false, std::move(message), false);
    }
    void Close(ClientId client) override {
        auto it = links.find(client);
        if (it == links.end() || it->second->severed) return;
        Link& l = *it->second;
        // The close is queued behind earlier messages, so the peer can still receive those before
        // it sees the link end.
        Enqueue(l, false, {}, true);
        // The service is done with this client: what the peer sends from now on is dropped.
        l.serviceGone = true;
        l.up.clear();
    }

    void Pump() {
        // A nested call returns at once; the running loop rescans every link after each packet and
        // so picks up new work itself.
        if (pumping) return;
        pumping = true;
        for (;;) {
            double now = clock();
            Link* next = nullptr;
            for (auto& [id, link] : links) {
                if (link->up.empty() || link->up.front().due > now) continue;
                if (!next || link->up.front().due < next->up.front().due ||
                    (link->up.front().due == next->up.front().due && link->up.front().seq < next->up.front().seq))
                    next = link.get();
            }
            if (!next) break;
            // Taken out of the queue before the service runs, because the service may answer with
            // Close, which clears this queue.
            Packet p = std::move(next->up.front());
            next->up.pop_front();
            if (p.close) {
                if (!next->serviceGone) {
                    // Set before the call, so the service hears of the departure once even if it
                    // reacts by closing the client.
                    next->serviceGone = true;
                    service->OnDisconnect(next->id);
                }
            } else if (!next->serviceGone) {
                service->OnMessage(next->id, p.bytes);
            }
        }
        service->Flush();
        // Links nobody uses any more.
        for (auto it = links.begin(); it != links.end();) {
            Link& l = *it->second;
            // A goodbye waits for its due time like other packets, so a link whose peer has closed
            // stays until the service has seen it leave.
            bool done = l.serviceGone && (l.peerClosed || l.severed) && l.up.empty();
            it = done ? links.erase(it) : std::next(it);
        }
        pumping = false;
    }

    // Cuts both directions at once: queued packets, even a close, are lost, and the service is
    // told directly instead of through the queue.
    void Sever(Link& l) {
        if (l.severed) return;
        l.severed = true;
        l.up.clear();
        l.down.clear();
        if (!l.serviceGone) {
            l.serviceGone = true;
            service->OnDisconnect(l.id);
        }
    }
};

class InProcessNetwork::Connection final : public INetConnection {
public:
    Connection(std::shared_ptr<Core> core, std::shared_ptr<Link> link) : core_(std::move(core)), link_(std::move(link)) {}
    // Dropping the last reference counts as a goodbye; after an explicit Disconnect this does
    // nothing.
    ~Connection() override { Disconnect(); }

    bool IsConnected() const override { return !link_->peerClosed && !link_->serviceClosed && !link_->severed; }

    void Send(std::vector<std::uint8_t> message) override {
        // Between the service's Close and its arrival here the peer still looks connected, and
        // what it sends is dropped uncounted.
        if (!IsConnected() || link_->serviceGone) return;
        link_->stats.bytesSent += message.size();
        ++link_->stats.messagesSent;
        core_->Enqueue(*link_, true, std::move(message), false);
        core_->Pump();
    }

    bool Receive(std::vector<std::uint8_t>& message) override {
        core_->Pump();
        // Read after pumping, so without latency a reply the service has just queued can be
        // returned by this same call.
        double now = core_->clock();
        while (!link_->peerClosed && !link_->severed && !link_->down.empty() && link_->down.front().due <= now) {
            Packet p = std::move(link_->down.front());
            link_->down.pop_front();
            if (p.close) {
                link_->serviceClosed = true;
                link_->down.clear();
                return false;
            }
            link_->stats.bytesReceived += p.bytes.size();
            ++link_->stats.messagesReceived;
            core_->total.bytesReceived += p.bytes.size();
            ++core_->total.messagesReceived;
            message = std::move(p.bytes);
            return true;
        }
        return false;
    }

    void Disconnect() override {
        if (link_->peerClosed || link_->severed) return;
        // The goodbye goes behind messages already sent, so those still reach the service first.
        if (!link_->serviceGone) core_->Enqueue(*link_, true, {}, true);
        link_->peerClosed = true;
        link_->down.clear();
        core_->Pump();
    }

    TransportStats Stats() const override { return link_->stats; }

    const std::shared_ptr<Link>& link() const { return link_; }

private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<Link> link_;
};

InProcessNetwork::InProcessNetwork(ServiceOptions options) : core_(std::make_shared<Core>(std::move(options))) {}

InProcessNetwork::~InProcessNetwork() = default;

std::shared_ptr<INetConnection> InProcessNetwork::Connect() {
    if (!core_->accepting) return nullptr;
    auto link = std::make_shared<Link>();
    link->id = core_->nextClient++;
    // Registered before OnConnect, so that anything the service sends from there finds the link.
    core_->links[link->id] = link;
    core_->service->OnConnect(link->id);
    return std::make_shared<Connection>(core_, link);
}

// Packets already queued keep due times of the old clock, so a clock with another origin belongs
// before any traffic.
void InProcessNetwork::SetClock(std::function<double()> clock) { core_->clock = std::move(clock); }
double InProcessNetwork::Now() const { return core_->clock(); }

void InProcessNetwork::SetConditions(LinkConditions conditions) {
    core_->conditions = conditions;
    // Reseeding makes the same traffic under the same clock draw the same losses and jitter again.
    core_->rng.seed(conditions.seed);
}

const LinkConditions& InProcessNetwork::Conditions() const { return core_->conditions; }

void InProcessNetwork::SetAcceptingConnections(bool accepting) { core_->accepting = accepting; }

SessionService& InProcessNetwork::Service() { return *core_->service; }

void InProcessNetwork::Pump() { core_->Pump(); }

void InProcessNetwork::Sever(const std::shared_ptr<INetConnection>& connection) {
    // A null connection or one of another transport gives null here and is ignored.
    auto* c = dynamic_cast<Connection*>(connection.get());
    if (c) core_->Sever(*c->link());
}

void InProcessNetwork::Sever(ClientId client) {
    auto it = core_->links.find(client);
    // The link stays in the map until a later Pump erases it.
    if (it != core_->links.end()) core_->Sever(*it->second);
}

ClientId InProcessNetwork::ClientIdOf(const std::shared_ptr<INetConnection>& connection) const {
    auto* c = dynamic_cast<Connection*>(connection.get());
    // Ids start at 1, so 0 can mean that the connection is not from this kind of network.
    return c ? c->link()->id : 0;
}

// Covers the downward direction only: what the service sent and what peers received. Upward
// traffic is counted in each connection's Stats.
TransportStats InProcessNetwork::TotalStats() const { return core_->total; }

} // namespace engine::net::relay
