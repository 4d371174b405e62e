#pragma once
// What the areas below the stations ask of a usable object: the scheduler and its registry
// bind tasks to it and read its progress, the match states hand it side effects, and the
// avatar and its input read how a player uses it. Every usable object derives from the
// interactable base, which implements this; callers below it hold this and never the base.
#include "engine/net/PlayerRef.h"
#include "game/core/IKTargets.h"

#include <cstdint>
#include <span>

class BaseTaskSO;
class BaseTaskSideEffectSO;

namespace engine::net {
class NetworkBehaviour;
}

namespace Orvane::Map {
class RoomSO;
}

namespace Orvane::Core {

class IInteractable {
public:
    virtual ~IInteractable() = default;

    // The networked behaviour this object is: its network object, id and liveness.
    virtual engine::net::NetworkBehaviour* InteractableBehaviour() = 0;
    virtual const engine::net::NetworkBehaviour* InteractableBehaviour() const = 0;
    // Spawned in a running session and its scene not being unloaded.
    virtual bool IsValidAndNotUnloading() const = 0;

    // ---- task binding (the scheduler, on the master client)
    virtual void AssignTask(std::uint16_t taskId) = 0;
    virtual void CancelTask(std::uint16_t taskId) = 0;
    // Releases the object: ends a running use and clears the binding.
    virtual void Reset() = 0;
    virtual std::uint16_t GetProgress(std::uint16_t taskId) = 0;
    // A task is bound, or the configuration is always available.
    virtual bool IsActiveTask() const = 0;
    // May take a new task now.
    virtual bool IsTaskEligible() const = 0;
    virtual bool IsAlwaysAvailable() const = 0;
    // Research has opened the object (the pool for new tasks leaves the others out).
    virtual bool IsResearchEnabled() const = 0;
    virtual bool CheckSupportedConfig(const BaseTaskSO* taskConfig) const = 0;
    // The configuration of the bound task, else the object's own.
    virtual BaseTaskSO* GetTaskConfig() = 0;
    // The room the object stands in (may be none).
    virtual Map::RoomSO* InteractableRoom() const = 0;
    // 0 when no task is bound.
    virtual std::uint16_t BoundTaskId() const = 0;
    // Tells every peer that the bound task ended (succeeded or failed).
    virtual void SendNotifyComplete(bool wasSuccess) = 0;

    // ---- side effects (the match states)
    virtual void HandleTaskPenalty(BaseTaskSideEffectSO* sideEffect,
                                   std::span<const engine::net::PlayerRef> taskAssignedPlayers) = 0;

    // ---- what the avatar and input read while a player uses it
    // Whether the leave action may end the use.
    virtual bool IsExitable() const = 0;
    // While used, the task cursor is locked without a cursor (always / only with a gamepad).
    virtual bool DisablesCursor() const = 0;
    virtual bool DisablesCursorUsingGamepad() const = 0;
    virtual void UpdateCursorUsingGamepad(bool isLocalPlayerInteracting) = 0;
    // Camera look and emotes stay available while used.
    virtual bool AllowsCameraLook() const = 0;
    virtual bool AllowsEmote() const = 0;
    // The ape stays visible while it uses the object (a use with its own camera hides it unless
    // the ape acts on it).
    virtual bool ShouldRenderPlayer() const { return true; }
    // Where the user's hands and feet rest while it uses the object (null: nowhere set).
    virtual const IKTargets* GetIdleIKTargets() const { return nullptr; }
};

} // namespace Orvane::Core
