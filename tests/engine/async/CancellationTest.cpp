/*
 * Checks how a cancel travels from a CancellationTokenSource to its tokens, their callbacks and
 * the sources linked to it. A token is taken from the source first, callbacks are registered on
 * it, and then the source is cancelled, disposed or given a timer. The tests fix the order and
 * thread of the callbacks, what is left after Dispose, and that a timed cancel waits for the pump
 * of the current TimerQueue.
 */
#include "engine/async/Cancellation.h"
#include "engine/base/Exceptions.h"
#include "engine/async/TimerQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace std::chrono_literals;

TEST(CancellationToken, NoneNeverCancels) {
    auto none = CancellationToken::None();
    EXPECT_FALSE(none.CanBeCanceled());
    EXPECT_FALSE(none.IsCancellationRequested());
    EXPECT_NO_THROW(none.ThrowIfCancellationRequested());
    bool ran = false;
    // This token can never be cancelled, so the callback is neither run nor refused with an
    // exception.
    none.Register([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(none == CancellationToken());
    EXPECT_THROW(CancellationToken(true).ThrowIfCancellationRequested(), OperationCanceledException);
}

TEST(CancellationTokenSource, CallbacksRunNewestFirstAndFailuresComeTogether) {
    CancellationTokenSource cts;
    auto token = cts.Token();
    std::vector<std::string> order;
    // The returned registration is dropped, yet the callback still runs on Cancel. Letting go of
    // it does not unregister; the Dispose call on `removed` below does.
    token.Register([&] { order.push_back("first"); });
    token.Register([&] {
        order.push_back("throws");
        throw InvalidOperationException("in callback");
    });
    auto removed = token.Register([&] { order.push_back("removed"); });
    token.Register([&] { order.push_back("last"); });
    removed.Dispose();
    EXPECT_FALSE(token.IsCancellationRequested());

    try {
        cts.Cancel();
        FAIL() << "the callback's exception should leave Cancel";
    } catch (const AggregateException& e) {
        // Cancel collects what callbacks throw and throws it as one AggregateException after all
        // of them ran. Three callbacks remain and one throws, so there is one inner exception.
        EXPECT_EQ(e.InnerExceptions.size(), 1u);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"last", "throws", "first"})) << "all ran despite the exception";
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_THROW(token.ThrowIfCancellationRequested(), OperationCanceledException);
    EXPECT_NO_THROW(cts.Cancel()) << "cancelling again does nothing";

    // Registering on a cancelled token runs the callback at once, on this thread.
    bool ranInline = false;
    token.Register([&] { ranInline = true; });
    EXPECT_TRUE(ranInline);
}

TEST(CancellationTokenSource, CallbacksRunOnTheCancellingThreadExactlyOnceUnderRaces) {
    // Which registrations come before the cancel is up to the scheduler, so the race is repeated
    // to meet different interleavings.
    for (int round = 0; round < 20; ++round) {
        CancellationTokenSource cts;
        auto token = cts.Token();
        std::atomic<int> runs{0};
        std::thread::id canceller;
        std::atomic<int> wrongThread{0};
        std::atomic<bool> go{false};
        const int kCallbacks = 200;
        std::thread registrar([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kCallbacks; ++i) {
                auto self = std::this_thread::get_id();
                token.Register([&, self] {
                    // A callback registered late runs inline on the registrar, else on the canceller.
                    auto here = std::this_thread::get_id();
                    if (here != self && here != canceller) ++wrongThread;
                    ++runs;
                });
            }
        });
        std::thread cancelling([&] {
            // The id is stored before `go` is set, and the registrar registers nothing until it
            // sees `go`. The callbacks can therefore read this plain variable without a race.
            canceller = std::this_thread::get_id();
            go = true;
            cts.Cancel();
        });
        registrar.join();
        cancelling.join();
        // Both threads have been joined, so the count is final. A lost callback would leave it
        // below 200, one run twice would push it above.
        EXPECT_EQ(runs.load(), kCallbacks);
        EXPECT_EQ(wrongThread.load(), 0);
    }

    // Registered before the cancel, from here: runs on the other thread.
    CancellationTokenSource cts;
    std::thread::id ranOn;
    cts.Token().Register([&] { ranOn = std::this_thread::get_id(); });
    std::thread::id canceller;
    std::thread([&] {
        canceller = std::this_thread::get_id();
        cts.Cancel();
    }).join();
    EXPECT_EQ(ranOn, canceller);
}

TEST(CancellationTokenSource, DisposeRules) {
    CancellationTokenSource cts;
    // The token has to be taken before Dispose, since asking a disposed source for one throws. It
    // stays usable afterwards and reports no cancel, because Dispose drops the callbacks without
    // running them.
    auto token = cts.Token();
    bool ran = false;
    token.Register([&] { ran = true; });
    cts.Dispose();
    EXPECT_TRUE(cts.IsDisposed());
    EXPECT_THROW(cts.Cancel(), ObjectDisposedException);
    EXPECT_THROW(cts.Token(), ObjectDisposedException);
    EXPECT_THROW(cts.CancelAfter(10), ObjectDisposedException);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(token.IsCancellationRequested());
    EXPECT_NO_THROW(token.Register([] {})) << "a token of a disposed source still accepts callbacks";
    EXPECT_NO_THROW(cts.Dispose());

    CancellationTokenSource cancelledFirst;
    auto cancelledToken = cancelledFirst.Token();
    cancelledFirst.Cancel();
    cancelledFirst.Dispose();
    bool inline_ = false;
    // A cancel made before Dispose outlasts it: the token still reports it and runs new callbacks
    // inline.
    cancelledToken.Register([&] { inline_ = true; });
    EXPECT_TRUE(inline_);
    EXPECT_TRUE(cancelledToken.IsCancellationRequested());
}

TEST(CancellationTokenSource, LinkedSourcesFollowAnyParent) {
    CancellationTokenSource a, b;
    auto linked = CancellationTokenSource::CreateLinkedTokenSource({a.Token(), b.Token(), CancellationToken::None()});
    EXPECT_FALSE(linked.IsCancellationRequested());
    b.Cancel();
    EXPECT_TRUE(linked.IsCancellationRequested());
    // The cancel goes from a parent to the linked source, not on to the other parents.
    EXPECT_FALSE(a.IsCancellationRequested());

    auto already = CancellationTokenSource::CreateLinkedTokenSource({CancellationToken(true)});
    // A parent that was cancelled beforehand makes the linked source start out cancelled.
    EXPECT_TRUE(already.IsCancellationRequested());

    CancellationTokenSource parent;
    auto detached = CancellationTokenSource::CreateLinkedTokenSource({parent.Token()});
    detached.Dispose();
    EXPECT_NO_THROW(parent.Cancel()) << "a disposed linked source is no longer reached";
    EXPECT_FALSE(detached.IsCancellationRequested());
}

TEST(CancellationTokenSource, CancelAfterFollowsTheCurrentTimerQueue) {
    double now = 0;
    // The queue reads the time through this lambda, so setting `now` moves the clock, but a timer
    // fires only in Pump.
    TimerQueue timers([&] { return now; });
    TimerQueue::Scope scope(&timers);

    CancellationTokenSource cts;
    cts.CancelAfter(1s);
    now = 0.5;
    timers.Pump();
    EXPECT_FALSE(cts.IsCancellationRequested());
    cts.CancelAfter(2s); // replaces the pending one: due at 2.5
    now = 1.0;
    timers.Pump();
    // The first timer would have been due at exactly 1.0, so this shows that the second call
    // replaced it.
    EXPECT_FALSE(cts.IsCancellationRequested());
    now = 2.5;
    timers.Pump();
    EXPECT_TRUE(cts.IsCancellationRequested());

    CancellationTokenSource stopped;
    stopped.CancelAfter(100);
    // -1 takes the pending timer away, so even a much later pump cancels nothing. Other negative
    // values, such as the -5 below, are rejected.
    stopped.CancelAfter(-1);
    now = 10;
    timers.Pump();
    EXPECT_FALSE(stopped.IsCancellationRequested());
    EXPECT_THROW(stopped.CancelAfter(-5), ArgumentOutOfRangeException);
}
