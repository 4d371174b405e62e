#pragma once
// Tells the HUD which of the local player's actions are possible right now, through
// designer-bound "available" / "unavailable" events: raised when an availability changes
// (station entering and leaving raise theirs on every call). It waits frame by frame for
// the local player before it listens to its hands, and it only reads the player.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"

namespace Orvane::Input {

class PlayerCapabilitiesBasedEnabler : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerCapabilitiesBasedEnabler)
public:
    engine::EventList<> OnJumpActionAvailable, OnJumpActionUnavailable, OnInteractActionAvailable,
        OnInteractActionUnavailable, OnDropActionAvailable, OnDropActionUnavailable, OnLeaveActionAvailable,
        OnLeaveActionUnavailable, OnEmoteActionAvailable, OnEmoteActionUnavailable, OnTaskEmoteActionAvailable,
        OnTaskEmoteActionUnavailable, OnTalkActionAvailable, OnTalkActionUnavailable, OnItemActionAvailable,
        OnItemWithAimingActionAvailable, OnItemActionUnavailable, OnEnterTaskMode, OnExitTaskMode,
        OnCameraControlAvailable, OnCameraControlUnvailable, OnPlayerMoveAvailable, OnPlayerMoveUnavailable;

    bool IsDropActionAvailable() const;
    bool IsLeaveActionAvailable() const;
    bool IsItemActionAvailable() const;
    bool IsItemWithAimingActionAvailable() const;
    static bool IsEmoteActionAvailable();
    bool IsTalkActionAvailable() const { return true; }

    void TryRegisterCallbacks();
    void UnregisterCallbacks();
    void OnHeldPlayerChanged(PlayerController* otherPlayer);
    void OnPickupableChanged(Pickupable::Pickupable* newPickupable);
    void OnPickupableToolbeltChanged(Pickupable::Pickupable* newPickupable);
    void OnInteractableModeEnterOrExit(Core::IInteractable* enteredInteractable);
    void UpdateIsInteractActionAvailable();
    void UpdateIsDropActionAvailable();
    void UpdateIsItemActionAvailable();
    void UpdateIsLeaveActionAvailable();
    void UpdateIsEmoteActionAvailable();
    void UpdateIsTalkActionAvailable();

    bool CallbacksRegistered() const { return callbacksRegistered; }

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void SetUsableFrom(Pickupable::Pickupable* item);
    void RunUpdates();

    // The behaviour of the entered station (an IInteractable).
    engine::Ref<engine::net::NetworkBehaviour> currentlyEnteredInteractable;
    Core::IInteractable* EnteredInteractable() const;
    bool isInteractActionAvailable = false;
    bool isHoldingPlayer = false;
    bool isHoldingPickupable = false;
    bool isHoldingPickupableToolbelt = false;
    bool isHoldingUsablePickupable = false;
    bool isHoldingUsablePickupableWithAiming = false;
    bool isInTaskMode = false;
    bool wasEmoteActionAvailable = false;
    bool wasDropActionAvailable = false;
    bool wasItemActionAvailable = false;
    bool wasItemWithAimingActionAvailable = false;
    bool wasLeaveActionAvailable = false;
    bool wasTalkActionAvailable = false;
    bool callbacksRegistered = false;
    engine::Ref<Interactable::PlayerInteractController> subscribedTo;
};

} // namespace Orvane::Input
