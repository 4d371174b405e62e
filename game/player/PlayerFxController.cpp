/*
 * Turns gameplay signals into particles, event invocations and camera shakes. Some effects are
 * driven by subscriptions that `listen` adds and removes on the player controller and its vitals;
 * others are started by direct calls such as NotifyHandFx and NotifyTimerTask. A timed task
 * becomes an entry in activePulseEffects that points at its config, and Update ages the entries,
 * fires their pulses and retires them at the end, then feeds the animator's speed to the streaks.
 * The entries hold raw pointers into pulseEffectConfigs, so that vector must not be resized or
 * replaced while pulses run.
 */
#include "game/player/PlayerFxController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/kcc/CharacterController.h"
#include "engine/render/effects/ParticleSystem.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerVitalsController.h"
#include "game/presentation/CameraShake.h"

#include <algorithm>

namespace Orvane::Player {

namespace {

void PlayAll(const PlayerFxController::Particles& systems) {
    for (const auto& ps : systems)
        if (ps.IsAlive()) ps->Play();
}

// A speed at which the streaks show at all, and the span over which they fade in.
constexpr float kStreakSpeed = 12.0f;
// The streak alpha is (speed - 7.5) / 5, so just above the threshold of 12 it is already about
// 0.9, and from 12.5 on it is held at 1.
constexpr float kStreakFadeFrom = 7.5f;
constexpr float kStreakFadeSpan = 5.0f;

} // namespace

void PlayerFxController::PulseEffectConfig::Reflect(engine::FieldVisitor& v) {
    v("TimerConfig", TimerConfig);
    v("Duration", Duration);
    v("PulseFrequencyCurve", PulseFrequencyCurve);
    v("BasePulsesPerSecond", BasePulsesPerSecond);
    v("ParticleSystems", ParticleSystems);
    v("EndParticleSystems", EndParticleSystems);
    v("endShake", endShake);
    v("cameraShakeConfig", cameraShakeConfig);
    v("OnPulse", OnPulse);
    v("OnEndPulse", OnEndPulse);
    v("GroundedOnly", GroundedOnly);
}

bool PlayerFxController::PulseEffectData::IsComplete() const { return ElapsedTime >= Config->Duration; }

float PlayerFxController::PulseEffectData::GetNormalizedTime() const {
    // A zero Duration counts as finished, which also avoids dividing by zero. The clamp covers a
    // task notified with more time left than Duration, whose ElapsedTime starts below zero.
    return Config->Duration > 0 ? std::clamp(ElapsedTime / Config->Duration, 0.0f, 1.0f) : 1.0f;
}

void PlayerFxController::HandEffectConfig::Reflect(engine::FieldVisitor& v) {
    v("PickupableType", PickupableType);
    v("ParticleSystems", ParticleSystems);
}

void PlayerFxController::Reflect(engine::FieldVisitor& v) {
    v("playerController", playerController);
    v("pulseEffectConfigs", pulseEffectConfigs);
    v("handEffectConfigs", handEffectConfigs);
    v("healedParticleSystems", healedParticleSystems);
    v("OnIsSleeping", OnIsSleeping);
    v("OnIsNotSleeping", OnIsNotSleeping);
    v("OnStunned", OnStunned);
    v("OnPlayEatingFxTrigger", OnPlayEatingFxTrigger);
    v("OnPlayTeleportFxTrigger", OnPlayTeleportFxTrigger);
    v("SpeedFx", SpeedFx);
    v("SpeedColor", SpeedColor);
}

void PlayerFxController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("PlayHealedEffects", &PlayerFxController::PlayHealedEffects);
    m("PlaySleepEffects", &PlayerFxController::PlaySleepEffects);
    m("StopSleepEffects", &PlayerFxController::StopSleepEffects);
    m("PlayStunnedEffects", &PlayerFxController::PlayStunnedEffects);
    m("OnPlayEatingFx", &PlayerFxController::OnPlayEatingFx);
    m("OnPlayTeleportFx", &PlayerFxController::OnPlayTeleportFx);
}

// ---- the ape's own events

void PlayerFxController::OnEnable() { listen(true); }
// If OnEnable found no controller, `listen` did nothing and this second try can still subscribe;
// otherwise it changes nothing.
void PlayerFxController::Start() { listen(true); }
void PlayerFxController::OnDisable() { listen(false); }

void PlayerFxController::listen(bool on) {
    ::Player::PlayerController* pc = playerController.Get();
    // `listening` keeps adding and removing paired: a second call with the same value would
    // otherwise subscribe the handlers twice and play each effect double.
    if (!pc || on == listening) return;
    listening = on;
    PlayerVitalsController* vitals = pc->VitalsController.Get();
    if (on) {
        pc->TeleportFxPlayed += {this, &PlayerFxController::OnPlayTeleportFx};
        if (vitals) {
            vitals->OnHealedEffects += {this, &PlayerFxController::PlayHealedEffects};
            vitals->OnSleepingChangedRender += {this, &PlayerFxController::onSleepingChanged};
        }
    } else {
        pc->TeleportFxPlayed -= {this, &PlayerFxController::OnPlayTeleportFx};
        if (vitals) {
            vitals->OnHealedEffects -= {this, &PlayerFxController::PlayHealedEffects};
            vitals->OnSleepingChangedRender -= {this, &PlayerFxController::onSleepingChanged};
        }
    }
}

void PlayerFxController::onSleepingChanged(bool sleeping) {
    if (sleeping)
        PlaySleepEffects();
    else
        StopSleepEffects();
}

void PlayerFxController::PlayHealedEffects() { PlayAll(healedParticleSystems); }
void PlayerFxController::PlaySleepEffects() { OnIsSleeping.Invoke(); }
void PlayerFxController::StopSleepEffects() { OnIsNotSleeping.Invoke(); }
void PlayerFxController::PlayStunnedEffects() { OnStunned.Invoke(); }
void PlayerFxController::OnPlayEatingFx() { OnPlayEatingFxTrigger.Invoke(); }
void PlayerFxController::OnPlayTeleportFx() { OnPlayTeleportFxTrigger.Invoke(); }

void PlayerFxController::NotifyHandFx(const PickupableSO* pickupableType) {
    for (const HandEffectConfig& config : handEffectConfigs) {
        // Items are compared by pointer, so two items with equal settings still count as
        // different.
        const bool match = config.PickupableType.Get() == pickupableType;
        for (const auto& ps : config.ParticleSystems) {
            if (!ps.IsAlive()) continue;
            // A system still fading out after a stop counts as stopped: taking the item up again
            // starts it anew.
            if (match && !ps->isEmitting()) ps->Play();
            else if (!match && ps->isEmitting()) ps->Stop();
        }
    }
}

// ---- timed task pulses

void PlayerFxController::NotifyTimerTask(const TimerTaskSO* taskConfig, float timeRemaining) {
    // The first config for the task wins; later ones naming the same task are not used.
    const PulseEffectConfig* config = nullptr;
    for (const auto& c : pulseEffectConfigs)
        if (c.TimerConfig.Get() == taskConfig) {
            config = &c;
            break;
        }
    // The null test matters because a config with no TimerConfig would match a null task. A config
    // without ParticleSystems starts no pulse, even if it has end effects.
    if (!taskConfig || !config || config->ParticleSystems.empty()) return;
    // A task has one pulse at a time: the old entry goes before the new one is added, so a restart
    // does not double the bursts.
    RemoveTimerTask(taskConfig);
    // With Duration 3 and 2 seconds left, the pulse starts at ElapsedTime 1. LastPulseTime is 0,
    // so at a rate of one per second the next allowed Update pulses straight away.
    activePulseEffects.push_back({config, config->Duration - timeRemaining, 0.0f});
}

void PlayerFxController::RemoveTimerTask(const TimerTaskSO* taskConfig) {
    std::erase_if(activePulseEffects, [&](const PulseEffectData& p) { return p.Config->TimerConfig.Get() == taskConfig; });
}

bool PlayerFxController::HasTimerTask(const TimerTaskSO* taskConfig) const {
    return std::any_of(activePulseEffects.begin(), activePulseEffects.end(),
                       [&](const PulseEffectData& p) { return p.Config->TimerConfig.Get() == taskConfig; });
}

float PlayerFxController::TimerTaskTimeLeft(const TimerTaskSO* taskConfig) const {
    for (const auto& p : activePulseEffects)
        if (p.Config->TimerConfig.Get() == taskConfig) return std::max(p.Config->Duration - p.ElapsedTime, 0.0f);
    return 0.0f;
}

// Crawling or being in the air holds back grounded-only pulses, but using a station or sliding on
// a wall lets them through in either case. With no controller the answer is false, which silences
// only configs with GroundedOnly set.
bool PlayerFxController::pulsesAllowed() const {
    const ::Player::PlayerController* pc = playerController.Get();
    if (!pc) return false;
    const bool grounded = pc->CharacterMotor.IsAlive() && pc->CharacterMotor->Data().IsGrounded;
    return (grounded && !pc->IsCrawling()) || pc->IsInteracting() || pc->IsWallSliding();
}

void PlayerFxController::Update() {
    const float dt = engine::Time::deltaTime();
    // Going from the back means the erase below shifts only entries already visited, so it makes
    // the loop neither skip one nor age one twice.
    for (std::size_t i = activePulseEffects.size(); i-- > 0;) {
        if (i >= activePulseEffects.size()) continue; // a handler dropped pulses
        PulseEffectData& pulse = activePulseEffects[i];
        const PulseEffectConfig& c = *pulse.Config;
        // Time runs on even while pulses are not allowed, so the effect stays in step with its
        // task.
        pulse.ElapsedTime += dt;
        const bool allowed = !c.GroundedOnly || pulsesAllowed();
        if (pulse.IsComplete()) {
            // Only the end particles depend on the ground rule; the shake and OnEndPulse do not.
            if (allowed) PlayAll(c.EndParticleSystems);
            if (c.endShake.IsAlive() && c.cameraShakeConfig.IsAlive()) c.endShake->DoShake(c.cameraShakeConfig.Get());
            // The handlers may notify again: the pulse goes first.
            activePulseEffects.erase(activePulseEffects.begin() + static_cast<std::ptrdiff_t>(i));
            // The erase has ended the life of `pulse`, but `c` refers to the config and not to the
            // entry, so the event is reached through it.
            c.OnEndPulse.Invoke();
            continue;
        }
        if (!allowed) continue;
        const float factor = c.PulseFrequencyCurve.Evaluate(pulse.GetNormalizedTime());
        // A curve value of 0.5 with 4 base pulses per second gives a rate of 2, so 0.5 seconds
        // must pass between pulses. A rate of zero or less pauses the pulses and is caught before
        // the division.
        const float rate = factor * c.BasePulsesPerSecond;
        if (rate <= 0 || pulse.ElapsedTime - pulse.LastPulseTime < 1.0f / rate) continue;
        // The time is set to now rather than moved on by one interval, so a long frame gives one
        // burst and not a series to catch up. It is stored before OnPulse runs because a handler
        // may drop this entry.
        pulse.LastPulseTime = pulse.ElapsedTime;
        PlayAll(c.ParticleSystems);
        c.OnPulse.Invoke();
    }
    updateSpeedFx();
}

void PlayerFxController::updateSpeedFx() {
    const ::Player::PlayerController* pc = playerController.Get();
    const PlayerAnimatorController* animator = pc ? pc->AnimatorController() : nullptr;
    if (animator) ShowSpeed(animator->Speed());
}

void PlayerFxController::ShowSpeed(float speed) {
    if (!SpeedFx.IsAlive() || speed <= kStreakSpeed) return;
    SpeedFx->Emit(1);
    // The colour goes to the next particles, not the one just emitted.
    SpeedColor.a = std::clamp((speed - kStreakFadeFrom) / kStreakFadeSpan, 0.0f, 1.0f);
    SpeedFx->main.startColor = SpeedColor;
}

} // namespace Orvane::Player
