/*
 * Chooses and switches the mission's music. Once the match, the task system and the local player
 * exist, Update checks the match state and the player's vitals each frame, while task changes
 * arrive through a subscription. Both routes call TransitionToState, which either switches at once
 * or records a pending state and stinger that Update starts when their time has come. The
 * emergency and panic flags decide who may request a state: panic holds back emergency and
 * gameplay requests, and emergency holds back gameplay. The current and next pointers point into
 * musicStates, so that vector must not be resized or reordered while they are in use.
 */
#include "game/audio/GameMusicController.h"

#include "game/player/PlayerAnimatorController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkRunner.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"

#include <algorithm>

namespace Orvane::Audio {

namespace {

enum class Active { None, Pregame, Play, Other };

engine::netfsm::StateBehaviour* ActiveMatchState() {
    auto* manager = Session::GameManager::Instance();
    // Each link may be missing while the match is being set up or torn down; the callers treat a
    // null result as no active state.
    auto* machine = manager ? Mission::MatchMachine(manager) : nullptr;
    return machine ? machine->ActiveState() : nullptr;
}

// Tested by kind, so states derived from the pregame and play states count as them.
Active ActiveKind() {
    auto* state = ActiveMatchState();
    if (!state) return Active::None;
    if (dynamic_cast<Mission::PregameStateBehaviour*>(state)) return Active::Pregame;
    if (dynamic_cast<Mission::PlayStateBehaviour*>(state)) return Active::Play;
    return Active::Other;
}

bool PerformingTakeoff() {
    // A dynamic_cast of a null pointer gives null, so no active state simply means no take-off.
    auto* pregame = dynamic_cast<Mission::PregameStateBehaviour*>(ActiveMatchState());
    return pregame && pregame->IsPerformingTakeoffSequence();
}

::Player::PlayerController* LocalApe() {
    auto* players = PlayerSystem::Instance();
    return players ? players->GetLocalPlayer() : nullptr;
}

} // namespace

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
    // A state without an event keeps a null instance, and its Play and Stop do nothing. That
    // allows a state that is silent by design.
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

// The first matching entry wins, so a second transition to the same state is never used. The
// pointer refers into the transitions vector and is valid only while that stays unchanged.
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
    // A state that was not authored means silence: the current music stops and nothing takes its
    // place.
    if (!requested) {
        if (currentMusicState) currentMusicState->Stop();
        currentMusicState = nullptr;
        return;
    }
    if (currentMusicState && currentMusicState->id == requestedStateId) return;
    if (currentMusicState) {
        currentMusicState->Stop();
        // The old state is already silent but stays current until Update swaps in the next one.
        // Asked at 100 s with a state delay of 2 s and a stinger delay of 0.5 s, the stinger
        // sounds after 100.5 s and the new music starts after 102 s.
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
    // Before activation only the choice is stored; StartMusicController plays it later.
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
    auto* ape = LocalApe();
    auto* vitals = ape ? ape->VitalsController.Get() : nullptr;
    // The networked values below are read only once the vitals object is valid and the runner is
    // running. A downed player does not count as in danger, whatever the other values are.
    if (!vitals || !vitals->IsValid()) return false;
    auto* runner = ape->Runner();
    if (!runner || !runner->IsRunning() || vitals->Downed.Get()) return false;
    // The animator's code defaults when the ape has none.
    float hot = 0.666f, cold = -0.666f, high = 0.666f, low = -0.666f;
    if (auto* animator = ape->AnimatorController()) {
        hot = animator->hotTemperatureThreshold;
        cold = animator->coldTemperatureThreshold;
        high = animator->highOxygenThreshold;
        low = animator->lowOxygenThreshold;
    }
    const float temperature = vitals->Temperature.Get();
    const float oxygen = vitals->Oxygen.Get();
    // Both ends of each scale count as danger, too much oxygen as well as too little. The
    // comparisons are strict, so a value exactly on a threshold is still fine.
    if (temperature > hot || temperature < cold || oxygen > high || oxygen < low) return true;
    return vitals->Sick.Get();
}

void GameMusicController::OnTasksChanged() {
    auto* tasks = TaskSystem::Instance();
    bool emergency = false;
    if (tasks && tasks->IsValid())
        for (const TaskProgress& task : tasks->Tasks) emergency = emergency || task.IsEmergency();
    const Active active = ActiveKind();
    // Transitions are requested only when the emergency begins or ends, not at each task change.
    // During panic none is requested, but the flag below is still updated, so the end of panic can
    // return to the right music.
    if (!isPanickingActive) {
        if (emergency && !isEmergencyActive)
            TransitionToState(MusicStateId::Emergency);
        else if (!emergency && isEmergencyActive)
            TransitionToState(active == Active::Pregame ? MusicStateId::Pregame
                              : active == Active::Play  ? MusicStateId::Gameplay
                                                        : MusicStateId::Off);
    }
    isEmergencyActive = emergency;
}

void GameMusicController::OnEnable() {
    // Disabling the component interrupts the wait for the match and enabling it resumes the wait.
    // After a completed initialisation there is nothing left to repeat.
    if (!isInitialized) initializing_ = true;
}

void GameMusicController::OnDisable() { initializing_ = false; }

void GameMusicController::OnDestroy() {
    // The task system may already be gone, and the handler is removed only if it was added.
    if (auto* tasks = TaskSystem::Instance(); tasks && subscribed_) tasks->OnTasksChanged -= {this, &GameMusicController::OnTasksChanged};
    for (auto& s : musicStates) s.DeInitialize();
}

// The initialisation waits frame by frame until the match and the local player exist.
void GameMusicController::TryInitialize() {
    auto* tasks = TaskSystem::Instance();
    if (!Session::GameManager::Instance() || !tasks || !PlayerSystem::Instance() || !LocalApe()) return;
    if (!subscribed_) {
        tasks->OnTasksChanged += {this, &GameMusicController::OnTasksChanged};
        subscribed_ = true;
    }
    for (auto& s : musicStates) s.Initialize(gameObject());
    // Chosen without playing; Update starts it through StartMusicController once the match is in
    // pregame or play.
    currentMusicState = Find(MusicStateId::Pregame);
    isInitialized = true;
    initializing_ = false;
}

void GameMusicController::Update() {
    if (initializing_) TryInitialize();
    if (!isInitialized) return;
    const Active active = ActiveKind();
    const bool inMusicState = active == Active::Pregame || active == Active::Play;
    if (!isControllerActivated) {
        if (!inMusicState) return;
        StartMusicController();
    } else if (!inMusicState) {
        StopMusicController();
        return;
    }
    if (active == Active::Pregame && PerformingTakeoff() && currentMusicState &&
        currentMusicState->id != MusicStateId::Off)
        TransitionToState(MusicStateId::Off);
    // The check on nextMusicState matters because a delayed transition leaves the old state
    // current. Without it, this request would be repeated each frame and move the start time ahead
    // again, so gameplay music would never begin.
    if (!isPanickingActive && !isEmergencyActive && active == Active::Play &&
        (!nextMusicState || nextMusicState->id != MusicStateId::Gameplay))
        TransitionToState(MusicStateId::Gameplay);
    const bool danger = GetIsPlayerInDanger();
    if (danger && !isPanickingActive) {
        TransitionToState(MusicStateId::Panic);
        isPanickingActive = true;
    } else if (!danger && isPanickingActive) {
        // The match is in pregame or play here, since other states returned above, so the last
        // choice stands for play.
        TransitionToState(isEmergencyActive ? MusicStateId::Emergency
                          : active == Active::Pregame ? MusicStateId::Pregame
                                                             : MusicStateId::Gameplay);
        isPanickingActive = false;
    }
    const float now = engine::Time::unscaledTime();
    // Infinity means nothing is pending, so the comparison is then false without a separate flag.
    if (now > nextMusicStateStartTime) {
        // TransitionToState stopped the state it left, but another may have taken over at once
        // during the delay; this stops that one too.
        if (currentMusicState) currentMusicState->Stop();
        currentMusicState = nextMusicState;
        if (currentMusicState) currentMusicState->Play();
        nextMusicState = nullptr;
        nextMusicStateStartTime = kNever;
    }
    if (now > nextStingerStartTime) {
        // The stinger has its own timer and plays as a one-shot, so it can sound before, during or
        // after the change of state.
        if (auto* stinger = nextStinger.Get()) stinger->PlayOneShot(gameObject());
        nextStinger = nullptr;
        nextStingerStartTime = kNever;
    }
}

} // namespace Orvane::Audio
