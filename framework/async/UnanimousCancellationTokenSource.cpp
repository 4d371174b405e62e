/*
 * Combines several cancellation tokens into one that fires when no added token is still pending.
 * AddToken enters a token in a shared map as false and registers a callback; the callback flips
 * the entry to true and cancels the source once no false remains.
 */
#include "framework/async/UnanimousCancellationTokenSource.h"

#include "engine/base/Exceptions.h"

#include <algorithm>

namespace KestrumGames::Async {

UnanimousCancellationTokenSource::UnanimousCancellationTokenSource() : state_(std::make_shared<State>()) {}

engine::CancellationToken UnanimousCancellationTokenSource::Token() const { return state_->source.Token(); }

void UnanimousCancellationTokenSource::AddToken(engine::CancellationToken token) {
    if (state_->source.IsCancellationRequested())
        throw engine::InvalidOperationException("Unanimous cancellation token source is already cancelled");
    {
        // The guard's scope ends before Register, because a callback run at once would lock this
        // same non-recursive mutex in OnTokenCancelled.
        std::lock_guard guard(state_->lock);
        if (!state_->cancelledStates.emplace(token, false).second)
            throw engine::ArgumentException("An item with the same key has already been added.");
    }
    // Keeps the state alive for whoever holds Token(), even after this object is gone.
    token.Register([state = state_, token] { OnTokenCancelled(state, token); });
}

void UnanimousCancellationTokenSource::OnTokenCancelled(const std::shared_ptr<State>& state,
                                                        const engine::CancellationToken& token) {
    bool all = false;
    {
        std::lock_guard guard(state->lock);
        state->cancelledStates[token] = true;
        // With entries true and false the source waits; the callback that turns the last false to
        // true cancels it.
        all = std::all_of(state->cancelledStates.begin(), state->cancelledStates.end(),
                          [](const auto& entry) { return entry.second; });
    }
    // Outside the lock: callbacks on our own token may add tokens.
    if (all) state->source.Cancel();
}

} // namespace KestrumGames::Async
