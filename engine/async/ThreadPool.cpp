/*
 * Worker threads take work from one mutex-guarded queue and sleep on a condition variable while it
 * is empty. Post wraps each function with its caller's world before queueing it, and WorkerLoop
 * runs it with the lock released. Shutdown sets a flag, joins the workers and only then discards
 * what is left in the queue.
 */
#include "engine/async/ThreadPool.h"

#include "engine/log/Log.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>

namespace engine {
namespace {
thread_local const ThreadPool* t_workerOf = nullptr;
} // namespace

ThreadPool::ThreadPool(unsigned threadCount) {
    // hardware_concurrency may answer 0 when the count is unknown; the floor of 2 covers that too.
    if (threadCount == 0) threadCount = std::max(2u, std::thread::hardware_concurrency());
    workers_.reserve(threadCount);
    for (unsigned i = 0; i < threadCount; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
    // Destroyed outside the lock: dropping work may run destructors that post again.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
    }
}

void ThreadPool::Post(std::function<void()> work) {
    if (!work) return;
    // The work sees the world of the thread that queued it.
    std::function<void()> carried = [world = CarriedWorld::Capture(), work = std::move(work)] {
        CarriedWorld::Scope scope(world);
        work();
    };
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return; // `carried` is destroyed by the caller, outside the lock
        queue_.push_back(std::move(carried));
    }
    wake_.notify_one();
}

bool ThreadPool::IsWorkerThread() const { return t_workerOf == this; }

void ThreadPool::WorkerLoop() {
    t_workerOf = this;
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping is tested apart from the queue, so a worker leaves even with work waiting;
            // the destructor drops that work.
            if (stopping_) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // An exception escaping a thread function would end the process.
        try {
            work();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

ThreadPool& ThreadPool::Default() {
    static ThreadPool pool;
    return pool;
}

} // namespace engine
