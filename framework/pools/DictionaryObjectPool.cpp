/*
 * Stores pools in two parallel vectors, names and pools, where the same index in both describes
 * one entry. The `AddObjectPool` overloads that take a template build the pool and pass it to the
 * overload that takes a finished one, the only place that appends. Removal by name is turned into
 * removal by index, the only place that erases single entries. Name lookups scan from the front,
 * so their cost grows with the number of pools.
 */
#include "framework/pools/DictionaryObjectPool.h"

#include "engine/base/Exceptions.h"

#include <algorithm>

namespace AdvanceObjectpool {

namespace {
[[noreturn]] void ThrowIndex() {
    throw engine::ArgumentOutOfRangeException(
        "Index was out of range. Must be non-negative and less than the size of the collection.", "index");
}
} // namespace

ObjectPool* DictionaryObjectPool::operator[](const std::string& value) const {
    auto it = std::find(_lookupString.begin(), _lookupString.end(), value);
    return it == _lookupString.end() ? nullptr : _objectPools[static_cast<size_t>(it - _lookupString.begin())].get();
}

ObjectPool* DictionaryObjectPool::operator[](int value) const {
    // With three pools, 0 to 2 are accepted, while -1 and 3 throw; the name lookup answers a miss
    // with null instead.
    if (value < 0 || value >= Count()) ThrowIndex();
    return _objectPools[static_cast<size_t>(value)].get();
}

std::shared_ptr<ObjectPool> DictionaryObjectPool::AddObjectPool(const std::string& lookupName,
                                                                std::shared_ptr<ObjectPool> _pool) {
    // Both vectors must grow together, or every later index would pair a name with the wrong pool.
    // A repeated name is accepted: the newer pool can then be reached only by index until the
    // older one is removed.
    _lookupString.push_back(lookupName);
    _objectPools.push_back(_pool);
    return _pool;
}

std::shared_ptr<ObjectPool> DictionaryObjectPool::AddObjectPool(const std::string& lookupName,
                                                                engine::GameObject* templateObject) {
    return AddObjectPool(lookupName, std::make_shared<ObjectPool>(templateObject));
}

std::shared_ptr<ObjectPool> DictionaryObjectPool::AddObjectPool(const std::string& lookupName,
                                                                engine::GameObject* templateObject,
                                                                engine::Transform* parent) {
    return AddObjectPool(lookupName, std::make_shared<ObjectPool>(templateObject, parent));
}

std::shared_ptr<ObjectPool> DictionaryObjectPool::AddObjectPool(const std::string& lookupName,
                                                                engine::GameObject* templateObject,
                                                                int preallocateAmount) {
    return AddObjectPool(lookupName, std::make_shared<ObjectPool>(templateObject, preallocateAmount));
}

std::shared_ptr<ObjectPool> DictionaryObjectPool::AddObjectPool(const std::string& lookupName,
                                                                engine::GameObject* templateObject,
                                                                engine::Transform* parent, int preallocateAmount) {
    return AddObjectPool(lookupName, std::make_shared<ObjectPool>(templateObject, parent, preallocateAmount));
}

bool DictionaryObjectPool::RemoveObjectPool(const std::string& lookupName, bool destroyObject) {
    auto it = std::find(_lookupString.begin(), _lookupString.end(), lookupName);
    if (it == _lookupString.end()) return false;
    // The cast to `int` selects the index overload, which does the erasing.
    return RemoveObjectPool(static_cast<int>(it - _lookupString.begin()), destroyObject);
}

bool DictionaryObjectPool::RemoveObjectPool(int index, bool destroyObject) {
    if (index < 0) ThrowIndex();
    // Unlike a negative index, one past the end is an ordinary miss: with two pools, 2 returns
    // false and -1 throws.
    if (index >= Count()) return false;
    // This copy of the shared pointer keeps the pool alive while despawn handlers run.
    auto pool = _objectPools[static_cast<size_t>(index)];
    if (destroyObject) pool->DespawnAllActiveObjects(true, false);
    // Later entries move down by one in both vectors: after removing index 1 of three, the former
    // index 2 is 1, so indexes kept by callers go stale.
    _objectPools.erase(_objectPools.begin() + index);
    _lookupString.erase(_lookupString.begin() + index);
    return true;
}

// Passes false for `destroyObject`, so active and queued instances stay in the scene, and a pool
// still shared by a caller lives on.
void DictionaryObjectPool::RemoveAllObjectPools() {
    while (Count() > 0) RemoveObjectPool(0, false);
    _objectPools.clear();
    _lookupString.clear();
}

} // namespace AdvanceObjectpool
