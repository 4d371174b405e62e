/*
 * Hands out poolable objects from a free list, creating one through a callback only when no living
 * free object is left. Get pops from the back, where Release pushes. `countAll_` covers objects
 * both in use and free.
 */
#include "framework/pools/EngineObjectPool.h"

#include "engine/base/Exceptions.h"
#include "framework/pools/ZrtObjectPool.h"

#include <algorithm>

namespace KestrumGames::Pools {

using Vellora::ZRT::IPoolableObject;

EngineObjectPool::EngineObjectPool(Callbacks callbacks, bool collectionCheck, int defaultCapacity, int maxSize)
    : callbacks_(std::move(callbacks)), collectionCheck_(collectionCheck), maxSize_(maxSize) {
    if (maxSize <= 0) throw engine::ArgumentException("Max Size must be greater than 0", "maxSize");
    if (defaultCapacity > 0) free_.reserve(static_cast<size_t>(defaultCapacity));
}

IPoolableObject* EngineObjectPool::Get() {
    IPoolableObject* element = nullptr;
    while (!element && !free_.empty()) {
        Entry entry = free_.back();
        free_.pop_back();
        // A dead entry leaves the total too: 3 counted with 1 dead gives 2, until a creation makes
        // it 3.
        if (entry.alive.IsAlive()) element = entry.object;
        else --countAll_;
    }
    if (!element) {
        element = callbacks_.create ? callbacks_.create() : nullptr;
        if (!element) return nullptr;
        ++countAll_;
    }
    if (callbacks_.actionOnGet) callbacks_.actionOnGet(element);
    return element;
}

void EngineObjectPool::Release(IPoolableObject* element) {
    if (!element) return;
    auto* object = dynamic_cast<engine::Object*>(element);
    if (object && !object->IsAlive()) return;
    // Checked before the release callback, so a rejected release changes nothing.
    if (collectionCheck_ &&
        std::any_of(free_.begin(), free_.end(), [&](const Entry& e) { return e.object == element && e.alive.IsAlive(); }))
        throw engine::InvalidOperationException("Trying to release an object that has already been released to the pool.");
    if (callbacks_.actionOnRelease) callbacks_.actionOnRelease(element);
    if (CountInactive() < maxSize_) {
        free_.push_back({engine::Ref<engine::Object>(object), element});
    } else {
        // With `maxSize_` 2 and two already free, a third release lands here, its release callback
        // having run.
        --countAll_;
        if (callbacks_.actionOnDestroy) callbacks_.actionOnDestroy(element);
    }
}

void EngineObjectPool::Clear() {
    // Emptied first, so a destroy callback that calls back into the pool cannot disturb this loop.
    auto entries = std::move(free_);
    free_.clear();
    for (auto& e : entries) {
        --countAll_;
        if (e.alive.IsAlive() && callbacks_.actionOnDestroy) callbacks_.actionOnDestroy(e.object);
    }
}

} // namespace KestrumGames::Pools
