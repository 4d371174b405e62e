#pragma once
// Actions due at a clock value. A world owns one driven by its real-time clock and pumps
// it each frame, so delays and cancel-after timers in tests follow the manual clock.
// Without a current queue, timers go to the process background queue, which a timer
// thread pumps on the steady clock and whose due actions run on the default thread pool.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

namespace detail {
struct TimerQueueImpl;
}

// Identifies one scheduled action; safe to keep after its queue has gone.
class TimerHandle {
public:
    TimerHandle() = default;
    // Removes the action if it has not started; answers whether it did.
    bool Cancel() const;
    bool IsScheduled() const;

private:
    friend class TimerQueue;
    TimerHandle(std::weak_ptr<detail::TimerQueueImpl> queue, uint64_t id) : queue_(std::move(queue)), id_(id) {}
    std::weak_ptr<detail::TimerQueueImpl> queue_;
    uint64_t id_ = 0;
};

class TimerQueue {
public:
    // Seconds, monotonic. Without a clock the steady clock since construction is used.
    using Clock = std::function<double()>;

    explicit TimerQueue(Clock clock = {});
    // Drops the actions still scheduled (abandoning delays waiting on them).
    ~TimerQueue();
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    void SetClock(Clock clock);
    double Now() const;

    // From any thread. Actions due at the same time run in scheduling order.
    TimerHandle Schedule(double dueTime, std::function<void()> action);
    TimerHandle ScheduleAfter(double delaySeconds, std::function<void()> action) {
        return Schedule(Now() + delaySeconds, std::move(action));
    }

    // Runs the actions due at or before `now` that were scheduled before this call, in due
    // order; later ones wait for the next pump. An action cancelled by an earlier one does
    // not run. Exceptions go to the exception log. Answers how many ran.
    size_t Pump(double now);
    size_t Pump() { return Pump(Now()); }

    size_t Count() const;
    std::optional<double> NextDueTime() const;

    // The queue current on the calling thread (a stepped world's), or null.
    static TimerQueue* Current();
    // The current queue, else the background one.
    static TimerQueue& CurrentOrBackground();
    // The process background queue (pumped by its own thread).
    static TimerQueue& Background();

    class Scope {
    public:
        explicit Scope(TimerQueue* queue);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TimerQueue* previous_;
    };

private:
    friend class BackgroundTimerThread;
    std::shared_ptr<detail::TimerQueueImpl> impl_;
};

} // namespace engine
