#include "game/player/PlayerImpactSideEffectSO.h"

#include "engine/core/FieldCodecs.h"

void PlayerImpactSideEffectSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSideEffectSO::Reflect(v);
    v("UpForce", UpForce);
    v("MinStunTime", MinStunTime);
    v("ShouldDown", ShouldDown);
    v("StunType", StunType);
    v("GroundedOnly", GroundedOnly);
}
