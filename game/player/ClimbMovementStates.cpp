/*
 * Moves the ape while it climbs, hops to a wall, crawls, mantles or flips. The tests
 * (CheckForClimb, ShouldMantle, ShouldFlip) also store the hit that the state later works from, so
 * a test must succeed before its state is entered. OnEnter then prepares the motion, the fixed and
 * render updates steer or place the motor, and OnExit, where overridden, restores or clears what
 * the state changed. Climbs and crawls steer through the motor, while mantles and flips set its
 * position along a computed path.
 */
#include "game/player/ClimbMovementStates.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/kcc/CharacterController.h"
#include "engine/kcc/EnvironmentProcessor.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/player/PlayerSensor.h"

namespace Orvane::Player {

// The contents of hit count only when this returns true, because the sensor may already have
// filled it before the collider or the mask is rejected.
bool ProbeClimbable(PlayerSensor* sensor, ClimbingType mask, engine::physics::RaycastHit& hit) {
    if (!sensor || !sensor->IsTriggered(hit)) return false;
    engine::physics::Collider* collider = hit.collider.Get();
    if (!collider) return false;
    auto* marker = collider->gameObject()->GetComponent<ClimbingMask>();
    return marker && marker->IsClimbable(mask);
}

bool BaseClimbState::CheckForClimb() {
    // Probes into a local, so a failed probe leaves the last good surface and wall normal in
    // place.
    engine::physics::RaycastHit hit;
    if (!ProbeClimbable(climbingSensor.Get(), climbingMask, hit)) return false;
    lastHitInfo = hit;
    PC->SetLastWallNormal(hit.normal);
    return true;
}

void BaseClimbState::EnterClimb(engine::Vector3 envGravity, float speed) {
    PC->SetGravityEnabled(false);
    engine::kcc::EnvironmentProcessor* env = PC->Env.Get();
    env->Gravity = envGravity;
    // Saved before it is overwritten, since OnExit puts this value back. Swapping the two lines
    // would leave the climbing acceleration in force after the climb.
    oldAirAcceleration = env->KinematicAirAcceleration;
    env->KinematicAirAcceleration = climbingAcceleration;
    env->KinematicSpeed = speed;
    PC->ZeroForceAndInertia();
}

// Works from lastHitInfo and does not probe, so CheckForClimb has to keep that hit fresh while the
// ape moves along the surface.
void BaseClimbState::HoldToSurface() {
    engine::kcc::CharacterController* motor = PC->CharacterMotor.Get();
    PC->ZeroForceAndInertia();
    motor->Data().IsGrounded = false;
    // Aims 0.05 off the surface and shifts the body by the gap between that point and the nearest
    // point of the capsule. Without a capsule the transform position stands in for the nearest
    // point.
    engine::Vector3 target = lastHitInfo.point + lastHitInfo.normal * 0.05f;
    engine::physics::CapsuleCollider* capsule = motor->collider();
    engine::Vector3 closest = capsule ? capsule->ClosestPoint(target) : motor->transform()->position();
    engine::Vector3 offset = target - closest;
    // The squared limit 0.01 is a distance of 0.1. A capsule 0.25 from the wall is 0.20 off target
    // (0.04 squared) and gets moved; at 0.12 it is 0.07 off (0.0049) and stays, which avoids
    // constant small corrections.
    if (offset.sqrMagnitude() > 0.01f) motor->SetPosition(motor->Data().TargetPosition + offset, true, false);
}

void BaseClimbState::OnExit() {
    PC->SetGravityEnabled(true);
    PC->Env->KinematicAirAcceleration = oldAirAcceleration;
    // The speed is asked for afresh instead of being restored from a saved value, so changes made
    // during the climb count.
    PC->Env->KinematicSpeed = PC->GetMovementKinematicSpeed();
}

void BaseClimbState::Reflect(engine::FieldVisitor& v) {
    BaseMovementState::Reflect(v);
    v("ClimbableLayerMask", ClimbableLayerMask);
    v("climbingSpeed", climbingSpeed);
    v("climbingAcceleration", climbingAcceleration);
    v("climbingSensor", climbingSensor);
    v("climbingMask", climbingMask);
}

void ClimbingState::OnEnter() { EnterClimb({0, -0.001f, 0}, climbingSpeed); }

void ClimbingState::OnFixedUpdate(float) {
    HoldToSurface();
    PC->Env->Gravity = {0, -0.001f, 0};
    engine::Vector2 move = PC->MoveInput();
    engine::Vector3 normal = PC->LastWallNormal();
    // Up input climbs, sideways input runs along the wall, and the last term presses gently into
    // it. For a wall normal of (0, 0, -1) and input (1, 0) the direction is (1, 0, 0.05).
    engine::Vector3 direction = engine::Vector3::up * move.y +
                                engine::Vector3::Cross(normal, engine::Vector3::up) * move.x - normal * 0.05f;
    PC->CharacterMotor->SetInputDirection(direction);
    // The normal points away from the wall, so half a turn makes the ape face it.
    PC->CharacterMotor->SetLookRotation(0, HeadingOf(normal) + 180.0f);
}

void OverheadClimbingState::OnEnter() {
    PC->SetGravityEnabled(false);
    // Gravity points upwards here, which holds the ape against the surface overhead.
    PC->Env->Gravity = {0, 1, 0};
    // The inherited OnExit restores this, so it must be saved here as EnterClimb does for the wall
    // climb.
    oldAirAcceleration = PC->Env->KinematicAirAcceleration;
    PC->Env->KinematicAirAcceleration = climbingAcceleration;
    // The overhead climb is current here, so this is its own speed with the movement buff.
    PC->Env->KinematicSpeed = PC->GetMovementKinematicSpeed();
    PC->ZeroForceAndInertia();
}

void OverheadClimbingState::OnFixedUpdate(float) {
    HoldToSurface();
    SteerByCamera(*PC);
}

void OverheadClimbingState::Reflect(engine::FieldVisitor& v) {
    BaseClimbState::Reflect(v);
    v("MinStateTimeBeforeFlip", MinStateTimeBeforeFlip);
}

void HopToClimbState::FaceWall() { PC->CharacterMotor->SetLookRotation(0, HeadingOf(PC->LastWallNormal()) + 180.0f); }

void HopToClimbState::OnEnter() {
    BaseJumpState::OnEnter();
    // Comes after the base entry so that force or inertia left over at that point is cleared too.
    PC->ZeroForceAndInertia();
    FaceWall();
}

void HopToClimbState::OnFixedUpdate(float deltaTime) {
    BaseJumpState::OnFixedUpdate(deltaTime);
    // Runs last so that the wall decides the facing, whatever the base update did to it.
    FaceWall();
}

void HopToClimbState::Reflect(engine::FieldVisitor& v) {
    BaseJumpState::Reflect(v);
    v("minHoppingTime", minHoppingTime);
}

// Drops the hit, so unlike CheckForClimb this leaves the last wall normal unchanged.
bool CrawlClimbState::ShouldCrawlClimb() {
    engine::physics::RaycastHit hit;
    return ProbeClimbable(climbingSensor.Get(), climbingMask, hit);
}

bool CrawlClimbState::IsGrounded() const { return PC->CharacterMotor && PC->CharacterMotor->Data().IsGrounded; }

void CrawlClimbState::OnEnter() { PC->Env->KinematicSpeed = climbingSpeed; }

void CrawlClimbState::OnFixedUpdate(float) { SteerByCamera(*PC); }

// The crawl changes only the speed on entry, so there is no gravity or acceleration to put back.
void CrawlClimbState::OnExit() { PC->Env->KinematicSpeed = PC->GetMovementKinematicSpeed(); }

void CrawlClimbState::Reflect(engine::FieldVisitor& v) {
    BaseMovementState::Reflect(v);
    v("climbingSensor", climbingSensor);
    v("climbingMask", climbingMask);
    v("climbingSpeed", climbingSpeed);
    v("MinStateTimeBeforeFlip", MinStateTimeBeforeFlip);
}

// Needs a wall ahead, some move input, a body turned towards the wall, a low enough ledge and room
// to stand on it. The wall normal is published only when all of these hold.
bool MantleState::ShouldMantle() {
    engine::physics::RaycastHit wall;
    if (!WallDetectionSensor.IsAlive() || !WallDetectionSensor->IsTriggered(wall)) return false;
    engine::Vector2 move = PC->MoveInput();
    if (move.x == 0 && move.y == 0) return false;
    engine::Transform* t = PC->CharacterMotor->transform();
    // The limit -0.5 means the ape must face within 60 degrees of straight at the wall.
    if (engine::Vector3::Dot(t->forward(), wall.normal) >= -0.5f) return false;
    engine::physics::RaycastHit top;
    if (!WallHeightSensor.IsAlive() || !WallHeightSensor->IsTriggered(top)) return false;
    lastHitInfo = top;
    // Measured from the transform: at height 2.0 with the default 0.8, a ledge at 2.7 passes and
    // one at 2.9 does not.
    if (top.point.y - t->position().y >= mantleHeight) return false;
    if (!PC->IsValidStandPosition(top.point + engine::Vector3::up * 0.1f, nullptr)) return false;
    PC->SetLastWallNormal(top.normal);
    return true;
}

void MantleState::Place(bool smooth) {
    // A duration of zero or less goes straight to the end and avoids the division. With the
    // default 0.3, a timer of 0.15 puts the ape halfway.
    float t = mantleDuration > 0 ? engine::Mathf::Clamp01(mantleTimer / mantleDuration) : 1.0f;
    PC->CharacterMotor->SetPosition(engine::Vector3::Lerp(mantleStartPos, mantleEndPos, t), true, smooth);
}

void MantleState::OnEnter() {
    PC->ZeroForceAndInertia();
    mantleStartPos = PC->CharacterMotor->Data().TargetPosition;
    // Uses the ledge hit stored by ShouldMantle and ends one unit above it.
    mantleEndPos = lastHitInfo.point + engine::Vector3::up * 1.0f;
    mantleTimer = 0;
}

void MantleState::OnFixedUpdate(float deltaTime) {
    // With input authority OnRenderUpdate advances the timer, so adding the tick here as well
    // would count that time twice.
    if (!PC->HasInputAuthority()) mantleTimer += deltaTime;
    Place(false);
}

void MantleState::OnRenderUpdate(float deltaTime) {
    mantleTimer += deltaTime;
    Place(true);
}

void MantleState::Reflect(engine::FieldVisitor& v) {
    BaseMovementState::Reflect(v);
    v("WallDetectionSensor", WallDetectionSensor);
    v("WallHeightSensor", WallHeightSensor);
    v("mantleHeight", mantleHeight);
    v("mantleDuration", mantleDuration);
}

// The curve starts at a and ends at b but is only pulled towards the control point. At t = 0.5 the
// weights are 0.25, 0.5 and 0.25, so heights 0, 2 and 0 give 1.
engine::Vector3 BaseFlipState::Bezier(engine::Vector3 a, engine::Vector3 control, engine::Vector3 b, float t) {
    float u = 1.0f - t;
    return a * (u * u) + control * (2.0f * t * u) + b * (t * t);
}

bool BaseFlipState::ShouldFlip() {
    engine::physics::RaycastHit hit;
    if (!detectionSensor.IsAlive() || !detectionSensor->IsTriggered(hit)) return false;
    hitPoint = hit.point;
    BuildArc();
    // Samples the arc between its ends and refuses the flip if a single point has no room for the
    // ape. More obstacles can be caught by adding samples, at the cost of one test each.
    for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f})
        if (!PC->IsValidStandPosition(Bezier(startPos, apexPos, endPos, t), hit.collider.Get())) return false;
    return true;
}

void BaseFlipState::Apply(float t, bool smooth) {
    engine::Quaternion rotation = startRot;
    // Holds the starting rotation until percentBeforeRotate, then turns over the remainder: with
    // 0.8, t = 0.9 gives k = 0.5. A threshold of 1 leaves no span, so k is set to 1 to avoid
    // dividing by zero.
    if (t >= percentBeforeRotate) {
        float span = 1.0f - percentBeforeRotate;
        float k = span > 0 ? (t - percentBeforeRotate) / span : 1.0f;
        rotation = engine::Quaternion::Slerp(startRot, endRot, k);
    }
    PC->CharacterMotor->SetPosition(Bezier(startPos, apexPos, endPos, t), smooth, smooth);
    PC->CharacterMotor->SetLookRotation(rotation);
}

void BaseFlipState::OnEnter() {
    PC->ZeroForceAndInertia();
    // Rebuilt from the position at entry, which may differ from where ShouldFlip ran; hitPoint is
    // still the one stored there.
    BuildArc();
    startRot = PC->CharacterMotor->transform()->rotation();
    // Multiplying on the right turns about the ape's own axes, and the half turn about up leaves
    // it facing the opposite way at the end.
    endRot = startRot * engine::Quaternion::AngleAxis(360.0f, engine::Vector3::right) *
             engine::Quaternion::AngleAxis(180.0f, engine::Vector3::up);
    flightTimer = 0;
    additionalTimer = 0;
}

void BaseFlipState::OnFixedUpdate(float) {
    // Reads the flight timer without advancing it; OnRenderUpdate does that, so ticks and frames
    // place the ape by one clock.
    float t = flightDuration > 0 ? engine::Mathf::Clamp01(flightTimer / flightDuration) : 1.0f;
    Apply(t, false);
    if (ReapplyAtEnd() && t >= 1.0f) Apply(t, true);
}

void BaseFlipState::OnRenderUpdate(float deltaTime) {
    flightTimer += deltaTime;
    // Runs on after the flight has ended, and IsFlipping reads it. With the default 0.5 and 0.5
    // the ape lands after half a second and is held at the end of the arc until one second.
    additionalTimer += deltaTime;
    float t = flightDuration > 0 ? engine::Mathf::Clamp01(flightTimer / flightDuration) : 1.0f;
    Apply(t, true);
}

void BaseFlipState::OnExit() { PC->ZeroForceAndInertia(); }

void OverheadBackflipState::BuildArc() {
    engine::Transform* t = PC->CharacterMotor->transform();
    engine::Vector3 f = t->forward(), u = engine::Vector3::up;
    startPos = PC->CharacterMotor->Data().TargetPosition;
    endPos = hitPoint + u * endOffset - f * 0.5f;
    // The control point lies forward of and above the midpoint, so the ape swings out around the
    // edge. From the origin facing +z with a hit at (0, 2, 1) and default values, the end is (0,
    // 2.5, 0.5), the control point (0, 2.25, 1.95), and the arc's middle (0, 1.75, 1.1).
    apexPos = f * 1.7f + (startPos + endPos) * 0.5f + u * arcHeight;
}

void OverheadBackflipState::Reflect(engine::FieldVisitor& v) {
    BaseMovementState::Reflect(v);
    v("OverheadDetectionSensor", detectionSensor);
    v("backflipDuration", flightDuration);
    v("additionalDuration", holdDuration);
    v("landOffset", endOffset);
    v("arcPeakHeight", arcHeight);
    v("percentBeforeRotate", percentBeforeRotate);
}

void CrawlFrontflipState::BuildArc() {
    engine::Transform* t = PC->CharacterMotor->transform();
    engine::Vector3 f = t->forward(), u = engine::Vector3::up;
    startPos = PC->CharacterMotor->Data().TargetPosition;
    // Drops by the motor's height plus the offset: a height of 1.5 and an offset of 0.5 end the
    // flip 2.0 below the hit point.
    endPos = hitPoint - u * (PC->CharacterMotor->height() + endOffset) - f * 0.5f;
    // Here arcHeight is subtracted, so a positive value bends the arc downwards, the reverse of
    // the backflip.
    apexPos = f * 3.0f + (startPos + endPos + f * 0.5f) * 0.5f - u * arcHeight;
}

void CrawlFrontflipState::Reflect(engine::FieldVisitor& v) {
    BaseMovementState::Reflect(v);
    v("BelowDetectionSensor", detectionSensor);
    v("additionalDuration", holdDuration);
    v("frontflipDuration", flightDuration);
    v("hangOffset", endOffset);
    v("arcDepth", arcHeight);
    v("percentBeforeRotate", percentBeforeRotate);
}

} // namespace Orvane::Player
