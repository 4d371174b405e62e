#pragma once
// A cancellation source that fires only when every token added to it has fired.
#include "engine/async/Cancellation.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace KestrumGames::Async {

class UnanimousCancellationTokenSource {
public:
    UnanimousCancellationTokenSource();

    // Fires once all added tokens have; never when none was added.
    engine::CancellationToken Token() const;
    // InvalidOperationException once the source has fired; ArgumentException for a
    // token added before. A token that is already cancelled counts at once.
    void AddToken(engine::CancellationToken token);

private:
    struct State {
        // Token callbacks run on the cancelling threads, so the map is locked.
        std::mutex lock;
        std::unordered_map<engine::CancellationToken, bool> cancelledStates;
        engine::CancellationTokenSource source;
    };
    static void OnTokenCancelled(const std::shared_ptr<State>& state, const engine::CancellationToken& token);
    std::shared_ptr<State> state_;
};

} // namespace KestrumGames::Async
