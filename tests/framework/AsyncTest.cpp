/*
 * Exercises the main-thread dispatcher, the task helpers around it and the cancellation source
 * that needs agreement from its tokens. Dispatcher work may be queued from any thread, but runs
 * only when a world frame drains the queue, so tests queue first, step a Frame and then look. The
 * recorded dispatcher is reached statically, which is why most of these tests add one before using
 * it. The cancellation source at the end needs neither a world nor frames.
 */
#include "framework/async/Async.h"

#include "engine/core/GameObject.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace KestrumGames::Async;
using namespace KestrumGames::Async::Extensions;

namespace {

class DispatcherTest : public testkit::WorldFixture {
protected:
    // Left out of SetUp on purpose of the tests that check behaviour without a dispatcher; the
    // world owns the returned component, so the reference lasts only as long as its object.
    MainThreadDispatcher& AddDispatcher() {
        auto* go = engine::GameObject::Create("MainThreadExecutor");
        return *go->AddComponent<MainThreadDispatcher>();
    }
};

TEST_F(DispatcherTest, BeforeADispatcherExistsNothingIsRecorded) {
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    try {
        MainThreadDispatcher::Instance();
        ADD_FAILURE() << "Instance() must raise";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "MainThreadDispatcher could not find the MainThreadDispatcher object. Please ensure you "
                               "have added the MainThreadExecutor Prefab to your scene.");
    }
    bool passedElsewhere = false;
    std::thread([&] {
        // With no main thread recorded, the assertion lets any thread pass, whereas IsMainThread
        // answers false even on the test's own thread.
        MainThreadDispatcher::AssertMainThread();
        passedElsewhere = true;
    }).join();
    EXPECT_TRUE(passedElsewhere);
    EXPECT_FALSE(MainThreadDispatcher::IsMainThread());
}

TEST_F(DispatcherTest, TheMainThreadAssertionRaisesOnOtherThreads) {
    AddDispatcher();
    EXPECT_NO_THROW(MainThreadDispatcher::AssertMainThread());
    EXPECT_TRUE(MainThreadDispatcher::IsMainThread());
    bool raised = false, isMain = true;
    std::thread([&] {
        isMain = MainThreadDispatcher::IsMainThread();
        try {
            MainThreadDispatcher::AssertMainThread();
        } catch (const MainThreadDispatcher::KestrumMainThreadViolation& e) {
            // Caught inside the thread, since an exception leaving a std::thread ends the process.
            // The flags carry the outcome out and are read after the join.
            raised = std::string(e.what()) == "Kestrum Main Thread Violation";
        }
    }).join();
    EXPECT_TRUE(raised);
    EXPECT_FALSE(isMain);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "LEGITIMATE ERROR: Not on main thread. This is very bad."));
}

TEST_F(DispatcherTest, WorkFromOtherThreadsRunsOnTheMainThreadAtTheNextDrain) {
    auto& dispatcher = AddDispatcher();
    const auto mainId = std::this_thread::get_id();
    // Two counters, so that an item run on the wrong thread is counted as such and not merely
    // missing. 4 threads with 25 items each make 100.
    std::atomic<int> onMain{0}, elsewhere{0};
    std::vector<engine::Task<bool>> results;
    std::mutex resultsLock;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                auto task = MainThreadDispatcher::Instance().EnqueueAsync(
                    [&] { ++(std::this_thread::get_id() == mainId ? onMain : elsewhere); });
                // Guards only the shared result list; the dispatcher call stands outside the lock,
                // so the threads still compete for its queue.
                std::lock_guard guard(resultsLock);
                results.push_back(task);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(onMain.load(), 0) << "nothing runs before the drain";
    Frame();
    EXPECT_EQ(onMain.load(), 100);
    EXPECT_EQ(elsewhere.load(), 0);
    for (auto& r : results) {
        ASSERT_TRUE(r.IsCompletedSuccessfully());
        EXPECT_TRUE(r.Result());
    }
    (void)dispatcher;
}

TEST_F(DispatcherTest, ItemsQueuedDuringTheDrainRunInTheSameDrainInOrder) {
    auto& dispatcher = AddDispatcher();
    std::vector<std::string> ran;
    dispatcher.Enqueue([&] {
        ran.push_back("first");
        // Added to the end of the queue during the drain, so it runs after "second", which was
        // already waiting.
        dispatcher.Enqueue([&] { ran.push_back("queued by first"); });
    });
    dispatcher.Enqueue([&] { ran.push_back("second"); });
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued by first"}));
}

TEST_F(DispatcherTest, AnItemMayWaitForAThreadThatIsEnqueueing) {
    auto& dispatcher = AddDispatcher();
    bool helperRan = false;
    dispatcher.Enqueue([&] {
        // With the queue locked while items run, this join would never return.
        std::thread([&] { dispatcher.Enqueue([&] { helperRan = true; }); }).join();
    });
    Frame();
    EXPECT_TRUE(helperRan) << "a background enqueue during the drain runs in that drain";
}

TEST_F(DispatcherTest, FailuresEndOnlyTheirOwnItem) {
    auto& dispatcher = AddDispatcher();
    bool after = false;
    dispatcher.Enqueue([] { throw engine::InvalidOperationException("queued failure"); });
    // Enqueue has no one to report to and logs the failure; EnqueueAsync puts it in the returned
    // task and leaves the log alone.
    auto failing = dispatcher.EnqueueAsync([] { throw engine::InvalidOperationException("async failure"); });
    dispatcher.Enqueue([&] { after = true; });
    Frame();
    EXPECT_TRUE(after);
    EXPECT_TRUE(log.Contains(engine::LogType::Exception, "queued failure"));
    ASSERT_TRUE(failing.IsFaulted());
    EXPECT_FALSE(log.Contains(engine::LogType::Exception, "async failure")) << "the task carries it instead";
}

TEST_F(DispatcherTest, OnlyTheFirstDispatcherIsRecordedAndDestroyingAnyClearsIt) {
    auto& first = AddDispatcher();
    auto& second = AddDispatcher();
    EXPECT_EQ(&MainThreadDispatcher::Instance(), &first);
    int runs = 0;
    first.Enqueue([&] { ++runs; });
    Frame();
    EXPECT_EQ(runs, 1) << "two dispatchers drain one queue; each item runs once";
    // The second one was never the recorded dispatcher, yet its destruction clears the record.
    // Destroy takes effect with the frame that follows.
    engine::Object::Destroy(second.gameObject());
    Frame();
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    EXPECT_TRUE(MainThreadDispatcher::IsMainThread()) << "the main thread stays recorded";
}

TEST_F(DispatcherTest, ContinueWithOnMainThreadHandsOverEvenAFailedTask) {
    AddDispatcher();
    engine::TaskCompletionSource<int> source;
    std::thread::id ranOn;
    bool sawFailure = false;
    auto handOver = TaskExtension::ContinueWithOnMainThread<int>(source.Task(), [&](engine::Task<int> t) {
        ranOn = std::this_thread::get_id();
        sawFailure = t.IsFaulted();
    });
    std::thread([&] { source.SetException(engine::InvalidOperationException("background failure")); }).join();
    // The hand-over task completes once the callback is queued, not once it has run; otherwise
    // this wait would block the very thread that must drain the queue.
    handOver.Wait();
    EXPECT_FALSE(sawFailure) << "queued, not run yet";
    Frame();
    EXPECT_TRUE(sawFailure);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(DispatcherTest, ContinueWithOnMainThreadFailsWithoutADispatcher) {
    bool ran = false;
    auto handOver = TaskExtension::ContinueWithOnMainThread<void>(engine::Task<>::CompletedTask(),
                                                                  [&](engine::Task<>) { ran = true; });
    // The missing dispatcher is reported through the returned task, so a caller that ignores that
    // task does not learn that its callback was dropped.
    EXPECT_THROW(handOver.Wait(), engine::Exception);
    Frame();
    EXPECT_FALSE(ran);
}

class AsyncUtilTest : public testkit::WorldFixture {};

TEST_F(AsyncUtilTest, WaitUntilTestsTheTokenBeforeThePredicate) {
    int evaluated = 0;
    auto task = AsyncUtil::WaitUntil([&] { return ++evaluated > 0; }, engine::CancellationToken(true));
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_EQ(evaluated, 0);

    EXPECT_TRUE(AsyncUtil::WaitUntil([] { return true; }).IsCompletedSuccessfully());
    // A null predicate gives a faulted task; the call itself does not throw.
    EXPECT_TRUE(AsyncUtil::WaitUntil(nullptr).IsFaulted());
}

TEST_F(AsyncUtilTest, WaitUntilPollsOncePerFrameUntilTrueOrCancelled) {
    int polls = 0;
    bool ready = false;
    auto task = AsyncUtil::WaitUntil([&] {
        ++polls;
        return ready;
    });
    Frames(3);
    // 1 poll in the call plus 3 frames makes 4.
    EXPECT_EQ(polls, 4) << "once in the call, then once per frame";
    ready = true;
    Frame();
    EXPECT_TRUE(task.IsCompletedSuccessfully());

    engine::CancellationTokenSource cts;
    auto cancelled = AsyncUtil::WaitUntil([] { return false; }, cts.Token());
    Frame();
    // Cancellation is followed by a frame, because the waiting loop looks at its token when it
    // polls.
    cts.Cancel();
    Frame();
    EXPECT_TRUE(cancelled.IsCanceled());
}

TEST_F(AsyncUtilTest, ForgetLogsFailuresButNotCancellations) {
    engine::TaskCompletionSource<void> failing, cancelled;
    TaskExtensions::Forget(failing.Task());
    TaskExtensions::Forget(cancelled.Task());
    // Ends by throwing the cancellation exception instead of being set cancelled; both forms must
    // stay out of the log, which leaves one entry.
    TaskExtensions::Forget(engine::Task<>::Run([] { engine::CancellationToken(true).ThrowIfCancellationRequested(); }));
    failing.SetException(engine::InvalidOperationException("forgotten failure"));
    cancelled.SetCanceled();
    Frames(2);
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
    EXPECT_TRUE(log.Contains(engine::LogType::Exception, "forgotten failure"));
}

TEST_F(AsyncUtilTest, WithCancellationEndsAtTheTokenWhileTheTaskRunsOn) {
    engine::TaskCompletionSource<int> slow;
    engine::CancellationTokenSource cts;
    auto wrapped = TaskExtensions::WithCancellation(slow.Task(), cts.Token());
    cts.Cancel();
    // The wrapper ends inside Cancel, with no frame needed; the wrapped task is not stopped and
    // stays open.
    EXPECT_TRUE(wrapped.IsCanceled());
    EXPECT_FALSE(slow.Task().IsCompleted());

    engine::TaskCompletionSource<int> fast;
    auto passes = TaskExtensions::WithCancellation(fast.Task(), engine::CancellationTokenSource().Token());
    fast.SetResult(7);
    ASSERT_TRUE(passes.IsCompletedSuccessfully());
    EXPECT_EQ(passes.Result(), 7);
    EXPECT_TRUE(TaskExtensions::WithCancellation(engine::Task<>::FromCanceled(), {}).IsCanceled());
}

// The virtual destructor makes the type polymorphic, so a cast down to Derived or Other can be
// tested at run time.
struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};
struct Other : Base {};

TEST_F(AsyncUtilTest, UpcastResultTestsTheResultsType) {
    std::shared_ptr<Base> derived = std::make_shared<Derived>();
    auto ok = TaskExtensions::UpcastResult<std::shared_ptr<Base>, std::shared_ptr<Derived>>(
        engine::Task<>::FromResult(derived));
    Frame();
    ASSERT_TRUE(ok.IsCompletedSuccessfully());
    EXPECT_EQ(ok.Result(), derived);

    auto wrong = TaskExtensions::UpcastResult<std::shared_ptr<Base>, std::shared_ptr<Other>>(
        engine::Task<>::FromResult(derived));
    // A null pointer has no type to mismatch, so it passes as null where the Derived object above
    // it fails.
    auto empty = TaskExtensions::UpcastResult<std::shared_ptr<Base>, std::shared_ptr<Other>>(
        engine::Task<>::FromResult(std::shared_ptr<Base>()));
    auto boxed = TaskExtensions::UpcastResult<int, std::any>(engine::Task<>::FromResult(5));
    // The any holds an int, and std::any matches types exactly, so asking for long fails even
    // though the value 5 would fit.
    auto unboxedWrong = TaskExtensions::UpcastResult<std::any, long>(engine::Task<>::FromResult(std::any(5)));
    // The source's own exception must come through, not a cast error.
    auto failed = TaskExtensions::UpcastResult<int, std::any>(
        engine::Task<>::FromException<int>(std::make_exception_ptr(engine::FormatException("bad"))));
    Frame();
    EXPECT_THROW(wrong.Wait(), engine::InvalidCastException);
    EXPECT_EQ(empty.Result(), nullptr);
    EXPECT_EQ(std::any_cast<int>(boxed.Result()), 5);
    EXPECT_THROW(unboxedWrong.Wait(), engine::InvalidCastException);
    EXPECT_THROW(failed.Wait(), engine::FormatException);
}

TEST(UnanimousCancellation, FiresOnlyWhenEveryTokenHasFired) {
    UnanimousCancellationTokenSource unanimous;
    engine::CancellationTokenSource a, b;
    unanimous.AddToken(a.Token());
    unanimous.AddToken(b.Token());
    // Adding the same token twice is refused, so one cancellation cannot count for two.
    EXPECT_THROW(unanimous.AddToken(a.Token()), engine::ArgumentException);
    a.Cancel();
    EXPECT_FALSE(unanimous.Token().IsCancellationRequested());
    // The last token fires on another thread, and the joint token is set by the time that thread
    // has been joined.
    std::thread([&] { b.Cancel(); }).join();
    EXPECT_TRUE(unanimous.Token().IsCancellationRequested());
    try {
        unanimous.AddToken(engine::CancellationTokenSource().Token());
        ADD_FAILURE();
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Unanimous cancellation token source is already cancelled");
    }

    // The edge cases: a sole token that has already fired triggers the source on being added,
    // while a source with no tokens does not count as unanimous.
    UnanimousCancellationTokenSource alreadyDone, never;
    alreadyDone.AddToken(engine::CancellationToken(true));
    EXPECT_TRUE(alreadyDone.Token().IsCancellationRequested());
    EXPECT_FALSE(never.Token().IsCancellationRequested());
}

} // namespace
