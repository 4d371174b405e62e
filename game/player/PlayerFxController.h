#pragma once
// The avatar's effects, shown on every peer for every ape: a pulse while a timed task runs
// (its rate follows a curve over the task's time, with an end burst and a camera shake), the
// effects in the hand that match the held item, the healed burst, sleep, stun, eating and
// teleport events, and speed streaks when the ape moves fast.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"

#include <vector>

class TimerTaskSO;
class PickupableSO;
namespace Orvane::Presentation {
class CameraShakeFxConfig;
} // namespace Orvane::Presentation
namespace Orvane::Presentation {
class CameraShakeFxEvent;
} // namespace Orvane::Presentation
namespace engine::render {
class ParticleSystem;
}

namespace Player {
class PlayerController;
}

namespace Orvane::Player {

class PlayerFxController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerFxController)
public:
    using Particles = std::vector<engine::Ref<engine::render::ParticleSystem>>;

    struct PulseEffectConfig {
        engine::Ref<TimerTaskSO> TimerConfig;
        float Duration = 3.0f;
        engine::AnimationCurve PulseFrequencyCurve;
        float BasePulsesPerSecond = 1.0f;
        Particles ParticleSystems;
        Particles EndParticleSystems;
        engine::Ref<Presentation::CameraShakeFxEvent> endShake;
        engine::Ref<Presentation::CameraShakeFxConfig> cameraShakeConfig;
        engine::EventList<> OnPulse, OnEndPulse;
        bool GroundedOnly = false;
        void Reflect(engine::FieldVisitor& v);
    };

    struct PulseEffectData {
        const PulseEffectConfig* Config = nullptr;
        float ElapsedTime = 0.0f;
        float LastPulseTime = 0.0f;
        bool IsComplete() const;
        float GetNormalizedTime() const;
    };

    struct HandEffectConfig {
        engine::Ref<PickupableSO> PickupableType;
        Particles ParticleSystems;
        void Reflect(engine::FieldVisitor& v);
    };

    engine::Ref<::Player::PlayerController> playerController;
    std::vector<PulseEffectConfig> pulseEffectConfigs;
    std::vector<HandEffectConfig> handEffectConfigs;
    Particles healedParticleSystems;
    engine::EventList<> OnIsSleeping, OnIsNotSleeping, OnStunned, OnPlayEatingFxTrigger, OnPlayTeleportFxTrigger;
    engine::Ref<engine::render::ParticleSystem> SpeedFx;
    engine::Color SpeedColor = engine::Color(1, 1, 1, 1);

    // Starts (or restarts) the pulse of a timed task with `timeRemaining` seconds left; a task
    // that began earlier joins its pulse part-way.
    void NotifyTimerTask(const TimerTaskSO* taskConfig, float timeRemaining);
    // Drops the task's pulses without their end effects.
    void RemoveTimerTask(const TimerTaskSO* taskConfig);
    void PlayHealedEffects();
    // Plays the effects of the item now in the hand and stops the others (none: every config
    // naming no item plays).
    void NotifyHandFx(const PickupableSO* pickupableType);
    void PlaySleepEffects();
    void StopSleepEffects();
    void PlayStunnedEffects();
    void OnPlayEatingFx();
    void OnPlayTeleportFx();

    // The streaks at `speed` (the animator's speed factor times the real speed), each frame.
    void ShowSpeed(float speed);

    const std::vector<PulseEffectData>& ActivePulseEffects() const { return activePulseEffects; }
    bool HasTimerTask(const TimerTaskSO* taskConfig) const;
    // Seconds left on the task's pulse, 0 when none runs.
    float TimerTaskTimeLeft(const TimerTaskSO* taskConfig) const;

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

private:
    bool pulsesAllowed() const;
    void updateSpeedFx();
    void onSleepingChanged(bool sleeping);
    void listen(bool on);
    std::vector<PulseEffectData> activePulseEffects;
    bool listening = false;
};

} // namespace Orvane::Player
