#pragma once
// Cancellation sources and tokens. A source is a shared handle (copies are the same
// source); its token is the consumer side. Callbacks registered on a token run on the
// thread that cancels, newest first; one registered on a cancelled token runs at once.
//
// Disposal: after Dispose, Cancel, CancelAfter and Token() raise ObjectDisposedException;
// tokens taken earlier keep answering IsCancellationRequested, and Register on them runs
// the callback at once when the source had been cancelled and otherwise stores nothing,
// since a disposed source can no longer fire.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
struct CancellationState;
}

class CancellationToken;

// What Register returns. Dropping it keeps the callback registered; Dispose removes it.
class CancellationTokenRegistration {
public:
    CancellationTokenRegistration() = default;
    // Removes the callback. When it is running on another thread right now, waits for it
    // to finish, so nothing it uses is torn down under it.
    void Dispose();
    // Removes the callback without waiting; true when it was still registered.
    bool Unregister();

private:
    friend class CancellationToken;
    CancellationTokenRegistration(std::weak_ptr<detail::CancellationState> state, uint64_t id)
        : state_(std::move(state)), id_(id) {}
    std::weak_ptr<detail::CancellationState> state_;
    uint64_t id_ = 0;
};

class CancellationToken {
public:
    // The "none" token: never cancelled, cannot be.
    CancellationToken() = default;
    // A token that is already cancelled (true) or the none token (false).
    explicit CancellationToken(bool canceled);
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const;
    bool CanBeCanceled() const { return state_ != nullptr; }
    // OperationCanceledException when cancellation has been requested.
    void ThrowIfCancellationRequested() const;
    // Runs `callback` when the token is cancelled (at once, on this thread, if it already
    // is; an exception from it then reaches the caller).
    CancellationTokenRegistration Register(std::function<void()> callback) const;

    friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a.state_ == b.state_; }
    size_t Hash() const { return std::hash<const void*>()(state_.get()); }

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::CancellationState> state_;
};

class CancellationTokenSource {
public:
    CancellationTokenSource();

    CancellationToken Token() const;
    bool IsCancellationRequested() const;
    // Marks the source cancelled and runs the registered callbacks here, newest first.
    // Every callback runs; their exceptions then leave as one AggregateException.
    // Cancelling again does nothing.
    void Cancel();
    // Cancels once `delay` has passed on the current world's timer queue (the background
    // timer without one). A later call replaces the pending one; -1 ms stops it.
    template <class Rep, class Period>
    void CancelAfter(std::chrono::duration<Rep, Period> delay) {
        CancelAfterMilliseconds(std::chrono::duration<double, std::milli>(delay).count());
    }
    void CancelAfter(int millisecondsDelay) { CancelAfterMilliseconds(millisecondsDelay); }
    // Fractional arguments are ambiguous (seconds or milliseconds); use a duration.
    void CancelAfter(double) = delete;
    void Dispose();
    bool IsDisposed() const;

    // A source that cancels when any of `tokens` does (already, or later).
    static CancellationTokenSource CreateLinkedTokenSource(const std::vector<CancellationToken>& tokens);
    static CancellationTokenSource CreateLinkedTokenSource(std::initializer_list<CancellationToken> tokens) {
        return CreateLinkedTokenSource(std::vector<CancellationToken>(tokens));
    }

    friend bool operator==(const CancellationTokenSource& a, const CancellationTokenSource& b) {
        return a.state_ == b.state_;
    }

private:
    void CancelAfterMilliseconds(double milliseconds);
    std::shared_ptr<detail::CancellationState> state_;
};

} // namespace engine

template <>
struct std::hash<engine::CancellationToken> {
    size_t operator()(const engine::CancellationToken& t) const noexcept { return t.Hash(); }
};
