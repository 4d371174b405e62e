#pragma once
// What the routine-driven tweens share: one frame-stepped routine per tween on the
// persistent host, a step loop that blends from the value read at its first step to an
// end value with a ZRT curve, and an outer routine that waits for the step and then
// calls the caller's end action.
//
// Frame accounting: a step routine yielded by a tween starts at once and its parent
// goes on in the frame in which it ended, so a tween writes its first value in the frame
// it is started. A tween whose target is destroyed ends quietly: no more writes and no
// end action. Stopping the handle on the host ends the whole tween, nested steps included.
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "game/utilities/Interpolation.h"

#include <functional>
#include <optional>
#include <string>


namespace Orvane::Utilities::RoutineTween {

using EndAction = std::function<void()>;
using Vellora::ZRT::Ease;

// The squared length of the difference below 1e-10.
inline constexpr float kSquaredTolerance = 9.9999994e-11f;

// Steps `body` itself: a yielded nested routine runs its first step at once and the
// routine that yielded it resumes as soon as it ended; every other wait is one frame.
engine::Routine Inline(engine::Routine body);

// Starts `body` (through Inline) on Static::Host(). Throws InvalidOperationException
// when there is no host.
engine::Coroutine StartOnHost(engine::Routine body);

// The progress after one more frame of scaled time, clamped into 0..1. A duration that
// is 0 (or not a number) reaches the end at once; time that is not a number adds nothing.
float Advance(float progress, float duration);
float NonNegative(float duration);

// A routine that waits one frame and ends.
engine::Routine DummyCoroutine();

// The outer routine: the builder's step (waited for) or one frame when it refuses, then
// the end action unless the target was alive at the start and is gone now.
engine::Routine Outer(std::function<std::optional<engine::Routine>()> build, EndAction endAction,
                      std::function<bool()> targetAlive);
engine::Routine Outer(std::function<std::optional<engine::Routine>()> build, EndAction endAction,
                      engine::Ref<engine::Object> target);

// The step loop. `get` reads and `set` writes the property; both are called only while
// `alive()` answers true. `end` may be adjusted at the first step by
// `first(start, end, progress)`; `last()` runs when the loop ends normally.
template <class Alive, class Value, class Get, class Set, class First, class Last, class Blend>
engine::Routine StepLoopWhile(Alive alive, Value end, float duration, Ease ease, Get get, Set set, First first,
                              Last last, Blend blend) {
    duration = NonNegative(duration);
    if (!alive()) co_return;
    Value start = get();
    float progress = 0;
    first(start, end, progress);
    while (true) {
        if (!alive()) co_return;
        progress = Advance(progress, duration);
        const float e = Vellora::ZRT::Interpolation::GetStep(progress, ease);
        set(blend(start, end, e));
        co_yield nullptr;
        if (!(progress < 1.0f)) break;
        if (!alive()) co_return;
    }
    if (alive()) last();
}

// The same on an engine object's liveness.
template <class Value, class Get, class Set, class First, class Last, class Blend>
engine::Routine StepLoop(engine::Ref<engine::Object> target, Value end, float duration, Ease ease, Get get, Set set,
                         First first, Last last, Blend blend) {
    return StepLoopWhile([target] { return target.IsAlive(); }, std::move(end), duration, ease, std::move(get),
                         std::move(set), std::move(first), std::move(last), std::move(blend));
}

struct NoFirst {
    template <class V>
    void operator()(const V&, V&, float&) const {}
};
struct NoLast {
    void operator()() const {}
};
struct LinearBlend {
    template <class V>
    V operator()(const V& start, const V& end, float e) const {
        return start + (end - start) * e;
    }
};

} // namespace Orvane::Utilities::RoutineTween
