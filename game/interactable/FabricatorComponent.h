#pragma once
// A station that makes items: a use spawns a copy of Prefab at SpawnRoot and hands it straight
// to the user (worn, for a wearable). A cooldown separates two uses, and at most SpawnCap of
// its items (never more than MaxSpawnCap) may exist at once; an item frees its place when it
// despawns, through RequestRemoveSpawnedId on the fabricator's state authority.
//
// Rpc_RequestRemoveSpawnedId is honoured only for an id of the list whose object is gone on
// the receiver or whose state authority sent it: a peer cannot free places of live items.
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "game/interactable/Interactable.h"

#include <cstdint>

namespace engine {
class GameObject;
}

namespace Orvane::Interactable {

class FabricatorComponent;

// An item that a fabricator can make; it reports its own despawn back to the fabricator.
class IFabricatable {
public:
    virtual ~IFabricatable() = default;
    virtual void OnFabricate(FabricatorComponent* fabricator) = 0;
    virtual void OnFabricatableDespawned() = 0;
};

class FabricatorComponent : public Interactable {
    ENGINE_COMPONENT(FabricatorComponent)
public:
    static constexpr int MaxSpawnCap = 64;

    engine::Ref<engine::GameObject> Prefab;
    engine::Ref<engine::Transform> SpawnRoot;
    float CooldownDuration = 0;
    std::int32_t SpawnCap = 20;

    engine::net::Networked<float> CooldownTime{this, "CooldownTime", 0.0f};
    engine::net::NetworkLinkedList<engine::net::NetworkId, MaxSpawnCap> SpawnedIds{this, "SpawnedIds"};

    engine::net::TargetedRpc<engine::net::NetworkId> Rpc_RequestRemoveSpawnedId{
        this, "Rpc_RequestRemoveSpawnedId",
        engine::net::RpcSources::Anyone("the id must be listed, and its item gone or the sender its state authority"),
        engine::net::RpcTargets::StateAuthority, &FabricatorComponent::OnRequestRemoveSpawnedId};

    bool IsExitable() const override { return true; }
    // The cap in force: SpawnCap within 0..MaxSpawnCap.
    std::int32_t EffectiveSpawnCap() const { return CapFor(SpawnCap); }
    static std::int32_t CapFor(std::int32_t configured);
    // `player` is the fabricator's state authority.
    void RequestRemoveSpawnedId(engine::net::PlayerRef player, engine::net::NetworkId id);
    // An item made by `fabricatorId` went away: frees its place there, when that fabricator exists.
    static void ReleaseSpawnedId(engine::net::NetworkRunner* runner, engine::net::NetworkId fabricatorId,
                                 engine::net::NetworkId itemId);

    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;

private:
    void OnRequestRemoveSpawnedId(engine::net::PlayerRef player, engine::net::NetworkId id,
                                  const engine::net::RpcInfo& info);
};

} // namespace Orvane::Interactable
