#pragma once
// The networked base of every usable object of the ship: stations, consoles, switches, chairs
// and the interactables an ape carries. It decides whether a player may use the object now,
// runs the use cycle (a predicted start on the user's peer, the authority handshake that makes
// that peer the object's owner, the confirmed start, the end, and the rollback of a refused
// or timed-out handshake), shows who uses it on every peer, and binds the object to a task of
// the scheduler: its progress, its HUD pip, and the side effects routed through it.
//
// Networked state is written only by the object's state authority, so every write sits in a
// handshake action. Stations add their mini-game through the hooks below: checkCanInteract
// and the predictive hooks run on the user's peer, onInteractStart / onInteractFinish on the
// peer that has just become the owner, the render hooks on every peer.
//
// Rpc_NotifyComplete is honoured only from the master client (the scheduler) or the station's
// own state authority.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "game/core/IHudPipable.h"
#include "game/core/IInteractable.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/IPlayerTargetable.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class AuthorityHandler;
class BaseTaskSO;
class PickupableSO;
class BaseTaskSideEffectSO;
class BasePenaltyController;
namespace Orvane::Interactable {
struct TaskFailZoneConfig;
} // namespace Orvane::Interactable
class SpawnObjectTaskSideEffectSO;
class InteractableSideEffectSpawner;
namespace engine::render {
class VirtualCamera;
}
namespace Orvane::Presentation {
class OutlineMesh;
} // namespace Orvane::Presentation
namespace Orvane::Core {
class ControllerGuidePromptSo;
} // namespace Orvane::Core

namespace Orvane::Interactable {

class InteractablePenaltyController;
class Consumable;

// Why CanInteract refused, the first failing test.
enum class InteractFailureType : std::int32_t {
    None = 0,
    IsSpawned = 1,
    CheckCanInteract = 2,
    FocusPlayer = 3,
    RequiredPickupable = 4,
    Lockout = 5,
    Broken = 6,
    NeedsResearch = 7,
};

class Interactable : public engine::net::NetworkBehaviour,
                     public Core::IInteractable,
                     public IPlayerTargetable,
                     public Core::IHudPipable {
public:
    // ---- networked state
    engine::net::Networked<std::uint16_t> TaskId{this, "TaskId", 0, &Interactable::handleTaskForPlayerEvents};
    engine::net::Networked<engine::net::PlayerRef> FocusPlayer{this, "FocusPlayer", {}, &Interactable::onFocusPlayerChanged};
    engine::net::Networked<std::int32_t> TaskGoalValue{this, "TaskGoalValue", 0};

    // Every peer hears it, the sender included.
    engine::net::Rpc<bool> Rpc_NotifyComplete{this, "Rpc_NotifyComplete",
                                              engine::net::RpcSources::MasterClient | engine::net::RpcSources::StateAuthority,
                                              engine::net::RpcTargets::All, &Interactable::OnNotifyComplete};

    // ---- configuration
    engine::Ref<Map::RoomSO> RoomSO;
    engine::EventList<> onTaskActive, onTaskInactive;
    engine::EventList<> onHasTaskForPlayer, onHasTaskForOtherPlayer, onDoesNotHaveTaskForPlayer;
    engine::EventList<> onLocalPlayerPredictiveInteractStart, onLocalPlayerInteracting, onLocalPlayerDoneInteracting;
    engine::EventList<> onAnyPlayerInteracting, onAnyPlayerDoneInteracting;
    engine::EventList<> onCompletedTask, onSucceededTask, onFailedTask;
    engine::EventList<> onIsResearchEnabled, onIsResearchDisabled;
    engine::Ref<Core::ControllerGuidePromptSo> ControllerGuide;
    engine::Ref<UI::HudPipUiElement> hudPipPrefab;
    engine::Ref<engine::Transform> hudIndicatorRoot;
    PlayerInteractController::InteractActionType InteractionAction = PlayerInteractController::InteractActionType::None;
    // Its presence makes a use a focused (not instant) one.
    engine::Ref<engine::render::VirtualCamera> focusCamera;
    // Shown while the object is highlighted, in the looking or the interest style.
    engine::Ref<Presentation::OutlineMesh> outline;
    engine::Ref<engine::Transform> focusTransform;
    engine::Ref<engine::Transform> exitTransform;
    engine::Ref<BaseTaskSO> TaskConfig;
    // Items of which the user must hold one (empty: none needed).
    std::vector<engine::Ref<PickupableSO>> requiredPickupables;
    engine::Ref<Orvane::Interactable::InteractablePenaltyController> InteractablePenaltyController;
    // Where spawn side effects put their objects; without one they spawn nothing here.
    engine::Ref<::InteractableSideEffectSpawner> InteractableSideEffectSpawner;
    // Where the user's hands and feet rest while it uses the object.
    Core::IKTargets IdleIKTargets;
    bool DisableCursor = false;
    bool DisableCursorUsingGamepad = false;
    bool AllowCameraLook = false;
    bool AllowEmote = false;

    // ---- use
    bool CanInteract(PlayerInteractController* player, InteractFailureType& failureType);
    // Starts a use on the peer of the local player, who is `interactor`'s player.
    void Interact(PlayerInteractController* interactor);
    void EndInteract();
    void HitWithPickupable(PlayerInteractController* interactor);
    // A consumable was used up by a player this interactable is attached to; no handshake.
    void NotifyConsume(Consumable* consumable) { onConsumable(consumable); }
    void SetResearchEnabled(bool isEnabled);
    bool IsResearchEnabled() const override { return isResearchEnabled; }
    void UpdateCursorUsingGamepad(bool isLocalPlayerInteracting) override;

    bool IsInteracting() const;
    bool IsLocalPlayerInteracting() const;
    bool IsInteractionInstant() const { return !focusCamera.IsSet(); }
    const std::vector<engine::Ref<PickupableSO>>& RequiredPickupables() const { return requiredPickupables; }
    // The user's body stays drawn under the focus camera.
    bool ShouldRenderPlayer() const override;
    engine::Transform* GetUIAttachTransform() const { return transform(); }
    bool IsLockedOut() const;
    bool IsBroken() const;
    bool IsSpawned() const { return isSpawned; }
    // The handler of the same object, looked up once.
    virtual ::AuthorityHandler* AuthorityHandler();

    virtual bool IsExitable() const override = 0;
    virtual bool IsTaskEligibleForPlayer(PlayerInteractController* player) {
        (void)player;
        return true;
    }
    virtual bool ShouldUseFocusCamera(PlayerInteractController* player) {
        (void)player;
        return focusCamera.IsSet();
    }

    // ---- targeting
    bool HasUIAttachPosition() const final { return true; }
    engine::Vector3 GetUIAttachPosition() const final;
    bool IsPickable(PlayerInteractController* player) override;
    bool AllowPickingInsideCollider(PlayerInteractController* player) override {
        (void)player;
        return false;
    }
    void SetLookingHighlight(bool highlight) final;
    void SetInterestHighlight(bool highlight) final;
    bool IsValid() const final;
    bool IsForAssist() const final;
    std::string GetAssistText() const final;
    // The tick a timed highlight was set for (0: none).
    std::int32_t LastHighlightTick() const { return lastHightlightTick; }

    // ---- task binding (the scheduler, on the master client)
    void AssignTask(std::uint16_t taskId) override;
    void CancelTask(std::uint16_t taskId) override { (void)taskId; }
    void Reset() override;
    BaseTaskSO* GetTaskConfig() override;
    bool CheckSupportedConfig(const BaseTaskSO* taskConfig) const override;
    bool IsTaskEligible() const override;
    bool IsAlwaysAvailable() const override;
    bool IsActiveTask() const override;
    bool IsAtGoalState(std::uint16_t taskId);
    virtual std::int32_t GetValue(std::uint16_t taskId) {
        (void)taskId;
        return 0;
    }
    std::uint16_t GetProgress(std::uint16_t taskId) override;

    // ---- side effects
    void HandleTaskPenalty(BaseTaskSideEffectSO* sideEffect,
                           std::span<const engine::net::PlayerRef> taskAssignedPlayers) override;
    void AddTaskPenalty(BaseTaskSideEffectSO* taskSideEffect);
    // A gauge's fail zone: the low zone's penalties when the value lies in it, else the high
    // zone's; none when it lies in neither.
    void HandleTaskPenalties(const TaskFailZoneConfig& failZoneConfig, float value, float totalLength);
    // Spawns a side effect's objects at the station's spawner or at the players, after its delay.
    void SpawnForSideEffect(SpawnObjectTaskSideEffectSO* spawn, std::span<const engine::net::PlayerRef> taskAssignedPlayers);

    // ---- IInteractable
    engine::net::NetworkBehaviour* InteractableBehaviour() override { return this; }
    const engine::net::NetworkBehaviour* InteractableBehaviour() const override { return this; }
    bool IsValidAndNotUnloading() const override { return IsValid(); }
    Map::RoomSO* InteractableRoom() const override { return RoomSO.Get(); }
    std::uint16_t BoundTaskId() const override;
    void SendNotifyComplete(bool wasSuccess) override { Rpc_NotifyComplete(wasSuccess); }
    bool DisablesCursor() const override { return DisableCursor; }
    const Core::IKTargets* GetIdleIKTargets() const override { return &IdleIKTargets; }
    bool DisablesCursorUsingGamepad() const override { return DisableCursorUsingGamepad; }
    bool AllowsCameraLook() const override { return AllowCameraLook; }
    bool AllowsEmote() const override { return AllowEmote; }

    // ---- HUD pip
    Map::RoomSO* PipRoomSO() const override { return RoomSO.Get(); }
    UI::HudPipUiElement* PipHudPipPrefab() const override { return hudPipPrefab.Get(); }
    bool PipIsEmergency() const override;
    bool PipIsEmergent() const override;
    bool PipIsHelpRequest() const override { return false; }
    engine::Transform* PipRoot() const override;

    // ---- engine steps
    void Awake() override;
    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    // The station's own test of whether `player` may use it now.
    virtual bool checkCanInteract(PlayerInteractController* player) = 0;
    // The confirmed start of a use, on the new owner.
    virtual void onInteractStart(PlayerInteractController* interactor) = 0;
    virtual void onPredictiveInteractStart(PlayerInteractController* interactor) { (void)interactor; }
    virtual void onPredictiveCompleteInteractStart(PlayerInteractController* interactor) { (void)interactor; }
    virtual void onPredictiveRollbackInteractStart(PlayerInteractController* interactor) { (void)interactor; }
    virtual void onInteractFinish() {}
    virtual void onInteractStartRender(PlayerInteractController* interactor) { (void)interactor; }
    virtual void onInteractFinishRender() {}
    virtual void onHitWithPickupable(PlayerInteractController* interactor) { (void)interactor; }
    virtual void onConsumable(Consumable* consumable) { (void)consumable; }
    // Sets TaskGoalValue for a newly bound task.
    virtual void recalculateGoal() {}
    // Clears the binding; stations clear their own state too.
    virtual void onReset();
    virtual bool ShouldShowTaskPip();
    virtual void ShowTaskPip();
    virtual void HideTaskPip();
    virtual void handleTaskForPlayerEvents();
    void onFocusPlayerChanged();

    BaseTaskSO* originalTaskConfig() const { return originalTaskConfig_.Get(); }

private:
    void OnNotifyComplete(bool wasSuccess, const engine::net::RpcInfo& info);
    void SetFocusCameraActive(bool active);
    void RemovePip();
    bool IsActivePlayer(engine::net::PlayerRef player) const;
    bool IsLocalActiveInteractable() const;
    std::string Name() const;
    // The scheduler's record of the bound task, when it has one.
    bool BoundTaskAssignedPlayers(std::vector<engine::net::PlayerRef>& players, bool& exists) const;

    engine::Ref<BaseTaskSO> originalTaskConfig_;
    engine::Ref<BaseTaskSO> cachedTaskConfig;
    engine::Ref<::AuthorityHandler> authorityHandler;
    std::uint16_t cachedTaskId = 0;
    std::int32_t lastHightlightTick = 0;
    bool wasActiveTask = false;
    bool isSpawned = false;
    bool focusPlayerInitialized = false;
    bool isResearchEnabled = true;
    bool isCursorDisabledUsingGamepad = false;
};

} // namespace Orvane::Interactable
