#pragma once
// Switches scene objects by whether one ship room is open in this mission: a closed room
// keeps its doors, props or blockers in the closed look, an open room its open look. Runs on
// every peer from the crew's replicated research, so all players see the same ship; objects
// are set once the managers exist and again whenever the count of open rooms changes.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

namespace Orvane::Map {
class RoomSO;
}

namespace Orvane::Ship {

class RoomLockedConditionalObject : public engine::Behaviour {
    ENGINE_COMPONENT(RoomLockedConditionalObject)
public:
    engine::Ref<Map::RoomSO> room;
    // Active while the room is open.
    std::vector<engine::Ref<engine::GameObject>> enableIfRoomEnabled;
    // Active while the room is closed.
    std::vector<engine::Ref<engine::GameObject>> disableIfRoomEnabled;
    // The open-room count at the last refresh; -1 before the first.
    std::int32_t lastRoomUnlocks = -1;

    void Refresh();
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

} // namespace Orvane::Ship
