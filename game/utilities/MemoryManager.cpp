#include "game/utilities/MemoryManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

#include <malloc.h>
#include <unistd.h>

std::string MemoryManager::MemoryReport() {
    struct mallinfo2 info = mallinfo2();
    unsigned long long heapBytes = info.uordblks + info.hblkhd;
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
