#pragma once
// Releasing what the content store no longer needs.
#include "engine/core/Routine.h"

#include <memory>

namespace engine {

class Resources {
public:
    // Frees the current world's destroyed assets and answers a finished operation.
    // Loaded assets stay loaded: they hold run-time state, and each world keeps what it
    // loaded until it shuts down.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
};

} // namespace engine
