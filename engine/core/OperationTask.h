#pragma once
// Engine operations (scene loads and unloads, asset unloading) seen as tasks, for code
// that awaits them in task-returning functions instead of yielding them in a routine.
#include "engine/core/Routine.h"
#include "engine/async/Task.h"

#include <memory>

namespace engine {

// Completes when the operation is done, whatever its status (read that on the
// operation). Null raises ArgumentNullException.
Task<> ToTask(const std::shared_ptr<AsyncOperation>& operation);

} // namespace engine
