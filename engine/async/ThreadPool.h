#pragma once
// A fixed set of worker threads that run posted work in FIFO order. Background work
// (Task::Run, continuations without a context, timer callbacks) goes to the default pool.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ThreadPool {
public:
    // 0 threads means the hardware concurrency, at least 2.
    explicit ThreadPool(unsigned threadCount = 0);
    // Lets running work finish, then joins the workers. Work still queued is dropped
    // unrun; dropping it abandons any task waiting on it.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Queues `work`; from any thread. The work runs with the world current where it was
    // queued (none when that world is gone). After shutdown has begun the work is dropped.
    // An exception leaving `work` goes to the exception log.
    void Post(std::function<void()> work);

    unsigned ThreadCount() const { return static_cast<unsigned>(workers_.size()); }
    // True on one of this pool's worker threads.
    bool IsWorkerThread() const;

    // The process-wide pool, created on first use and joined at exit.
    static ThreadPool& Default();

private:
    void WorkerLoop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace engine
