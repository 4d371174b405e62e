/*
 * Stateless helpers for hazard stations: a seed made from tick and running time, a room lookup
 * kept in the caller's own reference, and a test of whether this peer may change a room for a
 * station.
 */
#include "game/stations/hazards/HazardHelpers.h"

#include "engine/core/Time.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/ship/EnvironmentManager.h"
#include "game/ship/RoomEnvironmentProcessor.h"

#include <cmath>

namespace Orvane::Stations::Hazards {

std::int32_t TickSeed(const engine::net::NetworkRunner* runner) {
    const double product =
        static_cast<double>(static_cast<float>(runner ? runner->Tick() : 0) * engine::Time::realtimeSinceStartup());
    if (!std::isfinite(product)) return 0;
    // Reducing modulo 2^32 first keeps the casts in range; a product of 3000000000 then wraps to
    // -1294967296.
    const auto wide = static_cast<std::int64_t>(std::fmod(std::trunc(product), 4294967296.0));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

Map::RoomEnvironmentProcessor* CachedRoom(engine::Ref<Map::RoomEnvironmentProcessor>& cache, const Map::RoomSO* roomSo) {
    // A failed lookup leaves the cache unset, so the next call tries again.
    if (!cache.IsSet())
        if (auto* manager = Orvane::Interactable::EnvironmentManager::Instance())
            if (Map::RoomEnvironmentProcessor* found = manager->RoomForRoom(roomSo)) cache = found;
    return cache.Get();
}

bool MayChangeRoom(const engine::net::NetworkBehaviour& station, const Map::RoomEnvironmentProcessor* room) {
    const engine::net::NetworkObject* object = station.Object();
    if (!object) return false;
    if (station.HasStateAuthority()) return true;
    // A real player holding the station acts from their own peer; with no such holder, the room's
    // authority steps in.
    if (object->StateAuthority().IsRealPlayer()) return false;
    return room && room->HasStateAuthority();
}

} // namespace Orvane::Stations::Hazards
