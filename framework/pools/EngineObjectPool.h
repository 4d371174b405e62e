#pragma once
// The engine's generic object pool, for poolable components: a free list reused most
// recently released first, with create / get / release / destroy callbacks, a cap on
// the free objects kept, and an optional double-release check.
//
// It holds weak handles only: a free object that was destroyed elsewhere is skipped,
// and a creation that yields nothing gives nothing (the get callback is not called).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <vector>

namespace Vellora::ZRT {
class IPoolableObject;
}

namespace KestrumGames::Pools {

class EngineObjectPool {
public:
    struct Callbacks {
        std::function<Vellora::ZRT::IPoolableObject*()> create;
        std::function<void(Vellora::ZRT::IPoolableObject*)> actionOnGet;
        std::function<void(Vellora::ZRT::IPoolableObject*)> actionOnRelease;
        std::function<void(Vellora::ZRT::IPoolableObject*)> actionOnDestroy;
    };

    // `maxSize` below 1 is an ArgumentException.
    EngineObjectPool(Callbacks callbacks, bool collectionCheck, int defaultCapacity, int maxSize);

    Vellora::ZRT::IPoolableObject* Get();
    // Keeps the object while fewer than maxSize are free, else hands it to the destroy
    // callback. With the collection check, releasing a free object again is an
    // InvalidOperationException. A destroyed object is forgotten.
    void Release(Vellora::ZRT::IPoolableObject* element);
    // Destroys every free object.
    void Clear();

    int CountAll() const { return countAll_; }
    int CountInactive() const { return static_cast<int>(free_.size()); }
    int CountActive() const { return countAll_ - CountInactive(); }

private:
    struct Entry {
        engine::Ref<engine::Object> alive;
        Vellora::ZRT::IPoolableObject* object;
    };
    Callbacks callbacks_;
    bool collectionCheck_;
    int maxSize_;
    int countAll_ = 0;
    std::vector<Entry> free_;
};

} // namespace KestrumGames::Pools
