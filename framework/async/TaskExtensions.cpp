/*
 * Detaches a task from its caller: a private coroutine awaits it and catches whatever it throws,
 * so the caller of Forget gets no result or exception.
 */
#include "framework/async/TaskExtensions.h"

#include "engine/log/Log.h"

namespace KestrumGames::Async::Extensions {

namespace {
engine::Task<> Observe(engine::Task<> task) {
    try {
        co_await task;
    } catch (const engine::OperationCanceledException&) {
        // Cancelling is not a failure.
    } catch (...) {
        engine::Debug::LogException(std::current_exception());
    }
}
} // namespace

void TaskExtensions::Forget(engine::Task<> task) { Observe(std::move(task)); }

} // namespace KestrumGames::Async::Extensions
