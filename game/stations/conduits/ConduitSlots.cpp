/*
 * Takes a conduit plug into and out of a socket in two passes. On the acting peer a prediction
 * first changes what is seen: the plug in hand, the cable's ends and a copy of the plug in the
 * socket. Then onInteractStart makes the change real through ItemId and SetPlugged, or the
 * rollback undoes what `predicted` recorded. Subclasses extend SetPlugged to report a finished
 * step of their task. The change handlers turn the replicated flags into scene events, and each
 * Start runs them once for the starting state.
 */
#include "game/stations/conduits/ConduitSlots.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/TaskItems.h"
#include "game/mission/ItemDefinitions.h"
#include "game/stations/SlottedItem.h"
#include "game/stations/conduits/ConduitTasks.h"
#include "game/stations/conduits/ConduitWire.h"
#include "game/utilities/NetworkExtensions.h"

namespace Orvane::Stations {

using Plug = Orvane::Interactable::BaseConduitPlugPickupable;

namespace {
// Null both for a missing plug and for one whose wire component is not a conduit wire, so callers
// need only test the result.
BaseConduitWireComponent* WireOf(Plug* plug) {
    return plug ? dynamic_cast<BaseConduitWireComponent*>(plug->WireComponent.Get()) : nullptr;
}
} // namespace

// Resolves the plug from the replicated ItemId. The first call after the authored plug has a
// network object moves it into ItemId. Forgetting `initialItem` then matters: otherwise the slot
// would claim the same plug again as soon as a plug-out made ItemId invalid.
Plug* BaseConduitSlotComponent::Item() {
    if (!ItemId.Get().IsValid() && initialItem.IsAlive() && initialItem->Object()) {
        ItemId = initialItem->Object()->Id();
        item = initialItem.Get();
        initialItem = nullptr;
    }
    return ResolveSlottedItem(*this, ItemId, item);
}

// Emptying clears ItemId before the flag, so no id is left behind an unplugged slot. Filling
// leaves ItemId alone: the caller must have stored the plug's id beforehand.
void BaseConduitSlotComponent::SetPlugged(bool value) {
    if (!value) ItemId = engine::net::NetworkId{};
    IsPlugged = value;
}

// Depends on Item(), so ItemId must already name the plug; an empty slot is left untouched.
void BaseConduitSlotComponent::ApplyRootTransform() {
    if (Plug* plug = Item()) SeatSlottedItem(*plug, *transform(), ItemRoot.Get());
}

// Gives the cable's two ends in the order start, end. The end that `plug` sits on follows the
// hands when an interactor is passed and the socket's root when it is null; the other end stays at
// its own plug. Pulling out the end plug, for instance, gives the start plug's transform and then
// the interactor. The list is empty when the plug has no wire or is neither of its ends.
std::vector<Orvane::Interactable::PredictivePlugEnd> BaseConduitSlotComponent::GetPredictivePlugTransforms(
    Plug* plug, Orvane::Interactable::PlayerInteractController* interactor) {
    BaseConduitWireComponent* wire = WireOf(plug);
    if (!wire) return {};
    // The hands' held copy is asked for each frame: they remake it on every slot change.
    const Orvane::Interactable::PredictivePlugEnd h = interactor ? Orvane::Interactable::PredictivePlugEnd{nullptr, interactor}
                                                       : Orvane::Interactable::PredictivePlugEnd{ItemRoot, nullptr};
    Plug* start = wire->StartPlug();
    Plug* end = wire->EndPlug();
    if (plug == start) return {h, {end ? end->transform() : nullptr, nullptr}};
    if (plug == end) return {{start ? start->transform() : nullptr, nullptr}, h};
    return {};
}

// Clears the earlier copy first, so the socket shows at most one.
void BaseConduitSlotComponent::ShowPredictiveItemVisual(Plug* plug) {
    ClearPredictiveItemVisual();
    if (!plug || !plug->Visual.IsAlive()) return;
    engine::Transform* parent = ItemRoot.IsAlive() ? ItemRoot.Get() : transform();
    engine::GameObject* copy = engine::Instantiate(plug->Visual.Get(), parent, false);
    // Switched on explicitly because the plug's own Visual may be hidden, as a predicted plug-out
    // does, and the copy has to show either way.
    copy->SetActive(true);
    predictiveItemVisual = copy;
}

void BaseConduitSlotComponent::ClearPredictiveItemVisual() {
    if (predictiveItemVisual.IsAlive()) engine::Object::Destroy(predictiveItemVisual.Get());
    predictiveItemVisual = nullptr;
}

// Null for empty hands and also for a held item that is not a conduit plug.
Plug* BaseConduitSlotComponent::HeldPlug(Orvane::Interactable::PlayerInteractController* interactor) {
    return interactor ? dynamic_cast<Plug*>(interactor->GetHeldPickupable()) : nullptr;
}

// A filled slot offers its plug whatever the player holds, unless it is permanent. An empty one
// asks only for some plug in hand; whether it is of the slot's ItemType is checked when the
// interaction starts.
bool BaseConduitSlotComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController* player) {
    if (IsPlugged.Get()) return !isPermanentlyPlugged;
    return HeldPlug(player) != nullptr;
}

// Records what it did in `predicted` and `predictedPlug`, the only things the rollback goes by.
// Neither ItemId nor IsPlugged is written by the plug-in or plug-out steps here, so the replicated
// state stays as it was until onInteractStart.
void BaseConduitSlotComponent::onPredictiveInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    Interactable::onPredictiveInteractStart(interactor);
    predicted = Predicted::None;
    predictedPlug = nullptr;
    if (!interactor) return;
    // A plug in the slot decides for plug-out, even when the player also has one in hand.
    if (Plug* plug = Item()) {
        if (plug->Visual.IsAlive()) plug->Visual->SetActive(false);
        interactor->PredictivelyHoldItem(plug, true);
        if (auto* wire = WireOf(plug)) wire->SetPredictivePlugs(GetPredictivePlugTransforms(plug, interactor));
        predicted = Predicted::PlugOut;
        predictedPlug = plug;
        return;
    }
    Plug* held = HeldPlug(interactor);
    // A plug of the wrong type leaves `predicted` at None, so a later rollback has nothing to
    // undo.
    if (!held || !interactor->HasPickupable(ItemType.Get())) return;
    held->PredictivelyDrop(interactor);
    // The null interactor makes the held plug's end of the cable run to the socket instead of the
    // hands.
    if (auto* wire = WireOf(held)) wire->SetPredictivePlugs(GetPredictivePlugTransforms(held, nullptr));
    ShowPredictiveItemVisual(held);
    predicted = Predicted::PlugIn;
    predictedPlug = held;
}

void BaseConduitSlotComponent::onPredictiveCompleteInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    Interactable::onPredictiveCompleteInteractStart(interactor);
    if (interactor) interactor->RefreshPredictiveItems();
}

void BaseConduitSlotComponent::onPredictiveRollbackInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    Interactable::onPredictiveRollbackInteractStart(interactor);
    Plug* plug = predictedPlug.Get();
    // Copied out before the reset, so the record is already empty for the next use while this one
    // is being undone.
    const Predicted what = predicted;
    predicted = Predicted::None;
    predictedPlug = nullptr;
    if (!plug) return;
    auto* wire = WireOf(plug);
    if (what == Predicted::PlugOut) {
        plug->PredictiveRollbackDrop(interactor);
        if (wire) wire->ClearPredictivePlugs();
        // The prediction left ItemId in place, so the plug still resolves and can be seated again.
        ApplyRootTransform();
    } else if (what == Predicted::PlugIn) {
        plug->PredictiveRollbackPickup(interactor);
        if (wire) wire->ClearPredictivePlugs();
        ClearPredictiveItemVisual();
    }
}

// The real change. Clearing the record first means a rollback arriving afterwards does nothing. A
// plug-out finishes within the call, while a plug-in is completed in the callback given to Drop.
void BaseConduitSlotComponent::onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    predicted = Predicted::None;
    predictedPlug = nullptr;
    if (!interactor) return;
    if (Plug* plug = Item()) {
        plug->SetSlotted(false);
        plug->Pickup(interactor, false);
        if (auto* wire = WireOf(plug)) wire->ClearPredictivePlugs();
        // Comes after the plug has been handed over, since it wipes the ItemId through which the
        // slot finds it.
        SetPlugged(false);
        return;
    }
    Plug* held = HeldPlug(interactor);
    if (!held || !interactor->HasPickupable(ItemType.Get()) || !held->Object()) return;
    // Stored before the drop because the callback's ApplyRootTransform finds the plug through
    // ItemId. IsPlugged stays false until that callback runs.
    ItemId = held->Object()->Id();
    // The callback may outlive the slot or the plug, so it holds references it can test instead of
    // raw pointers.
    engine::Ref<BaseConduitSlotComponent> self = this;
    engine::Ref<Plug> plug = held;
    held->Drop(
        [self, plug] {
            if (!self.IsAlive() || !plug.IsAlive()) return;
            plug->SetSlotted(true);
            if (auto* wire = WireOf(plug.Get())) wire->ClearPredictivePlugs();
            self->ClearPredictiveItemVisual();
            self->ApplyRootTransform();
            // Last, once the plug is seated: the call is virtual, and the overrides may report
            // completion from it.
            self->SetPlugged(true);
        },
        true, true, 1.0f);
}

void BaseConduitSlotComponent::Start() {
    Interactable::Start();
    engine::Ref<BaseConduitSlotComponent> self = this;
    // Fires OnPlugged or OnEmpty for the starting state, so the scene matches it even if IsPlugged
    // does not change afterwards.
    Extensions::NetworkBehaviourExtensions::DoAfterValid(this, [self] {
        if (self.IsAlive()) self->OnPluggedChanged();
    });
}

void BaseConduitSlotComponent::Spawned() {
    Interactable::Spawned();
    // Item() adopts the authored plug here, which gives SetPlugged the id it relies on. The body
    // is made kinematic so that physics does not pull the plug out of its seat.
    if (Plug* plug = Item()) {
        SetPlugged(true);
        plug->SetSlotted(true);
        if (auto* body = plug->RigidBody()) body->SetIsKinematic(true);
        ApplyRootTransform();
    }
}

void BaseConduitSlotComponent::OnPluggedChanged() {
    if (IsPlugged.Get()) OnPlugged.Invoke();
    else OnEmpty.Invoke();
}

void BaseConduitSlotComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("isPermanentlyPlugged", isPermanentlyPlugged);
    v("initialItem", initialItem);
    v("ItemType", ItemType);
    v("ItemRoot", ItemRoot);
    v("OnNormal", OnNormal);
    v("OnPlugged", OnPlugged);
    v("OnEmpty", OnEmpty);
}

// ---- connect

void ConnectConduitSlotComponent::SetBlownFuse(bool value) {
    IsBlownFuse = value;
    // Called directly although it is also the change handler, so the event fires even when the
    // value written is the one already there.
    OnFuseChanged();
}

void ConnectConduitSlotComponent::SetPlugged(bool value) {
    BaseConduitSlotComponent::SetPlugged(value);
    // Only a plug-in on a slot its task has made active is reported; taking a plug out is not.
    if (value && IsActive.Get()) Rpc_NotifyComplete(true);
}

void ConnectConduitSlotComponent::Start() {
    BaseConduitSlotComponent::Start();
    engine::Ref<ConnectConduitSlotComponent> self = this;
    Extensions::NetworkBehaviourExtensions::DoAfterValid(this, [self] {
        if (self.IsAlive()) self->OnFuseChanged();
    });
}

void ConnectConduitSlotComponent::OnFuseChanged() {
    if (IsBlownFuse.Get()) OnBlownFuse.Invoke();
    else OnNormal.Invoke();
}

void ConnectConduitSlotComponent::Reflect(engine::FieldVisitor& v) {
    BaseConduitSlotComponent::Reflect(v);
    v("OnBlownFuse", OnBlownFuse);
}

// ---- match

bool MatchConduitsSlotComponent::HoldsItsWire() {
    const std::uint8_t index = WireIndex.Get();
    const auto* station = MatchConduitsTaskComponent.Get();
    // WireIndex counts from 1, so the wire is at index - 1. With three wires, 3 reads Wires[2],
    // while 4 is rejected by the range test and 0 because the slot wants nothing.
    if (index == 0 || !station || index > station->Wires.size() || !IsPlugged.Get()) return false;
    const auto* wire = station->Wires[index - 1u].Get();
    const engine::net::NetworkId id = ItemId.Get();
    if (!wire || !id.IsValid()) return false;
    // Compares network ids with both ends, so either plug of the wanted wire will do.
    for (Plug* plug : {wire->StartPlug(), wire->EndPlug()})
        if (plug && plug->Object() && plug->Object()->Id() == id) return true;
    return false;
}

void MatchConduitsSlotComponent::SetPlugged(bool value) {
    // The base must run first: HoldsItsWire tests IsPlugged and would still see the old value
    // otherwise.
    BaseConduitSlotComponent::SetPlugged(value);
    if (value && HoldsItsWire()) Rpc_NotifyComplete(true);
}

void MatchConduitsSlotComponent::SetWireIndex(std::uint8_t value) {
    WireIndex = value;
    OnWireIndexChanged();
}

void MatchConduitsSlotComponent::Start() {
    BaseConduitSlotComponent::Start();
    engine::Ref<MatchConduitsSlotComponent> self = this;
    Extensions::NetworkBehaviourExtensions::DoAfterValid(this, [self] {
        if (self.IsAlive()) self->OnWireIndexChanged();
    });
}

// Also one-based: WireIndex 2 takes the light material of the configuration's Wires[1]. Zero or an
// index beyond the configured wires keeps the empty-slot material.
void MatchConduitsSlotComponent::OnWireIndexChanged() {
    if (!SlotLightRenderer.IsAlive()) return;
    std::shared_ptr<engine::render::Material> material = EmptySlotLightMaterial;
    const std::uint8_t index = WireIndex.Get();
    // Without a configuration the slot shows as wanting nothing.
    const MatchConduitsTaskSO* config = MatchConduitsTaskComponent.IsAlive() ? MatchConduitsTaskComponent->GetConfig() : nullptr;
    if (config && index != 0 && index <= config->Wires.size()) material = config->Wires[index - 1u].SlotLightMaterial;
    SlotLightRenderer->SetSharedMaterial(material);
}

void MatchConduitsSlotComponent::Reflect(engine::FieldVisitor& v) {
    BaseConduitSlotComponent::Reflect(v);
    v("MatchConduitsTaskComponent", MatchConduitsTaskComponent);
    v("SlotLightRenderer", SlotLightRenderer);
    v("EmptySlotLightMaterial", EmptySlotLightMaterial);
}

} // namespace Orvane::Stations
