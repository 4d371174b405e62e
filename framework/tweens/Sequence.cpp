/*
 * Runs a list of steps one after another, together with entries pinned to a time of their own.
 * Tick drives both from one eased clock and remembers finished items by index in two flag lists.
 * Play clears those flags and the children's active state, and so does each new lap of a loop.
 * Children are played unregistered, so this sequence is what ticks them.
 */
#include "framework/tweens/Sequence.h"

#include "framework/tweens/TweenManager.h"

#include <algorithm>

namespace KestrumGames::Tweens {

// The larger of the summed steps and the latest end of a concurrent tween: steps totalling 3 and a
// 2-second tween at 2 give 4. Callbacks add no length. The result is cached until an item is
// added, so a child's delay or length should be set before that.
float Sequence::Duration() const {
    if (!isDirty) return cachedDuration;
    float d = 0.0f;
    for (const auto& step : sequence)
        if (auto* tween = step->AsTween()) d += tween->delay + tween->Duration();
    for (const auto& entry : concurrents)
        if (auto* t = dynamic_cast<const TweenConcurrent*>(entry.get()))
            d = std::max(d, t->At + t->Tween->delay + t->Tween->Duration());
    cachedDuration = d;
    isDirty = false;
    return d;
}

void Sequence::MarkPast(std::vector<bool>& set, size_t i) {
    if (set.size() <= i) set.resize(i + 1, false);
    set[i] = true;
}

// Clearing isActive makes Tick call Play on each child again, which is what lets a new lap replay
// them.
void Sequence::RestartChildren() {
    pastSequentials.assign(pastSequentials.size(), false);
    pastConcurrents.assign(pastConcurrents.size(), false);
    for (const auto& step : sequence)
        if (auto* tween = step->AsTween()) tween->isActive = false;
    for (const auto& entry : concurrents)
        if (auto* t = dynamic_cast<TweenConcurrent*>(entry.get())) t->Tween->isActive = false;
}

void Sequence::Play(bool registerTween) {
    RestartChildren();
    if (!concurrents.empty()) {
        // Made only of joined tweens: the first zero-length step becomes as long as the
        // concurrent part, so a callback appended after it runs when they end.
        float sum = 0.0f;
        Tween* firstEmpty = nullptr;
        for (const auto& step : sequence) {
            auto* tween = step->AsTween();
            if (!tween) continue;
            sum += tween->delay + tween->Duration();
            if (!firstEmpty && tween->Duration() == 0.0f) firstEmpty = tween;
        }
        // The cached total stays right: with a 3-second tween joined at 0, the sum goes from 0 to
        // 3, which is the concurrent end already found.
        if (sum == 0.0f && firstEmpty) firstEmpty->duration = Duration();
    }
    Tween::Play(registerTween);
    // Runs whatever is due at time zero within this call instead of at the next update.
    Tick(0.0f, timeScale);
}

bool Sequence::Tick(float deltaTime, float scale) {
    if (LinkLost()) return true;
    time += deltaTime * scale;
    if (time >= delay) {
        const float e = EaseTime();
        float sum = 0.0f;
        bool pending = false;
        for (size_t i = 0; i < sequence.size(); ++i) {
            // A copy: a callback may add steps meanwhile.
            std::shared_ptr<ISequential> step = sequence[i];
            if (auto* tween = step->AsTween()) {
                if (!IsPast(pastSequentials, i)) {
                    bool finished;
                    // Tween steps are started together, not each in its turn. The first tick gets
                    // e - sum, negative while the turn is still ahead: at e = 0, a step behind a
                    // 2-second one gets -2. Later ticks pass the plain frame time.
                    if (!tween->isActive) {
                        tween->Play(false);
                        finished = tween->Tick(e - sum, scale);
                    } else {
                        finished = tween->Tick(deltaTime, scale);
                    }
                    if (finished) MarkPast(pastSequentials, i);
                    // Set even if the step has just finished, so completion waits for a tick that
                    // finds nothing left to do.
                    pending = true;
                }
                // Finished steps count too, since sum is the start time of the next one.
                sum += tween->delay + tween->Duration();
            } else if (!IsPast(pastSequentials, i)) {
                if (e >= sum) {
                    // Marked before the call, so a callback that ticks or completes this sequence
                    // does not run itself again.
                    MarkPast(pastSequentials, i);
                    static_cast<TweenCallback*>(step.get())->DoWork();
                }
                pending = true;
            }
        }
        for (size_t i = 0; i < concurrents.size(); ++i) {
            if (IsPast(pastConcurrents, i)) continue;
            pending = true;
            std::shared_ptr<BaseConcurrent> entry = concurrents[i];
            // Unlike a step, a concurrent entry is not started before its time; a tween at 1 first
            // seen at e = 1.25 gets the 0.25 it is late.
            if (e < entry->At) continue;
            if (auto* t = dynamic_cast<TweenConcurrent*>(entry.get())) {
                bool finished;
                if (!t->Tween->isActive) {
                    t->Tween->Play(false);
                    finished = t->Tween->Tick(e - entry->At, scale);
                } else {
                    finished = t->Tween->Tick(deltaTime, scale);
                }
                if (finished) MarkPast(pastConcurrents, i);
            } else if (auto* c = dynamic_cast<CallbackConcurrent*>(entry.get())) {
                MarkPast(pastConcurrents, i);
                if (c->Callback) c->Callback->DoWork();
            }
        }
        Invoke(onUpdate);
        if (pending) return false;
    }
    if (time >= delay + Duration()) {
        // In a loop this fires at the end of each lap.
        Invoke(onComplete);
        if (!isLoop || !WrapLap()) return true;
        // The next lap starts its children at once, with the overshoot as their clock.
        RestartChildren();
        Tick(0.0f, scale);
    }
    return false;
}

// Brings unfinished items to their end, steps first and then concurrent entries, not in order of
// time. Callbacks among them run whatever invokeCallbacks says; the flag governs onComplete here
// and is passed on to the child tweens.
void Sequence::Complete(bool invokeCallbacks, bool registerTween) {
    isActive = false;
    time = delay + Duration();
    for (size_t i = 0; i < sequence.size(); ++i) {
        if (IsPast(pastSequentials, i)) continue;
        std::shared_ptr<ISequential> step = sequence[i];
        if (auto* tween = step->AsTween())
            tween->Complete(invokeCallbacks, false);
        else
            static_cast<TweenCallback*>(step.get())->DoWork();
    }
    for (size_t i = 0; i < concurrents.size(); ++i) {
        if (IsPast(pastConcurrents, i)) continue;
        std::shared_ptr<BaseConcurrent> entry = concurrents[i];
        if (auto* t = dynamic_cast<TweenConcurrent*>(entry.get()))
            t->Tween->Complete(invokeCallbacks, false);
        else if (auto* c = dynamic_cast<CallbackConcurrent*>(entry.get()); c && c->Callback)
            c->Callback->DoWork();
    }
    if (invokeCallbacks) Invoke(onComplete);
    if (registerTween)
        if (auto* manager = TweenManager::Inst()) manager->UnregisterTween(this);
}

// Shifts the index of the existing steps while the finished flags stay in place, so prepend before
// Play, which clears them.
void Sequence::InternalPrepend(std::shared_ptr<Tween> tween) {
    if (!tween) return;
    sequence.insert(sequence.begin(), std::move(tween));
    isDirty = true;
}

void Sequence::InternalPrependCallback(std::shared_ptr<TweenCallback> callback) {
    if (!callback) return;
    sequence.insert(sequence.begin(), std::move(callback));
    isDirty = true;
}

void Sequence::InternalAppend(std::shared_ptr<Tween> tween) {
    if (!tween) return;
    sequence.push_back(std::move(tween));
    isDirty = true;
}

void Sequence::InternalAppendCallback(std::shared_ptr<TweenCallback> callback) {
    if (!callback) return;
    sequence.push_back(std::move(callback));
    isDirty = true;
}

void Sequence::InternalJoin(std::shared_ptr<Tween> tween, float at) { InternalInsertAt(std::move(tween), at); }

// Entries keep the order in which they were added, not the order of `at`; those due in the same
// tick run in that order.
void Sequence::InternalInsertAt(std::shared_ptr<Tween> tween, float at) {
    if (!tween) return;
    concurrents.push_back(std::make_shared<TweenConcurrent>(std::move(tween), at));
    isDirty = true;
}

void Sequence::InternalInsertAt(std::shared_ptr<TweenCallback> callback, float at) {
    if (!callback) return;
    concurrents.push_back(std::make_shared<CallbackConcurrent>(std::move(callback), at));
    isDirty = true;
}

} // namespace KestrumGames::Tweens
