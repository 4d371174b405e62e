#include "game/audio/GameMusicController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "game/audio/MatchStateDouble.h"

#include <algorithm>

namespace Orvane::Audio {

using Active = MatchStateDouble::ActiveState;

void MusicTransition::Reflect(engine::FieldVisitor& v) {
    v("stingerDelaySeconds", stingerDelaySeconds);
    v("nextStateDelaySeconds", nextStateDelaySeconds);
    v("stinger", stinger);
    v("nextMusicState", nextMusicState);
}

void MusicState::Reflect(engine::FieldVisitor& v) {
    v("id", id);
    v("musicEvent", musicEvent);
    v("transitions", transitions);
}

void MusicState::Initialize(engine::GameObject* gameObject) {
    if (auto* e = musicEvent.Get()) musicEventInstance = e->CreateAudioEventInstance(gameObject);
}

void MusicState::DeInitialize() {
    if (musicEventInstance) musicEventInstance->Release();
    musicEventInstance.reset();
}

void MusicState::Play() {
    if (musicEventInstance) musicEventInstance->Play();
}

void MusicState::Stop() {
    if (musicEventInstance) musicEventInstance->Stop();
}

const MusicTransition* MusicState::GetTransitionTo(MusicStateId stateId) const {
    for (const auto& t : transitions)
        if (t.nextMusicState == stateId) return &t;
    return nullptr;
}

void GameMusicController::Reflect(engine::FieldVisitor& v) { v("musicStates", musicStates); }

MusicState* GameMusicController::Find(MusicStateId id) {
    for (auto& s : musicStates)
        if (s.id == id) return &s;
    return nullptr;
}

void GameMusicController::TransitionToState(MusicStateId requestedStateId) {
    MusicState* requested = Find(requestedStateId);
    if (!requested) {
        if (currentMusicState) currentMusicState->Stop();
        currentMusicState = nullptr;
        return;
    }
    if (currentMusicState && currentMusicState->id == requestedStateId) return;
    if (currentMusicState) {
        currentMusicState->Stop();
        if (const auto* transition = currentMusicState->GetTransitionTo(requestedStateId)) {
            const float now = engine::Time::unscaledTime();
            nextMusicState = requested;
            nextMusicStateStartTime = now + transition->nextStateDelaySeconds;
            if (transition->stinger) {
                nextStinger = transition->stinger;
                nextStingerStartTime = now + transition->stingerDelaySeconds;
            }
            return;
        }
    }
    currentMusicState = requested;
    if (isInitialized && isControllerActivated) currentMusicState->Play();
}

void GameMusicController::StartMusicController() {
    if (currentMusicState) currentMusicState->Play();
    isControllerActivated = true;
}

void GameMusicController::StopMusicController() {
    if (currentMusicState) currentMusicState->Stop();
    isControllerActivated = false;
}

bool GameMusicController::GetIsPlayerInDanger() const {
    const auto& m = MatchStateDouble::Current();
    const auto& v = m.vitals;
    if (!v.exists || !v.runnerRunning || v.Downed) return false;
    if (v.Temperature > m.hotTemperatureThreshold || v.Temperature < m.coldTemperatureThreshold ||
        v.Oxygen > m.highOxygenThreshold || v.Oxygen < m.lowOxygenThreshold)
        return true;
    return v.Sick;
}

void GameMusicController::OnTasksChanged() {
    const auto& m = MatchStateDouble::Current();
    const bool emergency = std::find(m.taskIsEmergency.begin(), m.taskIsEmergency.end(), true) != m.taskIsEmergency.end();
    if (!isPanickingActive) {
        if (emergency && !isEmergencyActive)
            TransitionToState(MusicStateId::Emergency);
        else if (!emergency && isEmergencyActive)
            TransitionToState(m.activeState == Active::Pregame ? MusicStateId::Pregame
                              : m.activeState == Active::Play  ? MusicStateId::Gameplay
                                                               : MusicStateId::Off);
    }
    isEmergencyActive = emergency;
}

void GameMusicController::OnEnable() {
    if (!isInitialized) initializing_ = true;
}

void GameMusicController::OnDisable() { initializing_ = false; }

void GameMusicController::OnDestroy() {
    for (auto& s : musicStates) s.DeInitialize();
}

// The initialisation waits frame by frame until the match and the local player exist.
void GameMusicController::TryInitialize() {
    auto& m = MatchStateDouble::Current();
    if (!m.gameManagerExists || !m.taskSystemExists || !m.playerSystemExists || !m.localPlayerExists) return;
    if (!subscribed_) {
        m.OnTasksChanged.Add([self = engine::Ref<GameMusicController>(this)] {
            if (auto* controller = self.Get()) controller->OnTasksChanged();
        });
        subscribed_ = true;
    }
    for (auto& s : musicStates) s.Initialize(gameObject());
    currentMusicState = Find(MusicStateId::Pregame);
    isInitialized = true;
    initializing_ = false;
}

void GameMusicController::Update() {
    if (initializing_) TryInitialize();
    if (!isInitialized) return;
    const auto& m = MatchStateDouble::Current();
    const bool inMusicState = m.activeState == Active::Pregame || m.activeState == Active::Play;
    if (!isControllerActivated) {
        if (!inMusicState) return;
        StartMusicController();
    } else if (!inMusicState) {
        StopMusicController();
        return;
    }
    if (m.activeState == Active::Pregame && m.performingTakeoffSequence && currentMusicState &&
        currentMusicState->id != MusicStateId::Off)
        TransitionToState(MusicStateId::Off);
    if (!isPanickingActive && !isEmergencyActive && m.activeState == Active::Play &&
        (!nextMusicState || nextMusicState->id != MusicStateId::Gameplay))
        TransitionToState(MusicStateId::Gameplay);
    const bool danger = GetIsPlayerInDanger();
    if (danger && !isPanickingActive) {
        TransitionToState(MusicStateId::Panic);
        isPanickingActive = true;
    } else if (!danger && isPanickingActive) {
        TransitionToState(isEmergencyActive ? MusicStateId::Emergency
                          : m.activeState == Active::Pregame ? MusicStateId::Pregame
                                                             : MusicStateId::Gameplay);
        isPanickingActive = false;
    }
    const float now = engine::Time::unscaledTime();
    if (now > nextMusicStateStartTime) {
        if (currentMusicState) currentMusicState->Stop();
        currentMusicState = nextMusicState;
        if (currentMusicState) currentMusicState->Play();
        nextMusicState = nullptr;
        nextMusicStateStartTime = kNever;
    }
    if (now > nextStingerStartTime) {
        if (auto* stinger = nextStinger.Get()) stinger->PlayOneShot(gameObject());
        nextStinger = nullptr;
        nextStingerStartTime = kNever;
    }
}

} // namespace Orvane::Audio
