#pragma once
// Items that tasks are played with: conduit plugs carried to sockets, packages carried to a
// drop-off, replacement parts swapped into slots and the watering hose's nozzle. The stations that use them live above this library and meet these items
// through the small interfaces below, which they implement.
//
// A travel (plug and nozzle) moves the item kinematically from where it is to a destination
// over a duration, on the item's state authority, and releases it just short of the end; a
// travel of no duration puts it at the destination at once. Picking the item up stops it.
// Rpc_TravelToPosition is honoured only from the state authority of the wire or hose.
//
// A package's expiry swaps its kind on every peer; IsExpired is written only on the package's
// state authority, so Rpc_SetExpired arriving anywhere else changes nothing.
#include "engine/core/EventList.h"
#include "engine/core/InterfaceRef.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkId.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "engine/physics/PhysicsMessages.h"
#include "game/interactable/pickupable/Pickupable.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
}

namespace Orvane::Interactable {

class BaseConduitPlugPickupable;

// One end the wire is drawn to while a pick-up or slotting of one of its plugs is predicted:
// the held-item copy of `hands`, looked up when asked (the hands remake that copy on every
// slot change and rollback), else the transform `at`.
struct PredictivePlugEnd {
    engine::Ref<engine::Transform> at;
    engine::Ref<PlayerInteractController> hands;
    // False when neither is there any more.
    bool Position(engine::Vector3& out) const;
};

// The wire joining two plugs, as the plugs see it.
class IConduitWire {
public:
    virtual ~IConduitWire() = default;
    virtual BaseConduitPlugPickupable* StartPlug() const = 0;
    virtual BaseConduitPlugPickupable* EndPlug() const = 0;
    // The ends the wire is drawn to while a pick-up of one of its plugs is predicted.
    virtual void SetPredictivePlugTransforms(std::vector<PredictivePlugEnd> ends) = 0;
    virtual void ClearPredictivePlugs() = 0;
};

// What the nozzle reads of the hose's tank.
class IWaterTank {
public:
    virtual ~IWaterTank() = default;
    virtual float TankAmount() const = 0;
};

// A plant the nozzle waters.
class IWaterablePlant {
public:
    virtual ~IWaterablePlant() = default;
    virtual bool IsFullyWatered() const = 0;
    virtual void AddWater(float amount) = 0;
};

// The scene's watering task, as the nozzle sees it.
class IWaterPlantsTask {
public:
    virtual ~IWaterPlantsTask() = default;
    // Water per second of spraying; 1 without a task configuration.
    virtual float FillRatePerSecond() const = 0;
};

// Where a package is picked up and handed in, as the package sees them.
class IPackageDeliveryPoint {
public:
    virtual ~IPackageDeliveryPoint() = default;
    virtual bool ShouldShowPackageTaskPip() const = 0;
    virtual void ShowPackageTaskPip() = 0;
    virtual void HidePackageTaskPip() = 0;
};

// Travel to a position, shared by the plug and the nozzle. Steps run on the item's state
// authority; the item's rigid body is kinematic while travelling.
struct PickupableTravel {
    engine::Vector3 travelStart{};
    engine::Vector3 travelDestination{};
    float travelTime = 0;
    float travelDuration = 0;

    // Starts a travel; true when it has already ended (no duration).
    bool Start(Pickupable::Pickupable& item, engine::Vector3 position, float duration);
    // One network tick; true on the tick the travel ends.
    bool Step(Pickupable::Pickupable& item, float deltaTime);
};

class BaseConduitPlugPickupable : public Pickupable::Pickupable {
    ENGINE_COMPONENT(BaseConduitPlugPickupable)
public:
    engine::net::Networked<bool> IsSlotted{this, "IsSlotted", false, &BaseConduitPlugPickupable::OnIsSlottedChanged};
    engine::net::Networked<bool> IsTraveling{this, "IsTraveling", false};
    engine::net::TargetedRpc<engine::Vector3, float> Rpc_TravelToPosition{
        this, "Rpc_TravelToPosition", engine::net::RpcSources::Anyone("the sender holds the wire's state authority"),
        engine::net::RpcTargets::StateAuthority, &BaseConduitPlugPickupable::OnRpcTravelToPosition};

    engine::Ref<engine::Transform> WireRoot;
    // The wire's component (it implements IConduitWire).
    engine::Ref<engine::net::NetworkBehaviour> WireComponent;
    engine::EventList<> OnSlotted, OnNotSlotted;

    IConduitWire* Wire() const;
    void SetSlotted(bool slotted);
    void TravelToPosition(engine::Vector3 position, float duration);
    const PickupableTravel& Travel() const { return travel; }
    static std::vector<PredictivePlugEnd> GetPredictivePlugTransforms(const BaseConduitPlugPickupable* plug,
                                                                      PlayerInteractController* hands);

    bool IsPickable(PlayerInteractController* player) override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void PredictivelyPickup(PlayerInteractController* interactor, bool playAnimation) override;
    void onPickup(PlayerInteractController* interactor) override;
    void failPickup() override;

private:
    void OnIsSlottedChanged();
    void OnRpcTravelToPosition(const engine::net::PlayerRef& player, const engine::Vector3& position,
                               const float& duration, const engine::net::RpcInfo& info);
    PickupableTravel travel;
};

class ConnectConduitPlugPickupable : public BaseConduitPlugPickupable {
    ENGINE_COMPONENT(ConnectConduitPlugPickupable)
};

class MatchConduitsPlugPickupable : public BaseConduitPlugPickupable {
    ENGINE_COMPONENT(MatchConduitsPlugPickupable)
};

class PackagePickupable : public Pickupable::Pickupable {
    ENGINE_COMPONENT(PackagePickupable)
public:
    engine::net::Networked<bool> IsExpired{this, "IsExpired", false, &PackagePickupable::OnIsExpiredChanged};
    engine::net::Networked<engine::net::NetworkId> PickupId{this, "PickupId"};
    engine::net::Networked<engine::net::NetworkId> DropoffId{this, "DropoffId"};
    // Addressed to the package's state authority; only there does it write IsExpired, for the
    // master client or the holder of the package's pick-up or drop-off station.
    engine::net::TargetedRpc<bool> Rpc_SetExpired{
        this, "Rpc_SetExpired",
        engine::net::RpcSources::Anyone("the master client or the holder of the package's pick-up or drop-off station"),
        engine::net::RpcTargets::StateAuthority, &PackagePickupable::OnRpcSetExpired};

    engine::Ref<PickupableSO> ExpiredType;
    engine::EventList<> OnExpired, OnNotExpired;

    void SetDeliveryIds(engine::net::NetworkId pickupId, engine::net::NetworkId dropoffId);
    void RequestSetExpired(bool value);
    void SetExpired(bool value);
    PickupableSO* OriginalType() const { return originalType.Get(); }

    void ShowPickupTaskPip(PlayerInteractController* hands);
    void HidePickupTaskPip();
    void ShowDropoffTaskPip();
    void HideDropoffTaskPip();

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onPickup(PlayerInteractController* interactor) override;
    void onDrop(PlayerInteractController* previousHolder) override;

private:
    void OnIsExpiredChanged();
    void OnRpcSetExpired(const engine::net::PlayerRef& player, const bool& value, const engine::net::RpcInfo& info);
    IPackageDeliveryPoint* PointOf(engine::net::NetworkId id) const;
    static bool IsLocalHands(const PlayerInteractController* hands);
    engine::Ref<PickupableSO> originalType;
};

class ReplaceItemPickupable : public Pickupable::Pickupable {
    ENGINE_COMPONENT(ReplaceItemPickupable)
public:
    enum class State : std::int32_t { None = 0, Normal = 1, Broken = 2 };

    engine::net::Networked<State> state{this, "state", State::None, &ReplaceItemPickupable::OnStateChanged};
    engine::net::Networked<bool> isSlotted{this, "isSlotted", false, &ReplaceItemPickupable::OnIsSlottedChanged};
    engine::EventList<> OnFabricated, OnFull, OnEmpty, OnSlotted, OnNotSlotted;

    bool IsNormal() const { return state.Get() == State::Normal; }
    bool IsBroken() const { return state.Get() == State::Broken; }
    void SetNormal();
    void SetBroken();
    void SetSlotted(bool slotted);

    bool IsPickable(PlayerInteractController* player) override;
    void OnFabricate(FabricatorComponent* fabricator) override;
    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnStateChanged();
    void OnIsSlottedChanged();
};

class WateringHoseNozzlePickupable : public Pickupable::Pickupable, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(WateringHoseNozzlePickupable)
public:
    engine::net::Networked<bool> IsTraveling{this, "IsTraveling", false};
    engine::net::TargetedRpc<engine::Vector3, float> Rpc_TravelToPosition{
        this, "Rpc_TravelToPosition", engine::net::RpcSources::Anyone("the sender holds the hose's state authority"),
        engine::net::RpcTargets::StateAuthority, &WateringHoseNozzlePickupable::OnRpcTravelToPosition};

    engine::Ref<engine::Transform> nozzleRoot;
    // The hose's and the tank's components (the tank implements IWaterTank).
    engine::Ref<engine::net::NetworkBehaviour> wateringHose;
    engine::Ref<engine::Behaviour> waterTank;
    engine::Ref<engine::GameObject> waterTriggerVolume;
    engine::Vector3 triggerVolumePositionOffset{0, 1, 0};
    engine::Vector3 triggerVolumeRotationOffset{0, 0, 0};
    engine::EventList<> OnSprayStart, OnSprayStop;

    engine::Transform* NozzleVisualRoot() const;
    void TravelToPosition(engine::Vector3 position, float duration);
    void SetVisible(bool visible);
    bool IsSpraying() const { return isSpraying; }
    // The live plants the spray reaches.
    std::vector<IWaterablePlant*> PlantsInRange() const;
    // Contacts of the trigger volume, kept on every peer so that whoever holds the hose's
    // authority next waters what the spray reaches; only that peer waters.
    void OnTriggerEnter(engine::physics::Collider* other) override;
    void OnTriggerExit(engine::physics::Collider* other) override;

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void LateUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onPickup(PlayerInteractController* interactor) override;

private:
    void OnRpcTravelToPosition(const engine::net::PlayerRef& player, const engine::Vector3& position,
                               const float& duration, const engine::net::RpcInfo& info);
    IWaterTank* Tank() const;
    PickupableTravel travel;
    bool isSpraying = false;
    std::vector<engine::InterfaceRef<IWaterablePlant>> plantsInRange;
    engine::InterfaceRef<IWaterPlantsTask> associatedTask;
    engine::Vector3 defaultPositionOffset{};
    engine::Quaternion defaultRotationOffset = engine::Quaternion::identity;
};


} // namespace Orvane::Interactable
