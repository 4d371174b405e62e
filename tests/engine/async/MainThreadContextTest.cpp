/*
 * Checks the two ways work is handed to another place: a MainThreadContext queues it until its
 * owner thread calls Pump, and a ThreadPool runs it on its workers. For the context the tests fix
 * what one Pump covers, who may call it, and what happens to queued work and to handles when the
 * context goes away.
 */
#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/async/MainThreadContext.h"
#include "engine/async/ThreadPool.h"
#include "tests/support/ScopedRegistries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace engine;

TEST(MainThreadContext, APumpRunsWhatWasQueuedBeforeItInOrder) {
    MainThreadContext context;
    std::vector<int> ran;
    context.Post([&] {
        ran.push_back(1);
        EXPECT_EQ(MainThreadContext::Current(), &context);
        context.Post([&] { ran.push_back(3); });
    });
    context.Post([&] { throw InvalidOperationException("posted failure"); });
    context.Post([&] { ran.push_back(2); });

    LogCapture capture;
    {
        testkit::QuietConsole quiet;
        // The count includes the item that throws: its exception is logged, not passed on, so the
        // item after it still runs.
        EXPECT_EQ(context.Pump(), 3u);
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "the item posted during the pump waits";
    EXPECT_TRUE(capture.Contains(LogType::Exception, "posted failure"));
    // No Scope is open here, so the context was current only while it was pumping.
    EXPECT_EQ(MainThreadContext::Current(), nullptr);
    EXPECT_EQ(context.Pump(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadContext, OtherThreadsPostButOnlyTheOwnerPumps) {
    MainThreadContext context;
    EXPECT_TRUE(context.IsOwnerThread());
    std::atomic<int> ranOnOwner{0};
    const int kThreads = 4, kEach = 50;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&] {
            EXPECT_FALSE(context.IsOwnerThread());
            EXPECT_THROW(context.Pump(), InvalidOperationException);
            for (int i = 0; i < kEach; ++i)
                context.Handle().Post([&] { ranOnOwner += context.IsOwnerThread() ? 1 : 0; });
        });
    }
    // Every post has to be in the queue before the single Pump, or the count of 4 * 50 = 200 could
    // fall short.
    for (auto& p : posters) p.join();
    EXPECT_EQ(context.Pump(), size_t(kThreads * kEach));
    EXPECT_EQ(ranOnOwner.load(), kThreads * kEach);
}

TEST(MainThreadContext, HandlesOutliveTheContextAndDropWhatIsPosted) {
    MainThreadContextHandle handle;
    auto sentinel = std::make_shared<int>(0);
    {
        MainThreadContext context;
        handle = context.Handle();
        EXPECT_TRUE(handle.IsAlive());
        EXPECT_TRUE(handle.IsOwnerThread());
        handle.Post([sentinel] {});
        // One reference is held here and one by the queued lambda's copy, so the count tells
        // whether the queue still keeps the work.
        EXPECT_EQ(sentinel.use_count(), 2);
    }
    EXPECT_EQ(sentinel.use_count(), 1) << "queued work is released with the context";
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_FALSE(handle.Post([sentinel] {}));
    EXPECT_EQ(sentinel.use_count(), 1);
}

TEST(ThreadPool, RunsPostedWorkOnItsWorkers) {
    ThreadPool pool(3);
    EXPECT_EQ(pool.ThreadCount(), 3u);
    EXPECT_FALSE(pool.IsWorkerThread());
    std::mutex mutex;
    std::condition_variable done;
    int remaining = 100, onWorker = 0;
    for (int i = 0; i < 100; ++i) {
        pool.Post([&] {
            std::lock_guard lock(mutex);
            onWorker += pool.IsWorkerThread() ? 1 : 0;
            // Notifying under the lock keeps the waiting thread from returning, and destroying
            // `done`, before the call has finished.
            if (--remaining == 0) done.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    // The predicate is checked before waiting, so nothing hangs if the workers finished first.
    done.wait(lock, [&] { return remaining == 0; });
    EXPECT_EQ(onWorker, 100);
    EXPECT_GE(ThreadPool::Default().ThreadCount(), 2u);
}
