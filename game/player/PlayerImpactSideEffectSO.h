#pragma once
// A side effect that throws every player upward with a stun of the given kind. It names the
// avatar's stun kinds, so it lives with the avatar; the interactables dispatch it.
#include "engine/core/Ref.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "game/mission/TaskSideEffects.h"
#include "game/player/PlayerController.h"

namespace Orvane::Player {

class PlayerImpactSideEffectSO : public BaseTaskSideEffectSO {
    ENGINE_ASSET(PlayerImpactSideEffectSO)
public:
    float UpForce = 10;
    // The shortest stun (seconds), from an observable variable; none means no minimum.
    engine::Ref<KestrumGames::Atoms::FloatAtomVariable> MinStunTime;
    bool ShouldDown = false;
    ::Player::PlayerController::StunTypeEnum StunType = ::Player::PlayerController::StunTypeEnum::Shock;
    // Only players standing on the ground are thrown.
    bool GroundedOnly = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Apply(SideEffectContext& context) override;
};

} // namespace Orvane::Player
