/*
 * Implements cancellation around one shared state, which sources and tokens own jointly and
 * registrations refer to weakly. Register stores a callback under the state's mutex; Cancel sets
 * the flag under that mutex and then runs the stored callbacks one by one with the mutex free.
 * Timers and linked sources reach the same Cancel path through weak pointers, so neither keeps a
 * source alive. Disposing a source drops its callbacks and detaches it from its parents.
 */
#include "engine/async/Cancellation.h"

#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/async/TimerQueue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {

namespace detail {
// `canceled` is atomic so that it can be polled without the mutex, though it is set under it once
// the state is shared. The other fields are guarded by the mutex while the state is shared.
struct CancellationState {
    std::mutex mutex;
    std::condition_variable callbackDone;
    std::atomic<bool> canceled{false};
    bool disposed = false;
    // Ids start at 1, which leaves 0 in executingId free to mean that no callback is running.
    uint64_t nextId = 1;
    // In registration order; Cancel takes them from the back.
    std::vector<std::pair<uint64_t, std::function<void()>>> callbacks;
    uint64_t executingId = 0;
    std::thread::id executingThread;
    // Goes up with each CancelAfter call that gets past its checks; a timer acts only if the
    // number it was given is still the current one.
    uint64_t timerGeneration = 0;
    // A linked source's registrations on its parents, removed when it is disposed or
    // dropped, so long-lived parents do not collect dead entries.
    std::vector<CancellationTokenRegistration> links;

    CancellationState() = default;
    CancellationState(const CancellationState&) = delete;
    CancellationState& operator=(const CancellationState&) = delete;
    ~CancellationState() {
        for (auto& link : links) link.Unregister();
    }
};

namespace {
const char* const kDisposedMessage = "The CancellationTokenSource has been disposed.";

// Runs the callbacks of a state that has just been marked cancelled.
void RunCallbacks(CancellationState& s) {
    std::vector<std::exception_ptr> errors;
    for (;;) {
        std::function<void()> callback;
        {
            std::lock_guard lock(s.mutex);
            s.executingId = 0;
            if (s.callbacks.empty()) break;
            s.executingId = s.callbacks.back().first;
            callback = std::move(s.callbacks.back().second);
            s.callbacks.pop_back();
        }
        // Wakes a Dispose waiting for the previous callback, whose id has just been replaced. The
        // callback itself runs without the lock, so it may use the same source or token.
        s.callbackDone.notify_all();
        try {
            callback();
        } catch (...) {
            errors.push_back(std::current_exception());
        }
    }
    // The loop leaves through the break before reaching its own notify, so waiters on the last
    // callback are woken here.
    s.callbackDone.notify_all();
    if (!errors.empty()) throw AggregateException(std::move(errors));
}

// Answers false when the state was cancelled already.
bool Cancel(CancellationState& s) {
    {
        std::lock_guard lock(s.mutex);
        if (s.disposed) throw ObjectDisposedException(kDisposedMessage);
        if (s.canceled.load()) return false;
        s.canceled.store(true);
        // Recorded together with the flag, before any callback runs, so that a Dispose made from
        // inside a callback can recognise its own thread.
        s.executingThread = std::this_thread::get_id();
    }
    RunCallbacks(s);
    return true;
}
} // namespace
} // namespace detail

void CancellationTokenRegistration::Dispose() {
    auto s = state_.lock();
    if (!s) return;
    // Receives the callback so that it is destroyed after the unlock; destroying what it captured
    // may run code that needs this mutex.
    std::function<void()> removed;
    std::unique_lock lock(s->mutex);
    auto it = std::find_if(s->callbacks.begin(), s->callbacks.end(), [this](auto& e) { return e.first == id_; });
    if (it != s->callbacks.end()) {
        removed = std::move(it->second);
        s->callbacks.erase(it);
    } else if (s->executingThread != std::this_thread::get_id()) {
        s->callbackDone.wait(lock, [&] { return s->executingId != id_; });
    }
    lock.unlock();
    state_.reset();
}

bool CancellationTokenRegistration::Unregister() {
    auto s = state_.lock();
    state_.reset();
    if (!s) return false;
    // Declared before the lock guard, so it is destroyed after the mutex is released.
    std::function<void()> removed;
    std::lock_guard lock(s->mutex);
    auto it = std::find_if(s->callbacks.begin(), s->callbacks.end(), [this](auto& e) { return e.first == id_; });
    if (it == s->callbacks.end()) return false;
    removed = std::move(it->second);
    s->callbacks.erase(it);
    return true;
}

CancellationToken::CancellationToken(bool canceled) {
    if (!canceled) return;
    state_ = std::make_shared<detail::CancellationState>();
    state_->canceled.store(true);
}

bool CancellationToken::IsCancellationRequested() const { return state_ && state_->canceled.load(); }

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException();
}

CancellationTokenRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!state_ || !callback) return {};
    {
        std::lock_guard lock(state_->mutex);
        // Checking and storing under one lock leaves no gap: either the callback is in the list
        // before Cancel sets the flag and gets run there, or the flag is seen here and it runs
        // below. The flag is tested before `disposed`, so a source cancelled and then disposed
        // still runs it.
        if (!state_->canceled.load()) {
            if (state_->disposed) return {};
            uint64_t id = state_->nextId++;
            state_->callbacks.emplace_back(id, std::move(callback));
            return CancellationTokenRegistration(state_, id);
        }
    }
    callback();
    return {};
}

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<detail::CancellationState>()) {}

CancellationToken CancellationTokenSource::Token() const {
    std::lock_guard lock(state_->mutex);
    if (state_->disposed) throw ObjectDisposedException(detail::kDisposedMessage);
    return CancellationToken(state_);
}

bool CancellationTokenSource::IsCancellationRequested() const { return state_->canceled.load(); }

void CancellationTokenSource::Cancel() { detail::Cancel(*state_); }

void CancellationTokenSource::CancelAfterMilliseconds(double milliseconds) {
    if (milliseconds < 0 && milliseconds != -1)
        throw ArgumentOutOfRangeException("The delay must be -1 (never) or at least 0.", "delay");
    uint64_t generation;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->disposed) throw ObjectDisposedException(detail::kDisposedMessage);
        if (state_->canceled.load()) return;
        // Makes earlier timers stale. After a call for 100 ms (generation 1) and another for 500
        // ms (generation 2), the first timer finds 2 instead of 1 and does nothing. For -1 the
        // number goes up but no timer follows, which is how a pending one is stopped.
        generation = ++state_->timerGeneration;
    }
    if (milliseconds == -1) return;
    std::weak_ptr<detail::CancellationState> weak = state_;
    // The queue takes seconds, so 250 ms is passed as 0.25.
    TimerQueue::CurrentOrBackground().ScheduleAfter(milliseconds / 1000.0, [weak, generation] {
        auto s = weak.lock();
        if (!s) return;
        {
            std::lock_guard lock(s->mutex);
            if (s->disposed || s->canceled.load() || s->timerGeneration != generation) return;
        }
        try {
            detail::Cancel(*s);
        } catch (const ObjectDisposedException&) {
            // Disposed between the check and the cancel: nothing left to do.
        } catch (...) {
            // Nobody called Cancel to receive the callbacks' failures.
            Debug::LogException(std::current_exception());
        }
    });
}

void CancellationTokenSource::Dispose() {
    // Both lists are emptied into locals, so callbacks are destroyed and parents' mutexes taken
    // only after this state's mutex is released.
    std::vector<std::pair<uint64_t, std::function<void()>>> dropped;
    std::vector<CancellationTokenRegistration> links;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->disposed) return;
        state_->disposed = true;
        dropped.swap(state_->callbacks);
        links.swap(state_->links);
    }
    for (auto& link : links) link.Unregister();
}

bool CancellationTokenSource::IsDisposed() const {
    std::lock_guard lock(state_->mutex);
    return state_->disposed;
}

CancellationTokenSource CancellationTokenSource::CreateLinkedTokenSource(const std::vector<CancellationToken>& tokens) {
    CancellationTokenSource linked;
    // The parents store the callback below; a strong pointer in it would keep the linked state
    // alive as long as they hold it.
    std::weak_ptr<detail::CancellationState> weak = linked.state_;
    for (const auto& token : tokens) {
        if (!token.CanBeCanceled()) continue;
        // Called without the linked state's lock, because a parent that is already cancelled runs
        // the callback right here, and that locks the linked state. The registration is then
        // empty, and unregistering it later does nothing.
        auto registration = token.Register([weak] {
            auto s = weak.lock();
            if (!s) return;
            try {
                detail::Cancel(*s);
            } catch (const ObjectDisposedException&) {
                // The linked source was disposed; its parents no longer reach it.
            }
        });
        std::lock_guard lock(linked.state_->mutex);
        linked.state_->links.push_back(registration);
    }
    return linked;
}

} // namespace engine
