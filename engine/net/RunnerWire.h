#pragma once
// The runner's state that holds wire records. Private to the runner's own sources, so
// the protocol is not part of NetworkRunner.h.
#include "engine/net/NetworkRunner.h"
#include "engine/net/Protocol.h"

#include <cstdint>
#include <map>

namespace engine::net {

struct NetworkRunner::WireState {
    // Scene objects the service announced before this peer's scene had them, by raw id.
    std::map<std::uint32_t, wire::ObjectRecord> pendingScene;
};

} // namespace engine::net
