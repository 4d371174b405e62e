#pragma once
// Spawns this client's avatar once the match runs: when the game manager exists and its
// match state machine has an active state, at the spawn point of the player's index
// modulo the number of points, and registers it as the player's object. The avatar here is
// its networked record; the player character adds its controller to the same prefab.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

#include <string>

namespace Orvane::Session {

class PlayerSpawner : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerSpawner)

public:
    // The avatar's networked record, a content prefab listed as networked.
    static constexpr const char* kAvatarPrefab = "prefabs/PlayerAvatar.prefab.json";

    // The network prefab of the avatar this client spawns.
    std::string playerObject = kAvatarPrefab;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

} // namespace Orvane::Session
