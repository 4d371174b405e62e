#pragma once
// What the areas below the hands read of them: the avatar carries other apes on its back,
// hears tool hits and enters stations through IPlayerHands; the hands themselves
// (`Orvane::PlayerInteractController`) and the items they hold live above the avatar.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/PlayerRef.h"
#include "game/core/IInteractable.h"

namespace Player {
class PlayerController;
}
class PlayerSystem;
// The ape's animator bridge (game/player).
namespace Orvane::Player {
class PlayerAnimatorController;
}

// The areas above name the ape's controller and system bare inside Orvane.
namespace Orvane {
using ::Player::PlayerController;
using ::PlayerSystem;
} // namespace Orvane

namespace Orvane::Core {

// A player's hands as the avatar sees them.
class IPlayerHands {
public:
    virtual ~IPlayerHands() = default;

    // The hand or body action the avatar's animation shows.
    enum class InteractActionType {
        None = 0, Flip = 1, Swing = 2, Spray = 3, Sit = 4, SitPanicGeneric = 5, Eat = 6, SitPanic1 = 7, SitPanic2 = 8, SitPanic3 = 9
    };

    // The networked behaviour the hands are.
    virtual engine::net::NetworkBehaviour* HandsBehaviour() = 0;

    // ---- stations
    // The station this player uses (null when none).
    virtual IInteractable* ActiveInteractable() const = 0;
    virtual void SetUsingInteractable(IInteractable* interactable, bool forPrediction) = 0;
    virtual void ClearUsingInteractable() = 0;
    // Ends the station in use (stunned, downed).
    virtual void EndInteraction() = 0;
    virtual void SetOnlyPickupablesInteractable(bool shouldLimitToPickupables) = 0;
    virtual int InteractableLayerMask() const = 0;
    virtual InteractActionType CurrentInteractActionType() const = 0;

    // ---- carrying apes
    // The ape these hands carry (at most one).
    virtual PlayerController* HeldPlayer() const = 0;
    virtual void HoldPlayer(PlayerController* playerController) = 0;
    virtual void DropPlayer() = 0;
    // Asks the carrier's client (these hands' owner) to let `carriedPlayerRef` go; sent by the carried ape.
    virtual void RequestDropPlayer(engine::net::PlayerRef carriedPlayerRef) = 0;
    // Forgets the carried ape without telling it.
    virtual void CleanStuckCarriedPlayer() = 0;
    // Where a carried ape and the back item sit.
    virtual engine::Transform* HoldingOnBackTransform() const = 0;

    // ---- items
    // An item is held in the hands' main slot (on the back), the toolbelt aside.
    virtual bool IsHoldingPickupable() const = 0;
    // A tool of `attacker` hit this player.
    virtual void HitWithPickupable(PlayerController* attacker) = 0;
    // A player who leaves, or whose avatar goes, lets go of everything.
    virtual void DropEverything() = 0;
    virtual void DropOrDeleteWhateverIHave() = 0;
};

} // namespace Orvane::Core
