/*
 * Keeps a deadline that moves on by one interval per frame and puts the calling thread to sleep
 * until it is reached.
 */
#include "engine/core/FramePacer.h"

#include "engine/core/Application.h"

#include <thread>

namespace engine {

FramePacer::Clock::duration FramePacer::Interval(int targetFrameRate, int vSyncCount) {
    if (vSyncCount > 0) return Clock::duration::zero();
    int rate = targetFrameRate > 0 ? targetFrameRate : kDefaultFrameRate;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

FramePacer::Clock::time_point FramePacer::NextFrame(Clock::time_point now, Clock::duration interval) {
    if (next_ == Clock::time_point{}) next_ = now;
    // Steps from the last deadline, not from now, so small delays don't add up: after 16 ms, a
    // frame ending at 17 is due at 32.
    next_ += interval;
    if (next_ < now) next_ = now;
    return next_;
}

void FramePacer::Wait(int vSyncCount) {
    auto now = Clock::now();
    auto due = NextFrame(now, Interval(Application::targetFrameRate(), vSyncCount));
    if (due > now) std::this_thread::sleep_until(due);
}

} // namespace engine
