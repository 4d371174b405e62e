/*
 * Moves copies of one template between a list of active instances and a queue of inactive ones,
 * creating a copy only when the queue holds no living one. The `Spawn` overloads end in the one
 * taking position and rotation, and the despawn calls end in `DespawnInternal`. Hooks and event
 * handlers run in the middle of both and may destroy the instance, so a weak handle is checked
 * again after them.
 */
#include "framework/pools/ObjectPool.h"

#include "engine/base/Exceptions.h"
#include "engine/core/Instantiate.h"

#include <algorithm>

namespace AdvanceObjectpool {

using namespace Events;

ObjectPool::ObjectPool(engine::GameObject* templateObject) { Init(templateObject, nullptr, 0); }
ObjectPool::ObjectPool(engine::GameObject* templateObject, engine::Transform* parent) { Init(templateObject, parent, 0); }
ObjectPool::ObjectPool(engine::GameObject* templateObject, int preallocateAmount) {
    Init(templateObject, nullptr, preallocateAmount);
}
ObjectPool::ObjectPool(engine::GameObject* templateObject, engine::Transform* parent, int preallocateAmount) {
    Init(templateObject, parent, preallocateAmount);
}

void ObjectPool::Init(engine::GameObject* templateObject, engine::Transform* parent, int preallocateAmount) {
    if (!engine::IsAlive(templateObject))
        throw engine::NullReferenceException("The template parameter can not be null in the object pool.");
    // `Template_` and `Parent_` must be set before the loop below, because `Instantiate` reads
    // both. A zero or negative amount creates nothing.
    Template_ = templateObject;
    OriginalLocalScale_ = templateObject->transform()->localScale();
    Parent_ = parent;
    for (int i = 0; i < preallocateAmount; ++i)
        if (auto* copy = Instantiate(true)) DespawnedElements_.emplace_back(copy);
}

// Under the parent with the template's local pose (scale, position, rotation in that order).
void ObjectPool::PlaceUnderParent(engine::GameObject& copy) {
    auto* parent = Parent_.Get();
    if (!parent) return;
    auto* t = copy.transform();
    // The local pose is read before `SetParent` and written back after it, so reparenting cannot
    // alter it.
    auto position = t->localPosition();
    auto rotation = t->localRotation();
    auto scale = t->localScale();
    t->SetParent(parent, true);
    t->SetLocalScale(scale);
    t->SetLocalPosition(position);
    t->SetLocalRotation(rotation);
}

// Creates an inactive copy, without queueing it or listing it as active; the caller does that.
engine::GameObject* ObjectPool::Instantiate(bool subscribeSpawnHook) {
    auto* copy = engine::Instantiate(Template_.Get());
    if (subscribeSpawnHook) {
        PlaceUnderParent(*copy);
        // The subscription is to the pool's event, not to one instance: with three hooked copies,
        // a single spawn calls `OnSpawned` three times, so a hook must compare `target` with its
        // own object.
        if (auto* hook = copy->GetComponent<IPoolObjectSpawnedEvent>())
            OnObjectSpawn.Add({dynamic_cast<engine::Object*>(hook), hook, &IPoolObjectSpawnedEvent::OnSpawned});
        copy->SetActive(false);
    } else {
        copy->SetActive(false);
        PlaceUnderParent(*copy);
    }
    // A copy destroyed while being set up comes back as null, and callers then store nothing.
    return engine::IsAlive(copy) ? copy : nullptr;
}

engine::GameObject* ObjectPool::Spawn() {
    auto* parent = Parent_.Get();
    return Spawn(parent ? parent->position() : engine::Vector3::zero);
}

engine::GameObject* ObjectPool::Spawn(engine::Vector3 pos) {
    auto* parent = Parent_.Get();
    return Spawn(pos, parent ? parent->rotation() : engine::Quaternion::identity);
}

engine::GameObject* ObjectPool::Spawn(engine::Vector3 pos, engine::Quaternion rot) {
    engine::GameObject* instance = nullptr;
    // With a destroyed entry, A and B queued, the first is discarded, A is taken and B stays.
    while (!instance && !DespawnedElements_.empty()) {
        instance = DespawnedElements_.front().Get(); // a destroyed one is dropped for good
        DespawnedElements_.pop_front();
    }
    if (!instance) instance = Instantiate(true);
    if (!instance) return nullptr;
    engine::Ref<engine::GameObject> alive(instance);
    instance->transform()->SetPosition(pos);
    instance->transform()->SetRotation(rot);
    // Listed before activation, so code that runs on activation can already despawn the instance.
    ActiveObject_.push_back(alive);
    instance->SetActive(true);
    if (!alive) return nullptr;
    if (auto* self = instance->GetComponent<ISelfSpawner>()) self->OnSelfSpawn();
    if (!alive) return nullptr;
    OnObjectSpawn.Invoke(instance, this);
    return alive.Get();
}

// Until this runs, destroyed instances still count in `Count()`.
void ObjectPool::RemoveDestroyedActive() {
    std::erase_if(ActiveObject_, [](const engine::Ref<engine::GameObject>& r) { return !r.IsAlive(); });
}

bool ObjectPool::Despawn(engine::GameObject* pObject) { return DespawnInternal(pObject, false, true, false); }

bool ObjectPool::Despawn(engine::GameObject* pObject, bool destroyObject, bool returnToParent) {
    return DespawnInternal(pObject, destroyObject, true, returnToParent);
}

// `nullcheck` asks for a sweep of destroyed entries first; `DespawnAllActiveObjects` passes false
// because it has already swept.
bool ObjectPool::DespawnInternal(engine::GameObject* pObject, bool destroyObject, bool nullcheck, bool returnToParent) {
    if (nullcheck) RemoveDestroyedActive();
    // Compared by address among living entries: `pObject` itself is not touched until found.
    auto it = std::find_if(ActiveObject_.begin(), ActiveObject_.end(),
                           [&](const engine::Ref<engine::GameObject>& r) { return r.IsAlive() && r.Get() == pObject; });
    if (pObject == nullptr || it == ActiveObject_.end()) return false;
    // Copied because the erase invalidates `it`.
    engine::Ref<engine::GameObject> alive = *it;
    // Removed before any callback runs, so a handler that despawns the same object again gets
    // false instead of recursing.
    ActiveObject_.erase(it);

    OnObjectDeSpawn.Invoke(pObject, this);
    // Still true: the instance has left the active list, and being destroyed it is not queued.
    if (!alive) return true;
    // Each hook is checked before it runs: an earlier one may have destroyed it.
    std::vector<std::pair<engine::Ref<engine::Object>, ISelfDespawner*>> hooks;
    for (auto* hook : pObject->GetComponents<ISelfDespawner>()) hooks.emplace_back(dynamic_cast<engine::Object*>(hook), hook);
    for (auto& [guard, hook] : hooks) {
        if (!alive) return true;
        if (!guard.IsDestroyed()) hook->OnSelfDespawn();
    }
    if (!alive) return true;

    if (destroyObject) {
        // Listeners are unsubscribed before their instance goes. `Remove` needs a delegate built
        // from the same component, hook and member as the one subscribed.
        for (auto* listener : pObject->GetComponents<IPoolObjectDespawnedEvent>())
            OnObjectDeSpawn.Remove({dynamic_cast<engine::Object*>(listener), listener, &IPoolObjectDespawnedEvent::OnDespawned});
        engine::Object::Destroy(pObject);
    } else {
        if (returnToParent) {
            if (auto* parent = Parent_.Get()) pObject->transform()->SetParent(parent, true);
        }
        // Deactivated before it is queued, so a spawn triggered by the deactivation cannot pick
        // this instance. It joins the back, and the longest idle is reused first.
        pObject->SetActive(false);
        DespawnedElements_.push_back(alive);
    }
    return true;
}

bool ObjectPool::DespawnAllActiveObjects() { return DespawnAllActiveObjects(false, false); }

bool ObjectPool::DespawnAllActiveObjects(bool destroyObject, bool returnToParent) {
    RemoveDestroyedActive();
    // Works from the oldest spawn onwards. Instances that a handler spawns meanwhile join the end
    // and are despawned too. The break prevents an endless loop when the front entry cannot be
    // despawned, for instance because a handler destroyed it; the result is then false.
    while (!ActiveObject_.empty())
        if (!DespawnInternal(ActiveObject_.front().Get(), destroyObject, false, returnToParent)) break;
    return ActiveObject_.empty();
}

// These copies never subscribe their spawn hook, even once spawned, unlike those preallocated by
// the constructor. `ISelfSpawner` is still called on them.
void ObjectPool::Allocate(int amount) {
    for (int i = 0; i < amount; ++i)
        if (auto* copy = Instantiate(false)) DespawnedElements_.emplace_back(copy);
}

void ObjectPool::DeAllocate(int amount) {
    for (int i = 0; i < amount && !DespawnedElements_.empty(); ++i) {
        // Destroyed entries use up the amount too: with a destroyed one, A and B queued, an amount
        // of 2 destroys only A and leaves B.
        if (auto* instance = DespawnedElements_.front().Get()) engine::Object::Destroy(instance);
        DespawnedElements_.pop_front();
    }
}

// Spawning sets only position and rotation, so an instance whose scale was changed keeps it until
// this is called.
void ObjectPool::ResetObjectScale(engine::GameObject* pObject) {
    if (engine::IsAlive(pObject)) pObject->transform()->SetLocalScale(OriginalLocalScale_);
}

void ObjectPool::MoveAllDespawnedToParent() {
    auto* parent = Parent_.Get();
    if (!parent) return;
    for (auto& queued : DespawnedElements_)
        if (auto* instance = queued.Get()) instance->transform()->SetParent(parent, true);
}

namespace {
template <class List>
bool Holds(const List& list, const engine::GameObject* item) {
    // Matches by address without asking whether the instance is alive, so a destroyed one is still
    // found while its entry remains. `IsSet` keeps a null `item` from matching an empty handle.
    return std::any_of(list.begin(), list.end(),
                       [&](const engine::Ref<engine::GameObject>& r) { return r.UncheckedPtr() == item && r.IsSet(); });
}
} // namespace

bool ObjectPool::Contains(const engine::GameObject* item) const { return ContainsActive(item) || ContainsInactive(item); }
bool ObjectPool::ContainsActive(const engine::GameObject* item) const { return Holds(ActiveObject_, item); }
bool ObjectPool::ContainsInactive(const engine::GameObject* item) const { return Holds(DespawnedElements_, item); }

} // namespace AdvanceObjectpool
