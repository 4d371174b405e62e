#pragma once
// Hooks that components of a pooled template implement.
#include "engine/core/GameObject.h"

namespace AdvanceObjectpool {
class ObjectPool;
}

namespace AdvanceObjectpool::Events {

// Hears every spawn of the pool that created its instance (the pool subscribes it).
class IPoolObjectSpawnedEvent {
public:
    virtual ~IPoolObjectSpawnedEvent() = default;
    virtual void OnSpawned(engine::GameObject* target, ObjectPool* sender) = 0;
};

// Hears despawns when a caller subscribes it to OnObjectDeSpawn (through this
// interface's member); the pool only unsubscribes it when it destroys the instance.
class IPoolObjectDespawnedEvent {
public:
    virtual ~IPoolObjectDespawnedEvent() = default;
    virtual void OnDespawned(engine::GameObject* target, ObjectPool* sender) = 0;
};

// Called on the first such component of an instance as it is spawned.
class ISelfSpawner {
public:
    virtual ~ISelfSpawner() = default;
    virtual void OnSelfSpawn() = 0;
};

// Called on every such component of an instance as it is despawned.
class ISelfDespawner {
public:
    virtual ~ISelfDespawner() = default;
    virtual void OnSelfDespawn() = 0;
};

} // namespace AdvanceObjectpool::Events
