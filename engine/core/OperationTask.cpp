/*
 * Turns an operation into a task: the completion callback holds a copy of the completion source
 * and finishes the returned task.
 */
#include "engine/core/OperationTask.h"

#include "engine/base/Exceptions.h"

namespace engine {

Task<> ToTask(const std::shared_ptr<AsyncOperation>& operation) {
    if (!operation) throw ArgumentNullException("Value cannot be null.", "operation");
    TaskCompletionSource<void> done;
    Task<> task = done.Task();
    operation->OnCompleted([done](AsyncOperation&) mutable { done.TrySetResult(); });
    return task;
}

} // namespace engine
