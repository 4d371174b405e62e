/*
 * Drives a timer queue with a hand-set clock, so what a pump runs depends on no real time. Actions
 * append labels to a vector, whose contents then show which ran and in what order. The last test
 * turns to handles and to nested scopes that choose the current queue. Actions capture test locals
 * by reference, so those must outlive the pumps.
 */
#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/async/TimerQueue.h"
#include "tests/support/ScopedRegistries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

TEST(TimerQueue, RunsDueActionsInDueThenSchedulingOrder) {
    double now = 0;
    TimerQueue timers([&] { return now; });
    std::vector<std::string> ran;
    timers.Schedule(2, [&] { ran.push_back("b@2"); });
    timers.Schedule(1, [&] { ran.push_back("a@1"); });
    timers.Schedule(2, [&] { ran.push_back("c@2"); });
    timers.ScheduleAfter(5, [&] { ran.push_back("d@5"); });
    EXPECT_EQ(timers.NextDueTime(), 1.0);

    // The time passed in is used instead of the clock: at 0.5 nothing is due, since the earliest
    // action waits for 1.
    EXPECT_EQ(timers.Pump(0.5), 0u);
    now = 2;
    // Due times are inclusive, so at 2 both actions set for 2 run; the one due at 0 + 5 stays.
    EXPECT_EQ(timers.Pump(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@1", "b@2", "c@2"}));
    EXPECT_EQ(timers.Count(), 1u);
}

TEST(TimerQueue, WhatAnActionSchedulesOrCancelsIsHonoured) {
    TimerQueue timers([] { return 0.0; });
    std::vector<std::string> ran;
    TimerHandle second;
    timers.Schedule(0, [&] {
        ran.push_back("first");
        // Captured by reference because the handle is assigned only after this action is
        // scheduled.
        second.Cancel();
        timers.Schedule(0, [&] { ran.push_back("scheduled during the pump"); });
    });
    second = timers.Schedule(0, [&] { ran.push_back("cancelled"); });
    timers.Schedule(0, [&] { throw InvalidOperationException("timer failed"); });
    timers.Schedule(0, [&] { ran.push_back("after the failure"); });

    LogCapture capture;
    {
        testkit::QuietConsole quiet;
        timers.Pump(0);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "after the failure"}));
    EXPECT_TRUE(capture.Contains(LogType::Exception, "timer failed"));
    EXPECT_FALSE(second.IsScheduled());
    // An action added during a pump waits for the next one, even when already due.
    timers.Pump(0);
    EXPECT_EQ(ran.back(), "scheduled during the pump");
}

TEST(TimerQueue, HandlesOutliveTheirQueueAndScopesNest) {
    TimerHandle handle;
    {
        TimerQueue timers;
        handle = timers.ScheduleAfter(100, [] {});
        EXPECT_TRUE(handle.IsScheduled());
        TimerQueue::Scope outer(&timers);
        {
            TimerQueue inner;
            TimerQueue::Scope scope(&inner);
            EXPECT_EQ(TimerQueue::Current(), &inner);
        }
        EXPECT_EQ(TimerQueue::Current(), &timers);
    }
    EXPECT_EQ(TimerQueue::Current(), nullptr);
    EXPECT_FALSE(handle.IsScheduled());
    EXPECT_FALSE(handle.Cancel());
}
