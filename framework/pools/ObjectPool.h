#pragma once
// Instances of one template kept for reuse: a list of active instances in spawn order
// and a queue of despawned (inactive) ones. Main thread only.
//
// Instances destroyed by other code stay counted until a spawn meets them at the front
// of the queue or a despawn clears them from the active list; the pool never calls
// into them (their spawn hooks are dropped from OnObjectSpawn).
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/core/Event.h"
#include "framework/pools/PoolEvents.h"

#include <deque>
#include <vector>

namespace AdvanceObjectpool {

class ObjectPool;
// A hook seen through its interface is bound with the component that carries it:
// {component, hook, &IPoolObjectDespawnedEvent::OnDespawned}.
using SpawnEvent = engine::OwnedDelegate<void(engine::GameObject* target, ObjectPool* sender)>;
using DespawnEvent = engine::OwnedDelegate<void(engine::GameObject* target, ObjectPool* sender)>;

class ObjectPool {
public:
    // A missing or destroyed template is a NullReferenceException.
    explicit ObjectPool(engine::GameObject* templateObject);
    ObjectPool(engine::GameObject* templateObject, engine::Transform* parent);
    ObjectPool(engine::GameObject* templateObject, int preallocateAmount);
    ObjectPool(engine::GameObject* templateObject, engine::Transform* parent, int preallocateAmount);
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // At the parent's world position (else the origin) and rotation (else identity).
    engine::GameObject* Spawn();
    engine::GameObject* Spawn(engine::Vector3 pos);
    // The oldest living queued instance (destroyed ones are dropped), or a new one; placed,
    // activated, then its first ISelfSpawner and OnObjectSpawn hear of it.
    engine::GameObject* Spawn(engine::Vector3 pos, engine::Quaternion rot);

    // False (and nothing happens) for an object not in the active list.
    bool Despawn(engine::GameObject* pObject);
    bool Despawn(engine::GameObject* pObject, bool destroyObject, bool returnToParent);
    bool DespawnAllActiveObjects();
    bool DespawnAllActiveObjects(bool destroyObject, bool returnToParent);

    // Creates `amount` queued instances (no spawn hook).
    void Allocate(int amount);
    // Destroys up to `amount` queued instances from the front.
    void DeAllocate(int amount);
    void ResetObjectScale(engine::GameObject* pObject);
    void MoveAllDespawnedToParent();

    bool Contains(const engine::GameObject* item) const;
    bool ContainsActive(const engine::GameObject* item) const;
    bool ContainsInactive(const engine::GameObject* item) const;
    int Count() const { return static_cast<int>(ActiveObject_.size()); }
    int CountInactive() const { return static_cast<int>(DespawnedElements_.size()); }
    int CountAll() const { return Count() + CountInactive(); }

    const std::vector<engine::Ref<engine::GameObject>>& ActiveObject() const { return ActiveObject_; }
    const std::deque<engine::Ref<engine::GameObject>>& DespawnedElements() const { return DespawnedElements_; }
    engine::GameObject* Template() const { return Template_.Get(); }
    engine::Transform* Parent() const { return Parent_.Get(); }
    engine::Vector3 OriginalLocalScale() const { return OriginalLocalScale_; }

    engine::Event<engine::GameObject*, ObjectPool*> OnObjectSpawn;
    engine::Event<engine::GameObject*, ObjectPool*> OnObjectDeSpawn;

private:
    void Init(engine::GameObject* templateObject, engine::Transform* parent, int preallocateAmount);
    engine::GameObject* Instantiate(bool subscribeSpawnHook);
    void PlaceUnderParent(engine::GameObject& copy);
    bool DespawnInternal(engine::GameObject* pObject, bool destroyObject, bool nullcheck, bool returnToParent);
    void RemoveDestroyedActive();

    std::vector<engine::Ref<engine::GameObject>> ActiveObject_;
    std::deque<engine::Ref<engine::GameObject>> DespawnedElements_;
    engine::Ref<engine::GameObject> Template_;
    engine::Ref<engine::Transform> Parent_;
    engine::Vector3 OriginalLocalScale_;
};

} // namespace AdvanceObjectpool
