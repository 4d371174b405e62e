#pragma once
// The crew list: one row per player of the session in the registry's order, kept in step
// with the player registry (joins append a row, leaves remove exactly that row) and with the
// master client (a new leader refreshes every row). Rows are matched by network object id.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/net/PlayerRef.h"

#include <optional>
#include <vector>

class PlayerNetworkData;

namespace Orvane::Managers {
class PlayerRegistryManager;
}

namespace Orvane::Hud {

class PlayerItemUIController;

class PlayerListUIController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerListUIController)
public:
    engine::Ref<engine::Transform> ListRoot;
    engine::Ref<PlayerItemUIController> PlayerItemPrefab;
    std::vector<engine::Ref<PlayerItemUIController>> playerItems;
    std::optional<engine::net::PlayerRef> masterClientRef;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // The registry's change event only marks the list; the next frame rebuilds it once.
    void onPlayersChanged(PlayerNetworkData* player);
    void Rebuild();
    engine::Ref<Managers::PlayerRegistryManager> registrySource;
    bool rebuildPending = false;
};

} // namespace Orvane::Hud
