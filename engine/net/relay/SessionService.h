#pragma once
// The session service: sessions by name (the room code of a private game) within an
// application version and a region, matchmaking of public sessions, capacity (at most 8
// players), open and visible flags, properties, the master client and its hand-over,
// state authority granted in the order requests arrive, the relay of state, spawns and
// RPCs with the true sender stamped on each, and a cache of every object's latest state
// for late joiners.
//
// It knows nothing of transports: a transport feeds it connects, messages and disconnects
// and delivers what it sends through IServiceOutput. Everything runs on one thread.
// Messages that are malformed, name unknown objects, or write state without authority
// are refused with a log line and change nothing; a flood of such lines is cut to a few a
// second with a count of the rest. Each link has a budget of messages, bytes and join
// attempts a second; what goes over it is dropped, and a link that keeps sending refused
// messages is closed.
//
// What the service holds and sends follows what the peers send, never what they can make it
// do: state is budgeted per session, per origin (the address a transport names for each
// link) and for the whole service; a joiner is sent the session's state only as often as its
// link's join budget allows for that size; a receiver that does not acknowledge its state
// is sent at most a window of it, then a message a second until it does; an authority change
// carries only the words each receiver lacks; and a flush costs what changed since the last
// one, not what the sessions hold.
//
// A receiver's share of a flush follows fairness, not order: the writers' objects take turns,
// so a busy writer cannot keep another's from it, and a large object goes in parts that each
// fit a datagram and are acknowledged on their own. A write that arrives from a player whose
// authority over the object just moved is dropped without counting against its link.
#include "engine/net/PlayerRef.h"
#include "engine/net/relay/LinkBudget.h"
#include "engine/net/SessionInfo.h"
#include "engine/net/ShutdownReason.h"
#include "engine/net/StateInterval.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::net::relay {

using ClientId = std::uint32_t;

class IServiceOutput {
public:
    virtual ~IServiceOutput() = default;
    virtual void Send(ClientId client, std::vector<std::uint8_t> message) = 0;
    // Ends the client's link after the messages already sent.
    virtual void Close(ClientId client) = 0;
};

struct ServiceOptions {
    std::vector<RegionInfo> regions{{"eu", 20}, {"us", 40}, {"asia", 90}};
    // The largest session; creators may ask for fewer.
    int maxPlayers = 8;
    size_t maxObjectsPerSession = 16384;
    // The words of every object of a session together; a ship takes well under 1 MiB.
    size_t maxSessionStateBytes = 16u << 20;
    size_t maxSessions = 4096;
    // The words of every session together, and the share of it the links of one origin may
    // have spawned (origin 0, a link whose transport names none, has no share of its own).
    size_t maxServiceStateBytes = 256u << 20;
    size_t maxStateBytesPerOrigin = 48u << 20;
    // Of the service's state, the part only origins holding less than `reserveOriginBytes`
    // may take (for a link of origin 0, its session), so a few origins that fill the rest
    // leave room for new sessions.
    size_t serviceStateReserveBytes = 32u << 20;
    size_t reserveOriginBytes = 4u << 20;
    // Prefixes of players who left that their lasting objects may keep taken; a player who
    // leaves beyond that takes its objects with it, so joins and leaves cannot use up a
    // session's prefixes.
    size_t maxDepartedPrefixes = 1024;
    // State bytes sent to a receiver after the newest message it acknowledged, at most;
    // beyond it the receiver is sent one state message a second until it acknowledges.
    size_t stateWindowBytes = 64u << 10;
    // State goes to the players every this many ticks of their session (see StateInterval.h;
    // the peers send theirs at that rate).
    int stateIntervalTicks = kStateIntervalTicks;
    // What each link may send (see LinkBudget.h).
    LinkLimits link;
    // Session names (room codes, matchmaking names) are 1 to this many printable ASCII bytes.
    size_t maxSessionNameBytes = 64;
};

struct SessionSummary {
    std::string appVersion;
    std::string region;
    std::string name;
    int players = 0;
    int maxPlayers = 0;
    bool open = true;
    bool visible = true;
    PlayerRef master;
    size_t objects = 0;
};

class SessionService {
public:
    SessionService(IServiceOutput& output, std::function<double()> clock, ServiceOptions options = {});
    ~SessionService();
    SessionService(const SessionService&) = delete;
    SessionService& operator=(const SessionService&) = delete;

    // `origin` names where the link comes from (the transport's address of it), for the
    // state budget each origin has; 0 for none.
    void OnConnect(ClientId client, std::uint64_t origin = 0);
    void OnMessage(ClientId client, std::span<const std::uint8_t> message);
    void OnDisconnect(ClientId client);
    // Sends each session whose tick moved on since its last flush the state its players
    // lack; a transport calls it after handing over what arrived. Sessions with nothing to
    // send cost nothing.
    void Flush();

    // ---- administration (tests, the relay program) ----
    void SetRegions(std::vector<RegionInfo> regions);
    // The next `count` region requests are answered with a failure.
    void FailRegionRequests(int count);
    // Removes a player; its runner shuts down with `reason`.
    bool Kick(const std::string& sessionName, PlayerRef player, ShutdownReason reason);
    // Ends a session for all of its players.
    bool CloseSession(const std::string& sessionName, ShutdownReason reason);
    std::vector<SessionSummary> Sessions() const;
    std::optional<SessionSummary> FindSession(const std::string& sessionName) const;
    PlayerRef PlayerOf(ClientId client) const;
    // The players of the client's session (0 when it is in none).
    int PlayersWith(ClientId client) const;
    std::optional<ClientId> ClientOf(const std::string& sessionName, PlayerRef player) const;
    // The cached words of an object of a session (empty when there is none).
    std::vector<std::uint32_t> CachedState(const std::string& sessionName, std::uint32_t objectId) const;
    PlayerRef StateAuthorityOf(const std::string& sessionName, std::uint32_t objectId) const;
    // The state bytes (object words) the service holds, in all, and of the links of one origin.
    size_t StateBytes() const;
    size_t StateBytesOf(std::uint64_t origin) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine::net::relay
