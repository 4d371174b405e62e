#pragma once
// A conduit socket on a station: it holds at most one plug at a fixed pose. The acting player's
// peer shows a plug-in or plug-out at once (the plug in hand or a copy of it in the socket,
// the cable drawn to match) before the station's handshake confirms it; a refused or timed-out
// handshake puts the plug back where it was. Subclasses decide what a plug in the socket means
// for their task.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkId.h"
#include "engine/net/Networked.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/pickupable/TaskItems.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::render {
class Material;
class Renderer;
}

namespace Orvane::Interactable {
class MatchConduitsTaskComponent;
}

namespace Orvane::Stations {

class BaseConduitWireComponent;

class BaseConduitSlotComponent : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(BaseConduitSlotComponent)
public:
    engine::net::Networked<engine::net::NetworkId> ItemId{this, "ItemId"};
    engine::net::Networked<bool> IsPlugged{this, "IsPlugged", false, &BaseConduitSlotComponent::OnPluggedChanged};

    bool isPermanentlyPlugged = false;
    engine::Ref<Orvane::Interactable::BaseConduitPlugPickupable> initialItem;
    engine::Ref<PickupableSO> ItemType;
    engine::Ref<engine::Transform> ItemRoot;
    engine::EventList<> OnNormal, OnPlugged, OnEmpty;

    bool IsPermanentlyPlugged() const { return isPermanentlyPlugged; }
    Orvane::Interactable::BaseConduitPlugPickupable* Item();
    virtual void SetPlugged(bool value);
    void ApplyRootTransform();
    std::vector<Orvane::Interactable::PredictivePlugEnd> GetPredictivePlugTransforms(Orvane::Interactable::BaseConduitPlugPickupable* plug,
                                                                Orvane::Interactable::PlayerInteractController* interactor);
    void ShowPredictiveItemVisual(Orvane::Interactable::BaseConduitPlugPickupable* plug);
    void ClearPredictiveItemVisual();
    engine::GameObject* PredictiveItemVisual() const { return predictiveItemVisual.Get(); }

    bool IsExitable() const override { return true; }
    bool IsPickable(Orvane::Interactable::PlayerInteractController* player) override { return checkCanInteract(player); }
    void Start() override;
    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onPredictiveInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onPredictiveCompleteInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onPredictiveRollbackInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;

private:
    void OnPluggedChanged();
    static Orvane::Interactable::BaseConduitPlugPickupable* HeldPlug(Orvane::Interactable::PlayerInteractController* interactor);
    engine::Ref<Orvane::Interactable::BaseConduitPlugPickupable> item;
    engine::Ref<engine::GameObject> predictiveItemVisual;
    // What the prediction of the current use did, so a rollback undoes exactly that.
    enum class Predicted { None, PlugOut, PlugIn } predicted = Predicted::None;
    engine::Ref<Orvane::Interactable::BaseConduitPlugPickupable> predictedPlug;
};

class ConnectConduitSlotComponent : public BaseConduitSlotComponent {
    ENGINE_COMPONENT(ConnectConduitSlotComponent)
public:
    engine::net::Networked<bool> IsActive{this, "IsActive", false};
    engine::net::Networked<bool> IsBlownFuse{this, "IsBlownFuse", false, &ConnectConduitSlotComponent::OnFuseChanged};
    engine::EventList<> OnBlownFuse;

    void SetActive(bool value) { IsActive = value; }
    void SetBlownFuse(bool value);
    void SetPlugged(bool value) override;
    void Start() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnFuseChanged();
};

class MatchConduitsSlotComponent : public BaseConduitSlotComponent {
    ENGINE_COMPONENT(MatchConduitsSlotComponent)
public:
    // 0: wants no plug; n: wants a plug of the station's wire n - 1.
    engine::net::Networked<std::uint8_t> WireIndex{this, "WireIndex", 0, &MatchConduitsSlotComponent::OnWireIndexChanged};

    engine::Ref<::Orvane::Interactable::MatchConduitsTaskComponent> MatchConduitsTaskComponent;
    engine::Ref<engine::render::Renderer> SlotLightRenderer;
    std::shared_ptr<engine::render::Material> EmptySlotLightMaterial;

    bool IsActive() const { return WireIndex.Get() != 0; }
    void SetWireIndex(std::uint8_t value);
    void SetPlugged(bool value) override;
    // Whether the plug in the slot belongs to the wire this slot wants.
    bool HoldsItsWire();
    void Start() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnWireIndexChanged();
};

} // namespace Orvane::Stations
