#pragma once
// The least of the player character, interaction and carrying subsystems that the
// capability enabler reads: the local player, its hands and its station. Those
// subsystems replace these classes with their own, keeping the members named here.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace Orvane {

class PlayerController;

// A usable station.
class Interactable : public engine::Behaviour {
    ENGINE_COMPONENT(Interactable)
public:
    // Whether the player may leave the station by the leave action; each station kind answers it.
    virtual bool IsExitable() const { return isExitable; }
    bool isExitable = true;
    bool AllowCameraLook = true;
    bool AllowEmote = false;
};

// A carryable item.
class Pickupable : public engine::Behaviour {
    ENGINE_COMPONENT(Pickupable)
};

// A carryable item with a use action.
class UsablePickupable : public Pickupable {
    ENGINE_COMPONENT(UsablePickupable)
public:
    bool AllowAimingOnUse = false;
};

class PlayerAnimatorController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerAnimatorController)
public:
    // False while stunned, downed, airborne, climbing, carried, ready, at a station or on a summary.
    virtual bool isEmoteOk() const { return emoteOk; }
    bool emoteOk = true;
};

class PlayerInteractController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerInteractController)
public:
    engine::Event<PlayerController*> OnHeldPlayerChanged;
    engine::Event<Pickupable*> OnPickupableChanged;
    engine::Event<Pickupable*> OnPickupableToolbeltChanged;
    engine::Event<Interactable*> OnInteractableModeEnterOrExit;

    Interactable* ActiveInteractable() const { return activeInteractable.Get(); }
    virtual bool CanDoInteractAction() const { return canDoInteractAction; }
    // Whether the player's runner is running.
    virtual bool IsRunnerRunning() const { return runnerRunning; }

    engine::Ref<Interactable> activeInteractable;
    bool canDoInteractAction = false;
    bool runnerRunning = true;
};

class PlayerController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerController)
public:
    // The local player's avatar, or none. Per world.
    static PlayerController* Local();
    static void SetLocal(PlayerController* controller);

    PlayerInteractController* InteractController() const { return interactController.Get(); }
    PlayerAnimatorController* AnimatorController() const { return animatorController.Get(); }
    virtual bool IsRunnerRunning() const { return runnerRunning; }

    engine::Ref<PlayerInteractController> interactController;
    engine::Ref<PlayerAnimatorController> animatorController;
    bool runnerRunning = true;
};

// The registry of spawned players, present during a session.
class PlayerSystem : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerSystem)
public:
    static PlayerSystem* Instance();
    PlayerController* GetLocalPlayer() const { return localPlayer.Get(); }
    engine::Ref<PlayerController> localPlayer;

protected:
    void Awake() override;
    void OnDestroy() override;
};

} // namespace Orvane
