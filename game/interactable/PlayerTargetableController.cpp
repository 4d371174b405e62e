/*
 * Decides whether another player may pick up this ape, passes the interaction on to the avatar,
 * and shows a highlight that expires unless it is renewed. Both highlight setters go through
 * setHighlight, which stamps the network tick, and FixedUpdate compares that stamp with the
 * current tick to clear it. Everything depends on playerController, which Awake looks up among the
 * parents when it was not assigned.
 */
#include "game/presentation/OutlineMesh.h"
#include "game/interactable/PlayerTargetableController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkRunner.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/session/FrontEndSeams.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerVitalsController.h"
#include "game/utilities/NetworkExtensions.h"

namespace Orvane::Interactable {

void PlayerTargetableController::Reflect(engine::FieldVisitor& v) {
    v("playerController", playerController);
    v("outline", outline);
}

void PlayerTargetableController::Awake() {
    if (!playerController.IsSet()) playerController = GetComponentInParent<::Player::PlayerController>();
}

engine::Vector3 PlayerTargetableController::GetUIAttachPosition() const { return transform()->position(); }

bool PlayerTargetableController::IsValid() const {
    ::Player::PlayerController* ape = playerController.Get();
    return ape && Extensions::NetworkObjectExtensions::IsValidAndNotUnloading(ape->Object());
}

bool PlayerTargetableController::IsPickable(PlayerInteractController* player) {
    ::Player::PlayerController* ape = playerController.Get();
    // IsValid also proves that the ape is not null, which the calls below rely on. The last test
    // stops players from picking themselves.
    if (!IsValid() || !player || player == PlayerInteractController::Of(ape)) return false;
    if (ape->IsBeingCarried() || !ape->CanBeCarried()) return false;
    if (Session::TutorialSeam::Running()) return false;
    // While the constant is true, every ape that got this far is pickable and the downed test
    // below has no effect.
    if constexpr (AllowPickingLivingPlayers) return true;
    return ape->IsDowned();
}

void PlayerTargetableController::setHighlight(bool highlight, bool looking) {
    engine::net::NetworkRunner* runner = playerController.IsAlive() ? playerController->Runner() : nullptr;
    // The stamp is the tick plus one, so a highlight set at tick 0 differs from 0, which means no
    // highlight.
    lastHightlightTick = highlight ? (runner && runner->IsRunning() ? runner->Tick() + 1 : 1) : 0;
    highlighted = highlight;
    isLooking = looking;
    if (Presentation::OutlineMesh* o = outline.Get()) {
        o->SetEnabled(highlight);
        o->SetIsLooking(looking);
    }
}

void PlayerTargetableController::SetLookingHighlight(bool highlight) { setHighlight(highlight, true); }
void PlayerTargetableController::SetInterestHighlight(bool highlight) { setHighlight(highlight, false); }

void PlayerTargetableController::FixedUpdate() {
    engine::net::NetworkRunner* runner = playerController.IsAlive() ? playerController->Runner() : nullptr;
    // A highlight set at tick 100 is stamped 101: at tick 102 the difference is 1 and it stays, at
    // 103 it is 2 and it is cleared. With no stamp or no running runner, each update falls through
    // and clears.
    if (lastHightlightTick != 0 && runner && runner->IsRunning() && runner->Tick() - lastHightlightTick < 2) return;
    SetInterestHighlight(false);
    lastHightlightTick = 0;
}

void PlayerTargetableController::Interact(PlayerInteractController* playerInteractController) {
    ::Player::PlayerController* ape = playerController.Get();
    // The carrier is the avatar on the same object as the hands; if either ape is missing, nothing
    // happens.
    auto* carrier = playerInteractController ? playerInteractController->GetComponent<::Player::PlayerController>() : nullptr;
    if (ape && carrier) ape->Interact(carrier);
}

} // namespace Orvane::Interactable
