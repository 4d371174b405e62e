#pragma once
// What the hazards share: the seed a deciding peer draws from, and their room.
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"

#include <cstdint>

namespace engine::net {
class NetworkRunner;
}
namespace Orvane::Map {
class RoomEnvironmentProcessor;
class RoomSO;
} // namespace Orvane::Map

namespace Orvane::Stations::Hazards {

// Whole part of (real seconds since start-up x current tick), wrapped to 32 bits.
std::int32_t TickSeed(const engine::net::NetworkRunner* runner);
// The volume of `roomSo`, looked up once found and kept in `cache`.
Map::RoomEnvironmentProcessor* CachedRoom(engine::Ref<Map::RoomEnvironmentProcessor>& cache, const Map::RoomSO* roomSo);
// Only the station's state authority changes its room, or the room's own when the station has
// no player holding it, so a change is made once.
bool MayChangeRoom(const engine::net::NetworkBehaviour& station, const Map::RoomEnvironmentProcessor* room);

} // namespace Orvane::Stations::Hazards
