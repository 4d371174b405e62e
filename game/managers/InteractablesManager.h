#pragma once
// The least of the interaction subsystem's manager that the mission loop uses: the stations of
// the scene that sit on network objects, and which of them are free for a new task. The
// interaction subsystem replaces it with its own, keeping the members named here. Per world.
#include "engine/core/Ref.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/core/IInteractable.h"

#include <vector>

namespace Orvane {

class InteractablesManager {
public:
    static InteractablesManager& Instance();

    // Every active station of the loaded scenes that has a network object, in scene order.
    void CollectInteractables();
    // The stations' behaviours (each an IInteractable).
    const std::vector<engine::Ref<engine::net::NetworkBehaviour>>& Interactables() const { return interactables; }
    // The collected stations still alive that no running task is assigned to.
    std::vector<engine::net::NetworkId> StillEligibleInteractables() const;

private:
    std::vector<engine::Ref<engine::net::NetworkBehaviour>> interactables;
};

} // namespace Orvane
