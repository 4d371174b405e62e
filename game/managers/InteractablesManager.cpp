/*
 * Keeps a list of the scene's stations and reports which are free for a new task. The list is a
 * snapshot: CollectInteractables has to run first, and again after stations are added, or
 * StillEligibleInteractables knows nothing of them.
 */
#include "game/managers/InteractablesManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/base/WorldLocal.h"
#include "engine/net/NetworkObject.h"
#include "game/managers/TaskServices.h"

#include <algorithm>

namespace Orvane {

InteractablesManager& InteractablesManager::Instance() { return engine::WorldStatic<InteractablesManager>(); }

void InteractablesManager::CollectInteractables() {
    interactables.clear();
    for (engine::net::NetworkBehaviour* b : engine::FindObjectsOfType<engine::net::NetworkBehaviour>())
        if (dynamic_cast<Interactable::IInteractable*>(b) && b->GetComponent<engine::net::NetworkObject>())
            interactables.emplace_back(b);
}

std::vector<engine::net::NetworkId> InteractablesManager::StillEligibleInteractables() const {
    std::vector<engine::net::NetworkId> busy;
    // Without a task system no station counts as busy.
    if (TaskSystem* tasks = TaskSystem::Instance())
        for (const TaskProgress& t : tasks->Tasks)
            if (t.IsActive()) busy.insert(busy.end(), t.AssignedInteractables.begin(), t.AssignedInteractables.end());
    std::vector<engine::net::NetworkId> eligible;
    for (const auto& ref : interactables) {
        engine::net::NetworkBehaviour* i = ref.Get();
        auto* object = i ? i->GetComponent<engine::net::NetworkObject>() : nullptr;
        // A station destroyed since it was collected, or one whose network object is no longer
        // valid, is passed over; the list itself is not changed.
        if (!object || !object->IsValid()) continue;
        engine::net::NetworkId id = object->Id();
        if (std::find(busy.begin(), busy.end(), id) == busy.end()) eligible.push_back(id);
    }
    return eligible;
}

} // namespace Orvane
