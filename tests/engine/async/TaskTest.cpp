/*
 * Checks tasks from both ends: a completion source, the pool or a timer ends a task, and its
 * status, a continuation or an awaiting coroutine shows how it ended. Much depends on what is
 * current on the thread. Without a context an awaiting coroutine resumes inside the completing
 * call, so results can be read on the next line. With the MainThread helper, resumptions are
 * queued by default and delays follow a hand-set clock, so a test moves them on by calling Frame.
 * The lifetime of closures and coroutine frames is covered too.
 */
#include "engine/async/Task.h"
#include "engine/log/Log.h"
#include "engine/async/TimerQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace engine;
using namespace std::chrono_literals;

namespace {

// Rethrowing is the way to look inside an exception_ptr. A type derived from E matches too, and an
// empty message accepts any text. The pointer must not be null, because rethrow_exception does not
// allow it.
template <class E>
bool Holds(std::exception_ptr e, const std::string& message = {}) {
    try {
        std::rethrow_exception(e);
    } catch (const E& ex) {
        return message.empty() || ex.what() == message;
    } catch (...) {
        return false;
    }
}

std::exception_ptr Error(const std::string& message) { return std::make_exception_ptr(InvalidOperationException(message)); }

// A main thread with its context and a manual-clock timer queue, both current.
struct MainThread {
    MainThreadContext context;
    double now = 0;
    // The clock lambda holds `this`, so a MainThread must stay where it was built. The two scopes
    // come last because members are destroyed in reverse order: they stop the context and the
    // queue from being current before either is destroyed.
    TimerQueue timers{[this] { return now; }};
    MainThreadContext::Scope contextScope{&context};
    TimerQueue::Scope timerScope{&timers};

    // One frame: timers first, then what they posted.
    void Frame(double advance = 0) {
        now += advance;
        // A delay that falls due here posts its coroutine to the context, and the pump below
        // resumes it in the same frame. The other way round it would resume one frame late.
        timers.Pump();
        context.Pump();
    }
};

// The task is taken by value, so the coroutine frame keeps its own handle after the caller's is
// gone.
Task<int> AddOne(Task<int> source) { co_return co_await source + 1; }

// Both awaits reach the same source; the second finds it already ended and goes straight on. With
// a result of 10, `a` and `b` are 11 each and the sum is 22.
Task<int> Twice(Task<int> source) {
    int a = co_await AddOne(source);
    int b = co_await AddOne(source);
    co_return a + b;
}

} // namespace

TEST(TaskCompletionSource, EachEndingAndTheDoubleSetRules) {
    struct Case {
        const char* name;
        std::function<void(TaskCompletionSource<int>&)> end;
        TaskStatus status;
    };
    const std::vector<Case> cases = {
        {"result", [](auto& s) { s.SetResult(7); }, TaskStatus::RanToCompletion},
        {"exception", [](auto& s) { s.SetException(Error("boom")); }, TaskStatus::Faulted},
        {"canceled", [](auto& s) { s.SetCanceled(); }, TaskStatus::Canceled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TaskCompletionSource<int> source;
        auto task = source.Task();
        EXPECT_EQ(task.Status(), TaskStatus::WaitingForActivation);
        EXPECT_FALSE(task.IsCompleted());
        c.end(source);
        EXPECT_EQ(task.Status(), c.status);
        EXPECT_TRUE(task.IsCompleted());

        // Every later completion is refused and changes nothing.
        EXPECT_THROW(source.SetResult(1), InvalidOperationException);
        EXPECT_THROW(source.SetException(Error("late")), InvalidOperationException);
        EXPECT_THROW(source.SetCanceled(), InvalidOperationException);
        EXPECT_FALSE(source.TrySetResult(1));
        EXPECT_FALSE(source.TrySetException(Error("late")));
        EXPECT_FALSE(source.TrySetCanceled());
        EXPECT_EQ(task.Status(), c.status);

        switch (c.status) {
        case TaskStatus::RanToCompletion:
            EXPECT_EQ(task.Result(), 7);
            EXPECT_EQ(task.Exception(), nullptr);
            break;
        case TaskStatus::Faulted:
            EXPECT_TRUE(Holds<InvalidOperationException>(task.Exception(), "boom"));
            EXPECT_THROW(task.Result(), InvalidOperationException);
            break;
        default:
            // A canceled task holds no exception, yet asking for its result throws
            // TaskCanceledException.
            EXPECT_EQ(task.Exception(), nullptr);
            EXPECT_THROW(task.Result(), TaskCanceledException);
            break;
        }
    }
}

TEST(Task, ReadyMadeTasksAndUnsetHandles) {
    EXPECT_TRUE(Task<>::CompletedTask().IsCompletedSuccessfully());
    EXPECT_EQ(Task<>::FromResult(std::string("x")).Result(), "x");
    EXPECT_TRUE(Task<>::FromException<int>(Error("e")).IsFaulted());
    EXPECT_TRUE(Task<>::FromCanceled().IsCanceled());
    EXPECT_THROW(Task<>::FromCanceled<int>().Wait(), OperationCanceledException);
    // A default-made handle refers to no task. It tests as false, and asking it for its state
    // throws.
    Task<int> unset;
    EXPECT_FALSE(unset);
    EXPECT_THROW(unset.IsCompleted(), NullReferenceException);
}

TEST(TaskWhenAll, FailsWithTheFirstFailureInArgumentOrderOnceAllEnded) {
    TaskCompletionSource<int> a, b, c;
    auto all = Task<>::WhenAll({a.Task(), b.Task(), c.Task()});
    // The tasks end in the order c, b, a. The error reported is that of b, because b comes before
    // c in the argument list, although c failed earlier.
    c.SetException(Error("third"));
    b.SetException(Error("second"));
    EXPECT_FALSE(all.IsCompleted()) << "waits for every task even after a failure";
    a.SetResult(1);
    ASSERT_TRUE(all.IsFaulted());
    EXPECT_TRUE(Holds<InvalidOperationException>(all.Exception(), "second"));
}

TEST(TaskWhenAll, CancellationAndSuccess) {
    struct Case {
        const char* name;
        std::function<void(TaskCompletionSource<int>&)> first, second;
        TaskStatus expected;
    };
    auto ok = [](TaskCompletionSource<int>& s) { s.SetResult(2); };
    auto cancel = [](TaskCompletionSource<int>& s) { s.SetCanceled(); };
    auto fail = [](TaskCompletionSource<int>& s) { s.SetException(Error("f")); };
    // Each case ends the first task and then the second. In the last one the cancellation comes
    // first in time and in the list, and the failure still decides the status.
    const std::vector<Case> cases = {
        {"all succeed", ok, ok, TaskStatus::RanToCompletion},
        {"one canceled", cancel, ok, TaskStatus::Canceled},
        {"a failure beats an earlier cancellation", cancel, fail, TaskStatus::Faulted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TaskCompletionSource<int> first, second;
        auto typed = Task<>::WhenAll(std::vector<Task<int>>{first.Task(), second.Task()});
        c.first(first);
        c.second(second);
        EXPECT_EQ(typed.Status(), c.expected);
        if (c.expected == TaskStatus::RanToCompletion) {
            EXPECT_EQ(typed.Result(), (std::vector<int>{2, 2}));
        }
    }
    EXPECT_TRUE(Task<>::WhenAll(std::vector<Task<>>{}).IsCompletedSuccessfully());
    // An empty list is fine and completes at once, but an unset handle in the list is refused.
    EXPECT_THROW(Task<>::WhenAll({Task<>()}), ArgumentException);
}

TEST(TaskWhenAny, CompletesWithTheFirstTaskToEnd) {
    TaskCompletionSource<int> a, b;
    auto any = Task<>::WhenAny(std::vector<Task<int>>{a.Task(), b.Task()});
    EXPECT_FALSE(any.IsCompleted());
    b.SetException(Error("first to end"));
    a.SetResult(1);
    ASSERT_TRUE(any.IsCompletedSuccessfully());
    // The result is the task that ended, not its value. That b failed shows only in that inner
    // task, while `any` itself succeeds. An empty list is refused here, since no task could ever
    // end first.
    EXPECT_TRUE(any.Result() == b.Task());
    EXPECT_TRUE(any.Result().IsFaulted());
    EXPECT_THROW(Task<>::WhenAny(std::vector<Task<>>{}), ArgumentException);
}

TEST(TaskCoroutine, AwaitChainsCarryResultsFailuresAndCancellation) {
    {
        TaskCompletionSource<int> source;
        auto task = Twice(source.Task());
        EXPECT_FALSE(task.IsCompleted());
        // No context is current in this test, so the whole chain of awaits runs inside this call.
        source.SetResult(10);
        EXPECT_EQ(task.Result(), 22);
    }
    {
        TaskCompletionSource<int> source;
        auto task = Twice(source.Task());
        source.SetException(Error("deep"));
        ASSERT_TRUE(task.IsFaulted());
        EXPECT_TRUE(Holds<InvalidOperationException>(task.Exception(), "deep"));
    }
    {
        TaskCompletionSource<int> source;
        auto task = Twice(source.Task());
        source.SetCanceled();
        EXPECT_TRUE(task.IsCanceled()) << "awaiting a canceled task cancels the awaiting one";
    }
    {
        // Throwing OperationCanceledException out of a coroutine ends its task as canceled, not as
        // faulted.
        auto throwsCancel = []() -> Task<> {
            co_await Task<>::CompletedTask();
            throw OperationCanceledException();
        };
        auto throwsOther = []() -> Task<> {
            throw ArgumentException("bad");
            // This line is never reached, but it makes the lambda a coroutine. Without it the
            // exception would leave the call itself and not end up in a task.
            co_return;
        };
        EXPECT_TRUE(throwsCancel().IsCanceled());
        auto faulted = throwsOther();
        EXPECT_TRUE(faulted.IsFaulted()) << "an exception before the first await still ends up in the task";
        EXPECT_TRUE(Holds<ArgumentException>(faulted.Exception()));
    }
    {
        TaskCompletionSource<int> source;
        // The lambda object is a temporary that is gone once this statement ends, while the
        // coroutine may still be waiting. Everything it needs is therefore passed as a parameter,
        // which is kept in the coroutine frame; a capture would be left dangling.
        auto caught = [](Task<int> t) -> Task<std::string> {
            try {
                co_await t;
            } catch (const InvalidOperationException& e) {
                co_return std::string("caught ") + e.what();
            }
            co_return std::string("not thrown");
        }(source.Task());
        source.SetException(Error("x"));
        EXPECT_EQ(caught.Result(), "caught x");
    }
}

TEST(TaskCoroutine, WithoutAContextResumesOnTheCompletingThread) {
    TaskCompletionSource<> source;
    std::thread::id resumedOn;
    auto task = [](Task<> t, std::thread::id& where) -> Task<> {
        co_await t;
        where = std::this_thread::get_id();
    }(source.Task(), resumedOn);
    std::thread::id completer;
    std::thread([&] {
        completer = std::this_thread::get_id();
        source.SetResult();
    }).join();
    // The join comes first, so the ids written on the other thread can be read here without a
    // lock.
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(resumedOn, completer);
}

TEST(TaskCoroutine, OnTheMainThreadResumptionWaitsForThePump) {
    MainThread main;
    TaskCompletionSource<int> source;
    std::vector<std::string> steps;
    std::thread::id resumedOn;
    auto task = [](Task<int> t, std::vector<std::string>& log, std::thread::id& where) -> Task<int> {
        log.push_back("before");
        int v = co_await t;
        where = std::this_thread::get_id();
        log.push_back("after");
        co_await Task<>::Yield();
        log.push_back("yielded");
        co_return v * 2;
    }(source.Task(), steps, resumedOn);

    // Completing from another thread only posts the resumption to the context that was current
    // when the coroutine awaited. After the join exactly one item is pending.
    std::thread([&] { source.SetResult(4); }).join();
    EXPECT_EQ(steps, (std::vector<std::string>{"before"})) << "nothing runs until the pump";
    EXPECT_EQ(main.context.PendingCount(), 1u);

    // This pump resumes the coroutine, which logs "after" and then yields. The yield posts a new
    // item during the pump, and a pump runs only what was queued before it began.
    main.Frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "after"})) << "a yield waits for the next pump";
    EXPECT_EQ(resumedOn, main.context.OwnerThread());
    main.Frame();
    EXPECT_EQ(task.Result(), 8);

    // Completion on the main thread itself is posted too, never run inline.
    TaskCompletionSource<> local;
    bool resumed = false;
    auto second = [](Task<> t, bool& flag) -> Task<> {
        co_await t;
        flag = true;
    }(local.Task(), resumed);
    local.SetResult();
    EXPECT_FALSE(resumed);
    main.Frame();
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(second.IsCompletedSuccessfully());

    // ConfigureAwait(false) leaves the context out.
    TaskCompletionSource<> other;
    bool inline_ = false;
    auto third = [](Task<> t, bool& flag) -> Task<> {
        co_await t.ConfigureAwait(false);
        flag = true;
    }(other.Task(), inline_);
    other.SetResult();
    EXPECT_TRUE(inline_);
    EXPECT_TRUE(third.IsCompleted());
}

TEST(TaskRun, RunsOnThePoolAndUnwrapsReturnedTasks) {
    auto onPool = Task<>::Run([] { return ThreadPool::Default().IsWorkerThread(); });
    EXPECT_TRUE(onPool.Result());
    auto failing = Task<>::Run([]() -> int { throw ArgumentException("bad"); });
    EXPECT_THROW(failing.Wait(), ArgumentException);
    auto canceled = Task<>::Run([] { throw OperationCanceledException(); });
    canceled.OnCompleted([] {});
    EXPECT_THROW(canceled.Wait(), OperationCanceledException);
    EXPECT_TRUE(canceled.IsCanceled());

    TaskCompletionSource<int> inner;
    // The lambda copies `inner`, and the copies share one task, so the SetResult below completes
    // what the lambda returns. It works whether the pool runs the lambda before or after that
    // call.
    Task<int> unwrapped = Task<>::Run([inner] { return inner.Task(); });
    inner.SetResult(5);
    EXPECT_EQ(unwrapped.Result(), 5);
}

TEST(TaskRun, CoroutineLambdaCapturesLiveUntilTheTaskEnds) {
    TaskCompletionSource<> gate;
    // A coroutine lambda reaches its captures through the lambda object, not through its own
    // frame. `text` is read only after the gate opens, so Run has to keep that object alive until
    // the returned task ends.
    auto run = Task<>::Run([text = std::string("captured by Run"), gate]() -> Task<std::string> {
        co_await gate.Task();
        co_return text;
    });
    TaskCompletionSource<> start;
    // ContinueWith does not flatten what its function returns: a function returning a task gives a
    // task of a task, hence the Unwrap at the end. Run does this by itself.
    auto continued = start.Task()
                         .ContinueWith(
                             [text = std::string("captured by ContinueWith"), gate](Task<>) -> Task<std::string> {
                                 co_await gate.Task();
                                 co_return text;
                             },
                             TaskContinuationOptions::ExecuteSynchronously)
                         .Unwrap();
    // This runs the continuation at once, up to its wait on the gate, so its captures are read
    // after a real suspension.
    start.SetResult();
    gate.SetResult();
    EXPECT_EQ(run.Result(), "captured by Run");
    EXPECT_EQ(continued.Result(), "captured by ContinueWith");
}

TEST(TaskContinueWith, SeesTheEndedTaskWhereverItRuns) {
    TaskCompletionSource<int> source;
    auto onPool = source.Task().ContinueWith([](Task<int> t) { return t.IsFaulted() ? std::string("faulted") : "ok"; });
    std::thread::id syncThread;
    auto sync = source.Task().ContinueWith([&](Task<int>) { syncThread = std::this_thread::get_id(); },
                                           TaskContinuationOptions::ExecuteSynchronously);
    // The context is not made current; it is passed to ContinueWith by hand, and the continuation
    // waits in its queue until the Pump below.
    MainThreadContext context;
    bool ranOnMain = false;
    auto onMain = source.Task().ContinueWith([&](const Task<>& t) {
        ranOnMain = context.IsOwnerThread() && t.IsFaulted();
        return 3;
    }, context);

    std::thread::id completer;
    std::thread([&] {
        completer = std::this_thread::get_id();
        source.SetException(Error("antecedent"));
    }).join();
    EXPECT_EQ(onPool.Result(), "faulted");
    EXPECT_TRUE(sync.IsCompletedSuccessfully());
    EXPECT_EQ(syncThread, completer);
    EXPECT_FALSE(onMain.IsCompleted());
    // One item is pending because only `onMain` was sent to this context. Its Result is read after
    // the pump, since waiting for it earlier on this thread would block the pump it needs.
    EXPECT_EQ(context.Pump(), 1u);
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(onMain.Result(), 3);

    auto throwing = Task<>::CompletedTask().ContinueWith([](Task<>) { throw ArgumentException("in continuation"); },
                                                         TaskContinuationOptions::ExecuteSynchronously);
    // An exception in the continuation faults the continuation's own task, although the task
    // before it succeeded.
    EXPECT_TRUE(throwing.IsFaulted());
}

TEST(TaskUnwrap, EndsAsTheInnerOrTheOuterTask) {
    TaskCompletionSource<Task<int>> outer;
    TaskCompletionSource<int> inner;
    auto unwrapped = outer.Task().Unwrap();
    outer.SetResult(inner.Task());
    // The outer task has ended, but its result is a task still open, so the unwrapped one goes on
    // waiting.
    EXPECT_FALSE(unwrapped.IsCompleted());
    inner.SetResult(9);
    EXPECT_EQ(unwrapped.Result(), 9);

    TaskCompletionSource<Task<int>> failedOuter;
    auto second = failedOuter.Task().Unwrap();
    failedOuter.SetException(Error("outer"));
    // A failed outer task never supplies an inner one, so its own exception is passed on.
    EXPECT_TRUE(Holds<InvalidOperationException>(second.Exception(), "outer"));
}

TEST(TaskAbandon, WaitingCoroutinesAreDestroyedWhenNothingCanCompleteTheirTask) {
    struct Guard {
        bool* destroyed;
        ~Guard() { *destroyed = true; }
    };
    auto waiter = [](Task<> t, bool* destroyed) -> Task<> {
        // The guard lives in the coroutine frame, and the coroutine waits on the next line. The
        // flag is thus set either when the coroutine runs to its end or when its frame is
        // destroyed while waiting.
        Guard guard{destroyed};
        co_await t;
    };
    bool destroyed = false;
    Task<> outer;
    {
        TaskCompletionSource<> source;
        outer = waiter(source.Task(), &destroyed);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed) << "the last completion source went, so the frame went with it";
    // Holding `outer` does not keep the frame alive. A task abandoned this way ends neither as
    // faulted nor as canceled; it stays incomplete.
    EXPECT_FALSE(outer.IsCompleted());

    // Awaiting a task that nothing can complete any more (an endless delay without token).
    destroyed = false;
    // The frame is already gone when this call returns, because no timer or token holds the delay.
    outer = waiter(Task<>::Delay(-1), &destroyed);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(outer.IsCompleted());

    // A resumption still queued on a context that goes away.
    destroyed = false;
    {
        MainThreadContext context;
        MainThreadContext::Scope scope(&context);
        TaskCompletionSource<> source;
        outer = waiter(source.Task(), &destroyed);
        source.SetResult();
        // The source has done its part, so the frame now depends on this queued item and goes when
        // the context drops its queue.
        EXPECT_EQ(context.PendingCount(), 1u);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

TEST(TaskDelay, FollowsTheCurrentTimerQueue) {
    MainThread main;
    auto delay = Task<>::Delay(500ms);
    main.Frame(0.4);
    EXPECT_FALSE(delay.IsCompleted());
    // 0.4 + 0.1 reaches 0.5 exactly, and a timer that is due at the current time already fires.
    main.Frame(0.1);
    EXPECT_TRUE(delay.IsCompletedSuccessfully());

    CancellationTokenSource cts;
    auto canceled = Task<>::Delay(std::chrono::seconds(30), cts.Token());
    EXPECT_EQ(main.timers.Count(), 1u);
    cts.Cancel();
    EXPECT_TRUE(canceled.IsCanceled());
    EXPECT_EQ(main.timers.Count(), 0u) << "a canceled delay removes its timer";
    EXPECT_THROW(canceled.Wait(), TaskCanceledException);

    EXPECT_TRUE(Task<>::Delay(0).IsCompletedSuccessfully());
    // A token cancelled beforehand decides the outcome at once, without waiting for the ten.
    EXPECT_TRUE(Task<>::Delay(10, CancellationToken(true)).IsCanceled());
    EXPECT_THROW(Task<>::Delay(-2), ArgumentOutOfRangeException);

    // A coroutine waiting on a delay resumes in the frame the delay falls due.
    MainThread fresh;
    std::vector<double> resumedAt;
    auto routine = [](MainThread& m, std::vector<double>& at) -> Task<> {
        co_await Task<>::Delay(1s);
        at.push_back(m.now);
        co_await Task<>::Delay(250ms);
        at.push_back(m.now);
    }(fresh, resumedAt);
    // Steps of 0.25 are exact in binary, so the times can be compared with ==. The first delay is
    // due in the fourth frame, at 1.0; the second starts counting there and is due in the fifth,
    // at 1.25. The limit of 8 keeps a failure from looping forever.
    for (int frame = 0; frame < 8 && !routine.IsCompleted(); ++frame) fresh.Frame(0.25);
    EXPECT_TRUE(routine.IsCompletedSuccessfully());
    EXPECT_EQ(resumedAt, (std::vector<double>{1.0, 1.25}));
}

TEST(TaskDelay, WithoutAQueueUsesTheBackgroundTimer) {
    // With a queue current the delay would wait for a pump that never comes here, and Wait would
    // block forever, so the test stops if one is set.
    ASSERT_EQ(TimerQueue::Current(), nullptr);
    auto delay = Task<>::Delay(5ms);
    delay.Wait();
    EXPECT_TRUE(delay.IsCompletedSuccessfully());
}

TEST(UnwrapAggregate, TakesTheFirstInnerException) {
    auto inner = Error("inner");
    // Comparing exception_ptrs asks for the same exception object, not for an equal message.
    EXPECT_EQ(UnwrapAggregate(std::make_exception_ptr(AggregateException({inner, Error("second")}))), inner);
    auto empty = std::make_exception_ptr(AggregateException({}));
    // With no inner exception to take, the aggregate comes back as it was, and so does any other
    // exception. Null gives an InvalidOperationException, so the caller always has something to
    // rethrow.
    EXPECT_EQ(UnwrapAggregate(empty), empty);
    EXPECT_EQ(UnwrapAggregate(inner), inner);
    EXPECT_TRUE(Holds<InvalidOperationException>(UnwrapAggregate(nullptr), "Task faulted but no exception was captured."));
}
