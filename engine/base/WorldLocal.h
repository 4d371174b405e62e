#pragma once
// Storage for what game code treats as static: one instance per world, so several
// peers can live in one process. The world being stepped (or entered with a scope)
// is current on its thread. Work queued for another thread carries the world current
// where it was queued (CarriedWorld). Asking for world state on a thread with no current
// world is an error while any world exists; before the first world is made (and after the
// last is gone) a process-wide store serves, for code that runs outside any world.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace detail {
int NewWorldLocalSlot();
}

// Each type kept in the stores has a slot number of its own, handed out on first use, so
// a lookup indexes a list instead of hashing the type's name.
template <class T>
size_t WorldLocalSlot() {
    static const size_t slot = static_cast<size_t>(detail::NewWorldLocalSlot());
    return slot;
}

class WorldLocalStore {
public:
    WorldLocalStore() = default;
    ~WorldLocalStore() { Clear(); }
    WorldLocalStore(const WorldLocalStore&) = delete;
    WorldLocalStore& operator=(const WorldLocalStore&) = delete;

    template <class T>
    T& Get() {
        const size_t slot = WorldLocalSlot<T>();
        std::lock_guard lock(mutex_);
        if (slot < slots_.size() && slots_[slot]) return *static_cast<T*>(slots_[slot].get());
        // Made before it takes its slot: its constructor may ask for other statics, which
        // can grow the list.
        std::shared_ptr<void> made(new T(), [](void* p) { delete static_cast<T*>(p); });
        if (slot >= slots_.size()) slots_.resize(slot + 1);
        if (!slots_[slot]) slots_[slot] = std::move(made);
        return *static_cast<T*>(slots_[slot].get());
    }
    template <class T>
    T* Find() {
        const size_t slot = WorldLocalSlot<T>();
        std::lock_guard lock(mutex_);
        return slot < slots_.size() ? static_cast<T*>(slots_[slot].get()) : nullptr;
    }
    // Drops everything, the latest slots first.
    void Clear() {
        std::vector<std::shared_ptr<void>> old;
        {
            std::lock_guard lock(mutex_);
            old.swap(slots_);
        }
        while (!old.empty()) old.pop_back();
    }

private:
    std::recursive_mutex mutex_;
    std::vector<std::shared_ptr<void>> slots_;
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
