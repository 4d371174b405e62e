#pragma once
// A networked slot on a station that holds one item (an ingredient on a cooking station, a
// package at a pick-up hatch). The held item itself is hidden and parked at PickupableRoot;
// every peer shows a copy of its visual under VisualRoot instead. The using station may show a
// predicted hold or drop locally while its authority request is pending, and may eject the
// item with a throw. HoldItem and ThrowItem write the slot and so run on the holder's state
// authority; elsewhere they change nothing and say so.
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkId.h"
#include "engine/net/Networked.h"

namespace engine {
class GameObject;
}

namespace Orvane::Pickupable {
class Pickupable;
}

namespace Orvane::Interactable {

class InteractablePickupableHolder : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(InteractablePickupableHolder)
public:
    using Pickupable = Orvane::Pickupable::Pickupable;

    engine::net::Networked<engine::net::NetworkId> HoldingPickupable{
        this, "HoldingPickupable", {}, &InteractablePickupableHolder::OnHoldingPickupableChangedRender};

    engine::Ref<engine::Transform> PickupableRoot;
    engine::Ref<engine::Transform> VisualRoot;
    engine::Ref<engine::Transform> ThrowRoot;
    engine::Vector3 ThrowDirection{0, 0, 1};
    engine::Ref<Pickupable> InitialItem;

    bool HasPickupable() const { return HoldingPickupable.Get().IsValid(); }
    Pickupable* HeldPickupable();
    bool ShouldRender() const;

    // State authority: takes `pickupable` into the slot. False (and nothing changes) elsewhere.
    bool HoldItem(Pickupable* pickupable);
    // State authority: ejects the held item along ThrowDirection and empties the slot; the
    // item, or null when the slot named nothing that exists.
    Pickupable* ThrowItem();
    void OnHoldingPickupableChangedRender();

    // ---- local prediction (the using station's peer)
    void PredictivelyHoldItem(Pickupable* pickupable);
    void ClearPredictiveItemVisual();
    void PredictiveRollbackDropItem() { ClearPredictiveItemVisual(); }
    void PredictivelyDropItem();
    void PredictiveRollbackHoldItem();
    void RefreshVisual();

    engine::GameObject* HoldingPickupableVisual() const { return holdingPickupableVisual.Get(); }
    engine::GameObject* PredictiveHoldingPickupableVisual() const { return predictiveHoldingPickupableVisual.Get(); }

    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void HolderTransformAdjustment(engine::GameObject* visual, Pickupable* item);
    engine::GameObject* CopyVisual(Pickupable* item, engine::Transform* parent);
    void DestroyVisual(engine::Ref<engine::GameObject>& visual);

    engine::net::NetworkId cachedHeldPickupableId{};
    engine::Ref<Pickupable> cachedHeldPickupable;
    engine::Ref<engine::GameObject> holdingPickupableVisual;
    engine::Ref<engine::GameObject> predictiveHoldingPickupableVisual;
    bool isPredictivelyDroppingItem = false;
};

} // namespace Orvane::Interactable
