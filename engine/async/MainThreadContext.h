#pragma once
// A world's main-thread posting queue. Any thread may post; the owner thread pumps it
// once per frame. While a world is stepped its context is current on that thread, and
// awaiting code that runs there resumes through it (a later pump, never inline).
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

namespace detail {
struct MainThreadQueue;
}

// A weak reference to a context: safe to keep and post through after the context has
// gone (the action is then dropped and Post answers false).
class MainThreadContextHandle {
public:
    MainThreadContextHandle() = default;
    bool Post(std::function<void()> action) const;
    bool IsAlive() const;
    // True on the context's owner thread (false once the context is gone).
    bool IsOwnerThread() const;

private:
    friend class MainThreadContext;
    explicit MainThreadContextHandle(std::weak_ptr<detail::MainThreadQueue> queue) : queue_(std::move(queue)) {}
    std::weak_ptr<detail::MainThreadQueue> queue_;
};

class MainThreadContext {
public:
    // The constructing thread becomes the owner.
    MainThreadContext();
    // Drops the actions still queued (abandoning tasks that wait on them).
    ~MainThreadContext();
    MainThreadContext(const MainThreadContext&) = delete;
    MainThreadContext& operator=(const MainThreadContext&) = delete;

    // Queues `action` for the next pump; from any thread.
    void Post(std::function<void()> action);
    // Runs, in order, the actions queued before this call; actions posted meanwhile wait
    // for the next pump. The context is current while they run. An exception leaving an
    // action goes to the exception log and the pump goes on. Owner thread only
    // (InvalidOperationException otherwise). Answers how many ran.
    size_t Pump();
    size_t PendingCount() const;

    std::thread::id OwnerThread() const;
    // For a world created on one thread and stepped on another.
    void SetOwnerThread(std::thread::id owner);
    bool IsOwnerThread() const;

    MainThreadContextHandle Handle() const { return MainThreadContextHandle(queue_); }

    // The context current on the calling thread, or null.
    static MainThreadContext* Current();

    // Makes a context current on this thread for its lifetime (nests; null clears).
    class Scope {
    public:
        explicit Scope(MainThreadContext* context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MainThreadContext* previous_;
    };

private:
    std::shared_ptr<detail::MainThreadQueue> queue_;
};

} // namespace engine
