/*
 * Makes items on use and limits them by a cooldown and a count of places. A use spawns the prefab,
 * gives it to the user, then starts CooldownTime and records the new id in SpawnedIds. When an
 * item goes away, ReleaseSpawnedId finds its fabricator and RequestRemoveSpawnedId frees the
 * place, directly on the state authority or through the RPC elsewhere.
 */
#include "game/interactable/FabricatorComponent.h"

#include "framework/audio/AudioEvent.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/interactable/pickupable/Wearable.h"

#include <algorithm>

namespace Orvane::Interactable {

// Keeps the cap within the capacity of SpawnedIds: -3 becomes 0, which blocks all uses, and 100
// becomes 64.
std::int32_t FabricatorComponent::CapFor(std::int32_t configured) { return std::clamp(configured, 0, MaxSpawnCap); }

bool FabricatorComponent::checkCanInteract(PlayerInteractController*) {
    return CooldownTime.Get() <= 0 && SpawnedIds.Count() < EffectiveSpawnCap();
}

void FabricatorComponent::onInteractStart(PlayerInteractController* interactor) {
    engine::net::NetworkRunner* runner = Runner();
    engine::GameObject* prefab = Prefab.Get();
    // The runner spawns network objects, so a prefab without that component is refused before
    // anything changes.
    auto* networked = prefab ? prefab->GetComponent<engine::net::NetworkObject>() : nullptr;
    if (!runner || !networked) {
        engine::Debug::LogError("FabricatorComponent " + gameObject()->name() + " has no networked Prefab", this);
        return;
    }
    // Re-checked here: the list is full at the cap, and a use may have raced another.
    if (SpawnedIds.Count() >= EffectiveSpawnCap()) return;
    engine::Transform* root = SpawnRoot.IsAlive() ? SpawnRoot.Get() : transform();
    engine::net::NetworkObject* made = runner->Spawn(networked, root->position(), root->rotation());
    // A failed spawn costs neither the cooldown nor a place.
    if (!made) return;
    // The item learns its fabricator before it is picked up or worn.
    if (auto* fabricatable = made->GetComponent<IFabricatable>()) fabricatable->OnFabricate(this);
    if (auto* item = made->GetComponent<Pickupable::Pickupable>()) {
        item->Pickup(interactor, true);
    }
    if (auto* wearable = made->GetComponent<Wearable::Wearable>()) {
        wearable->Wear(interactor);
        if (auto* sound = wearable->equipSound.Get()) sound->PlayOneShot(interactor->gameObject());
    }
    CooldownTime = CooldownDuration;
    // This entry holds the place until the id is removed; checkCanInteract counts it from now on.
    SpawnedIds.Add(made->Id());
}

void FabricatorComponent::FixedUpdateNetwork() {
    if (!HasStateAuthority()) return;
    // May end slightly below zero, as 0.01 less a tick of 0.02 gives -0.01; checkCanInteract
    // therefore accepts anything at or below zero.
    if (CooldownTime.Get() > 0) CooldownTime = CooldownTime.Get() - Runner()->DeltaTime();
}

void FabricatorComponent::ReleaseSpawnedId(engine::net::NetworkRunner* runner, engine::net::NetworkId fabricatorId,
                                           engine::net::NetworkId itemId) {
    // Without a valid id or a runner there is no fabricator to look up, and a fabricator that is
    // itself gone has no places to free.
    if (!fabricatorId.IsValid() || !runner) return;
    engine::net::NetworkObject* object = runner->FindObject(fabricatorId);
    auto* fabricator = object ? object->GetComponent<FabricatorComponent>() : nullptr;
    if (fabricator && object->IsValid()) fabricator->RequestRemoveSpawnedId(object->StateAuthority(), itemId);
}

void FabricatorComponent::RequestRemoveSpawnedId(engine::net::PlayerRef player, engine::net::NetworkId id) {
    // The authority edits the list at once, without the ownership test that a remote request goes
    // through.
    if (HasStateAuthority()) SpawnedIds.Remove(id);
    else Rpc_RequestRemoveSpawnedId(player, id);
}

void FabricatorComponent::OnRequestRemoveSpawnedId(engine::net::PlayerRef player, engine::net::NetworkId id,
                                                   const engine::net::RpcInfo& info) {
    (void)player;
    // A repeated request finds the id already gone and ends here quietly.
    if (!SpawnedIds.Contains(id)) return;
    engine::net::NetworkRunner* runner = Runner();
    engine::net::NetworkObject* item = runner ? runner->FindObject(id) : nullptr;
    // A remote sender is refused while the item still exists under someone else's authority. A
    // locally invoked call skips this test.
    if (!info.IsInvokeLocal && item && item->StateAuthority() != info.Source) {
        engine::Debug::LogWarning("Rpc_RequestRemoveSpawnedId refused: item " + std::to_string(id.Raw) +
                                      " still exists and player " + std::to_string(info.Source.raw) +
                                      " does not own it",
                                  this);
        return;
    }
    SpawnedIds.Remove(id);
}

void FabricatorComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("Prefab", Prefab);
    v("SpawnRoot", SpawnRoot);
    v("CooldownDuration", CooldownDuration);
    v("SpawnCap", SpawnCap);
}

} // namespace Orvane::Interactable
