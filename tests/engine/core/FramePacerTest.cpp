#include "engine/core/FramePacer.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacer, IntervalFollowsTheTargetRateUnlessVsyncPaces) {
    struct Case {
        int target, vSync;
        Clock::duration expected;
    };
    const Case cases[] = {
        {30, 0, std::chrono::duration_cast<Clock::duration>(1s) / 30},
        {144, 0, std::chrono::duration_cast<Clock::duration>(1s) / 144},
        {-1, 0, std::chrono::duration_cast<Clock::duration>(1s) / FramePacer::kDefaultFrameRate},
        {0, 0, std::chrono::duration_cast<Clock::duration>(1s) / FramePacer::kDefaultFrameRate},
        {30, 1, Clock::duration::zero()},
    };
    for (const auto& c : cases) {
        auto got = FramePacer::Interval(c.target, c.vSync);
        EXPECT_NEAR(std::chrono::duration<double>(got).count(), std::chrono::duration<double>(c.expected).count(), 1e-9)
            << "target " << c.target << " vsync " << c.vSync;
    }
}

TEST(FramePacer, DeadlinesKeepTheRateAndStartOverWhenBehind) {
    FramePacer pacer;
    const Clock::time_point t0{1s};
    EXPECT_EQ(pacer.NextFrame(t0, 10ms), t0 + 10ms);
    // A frame that ended early waits for the full interval; the rate holds across frames.
    EXPECT_EQ(pacer.NextFrame(t0 + 12ms, 10ms), t0 + 20ms);
    // Far behind: no burst of catch-up frames.
    EXPECT_EQ(pacer.NextFrame(t0 + 100ms, 10ms), t0 + 100ms);
    // A new rate applies from the next frame.
    EXPECT_EQ(pacer.NextFrame(t0 + 101ms, 20ms), t0 + 120ms);
}
