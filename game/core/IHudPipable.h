#pragma once
// What can ask for a HUD pip: a station, an item, a plant or a help request answers from its
// own configuration and state. A thing without a room or without a pip template gets no pip.
// A registered thing removes itself from the pip registry before it goes away.
namespace engine {
class Transform;
}

namespace Orvane::Map {
class RoomSO;
}

namespace Orvane::UI {
class HudPipUiElement;
}

namespace Orvane::Core {

class IHudPipable {
public:
    virtual ~IHudPipable() = default;

    virtual Map::RoomSO* PipRoomSO() const = 0;
    // The template of the pip shown while the local player is in the thing's room.
    virtual UI::HudPipUiElement* PipHudPipPrefab() const = 0;
    virtual bool PipIsEmergency() const = 0;
    virtual bool PipIsEmergent() const = 0;
    virtual bool PipIsHelpRequest() const = 0;
    // The point the thing's own pip tracks.
    virtual engine::Transform* PipRoot() const = 0;
};

} // namespace Orvane::Core
