/*
 * Keeps the clock of a tween and turns it into calls of DoWork and the callbacks. Play resets the
 * clock and applies the starting value, each Tick moves it on and applies the value at EaseTime,
 * and Complete jumps it to the end. Registration with the manager is optional, so a sequence can
 * drive a tween by calling these itself.
 */
#include "framework/tweens/Tween.h"

#include "framework/tweens/EasingFunctions.h"
#include "framework/tweens/TweenManager.h"

#include <algorithm>

namespace KestrumGames::Tweens {

// The inner max keeps the upper bound at or above the lower one, which std::clamp requires, even
// for a negative duration.
float Tween::EaseTime() const { return std::clamp(time - delay, 0.0f, std::max(0.0f, Duration())); }

float Tween::EvaluateEase(float t) const {
    const float d = Duration();
    // A zero-length tween is at its end from the start.
    const float fraction = d > 0.0f ? std::clamp(t / d, 0.0f, 1.0f) : 1.0f;
    return EasingFunctions::Evaluate(fraction, ease);
}

void Tween::InternalSetLink(engine::GameObject* target) {
    link = target;
    hasLink = true;
}

void Tween::Play(bool registerTween) {
    isActive = true;
    time = 0.0f;
    DoWork(0.0f);
    Invoke(onPlay);
    if (registerTween)
        if (auto* manager = TweenManager::Inst()) manager->RegisterTween(shared_from_this());
}

void Tween::Pause(bool pause) {
    if (pause) {
        isActive = false;
        Invoke(onPause);
    } else {
        isActive = true;
    }
}

void Tween::Stop(bool complete, bool registerTween) {
    isActive = false;
    if (complete) Complete(true, registerTween);
    if (registerTween)
        if (auto* manager = TweenManager::Inst()) manager->UnregisterTween(this);
}

void Tween::Complete(bool invokeCallbacks, bool registerTween) {
    isActive = false;
    time = delay + Duration();
    DoWork(EaseTime());
    if (invokeCallbacks) Invoke(onComplete);
    if (registerTween)
        if (auto* manager = TweenManager::Inst()) manager->UnregisterTween(this);
}

bool Tween::Tick(float deltaTime) { return Tick(deltaTime, timeScale); }

bool Tween::Tick(float deltaTime, float scale) {
    if (LinkLost()) return true;
    time += deltaTime * scale;
    if (time >= delay) {
        DoWork(EaseTime());
        Invoke(onUpdate);
    }
    if (time >= delay + Duration()) {
        Invoke(onComplete);
        if (!isLoop || !WrapLap()) return true;
        DoWork(EaseTime());
    }
    return false;
}

bool Tween::WrapLap() {
    const float end = delay + Duration();
    const float lap = isLoopDelay ? end : Duration();
    // Written this way round, the test also rejects NaN.
    if (!(lap > 0.0f)) return false;
    // With delay 1, duration 2 and no repeated delay, a clock at 3.5 drops by 2 to 1.5, so the new
    // lap starts half a second in.
    while (time >= end) {
        const float before = time;
        time -= lap;
        // A lap below the clock's precision: start the next lap afresh.
        if (!(time < before)) {
            time = end - lap;
            break;
        }
    }
    return true;
}

} // namespace KestrumGames::Tweens
