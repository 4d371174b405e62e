#pragma once
// The tween engine's unit: a timed, eased piece of animation. A plain Tween animates
// nothing and serves as a timed gap; value tweens (TransformTween, RectTransformTween,
// GraphicTween) and Sequence derive from it.
//
// Timing. `time` counts from 0 at Play, the delay included. Play applies DoWork(0) at once
// (a value tween reads its start value and shows its starting pose before any delay).
// Each Tick adds delta × time scale; once the delay has passed it applies the value at
// EaseTime and runs onUpdate; in the step that reaches delay + Duration it runs
// onComplete and reports finished, or, when looping, wraps the clock (the delay is
// repeated only with isLoopDelay) and goes on. A looping tween whose lap has no length
// ends instead. Ticking never clears isActive: a tween that finished by itself still
// reports IsActive until it is stopped, paused or completed.
//
// Targets. A tween holds weak handles to the objects it animates and to its link; once
// the link is gone it reports finished at its next tick without applying anything or
// running callbacks.
//
// Callbacks run on the caller's stack: an exception from onPlay, onUpdate, onComplete
// or onPause reaches whoever called Play, Tick, Complete or Pause.
#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "framework/tweens/Ease.h"

#include <cstdint>
#include <memory>

namespace KestrumGames::Tweens {

class Tween;

using TweenAction = engine::Action<>;

// Anything that can stand in a sequence's ordered step list.
class ISequential {
public:
    virtual ~ISequential() = default;
    // The step as a tween; null for a callback step.
    virtual Tween* AsTween() { return nullptr; }
};

// A callback step of a sequence.
class TweenCallback : public ISequential {
public:
    explicit TweenCallback(TweenAction callback = {}) : onCallback(std::move(callback)) {}
    void DoWork() const {
        if (onCallback) onCallback();
    }
    TweenAction onCallback;
};

class Tween : public ISequential, public std::enable_shared_from_this<Tween> {
public:
    // Which engine step advances the tween while it is registered.
    enum class UpdateType : std::int32_t { Update = 0, FixedUpdate = 1, LateUpdate = 2 };

    Tween() = default;
    ~Tween() override = default;
    Tween* AsTween() override { return this; }

    UpdateType Update() const { return update; }
    virtual float Duration() const { return duration; }
    float Delay() const { return delay; }
    float TimeScale() const { return timeScale; }
    bool IsActive() const { return isActive; }
    float Time() const { return time; }
    float TotalDuration() const { return delay + Duration(); }
    // Seconds into the animated part: time − delay, within 0..Duration.
    float EaseTime() const;

    // Starts from time 0; with `registerTween`, hands the tween to the manager (a tween
    // played twice with registration is advanced twice per pass).
    virtual void Play(bool registerTween = true);
    // True makes it inactive and runs onPause; false makes it active again.
    virtual void Pause(bool pause);
    // Inactive; with `complete`, completes it first (end value, onComplete).
    virtual void Stop(bool complete = false, bool registerTween = true);
    // Jumps to the end and applies the end value; onComplete when asked.
    virtual void Complete(bool invokeCallbacks = true, bool registerTween = true);
    // Advances by deltaTime × the tween's own time scale; true once finished.
    virtual bool Tick(float deltaTime);
    virtual bool Tick(float deltaTime, float scale);
    // Applies the value `t` seconds into the animated part; nothing in a plain tween.
    virtual void DoWork(float) {}
    // The eased fraction `t` seconds into the animated part; 1 when Duration is 0.
    float EvaluateEase(float t) const;

    virtual void InternalSetLink(engine::GameObject* target);
    void InternalSetUpdate(UpdateType value) { update = value; }
    void InternalSetDuration(float value) { duration = value; }
    void InternalSetDelay(float value) { delay = value; }
    void InternalSetTimeScale(float value) { timeScale = value; }
    void InternalSetEase(Ease value) { ease = value; }
    void InternalSetLoop(bool loop, bool loopDelay) {
        isLoop = loop;
        isLoopDelay = loopDelay;
    }
    void InternalSetOnPlay(TweenAction value) { onPlay = std::move(value); }
    void InternalSetOnPause(TweenAction value) { onPause = std::move(value); }
    void InternalSetOnStop(TweenAction value) { onStop = std::move(value); }
    void InternalSetOnUpdate(TweenAction value) { onUpdate = std::move(value); }
    void InternalSetOnComplete(TweenAction value) { onComplete = std::move(value); }
    void InternalSetOnStepComplete(TweenAction value) { onStepComplete = std::move(value); }

protected:
    // The linked object went away (also true when no link was set: false).
    bool LinkLost() const { return hasLink && !link.IsAlive(); }
    // Wraps the clock of a looping tween at the end of a lap; false when the lap has no
    // length (the tween then ends).
    bool WrapLap();
    static void Invoke(const TweenAction& action) {
        if (action) action();
    }

public:
    UpdateType update = UpdateType::Update;
    float duration = 0.0f;
    float delay = 0.0f;
    float timeScale = 1.0f;
    Ease ease = Ease::Unset;
    bool isLoop = false;
    bool isLoopDelay = false;
    engine::Ref<engine::GameObject> link;
    bool hasLink = false;
    bool isActive = false;
    float time = 0.0f;
    // onStop and onStepComplete are kept for callers; the engine runs neither.
    TweenAction onPlay, onPause, onStop, onUpdate, onComplete, onStepComplete;
};

} // namespace KestrumGames::Tweens
