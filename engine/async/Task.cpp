/*
 * Implements the part of tasks that needs no result type: a shared state that ends at most once,
 * and the helpers that build new tasks on it. An ending stores its payload and final status under
 * the state's mutex, then wakes blocked waiters and runs the continuations with the mutex free.
 * The combinators and the delay register callbacks that race to end a fresh state; the first
 * attempt wins and later ones get false. Those callbacks also keep the state's producer alive, so
 * once they are gone an unfinished task is abandoned.
 */
#include "engine/async/Task.h"

#include "engine/log/Log.h"
#include "engine/async/TimerQueue.h"

namespace engine {

std::exception_ptr UnwrapAggregate(std::exception_ptr error) {
    if (!error)
        return std::make_exception_ptr(InvalidOperationException("Task faulted but no exception was captured."));
    try {
        std::rethrow_exception(error);
    } catch (const AggregateException& aggregate) {
        // Null entries are skipped: for {null, A, B} the answer is A, and only a list without a
        // set entry falls through to the aggregate itself.
        for (const auto& inner : aggregate.InnerExceptions)
            if (inner) return inner;
        return error;
    } catch (...) {
        return error;
    }
}

namespace detail {

void RunContinuations(std::vector<std::function<void()>>& continuations) {
    for (auto& continuation : continuations) {
        // Caught per callback, so one that throws neither stops the ones after it nor reaches the
        // code that completed the task.
        try {
            continuation();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

bool TaskStateBase::TrySetRunning() {
    std::lock_guard lock(mutex_);
    auto s = status_.load();
    // A state still in the default WaitingForActivation is refused too, and a final status is
    // never overwritten.
    if (s != TaskStatus::Created && s != TaskStatus::WaitingToRun) return false;
    status_.store(TaskStatus::Running, std::memory_order_release);
    return true;
}

bool TaskStateBase::TrySetException(std::exception_ptr error) {
    if (!error) throw ArgumentNullException("Value cannot be null.", "exception");
    return Complete(TaskStatus::Faulted, [&] { exception_ = std::move(error); });
}

bool TaskStateBase::TrySetCanceled(std::exception_ptr cancel) {
    if (!cancel) cancel = std::make_exception_ptr(TaskCanceledException("A task was canceled."));
    return Complete(TaskStatus::Canceled, [&] { cancel_ = std::move(cancel); });
}

void TaskStateBase::OnCompleted(std::function<void()> callback) {
    if (!callback) return;
    // On false the callback is still intact and the mutex is free again, so it runs here on the
    // caller's thread; what it throws reaches the caller instead of the log.
    if (TryOnCompleted(callback)) return;
    callback();
}

bool TaskStateBase::TryOnCompleted(std::function<void()>& callback) {
    // Destroying a callback can free a coroutine frame whose destructors may come back to this
    // state, and the mutex is not recursive.
    std::function<void()> dropped;
    std::lock_guard lock(mutex_);
    // Checked under the mutex that the ending also takes: a callback is either queued before the
    // list is swapped out or sees the final status here, so none is lost.
    if (IsCompleted()) return false;
    if (abandoned_)
        dropped = std::move(callback); // destroyed after the lock is released
    else
        continuations_.push_back(std::move(callback));
    return true;
}

void TaskStateBase::Wait() const {
    if (IsCompleted()) return;
    std::unique_lock lock(mutex_);
    // An abandoned task never gets a final status, so this wait does not return for one.
    done_.wait(lock, [this] { return IsCompleted(); });
}

std::exception_ptr TaskStateBase::Exception() const {
    if (Status() != TaskStatus::Faulted) return nullptr;
    std::lock_guard lock(mutex_);
    return exception_;
}

std::exception_ptr TaskStateBase::CancelException() const {
    if (Status() != TaskStatus::Canceled) return nullptr;
    std::lock_guard lock(mutex_);
    return cancel_;
}

void TaskStateBase::ThrowIfUnsuccessful() const {
    switch (Status()) {
    case TaskStatus::Faulted: std::rethrow_exception(Exception());
    case TaskStatus::Canceled: std::rethrow_exception(CancelException());
    case TaskStatus::RanToCompletion: return;
    default: throw InvalidOperationException("The task has not completed yet.");
    }
}

void TaskStateBase::Abandon() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        // Producers are also released after a normal ending; there is then nothing left to drop.
        if (IsCompleted()) return;
        abandoned_ = true;
        dropped.swap(continuations_);
    }
    // Destroying them destroys the coroutines waiting here, which may abandon more tasks.
}

std::exception_ptr OwnerDestroyedError() {
    return std::make_exception_ptr(
        TaskCanceledException("The object that started this task has been destroyed."));
}

void RequireSet(const std::vector<Task<>>& tasks) {
    for (const auto& t : tasks)
        if (!t) throw ArgumentException("The tasks argument included a task that is not set.", "tasks");
}

} // namespace detail

Task<> Task<void>::CompletedTask() {
    static const Task<> completed = [] {
        auto state = std::make_shared<detail::TaskState<void>>();
        state->TrySetResult();
        return detail::TaskAccess::Make<void>(state);
    }();
    return completed;
}

Task<> Task<void>::FromException(std::exception_ptr error) { return FromException<void>(std::move(error)); }

Task<> Task<void>::FromCanceled() { return FromCanceled<void>(); }

Task<> Task<void>::WhenAll(std::vector<Task<>> tasks) {
    detail::RequireSet(tasks);
    if (tasks.empty()) return CompletedTask();
    auto result = std::make_shared<detail::TaskState<void>>();
    struct Combiner {
        std::vector<Task<>> tasks;
        std::atomic<size_t> remaining{0};
        std::shared_ptr<detail::Producer> producer;
    };
    auto combiner = std::make_shared<Combiner>();
    combiner->tasks = std::move(tasks);
    // Set to the full count before registering, because a task that has already ended runs its
    // callback inside OnCompleted. With two ended tasks it goes 2, 1, 0 within the loop, and the
    // result has ended before it is returned.
    combiner->remaining = combiner->tasks.size();
    combiner->producer = detail::MakeProducer(result);
    for (auto& t : combiner->tasks) {
        t.OnCompleted([combiner, result] {
            // Just one callback sees zero, and by then the inputs have all ended. If an input is
            // abandoned, zero is never reached; releasing the last callback frees the combiner and
            // its producer abandons the result.
            if (--combiner->remaining != 0) return;
            // Faults get a full pass before cancellations, so {canceled, faulted} ends faulted.
            for (auto& each : combiner->tasks) {
                if (each.IsFaulted()) {
                    result->TrySetException(each.Exception());
                    return;
                }
            }
            for (auto& each : combiner->tasks) {
                if (each.IsCanceled()) {
                    result->TrySetCanceled();
                    return;
                }
            }
            result->TrySetResult();
        });
    }
    return detail::TaskAccess::Make<void>(result);
}

Task<Task<>> Task<void>::WhenAny(std::vector<Task<>> tasks) {
    if (tasks.empty()) throw ArgumentException("The tasks argument contains no tasks.", "tasks");
    detail::RequireSet(tasks);
    auto result = std::make_shared<detail::TaskState<Task<>>>();
    auto producer = detail::MakeProducer(result);
    // Later finishers' attempts return false. Among tasks that have already ended, the earliest in
    // the list wins, since its callback runs during registration.
    for (auto& t : tasks) t.OnCompleted([t, result, producer] { result->TrySetResult(t); });
    return detail::TaskAccess::Make<Task<>>(result);
}

Task<> Task<void>::DelayMilliseconds(double milliseconds, CancellationToken token) {
    if (milliseconds < 0 && milliseconds != -1)
        throw ArgumentOutOfRangeException("The delay must be -1 (for ever) or at least 0.", "delay");
    // Tested before the zero delay, so a canceled token gives a canceled task even for 0 ms.
    if (token.IsCancellationRequested()) return FromCanceled();
    if (milliseconds == 0) return CompletedTask();

    // The timer and the token registration both hold the operation; whichever ends the
    // task first removes the other.
    struct DelayOperation {
        TaskCompletionSource<> source;
        std::mutex mutex;
        TimerHandle timer;
        CancellationTokenRegistration registration;
    };
    // With -1 and a token that cannot be canceled, nothing but this local holds the operation, so
    // the task is abandoned on return and coroutines that later await it are destroyed.
    auto op = std::make_shared<DelayOperation>();
    Task<> task = op->source.Task();
    if (milliseconds != -1) {
        auto timer = TimerQueue::CurrentOrBackground().ScheduleAfter(milliseconds / 1000.0, [op] {
            // Ending the source settles the race with cancellation; the loser leaves without
            // touching the other side's handle.
            if (!op->source.TrySetResult()) return;
            std::unique_lock lock(op->mutex);
            auto registration = op->registration;
            // The handle is copied out so that the mutex is not held while calling into the
            // token's code.
            lock.unlock();
            registration.Unregister();
        });
        std::lock_guard lock(op->mutex);
        // Stored before the token callback is registered, so a cancellation finds the handle it
        // has to cancel.
        op->timer = timer;
    }
    if (token.CanBeCanceled()) {
        auto registration = token.Register([op] {
            if (!op->source.TrySetCanceled()) return;
            std::unique_lock lock(op->mutex);
            auto timer = op->timer;
            lock.unlock();
            timer.Cancel();
        });
        {
            std::lock_guard lock(op->mutex);
            op->registration = registration;
        }
        // The timer may have fired before the registration was stored.
        if (task.IsCompleted()) registration.Unregister();
    }
    return task;
}

} // namespace engine
