#pragma once
// What the stations' item slots share: finding the item a slot holds by its networked id, and
// seating it.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Networked.h"
#include "engine/physics/Rigidbody.h"
#include "game/interactable/pickupable/Pickupable.h"

namespace Orvane::Stations {

// The item of type T whose object has `itemId`, cached in `cache`. While the id is unset, an
// item of type T placed under the slot gives it (a slot adopts what the scene put in it).
template <class T>
T* ResolveSlottedItem(engine::net::NetworkBehaviour& slot, engine::net::Networked<engine::net::NetworkId>& itemId,
                      engine::Ref<T>& cache) {
    if (!itemId.Get().IsValid())
        for (T* child : slot.gameObject()->template GetComponentsInChildren<T>(true))
            if (child->Object()) {
                itemId = child->Object()->Id();
                break;
            }
    const engine::net::NetworkId id = itemId.Get();
    if (!id.IsValid()) return nullptr;
    if (cache.IsAlive() && cache->Object() && cache->Object()->Id() == id) return cache.Get();
    engine::net::NetworkRunner* runner = slot.Runner();
    engine::net::NetworkObject* object = runner ? runner->FindObject(id) : nullptr;
    cache = object ? object->template GetComponent<T>() : nullptr;
    return cache.Get();
}

// Holds `item` still under `slot`, at `seat`'s pose when there is one.
inline void SeatSlottedItem(Pickupable::Pickupable& item, engine::Transform& slot, engine::Transform* seat) {
    if (auto* body = item.RigidBody()) body->SetIsKinematic(true);
    item.transform()->SetParent(&slot, true);
    if (seat) item.transform()->SetPositionAndRotation(seat->position(), seat->rotation());
}

} // namespace Orvane::Stations
