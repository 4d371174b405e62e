/*
 * Steps through a list of scene objects with a coroutine that calls Advance and then waits for one
 * frame duration. Stop serves callers, disabling and the natural end of a run that does not loop,
 * so each of them leaves the same rest state and silences the sound.
 */
#include "framework/ui/FlipBookAnimationController.h"
#include "engine/core/FieldCodecs.h"

#include "engine/core/FieldCodecs.h"

namespace KestrumGames::UI::Common {

void FlipBookAnimationController::Reflect(engine::FieldVisitor& v) {
    v("frames", frames);
    v("frameDuration", frameDuration);
    v("loop", loop);
    v("playOnEnable", playOnEnable);
    v("soundLoop", soundLoop);
}

void FlipBookAnimationController::OnEnable() {
    if (auto* sound = soundLoop.Get()) soundLoopInstance = sound->CreateAudioEventInstance(gameObject());
    if (playOnEnable) Play();
}

void FlipBookAnimationController::OnDisable() {
    // Has to come before the release, because Stop still uses the sound instance.
    Stop();
    if (soundLoopInstance) soundLoopInstance->Release();
    soundLoopInstance.reset();
}

// The range check lets Play and Stop name frame 0 even for an empty list. An empty entry switches
// nothing but still takes its turn.
void FlipBookAnimationController::SetFrameActive(int index, bool active) {
    if (index < 0 || index >= static_cast<int>(frames.size())) return;
    if (auto* go = frames[static_cast<size_t>(index)].Get()) go->SetActive(active);
}

void FlipBookAnimationController::Play() {
    if (!isActiveAndEnabled()) return;
    if (animationCoroutine) StopCoroutine(animationCoroutine);
    animationCoroutine = {};
    if (frames.empty()) return;
    currentFrame_ = 0;
    SetFrameActive(0, true);
    animationCoroutine = StartCoroutine(FrameRoutine());
    if (soundLoopInstance) soundLoopInstance->Play();
}

engine::Routine FlipBookAnimationController::FrameRoutine() {
    while (Advance()) co_yield engine::WaitForSeconds(frameDuration);
}

bool FlipBookAnimationController::Advance() {
    SetFrameActive(currentFrame_, false);
    ++currentFrame_;
    // With three frames, leaving frame 2 makes the index 3: a looping run wraps to 0, any other
    // ends through Stop, and the false result finishes the coroutine.
    if (currentFrame_ >= static_cast<int>(frames.size())) {
        if (!loop) {
            Stop();
            return false;
        }
        currentFrame_ = 0;
    }
    SetFrameActive(currentFrame_, true);
    return true;
}

void FlipBookAnimationController::Stop() {
    if (animationCoroutine) StopCoroutine(animationCoroutine);
    animationCoroutine = {};
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) SetFrameActive(i, false);
    currentFrame_ = 0;
    SetFrameActive(0, true);
    if (soundLoopInstance) soundLoopInstance->Stop();
}

} // namespace KestrumGames::UI::Common
