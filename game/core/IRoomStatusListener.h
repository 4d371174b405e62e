#pragma once
// Anything a room reports its deviation from normal to (an ape's vitals, a fire). `units` is
// the positive size of the deviation; the room itself only calls the forms with the players
// who caused it.
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/PlayerRef.h"

#include <cstdint>

namespace Orvane::Map {

// The players a room blames for a deviation.
using RoomBlameList = engine::net::NetworkLinkedList<engine::net::PlayerRef, 4>;

class IRoomStatusListener {
public:
    virtual ~IRoomStatusListener() = default;

    virtual void NotifyLowO2Environment(std::int16_t units, const RoomBlameList& playersToBlame) = 0;
    virtual void NotifyLowO2Environment(std::int16_t units) = 0;
    virtual void NotifyHighO2Environment(std::int16_t units, const RoomBlameList& playersToBlame) = 0;
    virtual void NotifyHighO2Environment(std::int16_t units) = 0;
    virtual void NotifyLowTemperatureEnvironment(std::int16_t units, const RoomBlameList& playersToBlame) = 0;
    virtual void NotifyLowTemperatureEnvironment(std::int16_t units) = 0;
    virtual void NotifyHighTemperatureEnvironment(std::int16_t units, const RoomBlameList& playersToBlame) = 0;
    virtual void NotifyHighTemperatureEnvironment(std::int16_t units) = 0;
};

} // namespace Orvane::Map
