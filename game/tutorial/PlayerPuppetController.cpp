/*
 * Each network tick the component reads positions and climb state from the avatar, passes them to
 * PuppetSteering::Step and sends the resulting input on through WriteInput. Step works only on its
 * arguments, its own fields and a random source, so the decision needs no avatar. What it carries
 * from tick to tick is the last position and the time without movement. The other methods pass
 * panic and the downed flag to the player's controller.
 */
#include "game/tutorial/PlayerPuppetController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/kcc/CharacterController.h"
#include "engine/math/Random.h"
#include "engine/net/NetworkRunner.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/player/PlayerVitalsController.h"

namespace Orvane::Tutorial {

namespace {
// dist must be the length of d. At or below the epsilon the result is zero, which keeps a target
// on top of the puppet from causing a division by zero.
engine::Vector3 UnitOr0(engine::Vector3 d, float dist) {
    return dist <= PuppetSteering::kDirectionEpsilon ? engine::Vector3::zero : d / dist;
}
} // namespace

PuppetSteering::Output PuppetSteering::Step(const Inputs& in) {
    Output out;
    const engine::Vector3 d = in.target - in.position;
    const float dist = d.magnitude();
    // The threshold is a distance per call, not a speed: a puppet creeping 0.005 a tick counts as
    // standing still, and its timer keeps growing by the tick's length.
    if (engine::Vector3::Distance(in.position, lastPosition) > kMovedThreshold)
        timeSinceLastMovement = 0;
    else
        timeSinceLastMovement += in.tickDuration;
    lastPosition = in.position;

    const engine::Vector3 unit = UnitOr0(d, dist);
    // The direction is normalised in three dimensions and flattened afterwards, so height shortens
    // the move: an offset of (3, 4, 0) has length 5 and gives (0.6, 0).
    const engine::Vector2 m(unit.x, unit.z);
    // Arrival is tested before the stuck timer and clears it, so standing at the target never
    // builds up to a jump.
    if (dist <= stopDistance) {
        out.faceTarget = true;
        timeSinceLastMovement = 0;
        return out;
    }
    // A stuck puppet jumps before any climbing rule is looked at. Clearing the timer afterwards
    // limits this to one tick, and the full threshold has to pass again before the next jump.
    if (timeSinceLastMovement >= jumpTimeThreshold) {
        out.input.SetJump(true);
        out.input.MoveDirection = m;
        // unit has length one or zero, so this is reached only within the epsilon of the target
        // and with a stopDistance smaller still, such as 0.
        if (unit.magnitude() < kRandomDirectionThreshold) {
            const engine::Vector2 r = randomPair ? randomPair()
                                                 : engine::Vector2(engine::Random::Range(-1.0f, 1.0f),
                                                                   engine::Random::Range(-1.0f, 1.0f));
            const float length = r.magnitude();
            // A draw of (0.3, 0.4) becomes (0.6, 0.8); a draw too close to zero to normalise
            // leaves a jump on the spot.
            out.input.MoveDirection = length <= kDirectionEpsilon ? engine::Vector2{} : r / length;
            out.randomMove = true;
        }
        timeSinceLastMovement = 0;
        return out;
    }
    if (in.overheadClimbing) {
        out.input.SetJump(true);
    } else if (in.climbing) {
        if (in.target.y > in.position.y)
            out.input.MoveDirection = engine::Vector2(m.x, 1);
        else if (in.target.y < in.position.y)
            out.input.SetJump(true);
    } else {
        out.input.MoveDirection = m;
    }
    return out;
}

void PlayerPuppetController::Reflect(engine::FieldVisitor& v) {
    v("playerController", playerController);
    v("colorIndex", colorIndex);
    v("stopDistance", stopDistance);
    v("jumpTimeThreshold", jumpTimeThreshold);
    v("TargetTransform", TargetTransform);
}

void PlayerPuppetController::ClearTarget() {
    TargetTransform = nullptr;
    // The blank input has to be written here, because FixedUpdateNetwork returns early without a
    // target and would write nothing over the last one.
    WriteInput(Player::PlayerInput{});
}

float PlayerPuppetController::GetDistanceToTarget() const {
    const engine::Transform* target = TargetTransform.Get();
    if (!target) return std::numeric_limits<float>::max();
    return engine::Vector3::Distance(transform()->position(), target->position());
}

void PlayerPuppetController::SetForcedPanic(bool panic) {
    if (auto* pc = playerController.Get()) pc->ForcedPanic = panic;
}

// A missing player or vitals that are not valid yet also read as not downed.
bool PlayerPuppetController::Downed() const {
    const auto* pc = playerController.Get();
    const auto* vitals = pc ? pc->VitalsController.Get() : nullptr;
    return vitals && vitals->IsValid() && vitals->Downed.Get();
}

void PlayerPuppetController::SetDowned(bool downed) {
    auto* pc = playerController.Get();
    if (auto* vitals = pc ? pc->VitalsController.Get() : nullptr) vitals->SetDowned(downed);
}

void PlayerPuppetController::WriteInput(const Player::PlayerInput& input) {
    auto* pc = playerController.Get();
    if (auto* behaviour = pc ? pc->Input.Get() : nullptr; behaviour && behaviour->IsValid())
        behaviour->SetFixedInput(input, false);
}

void PlayerPuppetController::FixedUpdateNetwork() {
    auto* pc = playerController.Get();
    const engine::Transform* target = TargetTransform.Get();
    if (!pc || !pc->IsDummyPlayer || !target || !HasStateAuthority()) return;
    // This sits behind the target check, so the colour is applied on the first driven tick and not
    // when the puppet spawns.
    if (!postSpawnedInit) {
        postSpawnedInit = true;
        pc->ColorIndex = colorIndex;
    }
    // Copied every tick, so a change to the component's fields counts from the next step and a
    // value set directly on the steering is overwritten.
    steering.stopDistance = stopDistance;
    steering.jumpTimeThreshold = jumpTimeThreshold;
    PuppetSteering::Inputs in;
    in.position = pc->transform()->position();
    in.target = target->position();
    in.overheadClimbing = pc->IsOverheadClimbing();
    in.climbing = pc->IsClimbing();
    // Without a runner the tick length is 0 and the stuck timer stands still.
    in.tickDuration = Runner() ? Runner()->DeltaTime() : 0;
    const PuppetSteering::Output out = steering.Step(in);
    WriteInput(out.input);
    if (out.faceTarget)
        if (auto* motor = pc->CharacterMotor.Get()) {
            const engine::Vector3 euler = target->eulerAngles();
            motor->SetLookRotation(euler.x, euler.y);
        }
}

} // namespace Orvane::Tutorial
