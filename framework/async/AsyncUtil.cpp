/*
 * Polls a condition as a coroutine that yields between tests, so waiting does not block the
 * thread.
 */
#include "framework/async/AsyncUtil.h"

#include "engine/base/Exceptions.h"

namespace KestrumGames::Async {

// Both parameters are taken by value, so they live in the coroutine frame across the yields.
engine::Task<> AsyncUtil::WaitUntil(std::function<bool()> predicate, engine::CancellationToken token) {
    if (!predicate) throw engine::ArgumentNullException("Value cannot be null.", "predicate");
    for (;;) {
        token.ThrowIfCancellationRequested();
        if (predicate()) co_return;
        co_await engine::Task<>::Yield();
    }
}

} // namespace KestrumGames::Async
