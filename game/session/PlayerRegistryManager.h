#pragma once
// Every peer's list of the players in the session, built from the players' records as they
// spawn and despawn there, with one change event; the master client hands each newcomer
// the lowest free crew index. MasterClientTracker tells every peer who the master is.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/PlayerRef.h"
#include "game/utilities/Singleton.h"

#include <map>
#include <optional>
#include <vector>

class PlayerNetworkData;

namespace Orvane::Managers {

class PlayerRegistryManager : public Utils::Singleton<PlayerRegistryManager> {
    ENGINE_COMPONENT(PlayerRegistryManager)

public:
    std::vector<engine::Ref<PlayerNetworkData>> Players;
    engine::Event<PlayerNetworkData*> OnPlayerDataUpdated;

    bool IsPersistentSingleton() const override { return false; }

    void AddPlayer(PlayerNetworkData* player);
    void AssignUniqueIndex(PlayerNetworkData* player);
    void RemovePlayer(PlayerNetworkData* player);
    void NotifyPlayerDataUpdated(PlayerNetworkData* player);
    PlayerNetworkData* GetPlayerData(engine::net::PlayerRef playerRef) const;
    // The crew index as this peer knows it: on the master, the one it handed out even while
    // the record still holds its start value; elsewhere the record's own.
    int CrewIndexOf(const PlayerNetworkData& player) const;

protected:
    // Records that spawned before the map scene (and this registry) was loaded join now.
    void Start() override;

private:
    // The indices this peer handed out as master: the records' own values lag behind the
    // RPCs, so two quick joins would otherwise get the same index.
    std::map<engine::net::PlayerRef, int> assigned_;
};

class MasterClientTracker : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(MasterClientTracker)

public:
    // The tracker spawned on this peer (per world), or null.
    static MasterClientTracker* localInstance();
    static bool IsValid();
    static bool IsPlayerMasterClient(engine::net::PlayerRef player);
    static std::optional<engine::net::PlayerRef> GetMasterClientPlayerRef();

    void Spawned() override;

protected:
    void OnDestroy() override;
};

class AuthorityManager : public Utils::Singleton<AuthorityManager> {
    ENGINE_COMPONENT(AuthorityManager)

public:
    bool IsPersistentSingleton() const override { return false; }
};

} // namespace Orvane::Managers
