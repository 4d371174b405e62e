#pragma once
// A tween made of other tweens and callbacks: sequential steps run one after another,
// concurrent entries start at a time of the sequence (seconds after its own delay).
// The manager advances only the sequence; the sequence advances its children inside its
// own step, with its own time scale, and never registers them.
//
// Timing that screens rely on:
// - Play runs the first step at once (a zero tick): callbacks due at time 0 and the
//   starting poses of the children take effect before Play returns.
// - Every sequential tween is started in the first step after the sequence's delay, not
//   when its turn comes: a later step reads its start value then and waits with a
//   negative clock. A callback step runs in the first step in which the eased time has
//   reached the length of the tween steps before it.
// - The step in which the last child finishes still counts as pending, so the sequence
//   runs its onComplete and reports finished one step later.
// - Complete snaps every unfinished child to its end (sequential first, then concurrent)
//   and runs every callback not yet run; it does not mark them done, so completing again
//   repeats that.
// Playing a sequence again restarts its children. A looping sequence replays its
// children on every lap.
#include "framework/tweens/Tween.h"

#include <memory>
#include <vector>

namespace KestrumGames::Tweens {

class Sequence : public Tween {
public:
    struct BaseConcurrent {
        explicit BaseConcurrent(float at) : At(at) {}
        virtual ~BaseConcurrent() = default;
        float At;
    };
    struct TweenConcurrent : BaseConcurrent {
        TweenConcurrent(std::shared_ptr<Tweens::Tween> tween, float at) : BaseConcurrent(at), Tween(std::move(tween)) {}
        std::shared_ptr<Tweens::Tween> Tween;
    };
    struct CallbackConcurrent : BaseConcurrent {
        CallbackConcurrent(std::shared_ptr<TweenCallback> callback, float at)
            : BaseConcurrent(at), Callback(std::move(callback)) {}
        std::shared_ptr<TweenCallback> Callback;
    };

    float Duration() const override;
    void Play(bool registerTween = true) override;
    void Complete(bool invokeCallbacks = true, bool registerTween = true) override;
    using Tween::Tick;
    bool Tick(float deltaTime, float scale) override;

    void InternalPrepend(std::shared_ptr<Tween> tween);
    void InternalPrependCallback(std::shared_ptr<TweenCallback> callback);
    void InternalAppend(std::shared_ptr<Tween> tween);
    void InternalAppendCallback(std::shared_ptr<TweenCallback> callback);
    void InternalJoin(std::shared_ptr<Tween> tween, float at);
    void InternalInsertAt(std::shared_ptr<Tween> tween, float at);
    void InternalInsertAt(std::shared_ptr<TweenCallback> callback, float at);

    std::vector<std::shared_ptr<ISequential>> sequence;
    std::vector<std::shared_ptr<BaseConcurrent>> concurrents;
    // Finished positions, by index into `sequence` and `concurrents`.
    std::vector<bool> pastSequentials, pastConcurrents;

private:
    static bool IsPast(const std::vector<bool>& set, size_t i) { return i < set.size() && set[i]; }
    static void MarkPast(std::vector<bool>& set, size_t i);
    void RestartChildren();

    mutable bool isDirty = true;
    mutable float cachedDuration = 0.0f;
};

} // namespace KestrumGames::Tweens
