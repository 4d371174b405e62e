/*
 * Steps coroutine routines and decides when each may go on. Start lists a state and runs its first
 * step at once; Step advances the body, and Interpret turns the yielded value into a wait stored
 * on the state. The update, fixed-step and end-of-frame passes later find waits that are over and
 * call Step again. Stopping or ending a routine clears its running flag and notes the frame, while
 * its list entry stays until ResumeUpdate compacts the list after its loop.
 */
#include "engine/core/Routine.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/RoutineRunner.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

// ---- Routine as a generator ----

bool Routine::MoveNext() {
    if (!handle_ || handle_.done()) return false;
    if (!OwnerAlive()) {
        Reset(); // ends here: its frame goes with what it held
        return false;
    }
    // Drops the previous yield value before the body runs, releasing whatever instruction or
    // predicate it held.
    handle_.promise().current = std::monostate{};
    handle_.resume();
    // The body's exception was parked in the promise; exchanging it for null makes it surface
    // once. The coroutine is then done, and further calls answer false.
    if (auto error = std::exchange(handle_.promise().error, nullptr)) std::rethrow_exception(error);
    return !handle_.done();
}

const YieldValue& Routine::Current() const {
    // Gives callers a valid reference when there is no frame to read from. Otherwise the reference
    // points into the frame and changes with the next MoveNext.
    static const YieldValue none;
    if (!handle_ || handle_.done()) return none;
    return handle_.promise().current;
}

// The by-value shared_ptr lives in the coroutine frame and keeps the instruction alive. It must
// not be null, and one that is already over ends the routine on its first step without a yield.
Routine Routine::FromInstruction(std::shared_ptr<CustomYieldInstruction> instruction) {
    while (instruction->keepWaiting()) co_yield nullptr;
}

WaitForSecondsRealtime::WaitForSecondsRealtime(float seconds) : waitTime(seconds) {
    // Without a current world the end time stays negative, and the first poll starts the wait
    // instead.
    if (auto* w = World::Current()) until_ = w->time().realtimeSinceStartup + seconds;
}

void WaitForSecondsRealtime::Restart() { until_ = World::Require().time().realtimeSinceStartup + waitTime; }

bool WaitForSecondsRealtime::keepWaiting() {
    double now = World::Require().time().realtimeSinceStartup;
    // Negative means not started. With waitTime 2, a first poll at 10 sets 12, and the poll at 12
    // or later ends the wait.
    if (until_ < 0) until_ = now + waitTime;
    if (now < until_) return true;
    until_ = -1.0; // over: the next use waits again
    return false;
}

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (done_) {
        fn(*this);
        return;
    }
    completed_.push_back(std::move(fn));
}

void AsyncOperation::Complete(bool succeeded, std::string error) {
    // The first completion wins; later calls change neither status nor error.
    if (done_) return;
    done_ = true;
    progress_ = 1.0f;
    status_ = succeeded ? Status::Succeeded : Status::Failed;
    error_ = std::move(error);
    // The results are set and the list is moved out before any callback runs. A callback that
    // registers another one finds done_ true, so that one runs at once and the vector being walked
    // is untouched.
    auto callbacks = std::move(completed_);
    for (auto& fn : callbacks) fn(*this);
}

// An empty handle counts as not running.
bool Coroutine::IsRunning() const { return state_ && state_->running; }

// ---- Runner ----

Coroutine RoutineRunner::Start(Behaviour* host, Routine routine) {
    auto state = std::make_shared<RoutineState>();
    state->host = host;
    // hostKey is what StopAllFor compares, while host is tested for liveness before each step.
    state->hostKey = host;
    state->body = std::move(routine);
    routines_.push_back(state);
    // The first step may already finish the routine, so the returned handle can be one that is no
    // longer running.
    Step(state);
    return Coroutine(state);
}

void RoutineRunner::StopState(RoutineState& state) {
    if (!state.running) return;
    // The coroutine frame is left alone here, because the stop may come from inside the running
    // body and destroying an executing frame is undefined.
    state.running = false;
    state.endedFrame = world_.time().frameCount;
    // A nested routine stops with its parent; a routine merely waited on through a Coroutine
    // handle goes on.
    if (state.ownsChild && state.child) StopState(*state.child);
}

void RoutineRunner::Stop(const Coroutine& routine) {
    if (routine.state()) StopState(*routine.state());
}

void RoutineRunner::StopAllFor(const Behaviour* host) {
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i]->hostKey == host) StopState(*routines_[i]);
}

void RoutineRunner::StopAll() {
    for (size_t i = 0; i < routines_.size(); ++i) StopState(*routines_[i]);
}

size_t RoutineRunner::RunningCount() const {
    // Ended states can remain listed until the next Compact, so the list size would count too
    // many.
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return s->running; }));
}

void RoutineRunner::End(RoutineState& state) {
    state.running = false;
    // A waiting parent compares this frame in Ready before it resumes.
    state.endedFrame = world_.time().frameCount;
}

void RoutineRunner::Step(const std::shared_ptr<RoutineState>& state) {
    if (!state->running) return;
    if (!state->host) {
        End(*state);
        return;
    }
    // Stays false when the body throws, so after logging a failed routine is ended like a finished
    // one.
    bool more = false;
    try {
        more = state->body.MoveNext();
    } catch (const std::exception& e) {
        Debug::LogException(e, state->host.Get());
    } catch (...) {
        Debug::LogError("Routine ended by an unknown exception", state->host.Get());
    }
    if (!state->running) return; // stopped from inside its own step
    if (!more) {
        End(*state);
        return;
    }
    Interpret(state);
}

void RoutineRunner::Interpret(const std::shared_ptr<RoutineState>& state) {
    int frame = world_.time().frameCount;
    RoutineState& s = *state;
    // The default for most waits: a yield in frame 10 is first checked in frame 11. The resets
    // below release what the previous wait held.
    s.notBeforeFrame = frame + 1;
    s.custom.reset();
    s.child.reset();
    s.ownsChild = false;
    s.operation.reset();
    s.poll = nullptr;
    const YieldValue& value = s.body.Current();
    std::visit(
        [&](auto&& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                s.wait = RoutineState::Wait::Frame;
            } else if constexpr (std::is_same_v<V, WaitForSeconds>) {
                s.wait = RoutineState::Wait::Seconds;
                s.untilTime = world_.time().timeAsDouble + v.seconds;
            } else if constexpr (std::is_same_v<V, WaitForEndOfFrame>) {
                s.wait = RoutineState::Wait::EndOfFrame;
                // A yield during frame 8's update resumes at the end of frame 8; one made while
                // the end-of-frame pass is running waits for frame 9.
                s.notBeforeFrame = inEndOfFrame_ ? frame + 1 : frame;
            } else if constexpr (std::is_same_v<V, WaitForFixedUpdate>) {
                s.wait = RoutineState::Wait::FixedStep;
                // ResumeFixedStep raises the counter before its loop, so a routine that yields
                // this during step 5 stores 5 and resumes in step 6.
                s.fixedStepAtYield = fixedSteps_;
                s.notBeforeFrame = frame;
            } else if constexpr (std::is_same_v<V, std::shared_ptr<CustomYieldInstruction>>) {
                s.wait = v ? RoutineState::Wait::Custom : RoutineState::Wait::Frame;
                s.custom = v;
                // The object may have been built long before this yield; restarting makes the full
                // time count from now.
                if (auto* realtime = dynamic_cast<WaitForSecondsRealtime*>(v.get())) realtime->Restart();
            } else if constexpr (std::is_same_v<V, std::shared_ptr<Routine>>) {
                // The nested body is moved into a state of its own with the parent's host, so
                // StopAllFor reaches it too. Yielded in frame 10, it takes its first step in frame
                // 11.
                auto child = std::make_shared<RoutineState>();
                child->host = s.host;
                child->hostKey = s.hostKey;
                child->body = std::move(*v);
                child->wait = RoutineState::Wait::NestedStart;
                child->notBeforeFrame = frame + 1;
                routines_.push_back(child);
                s.wait = RoutineState::Wait::Child;
                s.child = child;
                s.ownsChild = true;
            } else if constexpr (std::is_same_v<V, Coroutine>) {
                // ownsChild stays false, so stopping this routine leaves the other running. An
                // empty handle waits one frame.
                s.wait = v.state() ? RoutineState::Wait::Child : RoutineState::Wait::Frame;
                s.child = v.state();
            } else if constexpr (std::is_same_v<V, std::shared_ptr<AsyncOperation>>) {
                s.wait = v ? RoutineState::Wait::Operation : RoutineState::Wait::Frame;
                s.operation = v;
            } else if constexpr (std::is_same_v<V, WaitForCompletion>) {
                s.wait = v.isCompleted ? RoutineState::Wait::Poll : RoutineState::Wait::Frame;
                s.poll = v.isCompleted;
            }
        },
        value);
}

bool RoutineRunner::Ready(RoutineState& s, int frame) {
    if (frame < s.notBeforeFrame) return false;
    switch (s.wait) {
    case RoutineState::Wait::Frame:
    case RoutineState::Wait::NestedStart: return true;
    // The small tolerance absorbs rounding in summed times: with an end at 7.0, a clock reading
    // 6.9999999995 already counts.
    case RoutineState::Wait::Seconds: return world_.time().timeAsDouble >= s.untilTime - 1e-9;
    case RoutineState::Wait::Custom: {
        try {
            // A std::exception from the poll ends this routine alone, and the pass carries on with
            // the others.
            return !s.custom->keepWaiting();
        } catch (const std::exception& e) {
            Debug::LogException(e, s.host.Get());
            End(s);
            return false;
        }
    }
    // A child that ended in frame 11 releases its parent in frame 12. Without the frame test, the
    // parent's position in the list would decide whether it resumed in the same frame.
    case RoutineState::Wait::Child: return !s.child->running && frame > s.child->endedFrame;
    case RoutineState::Wait::Operation: return s.operation->isDone();
    case RoutineState::Wait::Poll: return s.poll();
    case RoutineState::Wait::EndOfFrame:
    // These two are resumed by their own passes, not by the update.
    case RoutineState::Wait::FixedStep: return false;
    }
    return false;
}

void RoutineRunner::ResumeUpdate() {
    int frame = world_.time().frameCount;
    // Routines started during the pass are appended past this count; Start has already given them
    // their first step.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        // Copying the pointer keeps the state alive and reachable, since a step can append to the
        // vector and reallocate it.
        auto state = routines_[i];
        if (!state->running) continue;
        // Its own object gone, a routine is not polled either: its waits may use it.
        if (!state->host || !state->body.OwnerAlive()) {
            End(*state);
            continue;
        }
        if (Ready(*state, frame)) Step(state);
    }
    // Erasing waits until the loop is over, because removal would shift entries under the index.
    Compact();
}

void RoutineRunner::ResumeFixedStep() {
    ++fixedSteps_;
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        auto state = routines_[i];
        if (state->running && state->wait == RoutineState::Wait::FixedStep && fixedSteps_ > state->fixedStepAtYield)
            Step(state);
    }
}

void RoutineRunner::ResumeEndOfFrame() {
    int frame = world_.time().frameCount;
    // Interpret reads this flag to send a repeated end-of-frame wait to the next frame.
    inEndOfFrame_ = true;
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        auto state = routines_[i];
        if (state->running && state->wait == RoutineState::Wait::EndOfFrame && frame >= state->notBeforeFrame)
            Step(state);
    }
    inEndOfFrame_ = false;
}

void RoutineRunner::Compact() {
    // This releases the runner's share only: a Coroutine handle still holds its state and can go
    // on asking whether it is running.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->running; }),
                    routines_.end());
}

} // namespace engine
