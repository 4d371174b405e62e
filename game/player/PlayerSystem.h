#pragma once
// The avatars present on this peer, in order of registration (the order can differ between
// peers), and the lookups of a player's avatar and of the local player's own.
#include "engine/core/Ref.h"
#include "game/utilities/NetworkedSingleton.h"

#include <vector>

namespace engine::net {
struct PlayerRef;
}
namespace Player {
class PlayerController;
}

namespace Orvane::Player {
class PlayerColorMapSO;
} // namespace Orvane::Player
namespace Orvane::Map {
class RoomSO;
}

class PlayerSystem : public Utils::NetworkedSingleton<PlayerSystem> {
    ENGINE_COMPONENT(PlayerSystem)
public:
    engine::Ref<Orvane::Player::PlayerColorMapSO> ColorMap;

    // Appends without a duplicate test; removal takes the first occurrence.
    void RegisterPlayer(::Player::PlayerController* player);
    void UnregisterPlayer(::Player::PlayerController* player);
    const std::vector<engine::Ref<::Player::PlayerController>>& ActivePlayers() const { return activePlayers; }
    // The first registered avatar of that player, else null.
    ::Player::PlayerController* GetPlayer(engine::net::PlayerRef playerRef) const;
    // The runner's local player's avatar; null without a runner or before it registered.
    ::Player::PlayerController* GetLocalPlayer() const;

    // The room the local avatar is in (per world).
    static Orvane::Map::RoomSO* localPlayerCurrentRoom();
    static void SetLocalPlayerCurrentRoom(Orvane::Map::RoomSO* room);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onAwake() override;

private:
    std::vector<engine::Ref<::Player::PlayerController>> activePlayers;
};

namespace Orvane {
using ::PlayerSystem;
}
