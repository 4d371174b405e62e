#pragma once
// Pools authored as data: each entry names a target asset (template and preallocation);
// Init builds a DictionaryObjectPool from them once.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "framework/pools/DictionaryObjectPool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AdvanceObjectpool {

class ObjectPoolTarget : public engine::Asset {
    ENGINE_ASSET(ObjectPoolTarget)

public:
    engine::GameObject* Template() const { return template_.Get(); }
    std::int32_t PreallocateAmount() const { return preallocateAmount; }

    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<engine::GameObject> template_; // authored as "template"
    std::int32_t preallocateAmount = 0;
};

struct ObjectPoolLookupName {
    const std::string& Name() const { return _name; }
    ObjectPoolTarget* SerilizableObject() const { return _serilizableObject.Get(); }

    void Reflect(engine::FieldVisitor& v);

    std::string _name;
    engine::Ref<ObjectPoolTarget> _serilizableObject;
};

class DataAssetObjectPool : public engine::Asset {
    ENGINE_ASSET(DataAssetObjectPool)

public:
    void Init();
    void Init(engine::Transform* mainParent);
    void Init(bool sortInSubParents);
    // Once: one pool per entry, named by the entry (else by its template), under
    // `mainParent` or, with `sortInSubParents`, under a new child object named after the
    // pool. Stops, with two error lines, at the first entry without a template.
    void Init(engine::Transform* mainParent, bool sortInSubParents);

    // Need a completed Init (NullReferenceException before).
    AdvanceObjectpool::ObjectPool* operator[](const std::string& value) const;
    AdvanceObjectpool::ObjectPool* operator[](int value) const;

    const std::shared_ptr<DictionaryObjectPool>& ObjectPool() const { return _objectPool; }
    void SetObjectPool(std::shared_ptr<DictionaryObjectPool> value) { _objectPool = std::move(value); }

    void Reflect(engine::FieldVisitor& v) override;

    std::vector<ObjectPoolLookupName> _serilizableObject;

private:
    const DictionaryObjectPool& Built() const;
    std::shared_ptr<DictionaryObjectPool> _objectPool;
};

// Registers the pool asset and component types by name, for content files.
void RegisterPoolTypes();

} // namespace AdvanceObjectpool
