#pragma once
// Polling a condition as a task.
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"

#include <functional>

namespace KestrumGames::Async {

struct AsyncUtil {
    // Completes once `predicate` answers true, polling at once and then after each yield
    // (on the main thread: once per later frame). The token is tested first, so a
    // cancelled token wins over a true predicate. No predicate: the task fails.
    static engine::Task<> WaitUntil(std::function<bool()> predicate, engine::CancellationToken token = {});
};

} // namespace KestrumGames::Async
