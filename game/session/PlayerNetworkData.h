#pragma once
// Each player's networked record of who the player is in the session: name, level and
// experience from the saved progress, the crew index the master client hands out, and the
// ready flag. It sits on the player's avatar object and registers with the player registry.
#include "engine/core/Event.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkString.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"

#include <cstdint>

class PlayerNetworkData : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PlayerNetworkData)

public:
    static constexpr int kCrewSize = 8;

    engine::net::Networked<bool> IsReady{this, "IsReady", false, &PlayerNetworkData::OnNameOrStatusUpdated};
    engine::net::Networked<engine::net::NetworkString<16>> Nickname{this, "Nickname", {}, &PlayerNetworkData::OnNameOrStatusUpdated};
    engine::net::Networked<std::int32_t> PlayerLevel{this, "PlayerLevel", 0, &PlayerNetworkData::OnNameOrStatusUpdated};
    engine::net::Networked<std::int32_t> PlayerXP{this, "PlayerXP", 0, &PlayerNetworkData::OnNameOrStatusUpdated};
    engine::net::Networked<std::int32_t> UniqueIndex{this, "UniqueIndex", 0, &PlayerNetworkData::OnNameOrStatusUpdated};

    // Only the master client hands out crew indices, and only 0..7.
    engine::net::Rpc<std::int32_t> Rpc_SetUniqueIndex{this, "Rpc_SetUniqueIndex", engine::net::RpcSources::MasterClient,
                                                      engine::net::RpcTargets::StateAuthority,
                                                      &PlayerNetworkData::OnSetUniqueIndex};

    engine::Event<> NameOrStatusUpdated;

    // The local player's record, or null (per world).
    static PlayerNetworkData* Local();
    static void SetLocal(PlayerNetworkData* data);
    static void EndSession();

    // The player whose record this is (its owner).
    engine::net::PlayerRef Player() const { return StateAuthority(); }

    void OnNameOrStatusUpdated();
    // Only while the match is in pregame or play.
    void SetReady(bool ready);

    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;

private:
    void OnSetUniqueIndex(std::int32_t uniqueIndex, const engine::net::RpcInfo& info);
};
