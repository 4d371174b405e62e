/*
 * Implements a queue that many threads fill and one owner thread empties. The context owns the
 * queue through a shared pointer and its handles hold weak ones, so a handle can outlive the
 * context. Pump takes the whole queue in one swap and runs it without the lock, with the context
 * set as current for that thread. Destruction closes the queue before dropping what is left.
 */
#include "engine/async/MainThreadContext.h"

#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"

namespace engine {

namespace detail {
struct MainThreadQueue {
    mutable std::mutex mutex;
    std::deque<std::function<void()>> actions;
    // Needed besides the weak pointers: a handle that has just locked its pointer keeps the queue
    // alive past the context, and must still be refused.
    bool closed = false;
    std::atomic<std::thread::id> owner{std::this_thread::get_id()};

    // Takes the action by reference and moves from it only on acceptance. An empty action counts
    // as accepted but is not queued.
    bool Post(std::function<void()>& action) {
        if (!action) return true;
        std::lock_guard lock(mutex);
        if (closed) return false; // the caller destroys `action` outside the lock
        actions.push_back(std::move(action));
        return true;
    }
};
} // namespace detail

namespace {
thread_local MainThreadContext* t_current = nullptr;
} // namespace

bool MainThreadContextHandle::Post(std::function<void()> action) const {
    auto queue = queue_.lock();
    return queue && queue->Post(action);
}

bool MainThreadContextHandle::IsAlive() const {
    auto queue = queue_.lock();
    if (!queue) return false;
    std::lock_guard lock(queue->mutex);
    return !queue->closed;
}

bool MainThreadContextHandle::IsOwnerThread() const {
    auto queue = queue_.lock();
    return queue && queue->owner.load() == std::this_thread::get_id();
}

MainThreadContext::MainThreadContext() : queue_(std::make_shared<detail::MainThreadQueue>()) {}

MainThreadContext::~MainThreadContext() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->closed = true;
        dropped.swap(queue_->actions);
    }
    if (t_current == this) t_current = nullptr;
    // `dropped` dies here, outside the lock: destroying an action may post elsewhere.
}

void MainThreadContext::Post(std::function<void()> action) { queue_->Post(action); }

size_t MainThreadContext::Pump() {
    if (!IsOwnerThread()) throw InvalidOperationException("MainThreadContext pumped from a thread that does not own it.");
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(queue_->mutex);
        // Swapping fixes the batch: if an action posts another, that one lands in the emptied
        // queue and waits for the next pump, so self-reposting actions cannot keep this loop
        // going.
        batch.swap(queue_->actions);
    }
    Scope scope(this);
    size_t ran = 0;
    while (!batch.empty()) {
        // Moved out so that each action and its captures are destroyed before the next one starts.
        auto action = std::move(batch.front());
        batch.pop_front();
        ++ran;
        try {
            action();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
    return ran;
}

size_t MainThreadContext::PendingCount() const {
    // Actions that a running Pump has already taken are not counted.
    std::lock_guard lock(queue_->mutex);
    return queue_->actions.size();
}

std::thread::id MainThreadContext::OwnerThread() const { return queue_->owner.load(); }
void MainThreadContext::SetOwnerThread(std::thread::id owner) { queue_->owner.store(owner); }
bool MainThreadContext::IsOwnerThread() const { return queue_->owner.load() == std::this_thread::get_id(); }

MainThreadContext* MainThreadContext::Current() { return t_current; }

// Remembers the context it replaces, so scopes have to end in reverse order: entering A and then B
// gives B, and leaving B gives A again.
MainThreadContext::Scope::Scope(MainThreadContext* context) : previous_(t_current) { t_current = context; }
MainThreadContext::Scope::~Scope() { t_current = previous_; }

} // namespace engine
