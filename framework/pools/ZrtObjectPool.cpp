/*
 * Connects a scene component to the generic pool by supplying callbacks that copy a template and
 * forward pool events to each copy's own hooks. Awake builds the pool, so it must run before
 * GetObject or ReleaseObject, which use the pointer unchecked. PoolableObject's hooks switch its
 * game object on and off.
 */
#include "framework/pools/ZrtObjectPool.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Instantiate.h"
#include "engine/log/Log.h"
#include "engine/core/TypeName.h"

namespace Vellora::ZRT {

void PoolableObject::OnGetFromPool() { Component::gameObject()->SetActive(true); }
void PoolableObject::OnReleaseToPool() { Component::gameObject()->SetActive(false); }
void PoolableObject::OnDestroyPooledObject() { engine::Object::Destroy(Component::gameObject()); }

void ObjectPool::Awake() {
    KestrumGames::Pools::EngineObjectPool::Callbacks callbacks;
    // Pooled objects share the engine pool and may outlive this component.
    callbacks.create = [self = engine::Ref<ObjectPool>(this)]() -> IPoolableObject* {
        // When the component is gone, creation yields null, so the pool can still serve its free
        // objects but no new copies.
        auto* pool = self.Get();
        return pool ? pool->CreatePooledObject() : nullptr;
    };
    callbacks.actionOnGet = [](IPoolableObject* o) { o->OnGetFromPool(); };
    callbacks.actionOnRelease = [](IPoolableObject* o) { o->OnReleaseToPool(); };
    callbacks.actionOnDestroy = [](IPoolableObject* o) {
        engine::Debug::LogWarning("OnDestroyPooledObject");
        o->OnDestroyPooledObject();
    };
    // `_StartSize` only reserves list space: with 20, the first GetObject still creates a copy. A
    // `_MaxSize` below 1 throws here.
    _ObjectPool = std::make_shared<KestrumGames::Pools::EngineObjectPool>(std::move(callbacks), _ColectionCheck, _StartSize, _MaxSize);
}

IPoolableObject* ObjectPool::CreatePooledObject() {
    auto* templateObject = _ObjectTemplate.Get();
    auto* copy = engine::Instantiate(templateObject);
    auto* pooled = copy->GetComponent<IPoolableObject>();
    if (!pooled) {
        engine::Debug::Log(templateObject->name() + " must have the " +
                           std::string(engine::ShortTypeName<IPoolableObject>()) + " interface inplemented.");
        return nullptr;
    }
    copy->SetName(engine::detail::DynamicTypeName(dynamic_cast<engine::Object*>(pooled)));
    // Set before OnObjectCreated so that hook can already reach the pool. The pool's weak handles
    // keep this from forming an ownership cycle.
    pooled->SetObjectPool(_ObjectPool);
    pooled->OnObjectCreated();
    return pooled;
}

IPoolableObject* ObjectPool::GetObject() { return _ObjectPool->Get(); }

void ObjectPool::ReleaseObject(IPoolableObject* pooledObject) { _ObjectPool->Release(pooledObject); }

} // namespace Vellora::ZRT

void Vellora::ZRT::ObjectPool::Reflect(engine::FieldVisitor& v) {
    v("_ObjectTemplate", _ObjectTemplate);
    v("_StartSize", _StartSize);
    v("_MaxSize", _MaxSize);
    v("_ColectionCheck", _ColectionCheck);
}
