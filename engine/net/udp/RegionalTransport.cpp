/*
 * Routes each connection of a transport to one relay, picked by the first message sent on it. A
 * request for regions is answered locally from a probe of the table; a join that may not create a
 * session first tries relays found by discovery, then goes by its region code or by the lowest
 * ping; another kind goes to the first table entry. Messages sent before a route exists wait in a
 * queue and are flushed in order once a link opens. Probes run on their own thread, while
 * searching and routing advance inside Receive and IsConnected, so a caller has to keep calling
 * one of them.
 */
#include "engine/net/udp/RegionalTransport.h"

#include "engine/text/AsciiCase.h"
#include "engine/log/Log.h"
#include "engine/net/Protocol.h"
#include "engine/net/ShutdownReason.h"
#include "engine/net/udp/LocalDiscovery.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace engine::net::udp {

namespace {

// Opens a link to every table entry at once, asks each for its regions, and collects answers until
// none is outstanding, the timeout passes or `cancel` turns true. `cancel` may be null. Entries
// that did not answer are simply absent from the result.
RegionProbeResult Probe(const std::vector<RegionEndpoint>& table, const UdpLinkOptions& link, double timeout,
                        const std::atomic<bool>* cancel) {
    // One table entry's question, at the same index as in the table. `done` means nothing more is
    // expected of it; `answered` means its codes and ping may be used.
    struct Ask {
        std::shared_ptr<UdpConnection> connection;
        bool done = false;
        bool answered = false;
        std::vector<std::string> codes;
        int ping = 0;
    };
    UdpLinkOptions options = link;
    // A probe link never waits longer than the probe itself: with a link timeout of 10 and a probe
    // timeout of 3, it gets 3.
    options.timeout = std::min(link.timeout, timeout);
    options.lingerTimeout = 0.05;
    std::vector<Ask> asks(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        asks[i].connection = UdpConnection::Open(table[i].relay, options);
        if (asks[i].connection)
            asks[i].connection->Send(wire::Writer(wire::Msg::RegionsRequest).Take());
        else
            asks[i].done = true;
    }
    double deadline = SteadySeconds() + timeout;
    for (;;) {
        bool pending = false;
        for (auto& ask : asks) {
            if (ask.done) continue;
            std::vector<std::uint8_t> bytes;
            // Messages are drained before the connected check below, so an answer that arrived
            // just before its link ended still counts.
            while (!ask.done && ask.connection->Receive(bytes)) {
                double now = SteadySeconds();
                try {
                    wire::Reader r(bytes);
                    if (r.Type() != wire::Msg::Regions) continue;
                    std::uint16_t n = r.U16();
                    // Codes gather in a local and reach `ask` after the whole message has been
                    // read, so a malformed answer leaves nothing half filled.
                    std::vector<std::string> codes;
                    for (std::uint16_t k = 0; k < n; ++k) {
                        codes.push_back(engine::AsciiLower(r.Str()));
                        // The relay's own number for the region is read past and dropped; the ping
                        // is measured here instead.
                        r.I32();
                    }
                    bool failed = r.Bool();
                    r.End();
                    ask.done = true;
                    if (!failed) {
                        ask.answered = true;
                        ask.codes = std::move(codes);
                        // Counts from the moment the link was established, so the time spent
                        // connecting is not part of the ping. An answer 0.0424 s later gives 42;
                        // without an establishment time the result is 0.
                        double since = ask.connection->EstablishedAt().value_or(now);
                        ask.ping = static_cast<int>(std::lround(std::max(0.0, now - since) * 1000.0));
                    }
                } catch (const wire::MalformedMessage& e) {
                    Debug::LogWarning("RegionalTransport: refused a malformed region answer from " +
                                      ask.connection->Relay().ToString() + ": " + e.what());
                    ask.done = true;
                }
            }
            if (!ask.done && !ask.connection->IsConnected()) ask.done = true;
            pending |= !ask.done;
        }
        // The short sleep below bounds the error of the measured pings to about a millisecond, and
        // also how soon a cancel is noticed.
        if (!pending || SteadySeconds() >= deadline || (cancel && *cancel)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // `regions` and `entries` run in parallel: entries[k] is the table index of the relay that
    // serves regions[k]. They must grow together.
    RegionProbeResult result;
    for (size_t i = 0; i < table.size(); ++i) {
        Ask& ask = asks[i];
        if (ask.connection) ask.connection->Disconnect();
        if (!ask.answered) continue;
        std::vector<std::string> codes;
        if (table[i].code.empty()) {
            // An entry without a code stands for whatever its relay says it serves, so it can add
            // several regions.
            codes = ask.codes;
        } else if (std::find(ask.codes.begin(), ask.codes.end(), engine::AsciiLower(table[i].code)) != ask.codes.end()) {
            codes.push_back(engine::AsciiLower(table[i].code));
        } else {
            Debug::LogWarning("RegionalTransport: the relay at " + table[i].relay.ToString() + " does not serve region '" +
                              table[i].code + "'; it is left out");
        }
        for (auto& code : codes) {
            auto known = std::find_if(result.regions.begin(), result.regions.end(),
                                      [&](const RegionInfo& r) { return r.RegionCode == code; });
            if (known != result.regions.end()) {
                // The same region twice: the nearer relay serves it.
                if (ask.ping < known->RegionPing) {
                    // Suppose entry 0 serves "eu" at 40 ms and entry 1 serves "eu" and "us" at 25
                    // ms. "eu" is first {40, entry 0}, then becomes {25, entry 1}, and "us" is
                    // added with entry 1. On equal pings the earlier entry stays.
                    known->RegionPing = ask.ping;
                    result.entries[static_cast<size_t>(known - result.regions.begin())] = i;
                }
                continue;
            }
            result.regions.push_back(RegionInfo{code, ask.ping});
            result.entries.push_back(i);
        }
    }
    return result;
}

// A probe on a thread of its own, so the pings are measured closely and the runner's frame
// never waits for it.
class ProbeTask {
public:
    ProbeTask(std::vector<RegionEndpoint> table, UdpLinkOptions link, double timeout) {
        // The thread owns its copies of the table and link options, so it shares nothing with the
        // caller but this object's members.
        thread_ = std::thread([this, table = std::move(table), link, timeout] {
            RegionProbeResult r = Probe(table, link, timeout, &cancel_);
            // The lock is taken only to publish the result, so TryTake never waits for the probe's
            // network work.
            std::lock_guard lock(mutex_);
            result_ = std::move(r);
            done_ = true;
        });
    }
    ~ProbeTask() {
        // The flag must be set before the join: Probe checks it on each round, which keeps the
        // wait in this destructor short.
        cancel_ = true;
        thread_.join();
    }
    ProbeTask(const ProbeTask&) = delete;
    ProbeTask& operator=(const ProbeTask&) = delete;

    std::optional<RegionProbeResult> TryTake() {
        std::lock_guard lock(mutex_);
        if (!done_) return std::nullopt;
        return result_;
    }

private:
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    bool done_ = false;
    RegionProbeResult result_;
    std::thread thread_;
};

} // namespace

RegionProbeResult ProbeRegions(const std::vector<RegionEndpoint>& table, const UdpLinkOptions& link, double timeout) {
    return Probe(table, link, timeout, nullptr);
}

// State common to the connections of one transport. Each connection holds it by shared pointer, so
// it outlives the transport if need be. It has no lock; the probe thread works on copies.
struct RegionalTransport::Shared {
    std::vector<RegionEndpoint> table;
    UdpLinkOptions link;
    double probeTimeout = 3.0;
    std::uint32_t connections = 0;
    // The latest probe of any connection; a later join without a region reuses it when it found at
    // least one region, and then needs no probe of its own.
    std::optional<RegionProbeResult> lastProbe;
    std::vector<UdpEndpoint> discoveryTargets;
    double discoveryWindow = 1.0;
};

namespace {

class RoutedConnection final : public INetConnection {
public:
    explicit RoutedConnection(std::shared_ptr<RegionalTransport::Shared> shared) : shared_(std::move(shared)) {
        link_ = shared_->link;
        // Each connection shifts the seed by its number (0, 1, 2, ...), so their injected losses
        // differ.
        link_.lossSeed += shared_->connections++;
    }
    ~RoutedConnection() override { Disconnect(); }

    bool IsConnected() const override {
        // Asking for the state also advances a search or probe, so a caller that only watches this
        // still sees it finish. During a search the connection counts as open even if a
        // candidate's link has just ended.
        auto* self = const_cast<RoutedConnection*>(this);
        self->Poll();
        if (searching_) return !closed_;
        if (inner_) return inner_->IsConnected();
        return !closed_;
    }

    void Send(std::vector<std::uint8_t> message) override {
        if (closed_ || message.empty()) return;
        stats_.bytesSent += message.size();
        ++stats_.messagesSent;
        // Checked before `inner_`, because during a search that link is just a candidate, and a
        // later message must not reach a relay that may yet refuse the join.
        if (searching_) {
            pending_.push_back(std::move(message));
            return;
        }
        if (inner_) {
            inner_->Send(std::move(message));
            return;
        }
        if (!decided_) {
            decided_ = true;
            Decide(std::move(message));
            return;
        }
        // A probe is still choosing the relay; Route sends these once it has.
        pending_.push_back(std::move(message));
    }

    void Flush() override {
        if (inner_ && !searching_) inner_->Flush();
    }

    bool Receive(std::vector<std::uint8_t>& message) override {
        Poll();
        // The inbox goes first: it holds answers made here and the reply Search already took from
        // the link, which came before anything still waiting in it.
        if (!inbox_.empty()) {
            message = std::move(inbox_.front());
            inbox_.pop_front();
            stats_.bytesReceived += message.size();
            ++stats_.messagesReceived;
            return true;
        }
        if (!inner_ || searching_ || !inner_->Receive(message)) return false;
        stats_.bytesReceived += message.size();
        ++stats_.messagesReceived;
        return true;
    }

    void Disconnect() override {
        // Dropping the probe cancels it and waits for its thread. Unread and unsent messages are
        // discarded below. Calling this again is harmless, as the destructor does.
        probe_.reset();
        discovery_.reset();
        searching_ = false;
        if (inner_) inner_->Disconnect();
        closed_ = true;
        pending_.clear();
        inbox_.clear();
    }

    TransportStats Stats() const override { return stats_; }

private:
    enum class Purpose { None, Answer, Join };

    void Decide(std::vector<std::uint8_t> first) {
        const auto& table = shared_->table;
        if (table.empty()) {
            closed_ = true;
            return;
        }
        // Reading the first byte relies on Send having turned away empty messages.
        wire::Msg type = static_cast<wire::Msg>(first[0]);
        if (type == wire::Msg::RegionsRequest) {
            StartProbe(Purpose::Answer);
            return;
        }
        if (type != wire::Msg::Join) {
            pending_.push_back(std::move(first));
            return Route(0);
        }
        std::string region;
        bool mayCreate = true;
        try {
            // The fields are read in message order just to reach the second string, the region,
            // and the flag at the end. If reading fails, `mayCreate` stays true, so the join skips
            // discovery and is still routed, by its region if that was already read.
            wire::Reader r(first);
            r.U16();
            r.Str();
            region = engine::AsciiLower(r.Str());
            r.Str();
            r.U8();
            mayCreate = r.Bool();
        } catch (const wire::MalformedMessage&) {
        }
        if (!mayCreate && !shared_->discoveryTargets.empty()) {
            // A join of a session someone already hosts: it may be in a game nearby.
            join_ = first;
            region_ = region;
            searching_ = true;
            discovery_ = std::make_unique<DiscoveryQuery>(shared_->discoveryTargets, shared_->discoveryWindow);
            return;
        }
        RouteJoin(std::move(first), region);
    }

    // With a region, an entry of that code wins, then one without a code, else the join is
    // refused. With entries "eu" and "", a join for "us" goes to the second. Without a region, a
    // sole entry is used directly, and otherwise the lowest ping decides.
    void RouteJoin(std::vector<std::uint8_t> first, const std::string& region) {
        const auto& table = shared_->table;
        // Messages sent during a search are already queued, and the join has to go out ahead of
        // them.
        pending_.push_front(std::move(first));
        if (!region.empty()) {
            for (size_t i = 0; i < table.size(); ++i)
                if (engine::AsciiLower(table[i].code) == region) return Route(i);
            for (size_t i = 0; i < table.size(); ++i)
                if (table[i].code.empty()) return Route(i);
            // No relay is contacted: the refusal is put in the inbox, so the caller reads it like
            // one sent by a relay.
            pending_.clear();
            wire::Writer w(wire::Msg::JoinRefused);
            w.I32(static_cast<std::int32_t>(ShutdownReason::InvalidRegion));
            w.Str("no relay serves region '" + region.substr(0, 64) + "'");
            inbox_.push_back(w.Take());
            return;
        }
        if (table.size() == 1) return Route(0);
        if (shared_->lastProbe && !shared_->lastProbe->regions.empty()) return RouteToBest(*shared_->lastProbe);
        StartProbe(Purpose::Join);
    }

    void StartProbe(Purpose purpose) {
        purpose_ = purpose;
        probe_ = std::make_unique<ProbeTask>(shared_->table, link_, shared_->probeTimeout);
    }

    // Tries the relays discovery finds, one at a time, until one does not answer GameNotFound;
    // when none is left and the query is over, the join goes the table's way.
    void Search() {
        for (auto& relay : discovery_->Poll()) {
            // Relays in the table are not candidates here; they get their turn through RouteJoin
            // if the search fails.
            bool inTable = std::any_of(shared_->table.begin(), shared_->table.end(),
                                       [&](const RegionEndpoint& e) { return e.relay == relay; });
            if (!inTable) candidates_.push_back(relay);
        }
        if (inner_) {
            std::vector<std::uint8_t> answer;
            if (inner_->Receive(answer)) {
                // After this refusal the code falls through, so the next candidate is tried in the
                // same call.
                if (IsGameNotFound(answer)) {
                    inner_->Disconnect();
                    inner_.reset();
                } else {
                    // This relay becomes the route. It already has the join, so only the messages
                    // queued since then are sent.
                    searching_ = false;
                    discovery_.reset();
                    inbox_.push_back(std::move(answer));
                    while (!pending_.empty()) {
                        inner_->Send(std::move(pending_.front()));
                        pending_.pop_front();
                    }
                    return;
                }
            } else if (!inner_->IsConnected()) {
                // The link ended without an answer, which counts as a miss.
                inner_.reset();
            } else {
                return;
            }
        }
        if (!candidates_.empty()) {
            inner_ = UdpConnection::Open(candidates_.front(), link_);
            candidates_.pop_front();
            // Sends a copy, since `join_` is needed again for the next candidate or for the table.
            if (inner_) inner_->Send(join_);
            return;
        }
        if (!discovery_->Done()) return;
        searching_ = false;
        discovery_.reset();
        RouteJoin(std::move(join_), region_);
    }

    static bool IsGameNotFound(const std::vector<std::uint8_t>& message) {
        try {
            wire::Reader r(message);
            return r.Type() == wire::Msg::JoinRefused && r.I32() == static_cast<std::int32_t>(ShutdownReason::GameNotFound);
        } catch (const wire::MalformedMessage&) {
            // An unreadable answer is not taken for GameNotFound, so it ends the search and is
            // passed on to the caller.
            return false;
        }
    }

    // Advances whatever is under way without blocking. Search may end by starting a probe, which
    // is why it runs first.
    void Poll() {
        if (searching_) Search();
        if (!probe_) return;
        auto result = probe_->TryTake();
        if (!result) return;
        probe_.reset();
        shared_->lastProbe = *result;
        if (purpose_ == Purpose::Answer) {
            // Same layout as Probe reads: count, then code and ping for each region, then the
            // failed flag. Two regions give 2, "eu", 25, "us", 40, false; none gives 0, true.
            wire::Writer w(wire::Msg::Regions);
            w.U16(static_cast<std::uint16_t>(result->regions.size()));
            for (const auto& r : result->regions) {
                w.Str(r.RegionCode.substr(0, wire::kMaxStringBytes));
                w.I32(r.RegionPing);
            }
            w.Bool(result->regions.empty());
            inbox_.push_back(w.Take());
        } else if (result->regions.empty()) {
            Debug::LogWarning("RegionalTransport: no relay answered; the join cannot be sent");
            closed_ = true;
            pending_.clear();
        } else {
            RouteToBest(*result);
        }
    }

    // Needs at least one region, which both callers check. Pings of 40, 25 and 25 pick index 1, as
    // a tie keeps the earlier one, and entries[1] names the table entry.
    void RouteToBest(const RegionProbeResult& probe) {
        size_t best = 0;
        for (size_t k = 1; k < probe.regions.size(); ++k)
            if (probe.regions[k].RegionPing < probe.regions[best].RegionPing) best = k;
        Route(probe.entries[best]);
    }

    // Opens the link and empties the queue into it, oldest first. If it cannot be opened, the
    // connection closes and the queue is dropped.
    void Route(size_t entry) {
        inner_ = UdpConnection::Open(shared_->table.at(entry).relay, link_);
        if (!inner_) {
            closed_ = true;
            pending_.clear();
            return;
        }
        while (!pending_.empty()) {
            inner_->Send(std::move(pending_.front()));
            pending_.pop_front();
        }
    }

    std::shared_ptr<RegionalTransport::Shared> shared_;
    UdpLinkOptions link_;
    // The chosen relay's link, or during a search the candidate being asked. Null while nothing is
    // open.
    std::shared_ptr<UdpConnection> inner_;
    std::unique_ptr<ProbeTask> probe_;
    std::unique_ptr<DiscoveryQuery> discovery_;
    bool searching_ = false;
    std::vector<std::uint8_t> join_;
    std::string region_;
    std::deque<UdpEndpoint> candidates_;
    Purpose purpose_ = Purpose::None;
    bool decided_ = false;
    bool closed_ = false;
    std::deque<std::vector<std::uint8_t>> pending_;
    std::deque<std::vector<std::uint8_t>> inbox_;
    TransportStats stats_;
};

} // namespace

RegionalTransport::RegionalTransport(std::vector<RegionEndpoint> table, UdpLinkOptions link, double probeTimeout)
    : shared_(std::make_shared<Shared>()) {
    shared_->table = std::move(table);
    shared_->link = link;
    shared_->probeTimeout = probeTimeout;
}

RegionalTransport::~RegionalTransport() = default;

// Opens no link yet; the first Send does the choosing. An empty table gives null, even with
// discovery targets set.
std::shared_ptr<INetConnection> RegionalTransport::Connect() {
    if (shared_->table.empty()) return nullptr;
    return std::make_shared<RoutedConnection>(shared_);
}

const std::vector<RegionEndpoint>& RegionalTransport::Table() const { return shared_->table; }

// Read when a connection sends its first message, so connections already made but still silent are
// affected too. Empty targets switch the search off.
void RegionalTransport::DiscoverJoins(std::vector<UdpEndpoint> targets, double window) {
    shared_->discoveryTargets = std::move(targets);
    shared_->discoveryWindow = window;
}

} // namespace engine::net::udp
