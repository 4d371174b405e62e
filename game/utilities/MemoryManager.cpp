#include "game/utilities/MemoryManager.h"

#include "engine/core/Application.h"
#include "engine/log/Log.h"
#include "engine/core/Ref.h"

#include <malloc.h>
#include <unistd.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// From the address sanitizer's runtime, which replaces the C library's allocator.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace Orvane::Utilities {

namespace {

// Bytes the program's allocator has handed out and not yet taken back.
unsigned long long HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    // The C library's statistics stay empty under the sanitizer's allocator.
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace

std::string MemoryManager::MemoryReport() {
    unsigned long long heapBytes = HeapBytesInUse();
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    unsigned long long totalMb = pages > 0 && pageSize > 0
                                     ? static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize) /
                                           (1024ull * 1024ull)
                                     : 0ull;
    return std::to_string(heapBytes) + "/" + std::to_string(totalMb);
}

void MemoryManager::ForceCollect() { malloc_trim(0); }

void MemoryManager::Awake() {
    // Kept for the whole run; the handler holds only a weak handle to this manager.
    engine::Ref<MemoryManager> self = this;
    engine::Application::lowMemory().Add([self] {
        std::string text = "MemoryManager: Low memory detected: " + MemoryReport();
        engine::Debug::LogException(InsufficientMemoryException(text));
        engine::Debug::Log(text);
        if (auto* manager = self.Get(); manager && !manager->collectCoroutine.IsValid())
            manager->collectCoroutine = manager->Collect();
    });
}

void MemoryManager::Update() {
    if (!collectCoroutine.IsValid()) return;
    bool more = false;
    try {
        more = collectCoroutine.MoveNext();
    } catch (const std::exception& e) {
        engine::Debug::LogException(e, this);
    }
    if (!more) collectCoroutine = engine::Routine();
}

engine::Routine MemoryManager::Collect() {
    engine::Debug::Log("MemoryManager: Unload and collect started...");
    std::shared_ptr<engine::AsyncOperation> unload;
    if (unloadUnusedAssets) unload = unloadUnusedAssets();
    if (!unload) {
        unload = std::make_shared<engine::AsyncOperation>();
        unload->Complete(true);
    }
    while (!unload->isDone()) co_yield nullptr;
    ForceCollect();
    engine::Debug::Log("MemoryManager: Unload and collect completed.");
}

} // namespace Orvane::Utilities
