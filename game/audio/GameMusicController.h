#pragma once
// The mission's music as five states: music only while the match is in pregame or play
// (silence during the take-off), emergency music while an emergency task is listed, panic
// music while the local ape is in danger. Authored transitions delay the next state and
// play a stinger. Runs on every client for itself alone, in unscaled time.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Orvane::Audio {

enum class MusicStateId : std::int32_t { Off = 0, Pregame = 1, Gameplay = 2, Emergency = 3, Panic = 4 };

struct MusicTransition {
    float stingerDelaySeconds = 0.0f;
    float nextStateDelaySeconds = 0.0f;
    engine::Ref<KestrumGames::Audio::AudioEvent> stinger;
    MusicStateId nextMusicState = MusicStateId::Off;
    void Reflect(engine::FieldVisitor& v);
};

struct MusicState {
    MusicStateId id = MusicStateId::Off;
    engine::Ref<KestrumGames::Audio::AudioEvent> musicEvent;
    std::vector<MusicTransition> transitions;
    std::shared_ptr<KestrumGames::Audio::AudioEventInstance> musicEventInstance;

    void Reflect(engine::FieldVisitor& v);
    void Initialize(engine::GameObject* gameObject);
    void DeInitialize();
    void Play();
    void Stop();
    const MusicTransition* GetTransitionTo(MusicStateId stateId) const;
};

class GameMusicController : public engine::Behaviour {
    ENGINE_COMPONENT(GameMusicController)
public:
    static constexpr float kNever = std::numeric_limits<float>::infinity();

    void Reflect(engine::FieldVisitor& v) override;

    std::vector<MusicState> musicStates;
    bool isInitialized = false;
    bool isControllerActivated = false;
    MusicState* currentMusicState = nullptr;
    MusicState* nextMusicState = nullptr;
    float nextMusicStateStartTime = kNever;
    engine::Ref<KestrumGames::Audio::AudioEvent> nextStinger;
    float nextStingerStartTime = kNever;
    bool isEmergencyActive = false;
    bool isPanickingActive = false;

    void TransitionToState(MusicStateId requestedStateId);
    void StartMusicController();
    void StopMusicController();
    bool GetIsPlayerInDanger() const;
    void OnTasksChanged();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    MusicState* Find(MusicStateId id);
    void TryInitialize();
    bool initializing_ = false;
    bool subscribed_ = false;
};

} // namespace Orvane::Audio
