#pragma once
// On every ape: spawns the stations that belong to this player and travel with them, ties each
// to the player and lists it among the hands' child interactables. Spawning happens on the
// state authority of the ape's object, for at most kMaxInstances templates (the rest are
// skipped with a warning). When the ape goes away each peer drops the children from the hands
// (by request when the hands are owned elsewhere), and the owner of each station despawns it.
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkBehaviourRef.h"
#include "engine/net/NetworkLinkedList.h"

#include <vector>

namespace engine {
class GameObject;
}
namespace Player {
class PlayerController;
}

namespace Orvane::Interactable {

class PlayerInteractController;

class PlayerInteractableInitializer : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PlayerInteractableInitializer)
public:
    static constexpr int kMaxInstances = 4;

    engine::net::NetworkLinkedList<engine::net::NetworkBehaviourId, kMaxInstances> interactableInstances{
        this, "interactableInstances"};
    std::vector<engine::Ref<engine::GameObject>> InteractablePrefabs;
    engine::Ref<::Player::PlayerController> playerController;
    engine::Ref<PlayerInteractController> playerInteractController;

    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Interactable
