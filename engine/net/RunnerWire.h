#pragma once
// The runner's state that holds wire records. Private to the runner's own sources, so
// the protocol is not part of NetworkRunner.h.
#include "engine/log/LogLimiter.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Protocol.h"
#include "engine/net/StateAcks.h"
#include "engine/net/StateInterval.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::net {

// A join whose objects are still arriving in pieces.
struct NetworkRunner::PendingJoin {
    PlayerRef local;
    std::uint32_t prefix = 0;
    std::int32_t tick = 0;
    std::uint16_t rate = 60;
    wire::SessionData session;
    PlayerRef master;
    std::vector<PlayerRef> players;
    bool sceneKnown = false;
    std::uint32_t objectCount = 0;
    std::vector<wire::ObjectRecord> records;
    std::vector<std::pair<PlayerRef, NetworkId>> playerObjects;
};

struct NetworkRunner::WireState {
    // Scene objects the service announced before this peer's scene had them, by raw id.
    std::map<std::uint32_t, wire::ObjectRecord> pendingScene;

    std::optional<PendingJoin> join;

    // An object this peer holds the state authority of, as the service is sent it.
    struct Outgoing {
        std::vector<std::uint32_t> image;  // as last sent
        std::vector<std::uint32_t> stamps; // per word: the flush that last changed it
        std::uint32_t lastStamp = 0;
        std::uint32_t acked = 0; // the service holds every word as of this flush
    };
    std::unordered_map<std::uint32_t, Outgoing> outgoing;
    StateAcks acks;
    std::uint32_t stamp = 1; // the flush under way
    // State goes out once per interval of ticks (with what changed on the ticks between), on
    // the last tick of each of the service's intervals, so that it reaches the service before
    // the service forwards that interval's state. The period of the last flush.
    static int StatePeriod(int tick) { return (tick + 1) / kStateIntervalTicks; } // ticks count up from 0
    int flushedPeriod = -1;

    // What other peers send that this one refuses is logged a few lines a second of each kind,
    // so one player cannot fill everyone's log.
    LogLimiter refusals{[] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }};
};

} // namespace engine::net
