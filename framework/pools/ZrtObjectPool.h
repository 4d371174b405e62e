#pragma once
// A scene component pooling copies of a template that carries an IPoolableObject
// component, on the engine's generic pool.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "framework/pools/EngineObjectPool.h"

#include <cstdint>
#include <memory>

namespace Vellora::ZRT {

class IPoolableObject {
public:
    virtual ~IPoolableObject() = default;
    virtual engine::Transform* transform() const = 0;
    virtual engine::GameObject* gameObject() const = 0;
    // The engine pool that owns the object.
    virtual std::shared_ptr<KestrumGames::Pools::EngineObjectPool> ObjectPool() const = 0;
    virtual void SetObjectPool(std::shared_ptr<KestrumGames::Pools::EngineObjectPool> pool) = 0;
    virtual void OnObjectCreated() = 0;
    virtual void OnGetFromPool() = 0;
    virtual void OnReleaseToPool() = 0;
    virtual void OnDestroyPooledObject() = 0;
};

// The ready-made poolable component: active while out of the pool, inactive in it,
// destroyed when the pool lets it go.
class PoolableObject : public engine::Behaviour, public IPoolableObject {
    ENGINE_COMPONENT(PoolableObject)

public:
    engine::Transform* transform() const override { return Component::transform(); }
    engine::GameObject* gameObject() const override { return Component::gameObject(); }
    std::shared_ptr<KestrumGames::Pools::EngineObjectPool> ObjectPool() const override { return _ObjectPool; }
    void SetObjectPool(std::shared_ptr<KestrumGames::Pools::EngineObjectPool> pool) override { _ObjectPool = std::move(pool); }
    void OnObjectCreated() override {}
    void OnGetFromPool() override;
    void OnReleaseToPool() override;
    void OnDestroyPooledObject() override;

private:
    std::shared_ptr<KestrumGames::Pools::EngineObjectPool> _ObjectPool;
};

class ObjectPool : public engine::Behaviour {
    ENGINE_COMPONENT(ObjectPool)

public:
    // A free object (the most recently released first) or a new copy; none when the
    // template has no IPoolableObject component (logged).
    IPoolableObject* GetObject();
    void ReleaseObject(IPoolableObject* pooledObject);

    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<engine::GameObject> _ObjectTemplate;
    std::int32_t _StartSize = 20;
    std::int32_t _MaxSize = 100;
    bool _ColectionCheck = true;
    std::shared_ptr<KestrumGames::Pools::EngineObjectPool> _ObjectPool;

protected:
    void Awake() override;

private:
    IPoolableObject* CreatePooledObject();
};

} // namespace Vellora::ZRT
