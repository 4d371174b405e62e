#pragma once
// The least of the carrying subsystem that the capability enabler and the avatar read: the
// hands and the items. That subsystem replaces these classes with its own, keeping the members
// named here; a station is reached through its interface. The avatar and its registry are the player's own: they
// sit above these types, which is why they are only named here.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/PlayerRef.h"
#include "game/core/IInteractable.h"


namespace Player {
class PlayerController;
}
class PlayerSystem;

namespace Orvane {

using ::Player::PlayerController;
using ::PlayerSystem;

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
    // Where the walk styles of heat, cold and too much or too little oxygen begin.
    float hotTemperatureThreshold = 0.666f;
    float coldTemperatureThreshold = -0.666f;
    float highOxygenThreshold = 0.666f;
    float lowOxygenThreshold = -0.666f;
};

class PlayerInteractController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerInteractController)
public:
    engine::Event<PlayerController*> OnHeldPlayerChanged;
    engine::Event<Pickupable*> OnPickupableChanged;
    engine::Event<Pickupable*> OnPickupableToolbeltChanged;
    engine::Event<Interactable::IInteractable*> OnInteractableModeEnterOrExit;

    // The station this player uses, while it lives.
    Interactable::IInteractable* ActiveInteractable() const {
        return dynamic_cast<Interactable::IInteractable*>(activeInteractable.Get());
    }
    virtual void SetUsingInteractable(Interactable::IInteractable* interactable, bool prediction) {
        (void)prediction;
        activeInteractable = interactable ? interactable->InteractableBehaviour() : nullptr;
    }
    virtual void ClearUsingInteractable() { activeInteractable = nullptr; }
    // A tool of `attacker` hit this player: the stations this player is attached to and the
    // attacker's hands hear of it.
    virtual void HitWithPickupable(PlayerController* attacker) { HitByPickupable.Invoke(attacker); }
    engine::Event<PlayerController*> HitByPickupable;
    virtual bool CanDoInteractAction() const { return canDoInteractAction; }
    // Whether the player's runner is running.
    virtual bool IsRunnerRunning() const { return runnerRunning; }

    // The hand or body action the avatar's animation shows.
    enum class InteractActionType {
        None = 0, Flip = 1, Swing = 2, Spray = 3, Sit = 4, SitPanicGeneric = 5, Eat = 6, SitPanic1 = 7, SitPanic2 = 8, SitPanic3 = 9
    };
    InteractActionType CurrentInteractAction = InteractActionType::None;

    // The behaviour of the station in use (an IInteractable).
    engine::Ref<engine::net::NetworkBehaviour> activeInteractable;
    // The ape these hands carry (at most one), and where a carried ape sits on this one's back.
    engine::Ref<PlayerController> heldPlayer;
    engine::Ref<engine::Transform> pickupVisualAttachPointOnBackTransform;
    bool canDoInteractAction = false;
    void Reflect(engine::FieldVisitor& v) override;
    bool runnerRunning = true;
};

} // namespace Orvane
