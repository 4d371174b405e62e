#pragma once
// Fire-and-forget, cancellation wrappers and result upcasts for tasks.
#include "engine/async/Cancellation.h"
#include "engine/base/Exceptions.h"
#include "engine/async/Task.h"
#include "framework/collections/ObjectCast.h"

#include <any>
#include <memory>
#include <string>
#include <type_traits>

namespace KestrumGames::Async::Extensions {


struct TaskExtensions {
    // Awaits `task` in the background; a failure other than a cancellation goes to the
    // exception log, from where the await resumes.
    static void Forget(engine::Task<> task);

    // Ends as `task` does, or cancelled as soon as `token` is (`task` keeps running).
    template <class T>
    static engine::Task<T> WithCancellation(const engine::Task<T>& task, engine::CancellationToken token) {
        auto source = std::make_shared<engine::TaskCompletionSource<T>>();
        auto registration =
            std::make_shared<engine::CancellationTokenRegistration>(token.Register([source] { source->TrySetCanceled(); }));
        task.OnCompleted([task, source, registration] {
            registration->Unregister();
            if (task.IsCompletedSuccessfully()) {
                if constexpr (std::is_void_v<T>)
                    source->TrySetResult();
                else
                    source->TrySetResult(task.Result());
            } else if (task.IsFaulted()) {
                source->TrySetException(task.Exception());
            } else {
                source->TrySetCanceled();
            }
        });
        return source->Task();
    }

    // The result of `task` converted to TResult (Collections::ObjectCast); failures and
    // cancellations pass through.
    template <class TSource, class TResult>
    static engine::Task<TResult> UpcastResult(engine::Task<TSource> task) {
        co_return Collections::ObjectCast<TResult>(co_await task);
    }
};

} // namespace KestrumGames::Async::Extensions
