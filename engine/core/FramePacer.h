#pragma once
// Paces a frame loop. Each frame asks for the frame interval again, so a change of
// Application::targetFrameRate takes effect from the next frame. When vsync paces the
// frames (the swap waits for the display), the pacer does not wait at all.
#include <chrono>

namespace engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // What -1 (the platform default) means here, with no vsync.
    static constexpr int kDefaultFrameRate = 60;

    // How long a frame should take: zero when vsync paces the frames (vSyncCount > 0),
    // else 1 / targetFrameRate, else 1 / kDefaultFrameRate (targetFrameRate <= 0).
    static Clock::duration Interval(int targetFrameRate, int vSyncCount = 0);

    // The moment the next frame may start, given the frame that ended at `now`. A loop
    // that fell behind starts over from `now` rather than running frames back to back.
    Clock::time_point NextFrame(Clock::time_point now, Clock::duration interval);

    // Sleeps until the next frame is due, after Application::targetFrameRate().
    void Wait(int vSyncCount = 0);

private:
    Clock::time_point next_{};
};

} // namespace engine
