#pragma once
// Fire-and-forget, cancellation wrappers and result upcasts for tasks.
#include "engine/core/Cancellation.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Task.h"
#include "engine/core/TypeName.h"

#include <any>
#include <memory>
#include <string>
#include <type_traits>

namespace KestrumGames::Async::Extensions {

namespace detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class TSource, class TResult>
[[noreturn]] void ThrowInvalidCast() {
    throw engine::InvalidCastException("Unable to cast object of type '" + std::string(engine::TypeName<TSource>()) +
                                       "' to type '" + std::string(engine::TypeName<TResult>()) + "'.");
}

// A type-tested conversion as of references: shared objects by their dynamic type, a
// value boxed into std::any or unboxed from it as exactly its own type; an empty value
// stays empty. Anything else is an InvalidCastException.
template <class TResult, class TSource>
TResult ObjectCast(const TSource& value) {
    if constexpr (std::is_same_v<TSource, TResult>) {
        return value;
    } else if constexpr (IsSharedPtr<TSource>::value && IsSharedPtr<TResult>::value) {
        if (!value) return nullptr;
        using To = typename TResult::element_type;
        if constexpr (std::is_polymorphic_v<typename TSource::element_type>) {
            if (auto cast = std::dynamic_pointer_cast<To>(value)) return cast;
        } else if constexpr (std::is_convertible_v<TSource, TResult>) {
            return value;
        }
        ThrowInvalidCast<TSource, TResult>();
    } else if constexpr (std::is_same_v<TResult, std::any>) {
        if constexpr (IsSharedPtr<TSource>::value) {
            if (!value) return std::any();
        }
        return std::any(value);
    } else if constexpr (std::is_same_v<TSource, std::any>) {
        if (!value.has_value()) {
            if constexpr (IsSharedPtr<TResult>::value) return nullptr;
            ThrowInvalidCast<TSource, TResult>();
        }
        if (auto* unboxed = std::any_cast<TResult>(&value)) return *unboxed;
        ThrowInvalidCast<TSource, TResult>();
    } else {
        ThrowInvalidCast<TSource, TResult>();
    }
}

} // namespace detail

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

    // The result of `task` converted to TResult (see ObjectCast); failures and
    // cancellations pass through.
    template <class TSource, class TResult>
    static engine::Task<TResult> UpcastResult(engine::Task<TSource> task) {
        co_return detail::ObjectCast<TResult>(co_await task);
    }
};

} // namespace KestrumGames::Async::Extensions
