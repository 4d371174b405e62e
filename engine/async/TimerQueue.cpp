/*
 * Timed actions live in a map ordered by due time, and a second map from id to due time lets a
 * handle find its entry. Scheduling, cancelling and pumping change both maps together under one
 * mutex, and actions run with that mutex released so they can schedule or cancel in turn. A queue
 * is pumped by its owner through Pump or, for the background queue, by a thread that sleeps until
 * the earliest due time and posts due actions to the pool.
 */
#include "engine/async/TimerQueue.h"

#include "engine/log/Log.h"
#include "engine/async/ThreadPool.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

namespace detail {
// Shared by the queue and, weakly, by its handles. An id is in both maps or in neither; code that
// removes an entry from one must remove it from the other under the same lock.
struct TimerQueueImpl {
    using Key = std::pair<double, uint64_t>; // due time, then scheduling order

    mutable std::mutex mutex;
    std::condition_variable changed; // wakes the background thread
    std::map<Key, std::function<void()>> entries;
    std::unordered_map<uint64_t, double> dueById;
    uint64_t nextId = 1;
    TimerQueue::Clock clock;

    // Takes the first entry due by `now` with an id up to `limit`; false when none.
    bool TakeDue(double now, uint64_t limit, std::function<void()>& out) {
        std::lock_guard lock(mutex);
        for (auto it = entries.begin(); it != entries.end() && it->first.first <= now; ++it) {
            // Skips rather than stops, because a newer action may sort ahead of an older one: with
            // limit 3, key (1.0, 4) comes before (2.0, 3), which must still run.
            if (it->first.second > limit) continue;
            out = std::move(it->second);
            dueById.erase(it->first.second);
            entries.erase(it);
            return true;
        }
        return false;
    }
};
} // namespace detail

namespace {
thread_local TimerQueue* t_current = nullptr;

TimerQueue::Clock SteadyClock() {
    auto start = std::chrono::steady_clock::now();
    return [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}
} // namespace

bool TimerHandle::Cancel() const {
    auto q = queue_.lock();
    if (!q) return false;
    std::function<void()> dropped;
    {
        std::lock_guard lock(q->mutex);
        auto it = q->dueById.find(id_);
        if (it == q->dueById.end()) return false;
        auto entry = q->entries.find({it->second, id_});
        dropped = std::move(entry->second);
        q->entries.erase(entry);
        q->dueById.erase(it);
    }
    q->changed.notify_all();
    return true; // `dropped` is destroyed outside the lock
}

bool TimerHandle::IsScheduled() const {
    auto q = queue_.lock();
    if (!q) return false;
    std::lock_guard lock(q->mutex);
    return q->dueById.count(id_) != 0;
}

TimerQueue::TimerQueue(Clock clock) : impl_(std::make_shared<detail::TimerQueueImpl>()) {
    impl_->clock = clock ? std::move(clock) : SteadyClock();
}

TimerQueue::~TimerQueue() {
    std::map<detail::TimerQueueImpl::Key, std::function<void()>> dropped;
    {
        std::lock_guard lock(impl_->mutex);
        dropped.swap(impl_->entries);
        impl_->dueById.clear();
    }
    if (t_current == this) t_current = nullptr;
}

void TimerQueue::SetClock(Clock clock) {
    std::lock_guard lock(impl_->mutex);
    impl_->clock = clock ? std::move(clock) : SteadyClock();
    impl_->changed.notify_all();
}

double TimerQueue::Now() const {
    Clock clock;
    {
        std::lock_guard lock(impl_->mutex);
        clock = impl_->clock;
    }
    return clock();
}

TimerHandle TimerQueue::Schedule(double dueTime, std::function<void()> action) {
    uint64_t id;
    {
        std::lock_guard lock(impl_->mutex);
        id = impl_->nextId++;
        impl_->entries.emplace(detail::TimerQueueImpl::Key{dueTime, id}, std::move(action));
        impl_->dueById.emplace(id, dueTime);
    }
    // The new entry may be due before the one the timer thread is sleeping for, so wake it to work
    // out its wait again.
    impl_->changed.notify_all();
    return TimerHandle(impl_, id);
}

size_t TimerQueue::Pump(double now) {
    uint64_t limit;
    {
        std::lock_guard lock(impl_->mutex);
        // Ids start at 1 and rise, so this is the newest id given so far. With nextId at 4 the
        // limit is 3, and an action that schedules id 4 already due leaves it for the next pump,
        // so the loop below can't feed itself forever.
        limit = impl_->nextId - 1;
    }
    size_t ran = 0;
    std::function<void()> action;
    while (impl_->TakeDue(now, limit, action)) {
        ++ran;
        try {
            action();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
        // Destroys the captures now, outside the lock, rather than when TakeDue assigns the next
        // action under it.
        action = nullptr;
    }
    return ran;
}

size_t TimerQueue::Count() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->entries.size();
}

std::optional<double> TimerQueue::NextDueTime() const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->entries.empty()) return std::nullopt;
    return impl_->entries.begin()->first.first;
}

TimerQueue* TimerQueue::Current() { return t_current; }
TimerQueue& TimerQueue::CurrentOrBackground() { return t_current ? *t_current : Background(); }

// Scopes nest by restoring the previous queue, so they must end in reverse order on the thread
// that began them.
TimerQueue::Scope::Scope(TimerQueue* queue) : previous_(t_current) { t_current = queue; }
TimerQueue::Scope::~Scope() { t_current = previous_; }

// Pumps the background queue on the steady clock; due actions go to the default pool so
// a slow one never holds up the others.
class BackgroundTimerThread {
public:
    BackgroundTimerThread() : pool_(ThreadPool::Default()), thread_([this] { Run(); }) {}
    ~BackgroundTimerThread() {
        {
            // The flag is set under the queue's mutex so that the change can't fall between Run's
            // test and its wait, which would lose the wake-up.
            std::lock_guard lock(queue_.impl_->mutex);
            stopping_ = true;
        }
        queue_.impl_->changed.notify_all();
        thread_.join();
    }
    TimerQueue& Queue() { return queue_; }

private:
    void Run() {
        auto& impl = *queue_.impl_;
        std::unique_lock lock(impl.mutex);
        while (!stopping_) {
            double now = impl.clock();
            std::vector<std::function<void()>> due;
            while (!impl.entries.empty() && impl.entries.begin()->first.first <= now) {
                auto it = impl.entries.begin();
                // Once an entry is taken here Cancel answers false, even if the pool has yet to
                // run it.
                due.push_back(std::move(it->second));
                impl.dueById.erase(it->first.second);
                impl.entries.erase(it);
            }
            if (!due.empty()) {
                lock.unlock();
                for (auto& action : due) pool_.Post(std::move(action));
                due.clear();
                lock.lock();
                continue;
            }
            if (impl.entries.empty()) {
                impl.changed.wait(lock);
            } else {
                // Positive, since entries due by `now` were taken above: due at 12.5 with now at
                // 12.0 waits 0.5 seconds. An early wake-up only repeats the loop.
                double wait = impl.entries.begin()->first.first - now;
                impl.changed.wait_for(lock, std::chrono::duration<double>(wait));
            }
        }
    }

    ThreadPool& pool_; // created first, so it outlives this thread
    TimerQueue queue_;
    bool stopping_ = false;
    // Declared last so that the queue and the flag exist before Run starts.
    std::thread thread_;
};

TimerQueue& TimerQueue::Background() {
    static BackgroundTimerThread timer;
    return timer.Queue();
}

} // namespace engine
