/*
 * Stands in for a usable station: the queries that tests vary read public fields at each call, and
 * the rest of the interface gives fixed answers or does nothing. A test can therefore change a
 * field in the middle of a use, and the next query sees it.
 */
#pragma once
// A station as the avatar, its hands and the HUD see it while a player uses it: only the
// readings, set by the test; it takes no task and ignores side effects.
#include "engine/net/NetworkBehaviour.h"
#include "game/core/IInteractable.h"
#include "game/core/IKTargets.h"

namespace testkit {

class ReadOnlyConsole : public engine::net::NetworkBehaviour, public Orvane::Core::IInteractable {
    ENGINE_COMPONENT(ReadOnlyConsole)
public:
    engine::net::NetworkBehaviour* InteractableBehaviour() override { return this; }
    const engine::net::NetworkBehaviour* InteractableBehaviour() const override { return this; }
    bool IsValidAndNotUnloading() const override { return true; }
    void AssignTask(std::uint16_t) override {}
    void CancelTask(std::uint16_t) override {}
    void Reset() override {}
    // Progress stays 0 whatever id is asked for, in line with the missing config, the inactive
    // task and the bound id of 0 below.
    std::uint16_t GetProgress(std::uint16_t) override { return 0; }
    bool IsActiveTask() const override { return false; }
    bool IsTaskEligible() const override { return false; }
    bool IsAlwaysAvailable() const override { return false; }
    bool IsResearchEnabled() const override { return true; }
    bool CheckSupportedConfig(const BaseTaskSO*) const override { return false; }
    BaseTaskSO* GetTaskConfig() override { return nullptr; }
    Orvane::Map::RoomSO* InteractableRoom() const override { return nullptr; }
    std::uint16_t BoundTaskId() const override { return 0; }
    void SendNotifyComplete(bool) override {}
    void HandleTaskPenalty(BaseTaskSideEffectSO*, std::span<const engine::net::PlayerRef>) override {}
    bool IsExitable() const override { return isExitable; }
    bool DisablesCursor() const override { return DisableCursor; }
    // Fixed, so setting DisableCursor changes only the answer of DisablesCursor and leaves the
    // gamepad one false.
    bool DisablesCursorUsingGamepad() const override { return false; }
    void UpdateCursorUsingGamepad(bool) override {}
    bool AllowsCameraLook() const override { return AllowCameraLook; }
    bool AllowsEmote() const override { return AllowEmote; }
    // Never null, and it points at the member itself: edits to IdleIKTargets show through a
    // pointer fetched earlier, which lasts as long as this component.
    const Orvane::Core::IKTargets* GetIdleIKTargets() const override { return &IdleIKTargets; }

    bool isExitable = true;
    bool AllowCameraLook = true;
    bool AllowEmote = false;
    bool DisableCursor = false;
    Orvane::Core::IKTargets IdleIKTargets;
};

} // namespace testkit
