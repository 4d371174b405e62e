#pragma once
// Storage for what game code treats as static: one instance per world, so several
// peers can live in one process. The world being stepped (or entered with a scope)
// is current on its thread; without one a process-wide default store is used.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace engine {

class WorldLocalStore {
public:
    template <class T>
    T& Get() {
        std::lock_guard lock(mutex_);
        auto& slot = slots_[std::type_index(typeid(T))];
        if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }
    template <class T>
    T* Find() {
        std::lock_guard lock(mutex_);
        auto it = slots_.find(std::type_index(typeid(T)));
        return it == slots_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    void Clear() {
        std::unordered_map<std::type_index, std::shared_ptr<void>> old;
        {
            std::lock_guard lock(mutex_);
            old.swap(slots_);
        }
    }

private:
    std::recursive_mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
};

// The store of the current world on this thread.
WorldLocalStore& CurrentWorldStore();
// Makes `store` current on this thread until the scope ends (nests).
class WorldStoreScope {
public:
    explicit WorldStoreScope(WorldLocalStore* store);
    ~WorldStoreScope();
    WorldStoreScope(const WorldStoreScope&) = delete;
    WorldStoreScope& operator=(const WorldStoreScope&) = delete;

private:
    WorldLocalStore* previous_;
};

template <class T>
T& WorldStatic() { return CurrentWorldStore().Get<T>(); }

} // namespace engine
