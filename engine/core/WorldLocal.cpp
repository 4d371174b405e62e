/*
 * Keeps a per-thread pointer to the current store; scopes replace it and restore the previous one,
 * and lookups without one use a shared static store.
 */
#include "engine/core/WorldLocal.h"

namespace engine {
namespace {
thread_local WorldLocalStore* t_current = nullptr;
WorldLocalStore& ProcessStore() {
    static WorldLocalStore store;
    return store;
}
} // namespace

WorldLocalStore& CurrentWorldStore() { return t_current ? *t_current : ProcessStore(); }

WorldStoreScope::WorldStoreScope(WorldLocalStore* store) : previous_(t_current) { t_current = store; }
WorldStoreScope::~WorldStoreScope() { t_current = previous_; }

} // namespace engine
