/*
 * Stuns the registered players' avatars with an upward force when the side effect is applied.
 * Apply walks the player registry, looks up each avatar through PlayerSystem and skips entries
 * that are not valid or that the grounded rule spares. It does nothing if either manager is
 * absent.
 */
#include "game/player/PlayerImpactSideEffectSO.h"

#include "engine/core/FieldCodecs.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/player/PlayerSystem.h"

namespace Orvane::Player {

void PlayerImpactSideEffectSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSideEffectSO::Reflect(v);
    v("UpForce", UpForce);
    v("MinStunTime", MinStunTime);
    v("ShouldDown", ShouldDown);
    v("StunType", StunType);
    v("GroundedOnly", GroundedOnly);
}

void PlayerImpactSideEffectSO::Apply(SideEffectContext& context) {
    (void)context;
    auto* registry = Orvane::Managers::PlayerRegistryManager::Instance();
    PlayerSystem* players = PlayerSystem::Instance();
    if (!registry || !players) return;
    using Stun = ::Player::PlayerController::StunTypeEnum;
    // An unset MinStunTime gives a minimum of 0 and does not cancel the stun.
    const float minStunTime = MinStunTime.IsAlive() ? MinStunTime->Value() : 0.0f;
    for (const auto& data : registry->Players) {
        if (!data.IsAlive() || !data->IsValid()) continue;
        ::Player::PlayerController* avatar = players->GetPlayer(data->Player());
        if (!avatar || !avatar->IsValid()) continue;
        // Grounded only: an ape in the air or crawling is spared unless it is at a station or on a wall.
        if (GroundedOnly && (!avatar->groundedMovementState.IsGrounded() || avatar->IsCrawling()) && !avatar->IsInteracting() &&
            !avatar->IsWallSliding())
            continue;
        // State authority over the player's data decides between a direct call and an RPC. Both
        // pass the same arguments, so a change to one branch belongs in the other too.
        if (data->HasStateAuthority())
            avatar->ApplyImpulseStun(engine::Vector3::zero, 0.0f, UpForce, minStunTime, ShouldDown, Stun::Standard, 0.0f);
        else
            avatar->Rpc_ApplyImpulseStun(engine::Vector3::zero, 0.0f, UpForce, minStunTime, ShouldDown, Stun::Standard, 0.0f);
    }
}

} // namespace Orvane::Player
