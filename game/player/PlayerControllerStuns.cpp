// Stuns, movement freezes, warps to the summary poses with the defeat float, the summary's
// input switch and the mission-phase hooks of the avatar.
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/kcc/CharacterController.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/input/InputManager.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/player/PlayerController.h"
#include "game/ship/ShipSystem.h"

#include <algorithm>
#include <array>
#include <string>

namespace Player {

namespace {

// Vectors too short to give a reliable direction become zero, which also avoids dividing by zero.
engine::Vector3 NormalizedOrZero(engine::Vector3 v) {
    float length = v.magnitude();
    return length > 0.00001f ? v / length : engine::Vector3::zero;
}

} // namespace

// A locally invoked call is judged by this peer's own role, and with no runner at all it counts as
// the master's. A call from elsewhere needs a runner and must carry the master client as its
// source.
bool PlayerController::FromMaster(const engine::net::RpcInfo& info) const {
    engine::net::NetworkRunner* runner = Runner();
    return info.IsInvokeLocal ? !runner || runner->IsSharedModeMasterClient()
                              : runner && info.Source == runner->MasterClient();
}

// False when there is no game manager or machine, so the summary calls that ask it are then
// refused.
bool PlayerController::InSummaryFlow() const {
    auto* gm = Orvane::Session::GameManager::Instance();
    const Orvane::Mission::GameStateMachine* machine = gm ? Orvane::Mission::MatchMachine(gm) : nullptr;
    return machine && machine->IsInSummaryFlow();
}

// Bounds the request before ApplyImpulseStun acts on it. A down request from another peer is
// reduced to a stun, not dropped, so the push still happens.
void PlayerController::OnApplyImpulseStun(engine::Vector3 srcPosition, float directionForce, float upForce, float stunTime,
                                          bool shouldDown, StunTypeEnum stunType, float substractStaminaAmount,
                                          const engine::net::RpcInfo& info) {
    // Any peer's hazard may knock the ape about, within bounds; downing it is the master's call.
    if (shouldDown && !FromMaster(info)) {
        engine::Debug::LogWarning("Rpc_ApplyImpulseStun: only the master client downs a player; player " +
                                      std::to_string(info.Source.raw) + " only stuns",
                                  this);
        shouldDown = false;
    }
    // The range is symmetric because a negative force is valid: it pulls the ape towards the
    // source instead of pushing it away.
    directionForce = std::clamp(directionForce, -kMaxImpulseStunForce, kMaxImpulseStunForce);
    upForce = std::clamp(upForce, -kMaxImpulseStunForce, kMaxImpulseStunForce);
    stunTime = std::clamp(stunTime, 0.0f, kMaxImpulseStunTime);
    ApplyImpulseStun(srcPosition, directionForce, upForce, stunTime, shouldDown, stunType, substractStaminaAmount);
}

// Acts only on the peer with state authority and with a live motor. It replaces the current motion
// by an impulse away from the source, then either downs the ape or stuns it, never both.
void PlayerController::ApplyImpulseStun(engine::Vector3 srcPosition, float directionForce, float upForce, float stunTime,
                                        bool shouldDown, StunTypeEnum stunType, float substractStaminaAmount) {
    if (!HasStateAuthority() || !CharacterMotor.IsAlive()) return;
    engine::kcc::CharacterController& motor = *CharacterMotor;
    // The push is measured from the middle of the body, not the feet: with a height of 1.6 that is
    // 0.8 above the target position. A source exactly there gives no direction, and only the
    // upward force remains.
    engine::Vector3 centre = motor.Data().TargetPosition + engine::Vector3::up * (motor.height() * 0.5f);
    engine::Vector3 d = NormalizedOrZero(centre - srcPosition);
    engine::Vector3 impulse = d * directionForce + engine::Vector3::up * upForce;
    engine::Vector3 n = NormalizedOrZero(impulse);
    // Walking speed is dropped so that it cannot add to or fight the impulse.
    motor.SetKinematicVelocity(engine::Vector3::zero);
    engine::Vector3 v = motor.Data().DynamicVelocity;
    motor.SetDynamicVelocity({v.x - v.x * n.x, v.y - v.y * n.y, v.z - v.z * n.z});
    motor.SetPosition(motor.Data().TargetPosition, true);
    motor.AddExternalImpulse(impulse);
    if (shouldDown) {
        if (VitalsController.IsAlive()) VitalsController->SetDowned(true);
    } else {
        StunType = stunType;
        minStunFromMovingTime = 0;
        minStunTime = stunTime;
        // The longest stun is one second above the shortest: a stunTime of 0.5 gives a minimum of
        // 0.5 and a maximum of 1.5.
        maxStunTime = stunTime + 1;
        ResetMovementState();
    }
    if (substractStaminaAmount != 0 && VitalsController.IsAlive()) VitalsController->SubstractStamina(substractStaminaAmount);
}

// The same stun bookkeeping as in ApplyImpulseStun, without push, downing or stamina cost. It does
// not check authority, so that is left to callers, as OnShipShaken does.
void PlayerController::NotifyStunned(float stunTime, StunTypeEnum stunType) {
    StunType = stunType;
    minStunTime = stunTime;
    minStunFromMovingTime = 0;
    maxStunTime = stunTime + 1;
    ResetMovementState();
}

// Sets only the freeze time; the stun type and stun times are not written here.
void PlayerController::NotifyMovementFreezeWithNoStun(float freezeTime) {
    ResetMovementState();
    freezeMoveTime = freezeTime;
}

// Raises the bonk event directly and leaves StunType alone, so the ape reacts visibly without
// being stunned.
void PlayerController::PlayBonkHitReactVisualOnly(engine::Vector3, float, float) { onStunBonk.Invoke(); }

void PlayerController::onStunTypeChangedRender() {
    // Only a change to Bonk raises the event; other stun types, and the return from Bonk, pass
    // silently.
    if (StunType.Get() == StunTypeEnum::Bonk) onStunBonk.Invoke();
}

void PlayerController::OnPlayTeleportFX() { TeleportFxPlayed.Invoke(); }

// Stores the requested pose for the summary and picks the screen type; the ape is not moved in
// this method. A victory ends early, while a defeat also sets up the weightless float that
// handleBounceMovement drives.
void PlayerController::OnWarpToSummaryScreen(engine::Vector3 position, engine::Quaternion rotation, bool isForVictory,
                                             std::int32_t ndx, float velocity, float rotationVelocity,
                                             const engine::net::RpcInfo& info) {
    if (!InSummaryFlow()) {
        engine::Debug::LogWarning("RPC_WarpToSummaryScreen refused outside the summary, from player " +
                                      std::to_string(info.Source.raw),
                                  this);
        return;
    }
    requestedWarpPosition = position;
    requestedWarpRotation = rotation;
    if (isForVictory) {
        // A downed winner ignores the rotation sent and gets a random heading.
        if (IsDowned()) requestedWarpRotation = engine::Quaternion::Euler(0, engine::Random::Range(0.0f, 360.0f), 0);
        SummaryScreenType = SummaryScreenTypeEnum::Victory;
        // The second draw happens only if the first fails, so the odds are 0.5 for the accolade,
        // 0.5 * 0.2 = 0.1 for MVP and 0.4 for plain Victory.
        if (engine::Random::value() < 0.5f)
            SummaryScreenType = SummaryScreenTypeEnum::VictoryAccolade;
        else if (engine::Random::value() < 0.2f)
            SummaryScreenType = SummaryScreenTypeEnum::VictoryMVP;
        return;
    }
    // Maps any index to 0, 1 or 2, negative ones included, since % keeps the sign: -1 gives (-1 +
    // 3) % 3 = 2, and 4 gives (1 + 3) % 3 = 1.
    int pose = ((ndx % 3) + 3) % 3;
    // Relies on the three defeat values standing next to each other in the enum, starting with
    // Defeat.
    SummaryScreenType = static_cast<SummaryScreenTypeEnum>(static_cast<int>(SummaryScreenTypeEnum::Defeat) + pose);
    SetGravityEnabled(false);
    floatRotationVelocity = rotationVelocity;
    floatVelocity = velocity;
    previousFloatDirection = engine::Random::insideUnitSphere();
    floatOriginPosition = position;
}

namespace {
// A float in a narrow room meets its walls on tick after tick: one line a second tells it.
bool FloatLogDue(float& nextTime) {
    // The caller owns the timestamp, so each kind of message has its own limit. A line at 10.0
    // moves it to 11.0; a call at 10.5 is refused.
    const float now = engine::Time::time();
    if (now < nextTime) return false;
    nextTime = now + 1.0f;
    return true;
}
} // namespace

// One step of the defeat float: it takes the last direction, mirrors it off whatever lies ahead or
// off the ground, and writes the result back as velocity.
void PlayerController::handleBounceMovement() {
    if (!CharacterMotor.IsAlive()) return;
    engine::kcc::CharacterController& motor = *CharacterMotor;
    // Narrower than the capsule, so the sphere starts clear of a wall the capsule is only
    // touching.
    float r = 0.9f * motor.radius();
    const engine::Vector3 position = transform()->position();
    // From the middle of the capsule: a sphere at the feet starts inside the floor the ape
    // stands on, which then counts as met on every tick.
    engine::physics::CapsuleCollider* capsule = motor.collider();
    // The capsule's centre is in local space and has to be converted before casting in the world.
    const engine::Vector3 origin = capsule ? capsule->transform()->TransformPoint(capsule->center()) : position;
    engine::Vector3 d = previousFloatDirection;
    // The casts start inside the ape's own capsule: its own colliders are no obstacle, and
    // trigger volumes (rooms, zones) are nothing to bounce off.
    std::array<engine::physics::RaycastHit, 8> hits;
    // Picks the closest foreign hit among the first count entries of the shared buffer, or null if
    // all of them belong to the ape. The pointer refers into hits and is valid only until the next
    // cast refills it.
    auto nearestOther = [&](int count) -> const engine::physics::RaycastHit* {
        const engine::physics::RaycastHit* nearest = nullptr;
        for (int i = 0; i < count; ++i) {
            const engine::physics::RaycastHit& h = hits[static_cast<size_t>(i)];
            if (h.collider.IsAlive() && h.collider->transform()->IsChildOf(transform())) continue;
            if (!nearest || h.distance < nearest->distance) nearest = &h;
        }
        return nearest;
    };
    constexpr auto solid = engine::physics::QueryTriggerInteraction::Ignore;
    const int met = engine::physics::Physics::SphereCastNonAlloc(origin, r, d, hits, 1.0f, ~0, solid);
    if (const engine::physics::RaycastHit* found = nearestOther(met)) {
        // Copied by value because the ray cast on the next line overwrites the buffer that found
        // points into.
        engine::physics::RaycastHit sphereHit = *found;
        // The thin ray reaches further than the sphere and supplies the normal when it meets
        // something; otherwise the sphere's normal is used.
        const engine::physics::RaycastHit* ray = nearestOther(engine::physics::Physics::RaycastNonAlloc(origin, d, hits, r + 2.0f, ~0, solid));
        engine::Vector3 n = ray ? ray->normal : sphereHit.normal;
        // Mirrors the direction about the surface and keeps its length: d = (1, 0, 0) against n =
        // (-1, 0, 0) has a dot product of -1 and becomes (-1, 0, 0).
        d = d - n * (2.0f * engine::Vector3::Dot(d, n));
        // Only the message is rationed; the bounce itself happens each time.
        if (FloatLogDue(nextBounceLogTime))
            engine::Debug::Log("Bounced off object: " +
                                   std::string(sphereHit.collider.IsAlive() ? sphereHit.collider->name() : "") +
                                   " with normal: " + n.ToString(),
                               this);
    } else if (const engine::kcc::CharacterData& data = motor.Data();
               data.IsGrounded && engine::Vector3::Dot(d, data.GroundNormal) < 0) {
        // Resting on the ground it is weightless: pushed into it, it would only grind along it
        // on the ground's friction, so it leaves the ground as from any other surface.
        d = d - data.GroundNormal * (2.0f * engine::Vector3::Dot(d, data.GroundNormal));
    } else if (data.DynamicVelocity.magnitude() < 0.7f * floatVelocity) {
        engine::Vector3 s = position + d;
        if (s.magnitude() > 0.1f) d = NormalizedOrZero(s);
        if (FloatLogDue(nextSlowedLogTime)) engine::Debug::Log("Slowed", this);
    }
    // Kept for the next call, which starts from this direction and not from the motor's velocity,
    // so friction or contacts cannot bend the path.
    previousFloatDirection = d;
    motor.SetDynamicVelocity(d * floatVelocity);
}

// Honoured only during the summary. Listeners are told the requested value even if the input maps
// are not there to be switched.
void PlayerController::OnSetPlayerInputEnabled(bool shouldEnablePlayerInput, const engine::net::RpcInfo& info) {
    if (!InSummaryFlow()) {
        engine::Debug::LogWarning("RPC_SetPlayerInputEnabled refused outside the summary, from player " +
                                      std::to_string(info.Source.raw),
                                  this);
        return;
    }
    if (auto* maps = Orvane::Input::InputManager::Maps(); maps && maps->Player.map) {
        if (shouldEnablePlayerInput)
            maps->Player.Enable();
        else
            maps->Player.Disable();
    }
    PlayerInputEnabledChanged.Invoke(shouldEnablePlayerInput);
}

void PlayerController::OnSummaryStartRpc(const engine::net::RpcInfo& info) {
    if (!InSummaryFlow()) {
        engine::Debug::LogWarning("RPC_SummaryStart refused outside the summary, from player " + std::to_string(info.Source.raw),
                                  this);
        return;
    }
    SummaryStart();
}

// Only the local player's avatar subscribes. A live shipShakeSource marks an existing
// subscription, so repeated calls do not add a second handler; if no ship exists yet, a later call
// can still succeed.
void PlayerController::ListenToShipShakes() {
    if (Local() != this || shipShakeSource.IsAlive()) return;
    if (auto* ship = Orvane::Ship::ShipSystem::Instance()) {
        ship->ShipShaken += {this, &PlayerController::OnShipShaken};
        shipShakeSource = ship;
    }
}

void PlayerController::OnShipShaken(float, float, bool shouldInterrupt, float) {
    // An interrupting shake becomes a short stun, with a minimum of 0.1 and a maximum of 1.1. Both
    // conditions are checked again at the time of the shake, as authority may have changed since
    // subscribing.
    if (shouldInterrupt && Local() == this && HasStateAuthority()) NotifyStunned(0.1f, StunTypeEnum::Standard);
}

} // namespace Player
