/*
 * Controller callbacks turn a character's presence in a volume into forces, velocities, a stun or
 * a heal. The volumes without a timer act straight on the controller, while the networked ones
 * first read a tick timer that opens a window: the blast and the force sequence start it on their
 * state authority when spawned, the revive tank when it is switched on. PlayerOf leads from the
 * controller to the player wherever the effect belongs to the player and not to the motion. The
 * jump pad goes further and takes over the velocity stages until the character has landed.
 */
#include "game/player/ForceVolumes.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/kcc/CharacterController.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/effects/ParticleSystem.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "framework/audio/AudioEvent.h"
#include "game/session/PlayerNetworkData.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerVitalsController.h"
#include "game/utilities/NetworkExtensions.h"

#include <fmt/format.h>

#include <cmath>

namespace Orvane::Player {

using engine::Vector3;
using ::Player::PlayerController;

PlayerController* PlayerOf(engine::kcc::CharacterController& controller) {
    return controller.gameObject()->GetComponent<PlayerController>();
}

// ---- dynamic force

void DynamicForceProcessor::OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    // The force is local to the volume: one yawed by 90 degrees turns (0, 0, 10) into (10, 0, 0).
    if (_force != Vector3::zero) controller.AddExternalForce(transform()->rotation() * _force);
}

// Adds the force again on each stay callback by the same path as on entry, so a force replaced at
// run time acts from the next callback on.
void DynamicForceProcessor::OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) {
    OnEnter(controller, data);
}

void DynamicForceProcessor::Reflect(engine::FieldVisitor& v) { v("_force", _force); }

// ---- dynamic impulse

void DynamicImpulseProcessor::OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) {
    if (_impulse == Vector3::zero) return;
    Vector3 dir = transform()->rotation() * _impulse;
    controller.SetKinematicVelocity(Vector3::zero);
    float length = dir.magnitude();
    // A length of 1e-5 or less gives a zero direction in place of a division by almost nothing;
    // the dynamic velocity is then kept whole.
    Vector3 n = length > 1e-5f ? dir / length : Vector3::zero;
    // For an upward impulse n is (0, 1, 0), so a velocity of (3, -8, 0) becomes (3, 0, 0) and the
    // earlier fall does not weaken the kick.
    Vector3 v = data.DynamicVelocity;
    // Component by component, not a projection.
    controller.SetDynamicVelocity(v - Vector3::Scale(v, n));
    controller.SetPosition(data.TargetPosition, true, false, false);
    controller.AddExternalImpulse(dir);
    if (auto* fx = impulseFX.Get()) fx->Play();
    if (auto* sound = impulseSound.Get()) sound->PlayOneShot(gameObject(), 0.0f);
}

void DynamicImpulseProcessor::Reflect(engine::FieldVisitor& v) {
    v("_impulse", _impulse);
    v("impulseFX", impulseFX);
    v("impulseSound", impulseSound);
}

// ---- explosion

void ExplosionProcessor::Spawned() {
    engine::Debug::Log(fmt::format("ExplosionProcessor Spawned: {0} ({1})", gameObject()->name() + " " + Object()->Id().ToString(),
                                   transform()->position().ToString()),
                       this);
    // The other peers learn of the window through the networked timer, which they do not start
    // themselves.
    if (HasStateAuthority()) activationTimer = engine::net::TickTimer::CreateFromSeconds(Runner(), lifetime);
}

void ExplosionProcessor::FixedUpdateNetwork() {
    if (HasStateAuthority() && activationTimer.Get().Expired(Runner())) Runner()->Despawn(Object());
}

void ExplosionProcessor::OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    PlayerController* player = PlayerOf(controller);
    if (!player || !IsValid()) return;
    engine::net::TickTimer timer = activationTimer.Get();
    // A timer that is not running means the window has not opened; an expired one means it is over
    // although the volume is still here. Neither throws anyone.
    if (!timer.IsRunning() || timer.Expired(Runner())) return;
    float minimum = minStunTime ? minStunTime->Value() : 0.0f;
    player->ApplyImpulseStun(transform()->position(), directionForce, upForce, minimum, shouldDownPlayer,
                             PlayerController::StunTypeEnum::Explosion, 0.0f);
}

void ExplosionProcessor::Reflect(engine::FieldVisitor& v) {
    v("lifetime", lifetime);
    v("directionForce", directionForce);
    v("upForce", upForce);
    v("shouldDownPlayer", shouldDownPlayer);
    v("minStunTime", minStunTime);
}

// ---- revive tank

void ReviveTankProcessor::Spawned() {
    // A tank starts switched off, as IsOn needs a running timer.
    if (HasStateAuthority()) activationTimer = engine::net::TickTimer::None();
}

void ReviveTankProcessor::ActionTurnOn() {
    engine::net::NetworkRunner* runner = Runner();
    // Without a runner nobody is credited, and the overload still decides by IsValid whether
    // anything happens.
    ActionTurnOn(runner ? runner->LocalPlayer() : engine::net::PlayerRef::None());
}

void ReviveTankProcessor::ActionTurnOn(engine::net::PlayerRef activatingPlayer) {
    if (!IsValid()) return;
    // Switching on a running tank starts a whole new window: with 3 seconds, a second call after 2
    // keeps it on until second 5.
    activationTimer = engine::net::TickTimer::CreateFromSeconds(Runner(), activationTime);
    lastPlayerToActivate = activatingPlayer;
}

bool ReviveTankProcessor::IsOn() const {
    if (!IsValid()) return false;
    engine::net::TickTimer timer = activationTimer.Get();
    return timer.IsRunning() && !timer.Expired(Runner());
}

void ReviveTankProcessor::OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    reviveCheck(controller);
}

void ReviveTankProcessor::OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    // Entry alone would miss an ape that already lies inside when the tank is switched on, or that
    // is downed while inside.
    reviveCheck(controller);
}

// Runs on each callback, so the Downed test is what keeps it from healing an ape that is on its
// feet.
void ReviveTankProcessor::reviveCheck(engine::kcc::CharacterController& controller) {
    PlayerController* player = PlayerOf(controller);
    if (!player || !IsOn()) return;
    PlayerVitalsController* vitals = player->VitalsController.Get();
    // The ape's own client runs this and owns its vitals, so the heal is made there directly:
    // the heal request only lets a player name itself as the healer.
    if (!vitals || !vitals->HasStateAuthority() || !vitals->Downed.Get()) return;
    vitals->HealDowned(lastPlayerToActivate);
}

void ReviveTankProcessor::Reflect(engine::FieldVisitor& v) { v("activationTime", activationTime); }

// ---- force sequence

void ForceSequenceStep::Reflect(engine::FieldVisitor& v) {
    v("force", force);
    v("duration", duration);
    v("shouldStun", shouldStun);
}

// The sum sets the timer in Spawned and is also the base from which OnStay works out the elapsed
// time, so the durations must stay the same while the volume lives.
float ForceSequenceProcessor::Lifetime() const {
    float total = 0;
    for (const auto& step : forceSequenceSteps) total += step.duration;
    return total;
}

ForceSequenceStep ForceSequenceProcessor::StepAt(const std::vector<ForceSequenceStep>& steps, float elapsed) {
    for (const auto& step : steps) {
        if (elapsed <= step.duration) return step;
        elapsed -= step.duration;
    }
    return {};
}

void ForceSequenceProcessor::Spawned() {
    if (HasStateAuthority()) activationTimer = engine::net::TickTimer::CreateFromSeconds(Runner(), Lifetime());
}

void ForceSequenceProcessor::FixedUpdateNetwork() {
    if (HasStateAuthority() && activationTimer.Get().Expired(Runner())) Runner()->Despawn(Object());
}

void ForceSequenceProcessor::OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    if (!Extensions::NetworkObjectExtensions::IsValidAndNotUnloading(Object())) return;
    engine::net::TickTimer timer = activationTimer.Get();
    if (!timer.IsRunning() || timer.Expired(Runner())) return;
    PlayerController* player = PlayerOf(controller);
    if (!player) return;
    if (ignoreIfClimbing && (player->IsClimbing() || player->IsOverheadClimbing())) return;
    // A player whose network data is absent or not valid does not count as ready, and is pushed.
    if (ignoreIfReady && player->NetworkData && player->NetworkData->IsValid() && player->NetworkData->IsReady.Get()) return;
    std::optional<float> remaining = timer.RemainingTime(Runner());
    // The timer counts down, so the elapsed time is the lifetime less what remains: of 3 seconds
    // with 1 left, 2 have passed.
    ForceSequenceStep step = remaining ? StepAt(forceSequenceSteps, Lifetime() - *remaining) : ForceSequenceStep{};
    if (step.shouldStun) player->NotifyStunned(0.2f, PlayerController::StunTypeEnum::Standard);
    controller.AddExternalForce(step.force);
}

void ForceSequenceProcessor::Reflect(engine::FieldVisitor& v) {
    v("forceSequenceSteps", forceSequenceSteps);
    v("ignoreIfClimbing", ignoreIfClimbing);
    v("ignoreIfReady", ignoreIfReady);
}

// ---- jump pad

float JumpPad::GetPriority(engine::kcc::CharacterController&) { return std::numeric_limits<float>::max(); }

// The test is strict because OnEnter takes the square root of the rise and divides by the flight
// time, so it needs a destination above the character.
bool JumpPad::CanStartProcessing(engine::kcc::CharacterController& controller) {
    return _destination && controller.Data().TargetPosition.y < _destination->position().y;
}

// OnEnter clears IsGrounded while WasGrounded may still hold from the tick before; asking for both
// keeps the pad from letting go as it launches.
bool JumpPad::CanStopProcessing(engine::kcc::CharacterController& controller) {
    const auto& data = controller.Data();
    return data.IsGrounded && data.WasGrounded;
}

void JumpPad::OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) {
    if (!_destination) return;
    // With both velocities cleared, the arc depends on the two positions and gravity alone, not on
    // how the character ran in.
    controller.SetKinematicVelocity(Vector3::zero);
    controller.SetDynamicVelocity(Vector3::zero);
    controller.SetPosition(data.TargetPosition, true, false, true);
    data.IsGrounded = false;
    Vector3 from = data.TargetPosition;
    Vector3 to = _destination->position();
    Vector3 gravity = data.Gravity;
    // The destination is the top of the arc.
    float t = std::sqrt(-2.0f * (to.y - from.y) / gravity.y) + 0.5f * data.UpdateDeltaTime;
    // The upward speed is what gravity uses up in the time t, and the horizontal distance is
    // spread over that same time. For a rise of 10 under a gravity of -20, t is 1 second plus half
    // a tick, and the launch speed a little over 20. The half tick allows for gravity being
    // applied in whole steps during the flight.
    controller.SetDynamicVelocity({(to.x - from.x) / t, -gravity.y * t, (to.z - from.z) / t});
    if (PlayerController* player = PlayerOf(controller)) player->NotifyStunned(0.0f, PlayerController::StunTypeEnum::Standard);
}

// In flight gravity alone changes the dynamic velocity. Transient properties are cleared and the
// other processors suppressed for this stage, as anything they added would bend the arc worked out
// in OnEnter.
void JumpPad::SetDynamicVelocity(engine::kcc::StageContext& stage) {
    stage.data.DynamicVelocity += stage.data.Gravity * stage.data.DeltaTime;
    stage.controller.ClearTransientProperties();
    stage.SuppressProcessors();
}

// Kinematic velocity is held at zero, since movement from input would carry the character off the
// arc.
void JumpPad::SetKinematicVelocity(engine::kcc::StageContext& stage) {
    stage.data.KinematicVelocity = Vector3::zero;
    stage.SuppressProcessors();
}

void JumpPad::Reflect(engine::FieldVisitor& v) { v("_destination", _destination); }

} // namespace Orvane::Player
