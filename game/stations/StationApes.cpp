/*
 * Finds the ape behind a collider and sends a knock-back to the peer that may apply it.
 */
#include "game/stations/StationApes.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/interactable/PlayerTargetableController.h"
#include "game/player/PlayerController.h"

namespace Orvane::Stations {

using ::Player::PlayerController;

PlayerController* ApeOfCollider(engine::physics::Collider* other) {
    if (!other) return nullptr;
    // When this component exists its answer is final, even if null; the parent search serves only
    // colliders without it.
    if (auto* targetable = other->gameObject()->GetComponent<Orvane::Interactable::PlayerTargetableController>())
        return targetable->PlayerController();
    return other->gameObject()->GetComponentInParent<PlayerController>();
}

void KnockBackApe(PlayerController* ape, engine::Vector3 from, float directionalForce, float upwardForce, float minStunTime) {
    if (!ape) return;
    // Both branches must pass the same arguments, or the knock-back would differ depending on
    // which peer triggered it.
    if (ape->HasStateAuthority())
        ape->ApplyImpulseStun(from, directionalForce, upwardForce, minStunTime, false, PlayerController::StunTypeEnum::Standard,
                              0.0f);
    else
        ape->Rpc_ApplyImpulseStun(from, directionalForce, upwardForce, minStunTime, false,
                                  PlayerController::StunTypeEnum::Standard, 0.0f);
}

} // namespace Orvane::Stations
