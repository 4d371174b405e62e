#pragma once
// Storage for what game code treats as static: one instance per world, so several
// peers can live in one process. The world being stepped (or entered with a scope)
// is current on its thread. Work queued for another thread carries the world current
// where it was queued (CarriedWorld). Asking for world state on a thread with no current
// world is an error while any world exists; before the first world is made (and after the
// last is gone) a process-wide store serves, for code that runs outside any world.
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

class World;

namespace detail {
// What a thread has current: a world and its store. Owned (shared) by the world, so
// work carried to another thread can tell whether the world still lives.
struct WorldAnchor : std::enable_shared_from_this<WorldAnchor> {
    WorldAnchor(World* w, WorldLocalStore* s);
    ~WorldAnchor();
    WorldAnchor(const WorldAnchor&) = delete;
    WorldAnchor& operator=(const WorldAnchor&) = delete;
    World* const world;
    WorldLocalStore* const store;
};
const WorldAnchor* CurrentWorldAnchor();
} // namespace detail

// The store of the current world on this thread. InvalidOperationException when worlds
// exist but none is current here.
WorldLocalStore& CurrentWorldStore();
// How many worlds exist in the process.
int LiveWorldCount();

// Makes a world (its anchor) current on this thread until the scope ends (nests).
class WorldStoreScope {
public:
    explicit WorldStoreScope(const detail::WorldAnchor* anchor);
    // A bare store current as a world's would be (per-world state tested without a world).
    explicit WorldStoreScope(WorldLocalStore* store);
    ~WorldStoreScope();
    WorldStoreScope(const WorldStoreScope&) = delete;
    WorldStoreScope& operator=(const WorldStoreScope&) = delete;

private:
    std::shared_ptr<detail::WorldAnchor> own_;
    const detail::WorldAnchor* previous_;
};

// The world current where it was captured, for work that runs on another thread. Inside
// a Scope the carried world is current again, if it still exists (else none is).
class CarriedWorld {
public:
    static CarriedWorld Capture();
    class Scope {
    public:
        explicit Scope(const CarriedWorld& carried);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<const detail::WorldAnchor> anchor_;
        WorldStoreScope scope_;
    };

private:
    std::weak_ptr<const detail::WorldAnchor> anchor_;
};

template <class T>
T& WorldStatic() { return CurrentWorldStore().Get<T>(); }

} // namespace engine
