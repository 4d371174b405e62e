// Movement-state selection, gravity, speed and the stand test of the player controller.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/kcc/CharacterController.h"
#include "engine/kcc/EnvironmentProcessor.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/player/PlayerController.h"

#include <array>

namespace Player {

using E = Orvane::Player::MovementStateEnum;

// Every state change in the controller goes through here. The old state is detached before its
// OnExit runs, so code called from OnExit finds no current state and a nested setState cannot exit
// the same state twice. StateTime is zeroed before OnEnter, so entry code starts from a fresh
// clock. The state must not be null, and passing the current state again runs its exit and entry
// once more.
void PlayerController::setState(Orvane::Player::BaseMovementState* state) {
    if (currentState) {
        Orvane::Player::BaseMovementState* old = currentState;
        currentState = nullptr;
        old->OnExit();
    }
    currentState = state;
    currentStateEnum = state->StateIndex;
    state->StateTime = 0;
    state->OnEnter();
}

// Holds the transitions that crawl climbing and grounded movement have in common, tried in order
// of priority: overhead climb, hop to climb, jump, wall slide, mantle. True means a new state was
// set, and the caller must then not choose another. It reads the climb flags that checkState
// stores, so it has to run after they are refreshed.
bool PlayerController::checkSharedMovementState(bool grounded, bool jumpPress) {
    engine::Vector2 move = MoveInput();
    bool G = CharacterMotor->Data().IsGrounded;
    if (lastOverheadClimateCheck) return setState(&overheadClimbState), true;
    // Touching a climbable surface is not enough: without move input the ape stays as it is.
    if (lastClimbCheck && move.magnitude() > 0) return setState(&hopToClimbState), true;
    if (grounded && jumpPress) return setState(&groundedJumpState), true;
    // Uses the motor's own ground flag, not the grounded argument, which is the calling state's
    // view and serves only the jump.
    if (!G && wallSlideState.ShouldWallCling()) return setState(&wallSlideState), true;
    if (mantleState.ShouldMantle()) return setState(&mantleState), true;
    return false;
}

void PlayerController::checkState(float, bool jumpPress) {
    // Both probes run before anything is decided, so the switch below and the shared check work
    // from the same results throughout this call.
    lastClimbCheck = climbingState.CheckForClimb();
    lastOverheadClimateCheck = overheadClimbState.CheckForClimb();
    const bool C = lastClimbCheck, O = lastOverheadClimateCheck, J = jumpPress;
    const bool G = CharacterMotor->Data().IsGrounded;
    engine::Vector2 move = MoveInput();
    const bool moving = move.x != 0 || move.y != 0;
    // The first call only installs grounded movement; transitions start with the next one.
    if (!currentState) {
        setState(&groundedMovementState);
        return;
    }
    switch (currentState->StateIndex) {
    case E::CRAWL_CLIMB:
        // The flip is tested before the shared transitions, otherwise a mantle or wall slide could
        // take over just as the crawl surface ends. The empty branches below are deliberate
        // outcomes: either the shared check has already switched, or the crawl goes on.
        if (crawlClimbState.StateTime >= crawlClimbState.MinStateTimeBeforeFlip && !crawlClimbState.IsGrounded() &&
            !crawlClimbState.ShouldCrawlClimb() && crawlFrontflipState.ShouldFrontflip())
            setState(&crawlFrontflipState);
        else if (checkSharedMovementState(crawlClimbState.IsGrounded(), J)) {
        } else if (crawlClimbState.ShouldCrawlClimb()) {
        } else
            setState(&groundedMovementState);
        break;
    case E::GROUNDED_MOVEMENT:
        if (checkSharedMovementState(groundedMovementState.IsGrounded(), J)) break;
        if (crawlClimbState.ShouldCrawlClimb()) setState(&crawlClimbState);
        break;
    case E::WALL_SLIDE:
        // Clinging lasts while the ape is airborne and the wall still qualifies; a jump press in
        // that time leaves by the wall jump, and losing either condition returns to grounded
        // movement.
        if (!G && wallSlideState.ShouldWallCling()) {
            if (J) setState(&wallJumpState);
        } else
            setState(&groundedMovementState);
        break;
    case E::HOP_TO_CLIMB:
        // A hop runs to its end undisturbed. Only then does this call's climb probe decide between
        // climbing and grounded movement.
        if (hopToClimbState.IsHopping()) break;
        setState(C ? static_cast<Orvane::Player::BaseMovementState*>(&climbingState) : &groundedMovementState);
        break;
    case E::CLIMBING:
        // Overhead contact wins even over being grounded. With wall contact in the air and neither
        // jump nor mantle, no branch fires and climbing continues.
        if (O)
            setState(&overheadClimbState);
        else if (!G && C) {
            if (J)
                setState(&climbingJumpState);
            else if (mantleState.ShouldMantle())
                setState(&mantleState);
        } else
            setState(&groundedMovementState);
        break;
    case E::OVERHEAD_CLIMBING:
        if (G)
            setState(&groundedMovementState);
        else if (O) {
            // The jump press needs a direction to become a jump; without move input the ape lets
            // go and drops.
            if (J) setState(moving ? static_cast<Orvane::Player::BaseMovementState*>(&overheadClimbingJumpState) : &overheadDropState);
        } else if (overheadClimbState.StateTime >= overheadClimbState.MinStateTimeBeforeFlip &&
                   overheadBackflipState.ShouldBackflip())
            setState(&overheadBackflipState);
        else
            setState(&groundedMovementState);
        break;
    case E::GROUNDED_JUMP:
    case E::CLIMBING_JUMP:
    case E::FRONTFLIP_TO_JUMP:
    case E::WALL_JUMP:
        // The climb tests come before the ground test, so a jump that brings the ape to a
        // climbable surface catches it even while the motor reports ground. If nothing matches,
        // the jump state stays.
        if (mantleState.ShouldMantle())
            setState(&mantleState);
        else if (O)
            setState(&overheadClimbState);
        else if (C)
            setState(&climbingState);
        else if (G)
            setState(&groundedMovementState);
        else if (wallSlideState.ShouldWallCling())
            setState(&wallSlideState);
        break;
    // Neither overhead contact nor the mantle is tested here, so an ape leaving an overhead
    // surface by one of these states is not caught by it again at once.
    case E::OVERHEAD_CLIMBING_JUMP:
    case E::BACKFLIP_TO_JUMP:
    case E::OVERHEAD_DROP:
        if (C)
            setState(&climbingState);
        else if (G)
            setState(&groundedMovementState);
        else if (wallSlideState.ShouldWallCling())
            setState(&wallSlideState);
        break;
    case E::MANTLE:
        // Only the timer ends a mantle; jump presses, ground and climb contact are ignored until
        // it has run out.
        if (mantleState.mantleTimer >= mantleState.mantleDuration) setState(&groundedMovementState);
        break;
    case E::OVERHEAD_BACKFLIP:
        // A jump press cuts the flip short at any point; without one the flip must finish before
        // contact is considered.
        if (J)
            setState(&backflipToJumpState);
        else if (!overheadBackflipState.IsFlipping())
            setState(O ? static_cast<Orvane::Player::BaseMovementState*>(&overheadClimbState) : &groundedMovementState);
        break;
    case E::CRAWL_FRONTFLIP:
        if (J)
            setState(&frontflipToJumpState);
        else if (!crawlFrontflipState.IsFlipping())
            setState(O || overheadClimbState.CheckForClimb() ? static_cast<Orvane::Player::BaseMovementState*>(&overheadClimbState)
                                                              : &groundedMovementState);
        break;
    }
}

// Works out gravity from the two stored settings. While local gravity is off the multiplier has no
// effect, but it is kept and applies once gravity returns: a baseGravity y of -20 with a
// multiplier of 0.5 then gives -10. If Env is not alive nothing is written, and the settings wait
// for the next call.
void PlayerController::updateGravityEnabled() {
    if (!Env.IsAlive()) return;
    if (!localGravityEnabled)
        Env->Gravity = {0, 0.00001f, 0};
    else
        Env->Gravity = globalGravityMultiplier == 1.0f ? baseGravity : baseGravity * globalGravityMultiplier;
}

void PlayerController::SetGravityEnabled(bool enableGrav) {
    localGravityEnabled = enableGrav;
    updateGravityEnabled();
}

void PlayerController::SetGlobalGravityMultiplier(float gravityMult) {
    globalGravityMultiplier = gravityMult;
    updateGravityEnabled();
}

// The climbing states replace the base speed before the penalty controller adjusts it, so movement
// buffs and penalties act on climbing as they do on walking.
float PlayerController::GetMovementKinematicSpeed() const {
    float base = baseKinematicSpeed;
    if (currentState == &climbingState)
        base = climbingState.climbingSpeed;
    else if (currentState == &overheadClimbState)
        base = overheadClimbState.climbingSpeed;
    return PenaltyController.IsAlive() ? PenaltyController->GetBuffedValue(BasePenaltyController::BaseValueType::Movement, base) : base;
}

// Tests whether a capsule of the motor's size, with its foot at the point, would overlap solid
// geometry. The lower sphere's centre sits one radius up, so with a radius of 0.3 it is 0.3 above
// the point.
bool PlayerController::IsValidStandPosition(engine::Vector3 point, const engine::physics::Collider* ignoreCollider) {
    float r = CharacterMotor->radius();
    float h = CharacterMotor->height();
    std::array<engine::physics::Collider*, 1> colliderCache{};
    int hits = engine::physics::Physics::OverlapCapsuleNonAlloc(point + engine::Vector3::up * r, point + engine::Vector3::up * (h - 2 * r), r,
                                                       colliderCache, colliderMask, engine::physics::QueryTriggerInteraction::Ignore);
    // Must come before the slot is read: with no hit colliderCache[0] is still null.
    if (hits == 0) return true;
    // The same collider, not merely one of the same name.
    if (ignoreCollider && colliderCache[0] == ignoreCollider) return true;
    engine::Debug::Log("Can't stand because: " + colliderCache[0]->gameObject()->name(), this);
    return false;
}

} // namespace Player
