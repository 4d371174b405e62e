#pragma once
// Reports the platform's low-memory warnings and, once asked, unloads unused assets and
// gives freed heap memory back to the system.
#include "engine/core/Behaviour.h"
#include "engine/base/Exceptions.h"
#include "engine/core/Routine.h"

#include <functional>
#include <memory>
#include <string>

namespace Orvane::Utilities {

class InsufficientMemoryException : public engine::Exception {
public:
    using engine::Exception::Exception;
    const char* KindName() const noexcept override { return "InsufficientMemoryException"; }
};

class MemoryManager : public engine::Behaviour {
    ENGINE_COMPONENT(MemoryManager)
public:
    // The unload-and-collect routine while it is being advanced (one step per frame).
    engine::Routine collectCoroutine;

    // On its first step it starts the unloading of unused assets; once that is done it
    // collects and ends.
    engine::Routine Collect();

    // The engine's unloading of unused assets. The content store keeps no unloadable
    // cache yet, so by default the operation is done at once.
    std::function<std::shared_ptr<engine::AsyncOperation>()> unloadUnusedAssets;

    // "<heap bytes in use>/<device memory in MB>", as the warning reports it.
    static std::string MemoryReport();
    // Returns freed heap memory to the system (what a full collection amounts to here).
    static void ForceCollect();

protected:
    void Awake() override;
    void Update() override;
};

} // namespace Orvane::Utilities
