#pragma once
// What a room volume of the ship asks of the ape whose character controller is inside it. The
// ship's map sits below the avatar, so the avatar implements this and the volume finds it on
// the controller's object. The local player's current room is kept here, per world, for the
// same reason: the volumes write it and the avatar's side reads it.
namespace engine {
class GameObject;
}

namespace Orvane::Map {
class IRoomStatusListener;
class RoomSO;
}

namespace Orvane::Core {

class IRoomOccupant {
public:
    virtual ~IRoomOccupant() = default;
    // The ape's network object is valid and this peer holds its state authority (its own client).
    virtual bool IsSimulatedHere() const = 0;
    // The ape is this peer's local player.
    virtual bool IsLocalOccupant() const = 0;
    // Where the room's deviation goes (the ape's vitals); none when nothing listens.
    virtual Map::IRoomStatusListener* RoomStatusListener() const = 0;

    // The first component of `go` that is an occupant, or none.
    static IRoomOccupant* On(const engine::GameObject* go);
};

// The room this peer's local player is in, or none.
Map::RoomSO* LocalPlayerCurrentRoom();
void SetLocalPlayerCurrentRoom(Map::RoomSO* room);

} // namespace Orvane::Core
