#pragma once
// Continuing a task on the main thread, whatever its outcome.
#include "framework/async/MainThreadDispatcher.h"

#include "engine/async/Task.h"

#include <functional>

namespace KestrumGames::Async {

struct TaskExtension {
    // Once `task` has ended, a background continuation queues `continuation(task)` on the
    // dispatcher. The returned task ends when that hand-over is queued (not when the
    // continuation ran); it fails, and the continuation never runs, when no dispatcher
    // is live then.
    template <class T>
    static engine::Task<> ContinueWithOnMainThread(const engine::Task<T>& task,
                                                   std::function<void(engine::Task<T>)> continuation) {
        // The caller's world, so the hand-over finds its dispatcher from a pool thread.
        auto statics = detail::CurrentDispatcherStatics();
        return task.ContinueWith([statics, continuation = std::move(continuation)](const engine::Task<T>& ended) {
            auto& dispatcher = detail::DispatcherInstance(statics);
            dispatcher.Enqueue(dispatcher.ActionWrapper([continuation, ended] { continuation(ended); }));
        });
    }
};

} // namespace KestrumGames::Async
