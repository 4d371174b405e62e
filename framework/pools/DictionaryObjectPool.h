#pragma once
// Pools by name, in the order they were added. Names need not be unique: lookups take
// the first. Removing a pool leaves its instances alone (unless asked to destroy the
// active ones).
#include "framework/pools/ObjectPool.h"

#include <memory>
#include <string>
#include <vector>

namespace AdvanceObjectpool {

class DictionaryObjectPool {
public:
    // The first pool with this name, or null.
    ObjectPool* operator[](const std::string& value) const;
    // ArgumentOutOfRangeException outside 0..count-1.
    ObjectPool* operator[](int value) const;

    std::shared_ptr<ObjectPool> AddObjectPool(const std::string& lookupName, std::shared_ptr<ObjectPool> _pool);
    std::shared_ptr<ObjectPool> AddObjectPool(const std::string& lookupName, engine::GameObject* templateObject);
    std::shared_ptr<ObjectPool> AddObjectPool(const std::string& lookupName, engine::GameObject* templateObject,
                                              engine::Transform* parent);
    std::shared_ptr<ObjectPool> AddObjectPool(const std::string& lookupName, engine::GameObject* templateObject,
                                              int preallocateAmount);
    std::shared_ptr<ObjectPool> AddObjectPool(const std::string& lookupName, engine::GameObject* templateObject,
                                              engine::Transform* parent, int preallocateAmount);

    bool RemoveObjectPool(const std::string& lookupName, bool destroyObject = false);
    // With `destroyObject` the pool's active instances are destroyed (its queued ones stay).
    // A negative index is an ArgumentOutOfRangeException.
    bool RemoveObjectPool(int index, bool destroyObject = false);
    void RemoveAllObjectPools();

    int Count() const { return static_cast<int>(_objectPools.size()); }

private:
    std::vector<std::shared_ptr<ObjectPool>> _objectPools;
    std::vector<std::string> _lookupString;
};

} // namespace AdvanceObjectpool
