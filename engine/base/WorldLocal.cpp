/*
 * Keeps a per-thread pointer to the current world's anchor and finds per-world state through it.
 * Scopes swap that pointer and restore the previous one, so they must end in reverse order on the
 * thread that began them. The count of anchors decides whether a thread with none current gets the
 * process store or an exception.
 */
#include "engine/base/WorldLocal.h"

#include "engine/base/Exceptions.h"

#include <atomic>

namespace engine {
namespace {
thread_local const detail::WorldAnchor* t_current = nullptr;
std::atomic<int> g_liveWorlds{0};
WorldLocalStore& ProcessStore() {
    static WorldLocalStore store;
    return store;
}
} // namespace

namespace detail {
int NewWorldLocalSlot() {
    static std::atomic<int> next{0};
    return next++;
}

WorldAnchor::WorldAnchor(World* w, WorldLocalStore* s) : world(w), store(s) { ++g_liveWorlds; }
WorldAnchor::~WorldAnchor() { --g_liveWorlds; }
const WorldAnchor* CurrentWorldAnchor() { return t_current; }
} // namespace detail

int LiveWorldCount() { return g_liveWorlds.load(); }

WorldLocalStore& CurrentWorldStore() {
    if (t_current) return *t_current->store;
    // With worlds around, answering from a shared store would hand this thread another
    // peer's (or nobody's) statics without a word.
    if (g_liveWorlds.load() > 0)
        throw InvalidOperationException("No world is current on this thread; world state is only reachable "
                                        "while a world is stepped, entered with a scope, or carried by its work.");
    return ProcessStore();
}

WorldStoreScope::WorldStoreScope(const detail::WorldAnchor* anchor) : previous_(t_current) { t_current = anchor; }
// The anchor made here has a null world yet counts as live, so other threads with none current
// throw meanwhile.
WorldStoreScope::WorldStoreScope(WorldLocalStore* store)
    : own_(std::make_shared<detail::WorldAnchor>(nullptr, store)), previous_(t_current) {
    t_current = own_.get();
}
WorldStoreScope::~WorldStoreScope() { t_current = previous_; }

CarriedWorld CarriedWorld::Capture() {
    CarriedWorld carried;
    // Held weakly, so queued work does not prolong the anchor's life.
    if (t_current) carried.anchor_ = t_current->weak_from_this();
    return carried;
}

// anchor_ is declared before scope_, so it outlives the scope's raw pointer; an expired anchor
// gives null, making none current.
CarriedWorld::Scope::Scope(const CarriedWorld& carried) : anchor_(carried.anchor_.lock()), scope_(anchor_.get()) {}

} // namespace engine
