/*
 * Spawns a networked object per configured prefab on the ape's state authority and keeps the ids
 * of their interactables in a networked list. Teardown walks that list on each peer, resolves
 * every id back to its object and acts only on the objects the peer has authority over. The hands
 * store object ids while the list stores behaviour ids, so both are taken from the same spawned
 * object.
 */
#include "game/interactable/PlayerInteractableInitializer.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerLinkController.h"
#include "game/utilities/NetworkExtensions.h"

namespace Orvane::Interactable {

void PlayerInteractableInitializer::Spawned() {
    // Letting one peer spawn keeps each client from adding its own copy of every station.
    if (!HasStateAuthority()) return;
    engine::net::NetworkRunner* runner = Runner();
    ::Player::PlayerController* avatar = playerController.Get();
    PlayerInteractController* hands = playerInteractController.Get();
    int index = 0;
    for (const auto& prefab : InteractablePrefabs) {
        // The index counts list entries, not successful spawns, so an empty or unusable entry also
        // uses up one of the places. With a limit of 4, entries 0 to 3 are tried and the fifth
        // stops the loop.
        if (index++ >= kMaxInstances) {
            engine::Debug::LogWarning("PlayerInteractableInitializer on " + gameObject()->name() + ": only the first " +
                                          std::to_string(kMaxInstances) + " player interactables are spawned",
                                      this);
            break;
        }
        engine::GameObject* source = prefab.Get();
        auto* networked = source ? source->GetComponent<engine::net::NetworkObject>() : nullptr;
        if (!runner || !networked) continue;
        engine::net::NetworkObject* made =
            runner->Spawn(networked, source->transform()->position(), source->transform()->rotation());
        if (!made) continue;
        // Only an object with a link is given an owner and offered to the hands.
        if (auto* link = made->GetComponent<::PlayerLinkController>()) {
            // The avatar may not have named its player yet; this peer owns the ape.
            const engine::net::PlayerRef owner =
                avatar && avatar->PlayerRef.Get().IsRealPlayer() ? avatar->PlayerRef.Get() : runner->LocalPlayer();
            link->SetPlayerRef(owner);
            if (hands) hands->AddChildInteractable(made->Id());
        }
        // The interactable's own id goes into the list, since Despawned looks up behaviours and
        // reaches the object through them.
        if (auto* interactable = made->GetComponent<Interactable>())
            interactableInstances.Add(interactable->Id());
    }
}

void PlayerInteractableInitializer::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    if (!runner) return;
    PlayerInteractController* hands = playerInteractController.Get();
    // Worked out once before the loop, because the hands may be unloading together with the ape;
    // the stations are still despawned then.
    const bool handsValid = hands && Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(hands);
    for (engine::net::NetworkBehaviourId id : interactableInstances) {
        engine::net::NetworkBehaviour* instance = runner->FindBehaviour(id);
        // An id can outlive its station, so one that no longer resolves or is already unloading is
        // passed over.
        if (!instance || !Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(instance)) continue;
        engine::net::NetworkObject* object = instance->Object();
        // Only the station's owner takes it off the hands and out of the session (the hands
        // accept the request from it alone); the others see it go.
        if (!object->HasStateAuthority()) continue;
        // The hands are told before the despawn below, while the object's id can still be read.
        // Hands owned by this peer are changed directly, others through a request to their
        // authority.
        if (handsValid) {
            if (hands->HasStateAuthority()) hands->RemoveChildInteractable(object->Id());
            // Hands whose player has left go with it, and a runner that is shutting down can
            // send nothing: nobody to ask.
            else if (runner->IsRunning() && runner->IsPlayerValid(hands->StateAuthority()))
                hands->RequestRemoveChildInteractable(hands->StateAuthority(), object->Id());
        }
        runner->Despawn(object);
    }
}

void PlayerInteractableInitializer::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("InteractablePrefabs", InteractablePrefabs);
    v("playerController", playerController);
    v("playerInteractController", playerInteractController);
}

} // namespace Orvane::Interactable
