/*
 * Puts worn items on an avatar and takes them off. Wear asks for authority, and once it is granted
 * OnWearAuthorized marks the holder, freezes the item's physics, has the avatar's controller fill
 * the slot through WearItem and adds the side effects; Drop undoes this and calls ThrowItem to
 * empty the slot. The controller keeps the networked slots plus two local maps, of items and of
 * visual copies, and OnWearingChanged brings the maps in line with the slots. The item hides its
 * own visual while held, and a copy at the attach point stands in for it.
 */
#include "game/interactable/pickupable/Wearable.h"

#include "engine/core/FieldCodecs.h"
#include "engine/math/Ray.h"
#include "framework/audio/AudioEvent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/mission/TaskSideEffects.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerPenaltyController.h"
#include "game/utilities/AuthorityHandler.h"
#include "game/utilities/NetworkExtensions.h"
#include "game/presentation/RoomCulling.h"

#include <exception>

namespace Orvane::Wearable {

namespace {

PlayerWearableController* WearablesOf(engine::GameObject* avatar) {
    return avatar ? avatar->GetComponent<PlayerWearableController>() : nullptr;
}

BasePenaltyController* PenaltiesOf(engine::GameObject* avatar) {
    auto* player = avatar ? avatar->GetComponent<::Player::PlayerController>() : nullptr;
    return player ? player->PenaltyController.Get() : nullptr;
}

} // namespace

// ---- PlayerWearableController

void PlayerWearableController::WearableAttachPointTransform::Reflect(engine::FieldVisitor& v) {
    v("Type", Type);
    v("Transform", Transform);
}

// Reads the networked slot, while GetWearable reads the local map; the two differ on a peer that
// has the id but has not yet found the item for it.
bool PlayerWearableController::HasWearable(Mission::WearableSlotType slotType) const {
    engine::net::NetworkId id;
    return WearableSlots.TryGet(static_cast<std::uint16_t>(slotType), id) && id.IsValid();
}

Wearable* PlayerWearableController::GetWearable(Mission::WearableSlotType slotType) const {
    auto it = wornWearables.find(static_cast<std::uint16_t>(slotType));
    return it == wornWearables.end() ? nullptr : it->second.Get();
}

engine::GameObject* PlayerWearableController::WornVisual(Mission::WearableSlotType slotType) const {
    auto it = wornWearableVisuals.find(static_cast<std::uint16_t>(slotType));
    return it == wornWearableVisuals.end() ? nullptr : it->second.Get();
}

engine::Transform* PlayerWearableController::GetAttachPointTransform(Mission::WearableAttachType attachType) const {
    for (const auto& point : AttachPointTransforms)
        if (point.Type == attachType) return point.Transform.Get();
    return nullptr;
}

void PlayerWearableController::WearItem(Wearable* wearable) {
    if (!wearable || !wearable->Config.IsAlive()) return;
    const auto slot = static_cast<std::uint16_t>(wearable->Config->Slot);
    engine::Transform* attach = GetAttachPointTransform(wearable->Config->Attach);
    // The old item must go first: its Drop comes back through ThrowItem, which empties this same
    // slot, map entry and visual, and would wipe out the new item if it ran later. It also takes
    // the old item's effects off before OnWearAuthorized adds the new ones.
    if (Wearable* previous = wornWearables[slot].Get(); previous && previous != wearable) previous->Drop();
    wornWearables[slot] = wearable;
    wearable->transform()->SetParent(transform());
    engine::Transform* at = attach ? attach : transform();
    wearable->transform()->SetPositionAndRotation(at->position(), at->rotation());
    wearable->SetLookingHighlight(false);
    wearable->SetInterestHighlight(false);
    OnWearableChanged.Invoke(wearable);
    // The local map already holds the item here, so when OnWearingChanged runs on this peer it
    // sees no difference and neither raises the event again nor rebuilds the visual.
    WearableSlots.Set(slot, wearable->Object()->Id());
    ShowWearableVisual(wearable, slot);
    if (wearable->Config->Slot == Mission::WearableSlotType::Toolbelt) HandleWearToolbelt();
}

Interactable::PlayerInteractController* PlayerWearableController::Hands() const {
    return gameObject()->GetComponent<Interactable::PlayerInteractController>();
}

void PlayerWearableController::HandleWearToolbelt() {
    Interactable::PlayerInteractController* hands = Hands();
    Orvane::Pickupable::Pickupable* back = hands ? hands->HeldPickupable() : nullptr;
    if (!back || !back->AllowHoldInToolbelt) return;
    // Thrown off the back at once, then picked up again: the slot rule now picks the toolbelt.
    engine::Ref<Orvane::Pickupable::Pickupable> item(back);
    // Both are held as Refs so that the callback can tell if the item or the hands have gone by
    // the time it runs.
    engine::Ref<Interactable::PlayerInteractController> holder(hands);
    back->Drop(
        [item, holder] {
            if (item.Get() && holder.Get()) item->Pickup(holder.Get(), false);
        },
        true, true, 1.0f);
}

// Empties the slot only; HoldingPlayer and the side effects stay as they are, so an item is taken
// off through Wearable::Drop, which calls this after freeing the body. A slot with no live item is
// still cleared, but without an event.
void PlayerWearableController::ThrowItem(Mission::WearableSlotType slotType) {
    const auto slot = static_cast<std::uint16_t>(slotType);
    if (Wearable* worn = wornWearables[slot].Get()) {
        // Thrown from the hand along the wearer's look.
        if (engine::physics::Rigidbody* body = worn->Rigidbody.Get()) {
            Interactable::PlayerInteractController* hands = Hands();
            engine::Ray look = hands ? hands->GetUseItemLookRay() : engine::Ray(transform()->position(), transform()->forward());
            body->transform()->SetPosition(look.origin);
            // ThrowForce is relative to the look: the default (0, 0, 1) from a wearer looking
            // along +x gives an impulse of (1, 0, 0).
            body->AddForce(engine::Quaternion::LookRotation(look.direction, engine::Vector3::up) * worn->ThrowForce,
                           engine::physics::ForceMode::Impulse);
        }
        OnWearableChanged.Invoke(nullptr);
    }
    wornWearables[slot] = nullptr;
    WearableSlots.Remove(slot);
    ShowWearableVisual(nullptr, slot);
    // Without the belt its slot is gone: the item in it falls.
    if (slotType == Mission::WearableSlotType::Toolbelt)
        if (Interactable::PlayerInteractController* hands = Hands())
            if (Orvane::Pickupable::Pickupable* belt = hands->HeldPickupableToolbelt()) belt->Drop(nullptr, false, true, 1.0f);
}

// Reads the slots once at spawn, so items already worn on this avatar show without waiting for a
// change.
void PlayerWearableController::Spawned() { OnWearingChanged(); }

void PlayerWearableController::OnWearingChanged() {
    engine::net::NetworkRunner* runner = Runner();
    for (std::uint16_t slot = 0; slot < static_cast<std::uint16_t>(Mission::WearableSlotType::Count); ++slot) {
        engine::net::NetworkId id;
        if (WearableSlots.TryGet(slot, id) && id.IsValid()) {
            engine::net::NetworkObject* object = runner ? runner->FindObject(id) : nullptr;
            Wearable* found = object ? object->GetComponent<Wearable>() : nullptr;
            // An id whose object this peer cannot find leaves the slot's local state alone; it is
            // looked up again the next time this method runs.
            if (!found) continue;
            Wearable* previous = wornWearables[slot].Get();
            wornWearables[slot] = found;
            if (previous != found) {
                ShowWearableVisual(found, slot);
                OnWearableChanged.Invoke(found);
            }
        } else {
            // The visual copy is a separate object and can outlast the item, so either one counts
            // as something worn. A slot that was already empty raises no event.
            const bool hadOne = wornWearables[slot].Get() != nullptr || WornVisual(static_cast<Mission::WearableSlotType>(slot));
            wornWearables[slot] = nullptr;
            ShowWearableVisual(nullptr, slot);
            if (hadOne) OnWearableChanged.Invoke(nullptr);
        }
    }
}

// Replaces the slot's copy, so a slot shows at most one; a null wearable, or one without a live
// Visual or Config, just removes it.
void PlayerWearableController::ShowWearableVisual(Wearable* wearable, std::uint16_t slot) {
    if (engine::GameObject* old = wornWearableVisuals[slot].Get()) engine::GameObject::Destroy(old);
    wornWearableVisuals[slot] = nullptr;
    if (!wearable || !wearable->Visual.IsAlive() || !wearable->Config.IsAlive()) return;
    engine::Transform* parent = GetAttachPointTransform(wearable->Config->Attach);
    if (!parent) parent = transform();
    // The copy takes the wearable's own layers, and is culled with the ape.
    Orvane::Presentation::DynamicObjectOcclusion::RevertHiddenOf(wearable->gameObject());
    engine::GameObject* copy = engine::Instantiate(wearable->Visual.Get(), parent, false);
    // The template may be inactive, since ShowVisual switches it off while the item is held, and
    // the copy would then start out hidden as well.
    copy->SetActive(true);
    // Offset and rotation are applied on top of the template's own local pose, while the scale
    // replaces it: a template at (0, 0.1, 0) with offset (0, 0.2, 0) ends at (0, 0.3, 0) under the
    // attach point.
    copy->transform()->SetLocalPosition(copy->transform()->localPosition() + wearable->AttachOffset);
    copy->transform()->SetLocalRotation(copy->transform()->localRotation() * wearable->AttachRotation);
    copy->transform()->SetLocalScale(wearable->AttachScale);
    Orvane::Presentation::DynamicObjectOcclusion::UpdateVisibilityOf(gameObject());
    wornWearableVisuals[slot] = copy;
}

void PlayerWearableController::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("AttachPointTransforms", AttachPointTransforms);
}

// ---- Wearable

::AuthorityHandler* Wearable::Handler() {
    if (!authorityHandler.IsSet()) authorityHandler = GetComponent<::AuthorityHandler>();
    return authorityHandler.Get();
}

Interactable::PlayerInteractController* Wearable::Wearer() const {
    return holdingPlayer ? holdingPlayer->GetComponent<Interactable::PlayerInteractController>() : nullptr;
}

// An item whose holder the runner no longer counts as a valid player is not worn, although
// HoldingPlayer is still set, so another player can put it on without a Drop first.
bool Wearable::IsWornByActivePlayer() const {
    engine::net::NetworkRunner* runner = Runner();
    return IsHeld() && runner && runner->IsPlayerValid(HoldingPlayer.Get());
}

bool Wearable::CanPickup(Interactable::PlayerInteractController* player) {
    if (IsWornByActivePlayer()) return false;
    return checkCanPickup(player);
}

void Wearable::Wear(Interactable::PlayerInteractController* interactor) {
    ::AuthorityHandler* handler = Handler();
    if (!interactor || !handler || IsWornByActivePlayer()) return;
    engine::Ref<Wearable> self(this);
    engine::Ref<Interactable::PlayerInteractController> hands(interactor);
    // The grant may come later, so the callback holds Refs and OnWearAuthorized repeats the worn
    // check, as another player may have put the item on meanwhile.
    handler->RequestAuthority(
        [self, hands] {
            if (Wearable* me = self.Get(); me && hands) me->OnWearAuthorized(hands.Get());
        },
        {});
}

void Wearable::OnWearAuthorized(Interactable::PlayerInteractController* interactor) {
    if (IsWornByActivePlayer()) return;
    holdingPlayer = interactor->gameObject();
    HoldingPlayer = Runner()->LocalPlayer();
    if (engine::physics::Collider* collider = Collider.Get()) collider->SetEnabled(false);
    // Kinematic, so that gravity and contacts do not pull the item away from the attach point
    // where WearItem puts it.
    if (engine::physics::Rigidbody* body = Rigidbody.Get()) body->SetIsKinematic(true);
    if (PlayerWearableController* slots = WearablesOf(holdingPlayer.Get())) slots->WearItem(this);
    // Nonzero UIDs are stored for Drop to remove. With an empty list and ten player effects that
    // each get such a UID, eight are added and the loop stops; effects of other types are skipped
    // and take no place.
    if (BasePenaltyController* penalties = PenaltiesOf(holdingPlayer.Get()); penalties && Config.IsAlive())
        for (const auto& effect : Config->WearingSideEffects) {
            if (ActiveSideEffectIds.Count() >= MaxSideEffects) break; // the rest would have no id to end them by
            if (auto* playerEffect = dynamic_cast<PlayerTaskSideEffectSo*>(effect.Get())) {
                const auto added = penalties->AddTaskPenalty(playerEffect);
                if (added.UID != 0) ActiveSideEffectIds.Add(added.UID);
            }
        }
    onPickup(interactor);
}

void Wearable::Drop() {
    HoldingPlayer = engine::net::PlayerRef::None();
    transform()->SetParent(nullptr);
    if (engine::physics::Collider* collider = Collider.Get()) collider->SetEnabled(true);
    // Must come before ThrowItem below, because an impulse does not move a kinematic body.
    if (engine::physics::Rigidbody* body = Rigidbody.Get()) body->SetIsKinematic(false);
    ShowVisual(true);
    // holdingPlayer is set only where the item was put on, so elsewhere, or once the avatar is
    // gone, slot and effects are left alone. It is cleared before ThrowItem, so a listener of
    // OnWearableChanged that calls Drop again does not enter this block a second time.
    if (engine::GameObject* wearer = holdingPlayer.Get()) {
        holdingPlayer = nullptr;
        if (PlayerWearableController* slots = WearablesOf(wearer); slots && Config.IsAlive()) slots->ThrowItem(Config->Slot);
        if (BasePenaltyController* penalties = PenaltiesOf(wearer))
            for (std::uint32_t uid : ActiveSideEffectIds) penalties->RemoveTaskPenalty(uid);
        ActiveSideEffectIds.Clear();
    }
    // By now the item is off and its effects are removed, so a standard exception from a
    // subclass's onDrop is logged without leaving the item half worn.
    try {
        onDrop();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Error while ending interact: ") + e.what(), this);
    }
}

void Wearable::OnHoldingPlayerChanged() { ShowVisual(!IsHeld()); }

void Wearable::ShowVisual(bool shown) {
    if (engine::GameObject* visual = Visual.Get()) visual->SetActive(shown);
}

engine::Vector3 Wearable::GetUIAttachPosition() const { return transform()->position(); }

bool Wearable::IsValid() const { return Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this); }

// Both highlight setters end here and share one tick, so turning either off clears both. The added
// 1 means that a highlight set at tick 0 stores 1, which keeps it apart from 0 for off.
void Wearable::Highlight(bool on) {
    engine::net::NetworkRunner* runner = Runner();
    lastHightlightTick = on ? (runner && runner->IsRunning() ? runner->Tick() + 1 : 1) : 0;
}

void Wearable::FixedUpdate() {
    engine::net::NetworkRunner* runner = Runner();
    // Repeats what the change hook does, so the visual follows HoldingPlayer even if something
    // else has switched it.
    if (runner && IsValid()) ShowVisual(!IsHeld());
    // A highlight lasts only while it is renewed: set at tick 100 it stores 101, still stands at
    // 102 (difference 1) and is cleared at 103 (difference 2). Without a running runner it goes at
    // the next step.
    if (lastHightlightTick != 0 && (!runner || !runner->IsRunning() || runner->Tick() - lastHightlightTick > 1)) {
        SetInterestHighlight(false);
        lastHightlightTick = 0;
    }
}

void Wearable::OnFabricate(Interactable::FabricatorComponent* fabricator) {
    // The fabricator's peer spawned this item, so it holds its state authority.
    if (fabricator && fabricator->Object() && HasStateAuthority()) FabricatorId = fabricator->Object()->Id();
}

void Wearable::OnFabricatableDespawned() {
    // FabricatorId is networked, so a peer other than the one that ran OnFabricate can also name
    // the fabricator here.
    if (Object()) Interactable::FabricatorComponent::ReleaseSpawnedId(Runner(), FabricatorId.Get(), Object()->Id());
}

void Wearable::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    OnFabricatableDespawned();
    isDespawning = true;
}

void Wearable::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("Config", Config);
    v("Visual", Visual);
    v("Collider", Collider);
    v("Rigidbody", Rigidbody);
    v("ThrowForce", ThrowForce);
    v("AttachOffset", AttachOffset);
    v("AttachRotation", AttachRotation);
    v("AttachScale", AttachScale);
    v("equipSound", equipSound);
}

} // namespace Orvane::Wearable
