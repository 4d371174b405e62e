#pragma once
// The environment change a task component applies to a room and later undoes. The undo sends
// the opposite change with the same units and the same player, so it restores the sum and
// takes back the blame the change recorded; callers that blame nobody pass None.
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/net/PlayerRef.h"
#include "game/core/RoomSO.h"

#include <cstdint>

namespace Orvane::Map {

class RoomEnvironmentProcessor;

struct EnvironmentSideEffect {
    enum class SideEffectType : std::int32_t {
        None = 0,
        TemperatureLower = 1,
        TemperatureRaise = 2,
        OxygenLower = 3,
        OxygenRaise = 4,
        DoorsClosed = 5,
        VentsActive = 6,
    };

    engine::Ref<RoomSO> AssociatedRoom;
    SideEffectType sideEffectType = SideEffectType::None;
    std::int16_t units = 10;
    // The room's volume, looked up on first use and kept.
    engine::Ref<RoomEnvironmentProcessor> room;

    void Activate(engine::net::PlayerRef playerToBlame);
    void Deactivate(engine::net::PlayerRef playerWithBlame);
    void Reflect(engine::FieldVisitor& v);

private:
    // Null while the room has no volume (yet).
    RoomEnvironmentProcessor* resolve();
    void send(bool isUndo, engine::net::PlayerRef player);
};

} // namespace Orvane::Map
