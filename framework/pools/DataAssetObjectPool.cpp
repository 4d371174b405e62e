/*
 * Builds a DictionaryObjectPool from authored entries and answers lookups by name or index from
 * it. The short Init overloads fill in defaults for the full one, which must run, or a pool be
 * set, before either lookup operator is used. The Reflect methods expose the authored fields to a
 * visitor; the built pool is not among them, so it exists only at run time.
 */
#include "framework/pools/DataAssetObjectPool.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"

namespace AdvanceObjectpool {

void DataAssetObjectPool::Init() { Init(nullptr, true); }
void DataAssetObjectPool::Init(engine::Transform* mainParent) { Init(mainParent, true); }
void DataAssetObjectPool::Init(bool sortInSubParents) { Init(nullptr, sortInSubParents); }

void DataAssetObjectPool::Init(engine::Transform* mainParent, bool sortInSubParents) {
    // A pool that is already there, built earlier or given through SetObjectPool, is kept, and the
    // arguments of this call are ignored.
    if (_objectPool) return;
    _objectPool = std::make_shared<DictionaryObjectPool>();
    for (size_t i = 0; i < _serilizableObject.size(); ++i) {
        const auto& entry = _serilizableObject[i];
        auto* target = entry.SerilizableObject();
        // An entry without a target and a target without a template both end up as null here and
        // share the error branch.
        auto* templateObject = target ? target->Template() : nullptr;
        if (!templateObject) {
            engine::Debug::LogError("DataAssetObjectPool " + name() + ": entry " + std::to_string(i) + " (\"" +
                                        entry.Name() + "\") has no template.",
                                    this);
            engine::Debug::LogError("Object pool " + name() + " was not initialized correctly!", this);
            return;
        }
        // The same name serves as the pool's lookup key and as the name of its sub-parent object.
        std::string poolName = entry.Name().empty() ? templateObject->name() : entry.Name();
        // Starts from mainParent again for each entry, so one entry's sub-parent never becomes the
        // parent of the next.
        engine::Transform* parent = mainParent;
        if (sortInSubParents) {
            auto* sub = engine::GameObject::Create(poolName);
            sub->transform()->SetParent(mainParent, true);
            parent = sub->transform();
        }
        _objectPool->AddObjectPool(poolName, templateObject, parent, target->PreallocateAmount());
    }
}

// Both lookup operators pass through here, so a lookup without a pool throws instead of
// dereferencing null.
const DictionaryObjectPool& DataAssetObjectPool::Built() const {
    if (!_objectPool) throw engine::NullReferenceException("Object reference not set to an instance of an object.");
    return *_objectPool;
}

AdvanceObjectpool::ObjectPool* DataAssetObjectPool::operator[](const std::string& value) const { return Built()[value]; }
AdvanceObjectpool::ObjectPool* DataAssetObjectPool::operator[](int value) const { return Built()[value]; }

} // namespace AdvanceObjectpool

void AdvanceObjectpool::ObjectPoolTarget::Reflect(engine::FieldVisitor& v) {
    // The member has a trailing underscore because template is a C++ keyword; the visitor sees the
    // authored name.
    v("template", template_);
    v("preallocateAmount", preallocateAmount);
}

void AdvanceObjectpool::ObjectPoolLookupName::Reflect(engine::FieldVisitor& v) {
    v("_name", _name);
    v("_serilizableObject", _serilizableObject);
}

void AdvanceObjectpool::DataAssetObjectPool::Reflect(engine::FieldVisitor& v) {
    v("_serilizableObject", _serilizableObject);
}
