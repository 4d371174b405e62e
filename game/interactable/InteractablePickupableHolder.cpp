/*
 * Keeps one item in a holder by its networked id and shows a copy of the item's visual in place of
 * the hidden item. On the state authority, HoldItem and ThrowItem write the id, move the real item
 * and call the change hook directly. The hook rebuilds the copy and, on the other peers, mirrors
 * the item's parent. The predictive methods change only local visuals and leave the id alone;
 * RefreshVisual then decides whether the held copy is shown.
 */
#include "game/interactable/InteractablePickupableHolder.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Rigidbody.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/utilities/NetworkExtensions.h"
#include "game/presentation/RoomCulling.h"

namespace Orvane::Interactable {

namespace {
// A quaternion of four zeros is no rotation, and multiplying by it would wipe out the visual's
// own. Thus (0, 0, 0, 0) becomes identity, while (0, 0, 0, 1) passes through unchanged.
engine::Quaternion HolderOrIdentity(engine::Quaternion q) {
    return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0 ? engine::Quaternion::identity : q;
}
std::string IdText(engine::net::NetworkId id) { return std::to_string(id.Raw); }
} // namespace

InteractablePickupableHolder::Pickupable* InteractablePickupableHolder::HeldPickupable() {
    if (!Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this)) return nullptr;
    const engine::net::NetworkId id = HoldingPickupable.Get();
    // The cache needs both a matching id and a live object, so a destroyed item is looked up
    // again.
    if (id == cachedHeldPickupableId && cachedHeldPickupable.IsAlive()) return cachedHeldPickupable.Get();
    if (!HasPickupable()) {
        cachedHeldPickupableId = {};
        cachedHeldPickupable = nullptr;
        return nullptr;
    }
    engine::net::NetworkObject* object = Runner() ? Runner()->FindObject(id) : nullptr;
    Pickupable* item = object ? object->GetComponent<Pickupable>() : nullptr;
    cachedHeldPickupable = item;
    // The id is cached only when the item was found. A failed lookup is therefore tried again on
    // the next call, which matters when the id arrives before its object.
    if (item) cachedHeldPickupableId = id;
    return item;
}

bool InteractablePickupableHolder::ShouldRender() const {
    // The predictive copy takes precedence, so the two copies are not shown together. A predicted
    // drop hides the held copy without destroying it, which lets a rollback bring it back.
    return !isPredictivelyDroppingItem && holdingPickupableVisual.IsAlive() && !predictiveHoldingPickupableVisual.IsAlive();
}

bool InteractablePickupableHolder::HoldItem(Pickupable* pickupable) {
    if (!pickupable || !pickupable->Object() || !engine::net::NetworkBehaviour::IsValid() || !HasStateAuthority()) {
        engine::Debug::LogWarning("InteractablePickupableHolder - HoldItem refused on " + gameObject()->name(), this);
        return false;
    }
    engine::Debug::Log("InteractablePickupableHolder - Holding pickupable " + pickupable->gameObject()->name() + " in " +
                           IdText(pickupable->Object()->Id()),
                       this);
    // The id must be written before the hook runs, since the hook finds the item through it.
    HoldingPickupable = pickupable->Object()->Id();
    OnHoldingPickupableChangedRender();
    engine::Transform* root = PickupableRoot.IsAlive() ? PickupableRoot.Get() : transform();
    // The parent is the holder itself, not the root, because MirrorHeldParent uses the holder on
    // the other peers; the root only supplies the pose.
    pickupable->transform()->SetParent(transform(), true);
    pickupable->transform()->SetPositionAndRotation(root->position(), root->rotation());
    // The body gets the same pose as the transform, so that physics does not keep the old one.
    if (engine::physics::Rigidbody* body = pickupable->RigidBody()) {
        body->SetPosition(root->position());
        body->SetRotation(root->rotation());
    }
    // The item is hidden last, after the hook has copied its visual.
    pickupable->SetHidden(true);
    return true;
}

engine::GameObject* InteractablePickupableHolder::CopyVisual(Pickupable* item, engine::Transform* parent) {
    engine::GameObject* source = item ? item->Visual.Get() : nullptr;
    if (!source) return nullptr;
    // The copy takes the item's own layers, and is culled with the holder.
    Orvane::Presentation::DynamicObjectOcclusion::RevertHiddenOf(item->gameObject());
    engine::GameObject* copy = engine::Instantiate(source, parent ? parent : transform(), false);
    // The copy drops the source's local position and rotation but keeps its scale, until
    // HolderTransformAdjustment replaces that.
    copy->transform()->SetLocalPosition(engine::Vector3::zero);
    copy->transform()->SetLocalRotation(engine::Quaternion::identity);
    // A copy inherits the source's active flag, so an inactive source would otherwise give an
    // invisible copy.
    copy->SetActive(true);
    Orvane::Presentation::DynamicObjectOcclusion::UpdateVisibilityOf(gameObject());
    return copy;
}

// Clearing the caller's reference at once makes ShouldRender see no visual, whenever the
// destruction itself takes effect. An empty reference is accepted.
void InteractablePickupableHolder::DestroyVisual(engine::Ref<engine::GameObject>& visual) {
    if (engine::GameObject* go = visual.Get()) engine::Object::Destroy(go);
    visual = nullptr;
}

void InteractablePickupableHolder::HolderTransformAdjustment(engine::GameObject* visual, Pickupable* item) {
    if (!visual || !item) return;
    engine::Transform* t = visual->transform();
    // Offset and rotation add to the current pose while the scale replaces it, so apply this once
    // per fresh copy: an offset of 0.1 applied twice would move it by 0.2.
    t->SetLocalPosition(t->localPosition() + item->holderOffset);
    t->SetLocalRotation(t->localRotation() * HolderOrIdentity(item->holderRotation));
    t->SetLocalScale(item->holderScale);
}

// Can run repeatedly for the same id, as when Spawned follows HoldItem: the old copy goes first,
// so copies do not pile up.
void InteractablePickupableHolder::OnHoldingPickupableChangedRender() {
    DestroyVisual(holdingPickupableVisual);
    MirrorHeldParent();
    if (HasPickupable()) {
        engine::Debug::Log("InteractablePickupableHolder - OnHoldingPickupableChangedRender: HoldingPickupable changed to Holding",
                           this);
        if (Pickupable* item = HeldPickupable()) {
            engine::Debug::Log("InteractablePickupableHolder - OnHoldingPickupableChangedRender: HoldingPickupable is " +
                                   item->gameObject()->name() + " in " + IdText(HoldingPickupable.Get()),
                               this);
            holdingPickupableVisual = CopyVisual(item, VisualRoot.IsAlive() ? VisualRoot.Get() : transform());
            // Stops physics from moving the item while it is held; ThrowItem turns this off before
            // it applies its force.
            if (engine::physics::Rigidbody* body = item->RigidBody()) body->SetIsKinematic(true);
            HolderTransformAdjustment(holdingPickupableVisual.Get(), item);
        } else {
            engine::Debug::LogWarning(
                "InteractablePickupableHolder - OnHoldingPickupableChangedRender: Could not find HoldingPickupable object " +
                    IdText(HoldingPickupable.Get()),
                this);
        }
    }
    // CopyVisual leaves the new copy active, so this hides it again while a predictive visual or a
    // predicted drop is in force.
    RefreshVisual();
}

void InteractablePickupableHolder::MirrorHeldParent() {
    // The owner parents the held item under the holder; the other peers do the same, so that a
    // station's hierarchy (which an authority request compares) is alike on every peer.
    // The item is remembered on the owner too: the owner may hand the holder on before it lets go.
    Pickupable* held = HasPickupable() ? HeldPickupable() : nullptr;
    if (!HasStateAuthority()) {
        Pickupable* previous = mirroredItem.Get();
        // The old item is released only if it is still under this holder; one that has since been
        // parented elsewhere is left there. Its world pose is kept.
        if (previous && previous != held && previous->transform()->parent() == transform())
            previous->transform()->SetParent(nullptr, true);
        if (held) held->transform()->SetParent(transform(), true);
    }
    mirroredItem = held;
}

InteractablePickupableHolder::Pickupable* InteractablePickupableHolder::ThrowItem() {
    if (!engine::net::NetworkBehaviour::IsValid() || !HasStateAuthority()) {
        engine::Debug::LogWarning("InteractablePickupableHolder - ThrowItem refused on " + gameObject()->name(), this);
        return nullptr;
    }
    engine::Debug::Log("InteractablePickupableHolder - Throwing item", this);
    Pickupable* item = HeldPickupable();
    if (item) {
        engine::Debug::Log("InteractablePickupableHolder - Throw pickupable " + item->gameObject()->name() + " in " +
                               IdText(HoldingPickupable.Get()),
                           this);
        engine::Vector3 direction = ThrowDirection.magnitude() > 1e-5f ? ThrowDirection.normalized() : engine::Vector3::zero;
        // The item's force is given relative to the throw direction, with z pointing along it. A
        // direction of (1, 0, 0) and a force of (0, 0, 5) give (5, 0, 0).
        const engine::Vector3 force = engine::Quaternion::LookRotation(direction, engine::Vector3::up) * item->ThrowForce;
        engine::Transform* release = ThrowRoot.IsAlive()        ? ThrowRoot.Get()
                                     : PickupableRoot.IsAlive() ? PickupableRoot.Get()
                                                                : transform();
        // Detached before it is placed, so the item no longer follows the holder.
        item->transform()->SetParent(nullptr, true);
        item->transform()->SetPositionAndRotation(release->position(), release->rotation());
        if (engine::physics::Rigidbody* body = item->RigidBody()) {
            body->SetPosition(release->position());
            body->SetRotation(release->rotation());
            // Must come before AddForce, because a kinematic body does not respond to forces.
            body->SetIsKinematic(false);
            body->AddForce(force, engine::physics::ForceMode::Impulse);
        }
        item->SetHidden(false);
    }
    // Cleared only now, since the lookup and the log above read it. It is cleared even when the
    // item was not found, in which case the caller gets null but the holder is empty.
    HoldingPickupable = engine::net::NetworkId{};
    OnHoldingPickupableChangedRender();
    return item;
}

// Replaces any earlier predictive copy; a null item, or one without a visual, just removes it. The
// copy hides the held one until ClearPredictiveItemVisual is called.
void InteractablePickupableHolder::PredictivelyHoldItem(Pickupable* pickupable) {
    DestroyVisual(predictiveHoldingPickupableVisual);
    predictiveHoldingPickupableVisual = CopyVisual(pickupable, PickupableRoot.IsAlive() ? PickupableRoot.Get() : transform());
    HolderTransformAdjustment(predictiveHoldingPickupableVisual.Get(), pickupable);
    RefreshVisual();
}

void InteractablePickupableHolder::ClearPredictiveItemVisual() {
    DestroyVisual(predictiveHoldingPickupableVisual);
    RefreshVisual();
}

void InteractablePickupableHolder::PredictivelyDropItem() {
    // Stays set until PredictiveRollbackHoldItem clears it; a change of the held id does not reset
    // it.
    isPredictivelyDroppingItem = true;
    RefreshVisual();
}

void InteractablePickupableHolder::PredictiveRollbackHoldItem() {
    isPredictivelyDroppingItem = false;
    RefreshVisual();
}

void InteractablePickupableHolder::RefreshVisual() {
    if (engine::GameObject* visual = holdingPickupableVisual.Get()) visual->SetActive(ShouldRender());
}

void InteractablePickupableHolder::Spawned() {
    if (Pickupable* initial = InitialItem.Get(); initial && HasStateAuthority()) HoldItem(initial);
    InitialItem = nullptr;
    // Called on every peer, so one that joins while an item is already held builds its visual
    // without waiting for a change.
    OnHoldingPickupableChangedRender();
}

void InteractablePickupableHolder::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    // Only the local copies are destroyed; the held item itself is not touched.
    DestroyVisual(holdingPickupableVisual);
    DestroyVisual(predictiveHoldingPickupableVisual);
}

void InteractablePickupableHolder::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("PickupableRoot", PickupableRoot);
    v("VisualRoot", VisualRoot);
    v("ThrowRoot", ThrowRoot);
    v("ThrowDirection", ThrowDirection);
    v("InitialItem", InitialItem);
}

} // namespace Orvane::Interactable
