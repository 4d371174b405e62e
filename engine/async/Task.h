#pragma once
// Tasks: shared handles to an asynchronous operation that ends completed (with a result),
// faulted (with an exception) or canceled. Task<> is the task without a result; Task<T>
// is a Task<> as well. The static helpers (Run, WhenAll, Delay, ...) live on Task<>.
//
// A function returning Task<>/Task<T> may be a coroutine: it runs eagerly in the call up
// to its first suspension; co_await on a task yields its result or rethrows its failure;
// an exception leaving the body faults the task, an OperationCanceledException cancels it.
// Resumption after an await: on a thread with a current MainThreadContext the rest of
// the body is posted to that context (on the main thread it runs in a later pump);
// elsewhere it resumes on the thread that completed the awaited task. An await on a task
// that has already ended goes on at once.
//
// Compiler fault (g++ 12): a lambda that captures by value, or a brace-initialised
// aggregate with members that have destructors, made inside a co_await or co_yield
// expression is destroyed twice. Name it first:
//     auto work = [data] { ... };   co_await Task<>::Run(work);
// Captures by reference, this, plain values and classes with constructors are safe.
//
// Lifetime: a suspended coroutine is owned by what it waits on. When nothing can complete
// a task any more (its last completion source, timer or queued work is gone) the task
// stays pending for good and the coroutines waiting on it are destroyed, not leaked.
//
// Owner: a coroutine whose first parameter is an engine object (a member coroutine's
// *this, or a free coroutine's first reference argument) belongs to that object. Every
// resume checks it first: once the object has been destroyed the coroutine is not resumed,
// whatever it waited on; its frame is freed and its task ends canceled. An await that must
// go on after its owner has gone says so where it is written:
//     co_await OutlivesOwner(store.SaveAsync());   // what follows must not use `this`
// An awaiter that suspends a task coroutine hands the frame to detail::OwnFrame, which is
// where the check lives.
#include "engine/async/Cancellation.h"
#include "engine/base/Exceptions.h"
#include "engine/async/MainThreadContext.h"
#include "engine/base/ObjectLink.h"
#include "engine/async/ThreadPool.h"
#include "engine/base/WorldLocal.h"

#include <atomic>
#include <chrono>
#include <concepts>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

enum class TaskStatus { Created, WaitingForActivation, WaitingToRun, Running, RanToCompletion, Canceled, Faulted };

enum class TaskContinuationOptions {
    None,                 // the continuation runs on the default thread pool
    ExecuteSynchronously, // it runs on the thread that completes the task
};

template <class T = void>
class Task;
template <class T = void>
class TaskCompletionSource;

// The error a faulted task reports, unwrapped one level: the first inner exception of an
// AggregateException (the aggregate itself when it has none); for no exception at all an
// InvalidOperationException "Task faulted but no exception was captured.".
std::exception_ptr UnwrapAggregate(std::exception_ptr error);

namespace detail {

class TaskStateBase {
public:
    explicit TaskStateBase(TaskStatus initial = TaskStatus::WaitingForActivation) : status_(initial) {}
    virtual ~TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;

    TaskStatus Status() const { return status_.load(std::memory_order_acquire); }
    bool IsCompleted() const { return IsFinal(Status()); }
    static bool IsFinal(TaskStatus s) {
        return s == TaskStatus::RanToCompletion || s == TaskStatus::Canceled || s == TaskStatus::Faulted;
    }

    bool TrySetRunning();
    bool TrySetException(std::exception_ptr error);
    // `cancel` is what awaiting rethrows; none means a new TaskCanceledException.
    bool TrySetCanceled(std::exception_ptr cancel = nullptr);

    // Runs `callback` once the task has ended: at once when it has, else on the completing
    // thread. Dropped unrun if the task is abandoned.
    void OnCompleted(std::function<void()> callback);
    // As OnCompleted, but answers false (leaving `callback` untouched) when already ended.
    bool TryOnCompleted(std::function<void()>& callback);

    void Wait() const;
    std::exception_ptr Exception() const;
    std::exception_ptr CancelException() const;
    // After the end: rethrows the failure or cancellation.
    void ThrowIfUnsuccessful() const;
    // No producer is left: the task can never end; drop what waits on it.
    void Abandon();

protected:
    template <class SetPayload>
    bool Complete(TaskStatus final, SetPayload&& setPayload);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    std::atomic<TaskStatus> status_;
    bool abandoned_ = false;
    std::exception_ptr exception_;
    std::exception_ptr cancel_;
    std::vector<std::function<void()>> continuations_;
};

void RunContinuations(std::vector<std::function<void()>>& continuations);

template <class SetPayload>
bool TaskStateBase::Complete(TaskStatus final, SetPayload&& setPayload) {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(mutex_);
        if (IsCompleted()) return false;
        setPayload();
        status_.store(final, std::memory_order_release);
        run.swap(continuations_);
    }
    done_.notify_all();
    RunContinuations(run);
    return true;
}

template <class T>
class TaskState : public TaskStateBase {
public:
    using TaskStateBase::TaskStateBase;
    template <class U>
    bool TrySetResult(U&& value) {
        return Complete(TaskStatus::RanToCompletion, [&] { value_.emplace(std::forward<U>(value)); });
    }
    const T& Value() const { return *value_; }

private:
    std::optional<T> value_;
};

template <>
class TaskState<void> : public TaskStateBase {
public:
    using TaskStateBase::TaskStateBase;
    bool TrySetResult() {
        return Complete(TaskStatus::RanToCompletion, [] {});
    }
};

// Held by whatever can still complete a task; the last one gone abandons it.
struct Producer {
    explicit Producer(std::shared_ptr<TaskStateBase> s) : state(std::move(s)) {}
    ~Producer() { state->Abandon(); }
    Producer(const Producer&) = delete;
    Producer& operator=(const Producer&) = delete;
    std::shared_ptr<TaskStateBase> state;
};

template <class T>
std::shared_ptr<Producer> MakeProducer(const std::shared_ptr<TaskState<T>>& state) {
    return std::make_shared<Producer>(state);
}

// The part of a task coroutine's promise its suspensions see. Only task frames may be
// destroyed when what they wait on is abandoned (other coroutine kinds are owned by their
// own runners), and only they are bound to an owner.
struct TaskPromiseCore {
    // The engine object that started the coroutine; null for one without.
    std::shared_ptr<ObjectLink> owner;
    // Set by OutlivesOwner for the one await it wraps.
    bool nextResumeOutlivesOwner = false;

    template <class First>
    void BindOwner(First& first) {
        // Object may be only declared here; a type derived from it is complete, and so is it.
        if constexpr (std::is_base_of_v<Object, std::remove_cvref_t<First>>) owner = LinkOf(first);
    }
    template <class O>
    static std::shared_ptr<ObjectLink> LinkOf(const O& object) {
        return object.link();
    }
    virtual ~TaskPromiseCore() = default;
    // Frees the frame without resuming it and ends its task canceled.
    virtual void EndUnresumed() noexcept = 0;
};

// A suspended coroutine waiting to be resumed; destroys a task coroutine's frame if
// dropped without resuming it, and ends it instead of resuming it once its owner is gone.
class FrameOwner {
public:
    FrameOwner(std::coroutine_handle<> handle, TaskPromiseCore* task) : handle_(handle), task_(task) {
        if (task_ && !std::exchange(task_->nextResumeOutlivesOwner, false)) owner_ = task_->owner;
    }
    ~FrameOwner() {
        if (handle_ && task_) handle_.destroy();
    }
    FrameOwner(const FrameOwner&) = delete;
    FrameOwner& operator=(const FrameOwner&) = delete;
    void Resume() {
        auto handle = std::exchange(handle_, {});
        if (owner_ && owner_->object == nullptr)
            task_->EndUnresumed();
        else
            handle.resume();
    }
    void Release() { handle_ = {}; }

private:
    std::coroutine_handle<> handle_;
    TaskPromiseCore* task_;
    std::shared_ptr<ObjectLink> owner_;
};

template <class P>
std::shared_ptr<FrameOwner> OwnFrame(std::coroutine_handle<P> h) {
    if constexpr (std::is_base_of_v<TaskPromiseCore, P>)
        return std::make_shared<FrameOwner>(h, static_cast<TaskPromiseCore*>(&h.promise()));
    else
        return std::make_shared<FrameOwner>(h, nullptr);
}

template <class A>
struct OutlivingAwaiter {
    A inner;
    bool await_ready() { return inner.await_ready(); }
    template <class P>
    auto await_suspend(std::coroutine_handle<P> h) {
        static_assert(std::is_base_of_v<TaskPromiseCore, P>, "OutlivesOwner is for task coroutines");
        h.promise().nextResumeOutlivesOwner = true; // taken by OwnFrame inside the inner suspend
        return inner.await_suspend(h);
    }
    decltype(auto) await_resume() { return inner.await_resume(); }
};

// Suspends the awaiting coroutine until `state` ends, resuming it through the current
// context when there is one (and `useContext`), else on the completing thread.
template <class P>
bool SuspendUntil(TaskStateBase& state, std::coroutine_handle<P> h, bool useContext) {
    auto owner = OwnFrame(h);
    MainThreadContext* context = useContext ? MainThreadContext::Current() : nullptr;
    if (context) {
        state.OnCompleted([owner, handle = context->Handle()] { handle.Post([owner] { owner->Resume(); }); });
        return true;
    }
    // Resumed on whichever thread completes the state: the awaiting code keeps its world.
    std::function<void()> resume = [owner, world = CarriedWorld::Capture()] {
        CarriedWorld::Scope scope(world);
        owner->Resume();
    };
    if (state.TryOnCompleted(resume)) return true;
    owner->Release();
    return false;
}

template <class T>
struct IsTaskType : std::false_type {};
template <class U>
struct IsTaskType<Task<U>> : std::true_type {
    using Result = U;
};
template <class T>
inline constexpr bool IsTask = IsTaskType<T>::value;

struct TaskAccess;

template <class T>
struct TaskPromise;

} // namespace detail

// co_await Task<>::Yield(): resume later, through the current context (a later pump)
// or, without one, on the thread pool.
struct YieldAwaitable {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto owner = detail::OwnFrame(h);
        if (auto* context = MainThreadContext::Current())
            context->Post([owner] { owner->Resume(); });
        else
            ThreadPool::Default().Post([owner] { owner->Resume(); });
    }
    void await_resume() const noexcept {}
};

// co_await OutlivesOwner(awaitable): this one await resumes the coroutine even when the
// object that started it has been destroyed meanwhile. What follows it must not use that
// object; the next plain await checks the owner again.
template <class A>
auto OutlivesOwner(A&& awaitable) {
    if constexpr (requires { std::forward<A>(awaitable).operator co_await(); }) {
        using Awaiter = decltype(std::forward<A>(awaitable).operator co_await());
        return detail::OutlivingAwaiter<Awaiter>{std::forward<A>(awaitable).operator co_await()};
    } else {
        return detail::OutlivingAwaiter<std::decay_t<A>>{std::forward<A>(awaitable)};
    }
}

template <class T>
struct TaskAwaiter {
    std::shared_ptr<detail::TaskState<T>> state;
    bool useContext = true;

    bool await_ready() const { return state->IsCompleted(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        return detail::SuspendUntil(*state, h, useContext);
    }
    T await_resume() const {
        state->ThrowIfUnsuccessful();
        if constexpr (!std::is_void_v<T>) return state->Value();
    }
};

// Awaiting a Task<> (possibly a sliced Task<T>) only needs the base state.
template <>
struct TaskAwaiter<void> {
    std::shared_ptr<detail::TaskStateBase> state;
    bool useContext = true;

    bool await_ready() const { return state->IsCompleted(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        return detail::SuspendUntil(*state, h, useContext);
    }
    void await_resume() const { state->ThrowIfUnsuccessful(); }
};

template <>
class Task<void> {
public:
    using promise_type = detail::TaskPromise<void>;

    // An unset task (like a null reference); every query raises NullReferenceException.
    Task() = default;

    explicit operator bool() const { return state_ != nullptr; }
    TaskStatus Status() const { return State().Status(); }
    bool IsCompleted() const { return State().IsCompleted(); }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::RanToCompletion; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    // The failure of a faulted task (for WhenAll the first in argument order); else null.
    std::exception_ptr Exception() const { return State().Exception(); }

    // Blocks until the task has ended, then rethrows its failure (a cancellation as the
    // OperationCanceledException it ended with). Blocking the main thread on work that
    // needs its pump never returns.
    void Wait() const {
        State().Wait();
        State().ThrowIfUnsuccessful();
    }

    // Low level: runs `callback` once the task has ended (at once if it has), on the
    // completing thread.
    void OnCompleted(std::function<void()> callback) const { State().OnCompleted(std::move(callback)); }

    TaskAwaiter<void> operator co_await() const { return {StatePtr(), true}; }
    // false: resume on the completing thread even where a context is current.
    TaskAwaiter<void> ConfigureAwait(bool continueOnCapturedContext) const {
        return {StatePtr(), continueOnCapturedContext};
    }

    // Runs `fn(task)` after this task has ended, however it ended; the result is the task
    // of `fn` (its value, its exception, or canceled for an OperationCanceledException).
    template <class F>
    auto ContinueWith(F fn, TaskContinuationOptions options = TaskContinuationOptions::None) const;
    // The same, with `fn` posted to `context` (dropped if the context has gone by then).
    template <class F>
    auto ContinueWith(F fn, MainThreadContext& context) const;

    friend bool operator==(const Task& a, const Task& b) { return a.state_ == b.state_; }

    static Task<> CompletedTask();
    template <class T>
    static Task<std::decay_t<T>> FromResult(T&& value);
    static Task<> FromException(std::exception_ptr error);
    template <class T>
    static Task<T> FromException(std::exception_ptr error);
    static Task<> FromCanceled();
    template <class T>
    static Task<T> FromCanceled();

    // Runs `fn` on the default thread pool. When `fn` returns a task, the result is that
    // task's outcome (Task<U>), not a task of a task.
    template <class F>
    static auto Run(F fn);

    // Ends when all have ended: faulted with the first failure in argument order, else
    // canceled if any was, else completed. Unset entries raise ArgumentException.
    static Task<> WhenAll(std::vector<Task<>> tasks);
    template <class T>
    static Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks);
    // Completes with the first task to end (whatever its outcome). Empty: ArgumentException.
    static Task<Task<>> WhenAny(std::vector<Task<>> tasks);
    template <class T>
    static Task<Task<T>> WhenAny(std::vector<Task<T>> tasks);

    // Completes after the delay on the current world's timer queue (the background timer
    // without one); canceled when `token` is. -1 ms waits for ever; 0 is already done.
    static Task<> Delay(int millisecondsDelay, CancellationToken token = {}) {
        return DelayMilliseconds(millisecondsDelay, token);
    }
    template <class Rep, class Period>
    static Task<> Delay(std::chrono::duration<Rep, Period> delay, CancellationToken token = {}) {
        return DelayMilliseconds(std::chrono::duration<double, std::milli>(delay).count(), token);
    }
    // Fractional arguments are ambiguous (seconds or milliseconds); use a duration.
    static Task<> Delay(double, CancellationToken = {}) = delete;

    static YieldAwaitable Yield() { return {}; }

protected:
    friend struct detail::TaskAccess;
    explicit Task(std::shared_ptr<detail::TaskStateBase> state) : state_(std::move(state)) {}
    detail::TaskStateBase& State() const {
        if (!state_) throw NullReferenceException("The task is not set.");
        return *state_;
    }
    const std::shared_ptr<detail::TaskStateBase>& StatePtr() const {
        State();
        return state_;
    }

    std::shared_ptr<detail::TaskStateBase> state_;

private:
    static Task<> DelayMilliseconds(double milliseconds, CancellationToken token);
};

template <class T>
class Task : public Task<void> {
public:
    static_assert(!std::is_reference_v<T>, "Task results are values");
    using promise_type = detail::TaskPromise<T>;

    Task() = default;

    // Blocks until the task has ended; the result, or its failure rethrown (see Wait).
    T Result() const {
        auto& s = TypedState();
        s.Wait();
        s.ThrowIfUnsuccessful();
        return s.Value();
    }

    TaskAwaiter<T> operator co_await() const { return {TypedStatePtr(), true}; }
    TaskAwaiter<T> ConfigureAwait(bool continueOnCapturedContext) const {
        return {TypedStatePtr(), continueOnCapturedContext};
    }

    template <class F>
    auto ContinueWith(F fn, TaskContinuationOptions options = TaskContinuationOptions::None) const;
    template <class F>
    auto ContinueWith(F fn, MainThreadContext& context) const;

    // For a task of a task: a task that ends as the inner one does (or as the outer one,
    // when that fails or is canceled).
    auto Unwrap() const
        requires detail::IsTask<T>;

private:
    friend struct detail::TaskAccess;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : Task<void>(std::move(state)) {}
    std::shared_ptr<detail::TaskState<T>> TypedStatePtr() const {
        State();
        return std::static_pointer_cast<detail::TaskState<T>>(state_);
    }
    detail::TaskState<T>& TypedState() const { return static_cast<detail::TaskState<T>&>(State()); }
};

namespace detail {

struct TaskAccess {
    template <class T>
    static Task<T> Make(std::shared_ptr<TaskState<T>> state) {
        return Task<T>(std::move(state));
    }
    static Task<> MakeVoid(std::shared_ptr<TaskStateBase> state) { return Task<>(std::move(state)); }
    static const std::shared_ptr<TaskStateBase>& Base(const Task<>& task) { return task.StatePtr(); }
    // Task<> may be a sliced Task<T>: its state is only known as the base.
    template <class T>
    static auto Typed(const Task<T>& task) {
        if constexpr (std::is_void_v<T>)
            return task.StatePtr();
        else
            return task.TypedStatePtr();
    }
};

// Completes `state` with the outcome of `fn()`.
template <class R, class F>
void RunInto(TaskState<R>& state, F&& fn) {
    try {
        if constexpr (std::is_void_v<R>) {
            fn();
            state.TrySetResult();
        } else {
            state.TrySetResult(fn());
        }
    } catch (const OperationCanceledException&) {
        state.TrySetCanceled(std::current_exception());
    } catch (...) {
        state.TrySetException(std::current_exception());
    }
}

// Copies the outcome of the ended `from` into `to`.
template <class U>
void CopyOutcome(const TaskStateBase& from, TaskState<U>& to) {
    switch (from.Status()) {
    case TaskStatus::RanToCompletion:
        if constexpr (std::is_void_v<U>)
            to.TrySetResult();
        else
            to.TrySetResult(static_cast<const TaskState<U>&>(from).Value());
        break;
    case TaskStatus::Faulted: to.TrySetException(from.Exception()); break;
    default: to.TrySetCanceled(from.CancelException()); break;
    }
}

// Makes `to` end as `inner` does; an unset inner task faults it.
template <class U>
void Forward(const Task<U>& inner, std::shared_ptr<TaskState<U>> to, std::shared_ptr<Producer> producer) {
    if (!inner) {
        to->TrySetException(
            std::make_exception_ptr(InvalidOperationException("The function returned a task that is not set.")));
        return;
    }
    auto from = TaskAccess::Typed(inner);
    from->OnCompleted([from, to, producer] { CopyOutcome(*from, *to); });
}

// Holds `keep` until `task` has ended (a coroutine lambda's closure, which its frame uses).
template <class U, class K>
void KeepUntilEnded(const Task<U>& task, const std::shared_ptr<K>& keep) {
    if (task) TaskAccess::Base(task)->OnCompleted([keep] {});
}

template <class Self, class F, class Dispatch>
auto ContinueWith(const Self& self, F fn, Dispatch dispatch) {
    using R = std::invoke_result_t<F&, const Self&>;
    auto state = std::make_shared<TaskState<R>>();
    auto producer = MakeProducer(state);
    auto closure = std::make_shared<F>(std::move(fn));
    std::function<void()> work = [self, closure, state, producer] {
        RunInto(*state, [&]() -> R { return (*closure)(self); });
        if constexpr (IsTask<R>) {
            if (state->Status() == TaskStatus::RanToCompletion) KeepUntilEnded(state->Value(), closure);
        }
    };
    TaskAccess::Base(self)->OnCompleted([dispatch = std::move(dispatch), work = std::move(work)]() mutable {
        dispatch(std::move(work));
    });
    return TaskAccess::Make<R>(state);
}

inline auto Dispatcher(TaskContinuationOptions options) {
    return [options](std::function<void()> work) {
        if (options == TaskContinuationOptions::ExecuteSynchronously)
            work();
        else
            ThreadPool::Default().Post(std::move(work));
    };
}

inline auto Dispatcher(MainThreadContext& context) {
    return [handle = context.Handle()](std::function<void()> work) { handle.Post(std::move(work)); };
}

// ---- coroutine promises ----

template <class T>
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<TaskPromise<T>> h) noexcept;
    void await_resume() const noexcept {}
};

struct TaskPromiseBase : TaskPromiseCore {
    std::suspend_never initial_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept {
        error = std::current_exception();
        try {
            throw;
        } catch (const OperationCanceledException&) {
            canceled = true;
        } catch (...) {
        }
    }
    std::exception_ptr error;
    bool canceled = false;
};

std::exception_ptr OwnerDestroyedError();

// Frees the frame (the promise with it), then cancels the task, as FinalAwaiter does.
template <class P>
void EndPromiseUnresumed(P& promise) noexcept {
    auto state = std::move(promise.state);
    auto producer = std::move(promise.producer);
    std::coroutine_handle<P>::from_promise(promise).destroy();
    state->TrySetCanceled(OwnerDestroyedError());
}

template <class T>
struct TaskPromise : TaskPromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    std::shared_ptr<Producer> producer = MakeProducer(state);
    std::optional<T> value;

    TaskPromise() = default;
    template <class First, class... Rest>
    explicit TaskPromise(First& first, Rest&...) {
        BindOwner(first);
    }
    Task<T> get_return_object() { return TaskAccess::Make<T>(state); }
    FinalAwaiter<T> final_suspend() const noexcept { return {}; }
    void EndUnresumed() noexcept override { EndPromiseUnresumed(*this); }
    template <class U = T>
        requires std::convertible_to<U, T>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
    std::shared_ptr<TaskState<void>> state = std::make_shared<TaskState<void>>();
    std::shared_ptr<Producer> producer = MakeProducer(state);

    TaskPromise() = default;
    template <class First, class... Rest>
    explicit TaskPromise(First& first, Rest&...) {
        BindOwner(first);
    }
    Task<> get_return_object() { return TaskAccess::Make<void>(state); }
    FinalAwaiter<void> final_suspend() const noexcept { return {}; }
    void EndUnresumed() noexcept override { EndPromiseUnresumed(*this); }
    void return_void() const noexcept {}
};

// Frees the frame first, then completes the task: whatever resumes from the completion
// finds the coroutine's locals already gone.
template <class T>
void FinalAwaiter<T>::await_suspend(std::coroutine_handle<TaskPromise<T>> h) noexcept {
    auto& p = h.promise();
    auto state = std::move(p.state);
    auto producer = std::move(p.producer);
    auto error = p.error;
    bool canceled = p.canceled;
    if constexpr (std::is_void_v<T>) {
        h.destroy();
        if (!error) state->TrySetResult();
    } else {
        std::optional<T> value = std::move(p.value);
        h.destroy();
        if (!error && value) state->TrySetResult(std::move(*value));
        if (!error && !value)
            error = std::make_exception_ptr(InvalidOperationException("The coroutine ended without co_return."));
    }
    if (error && canceled) state->TrySetCanceled(error);
    if (error && !canceled) state->TrySetException(error);
}

template <class T>
struct WhenAllCombiner {
    std::vector<Task<T>> tasks;
    std::atomic<size_t> remaining{0};
    std::shared_ptr<TaskStateBase> result;
    std::shared_ptr<Producer> producer;
    // Answers whether it ended the result with a failure or cancellation.
    bool FinishUnsuccessful() {
        for (auto& t : tasks) {
            if (t.IsFaulted()) {
                result->TrySetException(t.Exception());
                return true;
            }
        }
        for (auto& t : tasks) {
            if (t.IsCanceled()) {
                result->TrySetCanceled();
                return true;
            }
        }
        return false;
    }
};

void RequireSet(const std::vector<Task<>>& tasks);

} // namespace detail

// ---- Task<> members that need Task<T> ----

template <class F>
auto Task<void>::ContinueWith(F fn, TaskContinuationOptions options) const {
    return detail::ContinueWith(*this, std::move(fn), detail::Dispatcher(options));
}
template <class F>
auto Task<void>::ContinueWith(F fn, MainThreadContext& context) const {
    return detail::ContinueWith(*this, std::move(fn), detail::Dispatcher(context));
}
template <class T>
template <class F>
auto Task<T>::ContinueWith(F fn, TaskContinuationOptions options) const {
    return detail::ContinueWith(*this, std::move(fn), detail::Dispatcher(options));
}
template <class T>
template <class F>
auto Task<T>::ContinueWith(F fn, MainThreadContext& context) const {
    return detail::ContinueWith(*this, std::move(fn), detail::Dispatcher(context));
}

template <class T>
auto Task<T>::Unwrap() const
    requires detail::IsTask<T>
{
    using U = typename detail::IsTaskType<T>::Result;
    auto to = std::make_shared<detail::TaskState<U>>();
    auto producer = detail::MakeProducer(to);
    auto outer = TypedStatePtr();
    outer->OnCompleted([outer, to, producer] {
        if (outer->Status() == TaskStatus::RanToCompletion)
            detail::Forward(outer->Value(), to, producer);
        else if (outer->Status() == TaskStatus::Faulted)
            to->TrySetException(outer->Exception());
        else
            to->TrySetCanceled(outer->CancelException());
    });
    return detail::TaskAccess::Make<U>(to);
}

template <class T>
Task<std::decay_t<T>> Task<void>::FromResult(T&& value) {
    auto state = std::make_shared<detail::TaskState<std::decay_t<T>>>();
    state->TrySetResult(std::forward<T>(value));
    return detail::TaskAccess::Make<std::decay_t<T>>(state);
}

template <class T>
Task<T> Task<void>::FromException(std::exception_ptr error) {
    if (!error) throw ArgumentNullException("Value cannot be null.", "exception");
    auto state = std::make_shared<detail::TaskState<T>>();
    state->TrySetException(error);
    return detail::TaskAccess::Make<T>(state);
}

template <class T>
Task<T> Task<void>::FromCanceled() {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->TrySetCanceled();
    return detail::TaskAccess::Make<T>(state);
}

template <class F>
auto Task<void>::Run(F fn) {
    using R = std::invoke_result_t<F&>;
    if constexpr (detail::IsTask<R>) {
        using U = typename detail::IsTaskType<R>::Result;
        auto state = std::make_shared<detail::TaskState<U>>();
        auto producer = detail::MakeProducer(state);
        // A coroutine lambda's captures live in the closure: keep it until the task ends.
        auto closure = std::make_shared<F>(std::move(fn));
        ThreadPool::Default().Post([closure, state, producer] {
            R inner;
            try {
                inner = (*closure)();
            } catch (const OperationCanceledException&) {
                state->TrySetCanceled(std::current_exception());
                return;
            } catch (...) {
                state->TrySetException(std::current_exception());
                return;
            }
            detail::Forward(inner, state, producer);
            detail::KeepUntilEnded(inner, closure);
        });
        return detail::TaskAccess::Make<U>(state);
    } else {
        auto state = std::make_shared<detail::TaskState<R>>(TaskStatus::WaitingToRun);
        auto producer = detail::MakeProducer(state);
        ThreadPool::Default().Post([fn = std::move(fn), state, producer]() mutable {
            state->TrySetRunning();
            detail::RunInto(*state, fn);
        });
        return detail::TaskAccess::Make<R>(state);
    }
}

template <class T>
Task<std::vector<T>> Task<void>::WhenAll(std::vector<Task<T>> tasks) {
    detail::RequireSet(std::vector<Task<>>(tasks.begin(), tasks.end()));
    auto result = std::make_shared<detail::TaskState<std::vector<T>>>();
    if (tasks.empty()) {
        result->TrySetResult(std::vector<T>{});
        return detail::TaskAccess::Make<std::vector<T>>(result);
    }
    auto combiner = std::make_shared<detail::WhenAllCombiner<T>>();
    combiner->tasks = std::move(tasks);
    combiner->remaining = combiner->tasks.size();
    combiner->result = result;
    combiner->producer = detail::MakeProducer(result);
    for (auto& t : combiner->tasks) {
        t.OnCompleted([combiner, result] {
            if (--combiner->remaining != 0) return;
            if (combiner->FinishUnsuccessful()) return;
            std::vector<T> values;
            values.reserve(combiner->tasks.size());
            try {
                for (auto& each : combiner->tasks) values.push_back(each.Result());
                result->TrySetResult(std::move(values));
            } catch (...) {
                result->TrySetException(std::current_exception());
            }
        });
    }
    return detail::TaskAccess::Make<std::vector<T>>(result);
}

template <class T>
Task<Task<T>> Task<void>::WhenAny(std::vector<Task<T>> tasks) {
    if (tasks.empty()) throw ArgumentException("The tasks argument contains no tasks.", "tasks");
    detail::RequireSet(std::vector<Task<>>(tasks.begin(), tasks.end()));
    auto result = std::make_shared<detail::TaskState<Task<T>>>();
    auto producer = detail::MakeProducer(result);
    for (auto& t : tasks) t.OnCompleted([t, result, producer] { result->TrySetResult(t); });
    return detail::TaskAccess::Make<Task<T>>(result);
}

// ---- completion sources ----

namespace detail {
template <class T>
class CompletionSourceBase {
public:
    engine::Task<T> Task() const { return TaskAccess::Make<T>(state_); }

    void SetException(std::exception_ptr error) {
        if (!TrySetException(std::move(error))) ThrowCompleted();
    }
    bool TrySetException(std::exception_ptr error) {
        if (!error) throw ArgumentNullException("Value cannot be null.", "exception");
        return state_->TrySetException(std::move(error));
    }
    template <class E>
        requires std::derived_from<E, std::exception>
    void SetException(const E& error) {
        SetException(std::make_exception_ptr(error));
    }
    template <class E>
        requires std::derived_from<E, std::exception>
    bool TrySetException(const E& error) {
        return TrySetException(std::make_exception_ptr(error));
    }
    void SetCanceled() {
        if (!TrySetCanceled()) ThrowCompleted();
    }
    bool TrySetCanceled() { return state_->TrySetCanceled(); }

protected:
    [[noreturn]] static void ThrowCompleted() {
        throw InvalidOperationException(
            "An attempt was made to transition a task to a final state when it had already completed.");
    }
    std::shared_ptr<TaskState<T>> state_ = std::make_shared<TaskState<T>>();
    std::shared_ptr<Producer> producer_ = MakeProducer(state_);
};
} // namespace detail

// The producer side of a task; copies complete the same task. When the last copy goes
// without completing it, the task is abandoned (see the top of this file).
template <class T>
class TaskCompletionSource : public detail::CompletionSourceBase<T> {
public:
    template <class U = T>
        requires std::convertible_to<U, T>
    void SetResult(U&& value) {
        if (!TrySetResult(std::forward<U>(value))) this->ThrowCompleted();
    }
    template <class U = T>
        requires std::convertible_to<U, T>
    bool TrySetResult(U&& value) {
        return this->state_->TrySetResult(T(std::forward<U>(value)));
    }
};

template <>
class TaskCompletionSource<void> : public detail::CompletionSourceBase<void> {
public:
    void SetResult() {
        if (!TrySetResult()) ThrowCompleted();
    }
    bool TrySetResult() { return state_->TrySetResult(); }
};

} // namespace engine
