#pragma once
// Package delivery. A dealt task picks random drop-offs in the ship's open rooms, puts one
// package per drop-off into the station's hatches (the package kind chosen by the drop-off's
// room) and labels each hatch with its room. An ape takes every waiting package at once and
// hands each in at a drop-off that accepts its kind; each hand-in counts one on the station.
// A reset expires the packages still out and clears the hatches and the station's drop-offs.
//
// Counting happens on the station's state authority only. A hand-in reported by another peer
// is counted only when the package is still one of the station's, the drop-off is one the
// station knows, and the sender holds that drop-off (the peer that took the hand-in), so a
// forged or repeated report changes nothing.
//
// A deal that can place no package (no open, allowed drop-off; no matching package kind)
// has nothing to do: the station reports the task as done rather than letting it time out
// with its penalties. Progress reaches the configuration's share only once every placed
// package is in, so the content's progress per task need not match the package count.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "game/interactable/pickupable/TaskItems.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
} // namespace engine
namespace engine::ui {
class Image;
class Text;
} // namespace engine::ui
class PickupableSO;

namespace Orvane::Stations {

class DeliverPackageTaskSO : public BaseTaskSO {
    ENGINE_ASSET(DeliverPackageTaskSO)
public:
    // Not empty: drop-offs must stand in one of these rooms.
    std::vector<engine::Ref<Orvane::Map::RoomSO>> AllowedRooms;
    std::vector<engine::Ref<Orvane::Map::RoomSO>> NotAllowedRooms;
    std::int32_t NumPackages = 0;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Stations

namespace Orvane::Interactable {
class InteractablePickupableHolder;
}

namespace Orvane::Stations {

class DeliverPackageTaskComponent;

// One hatch of a delivery station. Written only by the station's code on the station's
// state authority.
class DeliverPackagePickupComponent : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(DeliverPackagePickupComponent)
public:
    engine::net::Networked<bool> HasPackage{this, "HasPackage", false,
                                            &DeliverPackagePickupComponent::OnHasPackageChangedRender};
    // The destination room's manifest index + 1; 0 = none.
    engine::net::Networked<std::int32_t> RoomConfigIndex{this, "RoomConfigIndex", 0,
                                                         &DeliverPackagePickupComponent::OnRoomChangedRender};

    engine::Ref<Orvane::Stations::DeliverPackageTaskComponent> DeliverPackageTaskComponent;
    engine::Ref<Orvane::Interactable::InteractablePickupableHolder> InteractablePickupableHolder;
    engine::Ref<engine::ui::Image> RoomIcon;
    engine::Ref<engine::ui::Text> RoomText;
    engine::EventList<> OnHasPackage, OnHasNoPackage, OnPickup, OnHasTaskForPlayer, OnDoesNotHaveTaskForPlayer;

    // Spawns `prefab` into the holder for `room`; the held package, or null.
    Pickupable::Pickupable* SetupPackage(engine::GameObject* prefab, Map::RoomSO* room);
    void PickupPackage(Orvane::Interactable::PlayerInteractController* interactor);
    void ResetPackage();

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnHasPackageChangedRender();
    void OnRoomChangedRender();
};

class DeliverPackageDropoffComponent : public StationInteractable, public Orvane::Interactable::IPackageDeliveryPoint {
    ENGINE_COMPONENT(DeliverPackageDropoffComponent)
public:
    engine::net::Networked<bool> IsActive{this, "IsActive", false, &DeliverPackageDropoffComponent::OnActiveChangedRender};

    // The package kinds it takes are the base's required items.
    engine::EventList<> OnActive, OnInactive, OnDropoff;

    // Takes the drop-off without asking, then writes IsActive.
    void SetActive(bool active);
    void AddTaskComponent(DeliverPackageTaskComponent* station);
    void RemoveTaskComponent(DeliverPackageTaskComponent* station);

    // ---- IPackageDeliveryPoint
    bool ShouldShowPackageTaskPip() const override;
    void ShowPackageTaskPip() override { onHasTaskForPlayer.Invoke(); }
    void HidePackageTaskPip() override { onDoesNotHaveTaskForPlayer.Invoke(); }

    bool IsPickable(Orvane::Interactable::PlayerInteractController* player) override;
    void Start() override;
    void OnDestroy() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;

private:
    void OnActiveChangedRender();
    std::vector<engine::Ref<DeliverPackageTaskComponent>> taskComponents;
};

class DeliverPackageTaskComponent : public StationInteractable, public Orvane::Interactable::IPackageDeliveryPoint {
    ENGINE_COMPONENT(DeliverPackageTaskComponent)
public:
    static constexpr int MaxPackages = 8;

    struct RoomPackagePrefab {
        engine::Ref<Map::RoomSO> Room;
        engine::Ref<engine::GameObject> Prefab;
        void Reflect(engine::FieldVisitor& v);
    };

    engine::net::Networked<bool> IsActive{this, "IsActive", false, &DeliverPackageTaskComponent::OnActiveChangedRender};
    engine::net::Networked<std::uint8_t> CurrentValue{this, "CurrentValue", 0};
    engine::net::NetworkLinkedList<engine::net::NetworkId, MaxPackages> ActiveDropoffIds{this, "ActiveDropoffIds"};
    engine::net::NetworkLinkedList<engine::net::NetworkId, MaxPackages> ActivePackageIds{this, "ActivePackageIds"};

    // To the station's state authority, which counts it only for a listed package at a known
    // drop-off the peer request validator finds the sender holding.
    engine::net::TargetedRpc<engine::net::NetworkId, engine::net::NetworkId> Rpc_PackageDelivered{
        this, "Rpc_PackageDelivered", engine::net::RpcSources::Anyone(Mission::PeerRequestValidator::Check),
        engine::net::RpcTargets::StateAuthority, &DeliverPackageTaskComponent::OnRpcPackageDelivered};

    std::vector<engine::Ref<DeliverPackagePickupComponent>> Pickups;
    std::vector<RoomPackagePrefab> RoomPackagePrefabs;
    engine::EventList<> OnActive, OnInactive;

    const std::vector<engine::Ref<DeliverPackageDropoffComponent>>& AllDropoffs() const { return allDropoffs; }
    DeliverPackageTaskSO* GetConfig();
    void ResetPickups();
    // Deactivates the drop-offs this station chose and still lists.
    void ResetDropoffs();
    void SetupPackages();
    // From a drop-off on the delivering peer.
    void RequestPackageDelivered(engine::net::NetworkId dropoffId, engine::net::NetworkId pickupableId);
    // State authority: counts the hand-in when the package is listed; false when it is not.
    bool PackageDelivered(engine::net::NetworkId dropoffId, engine::net::NetworkId pickupableId);
    bool IsKnownDropoff(engine::net::NetworkId dropoffId) const;
    // Registers with every drop-off of the scene not yet known (at start, and when a drop-off
    // starts after the station).
    void CollectDropoffs();
    void ForgetDropoff(const DeliverPackageDropoffComponent* dropoff);

    std::int32_t GetValue(std::uint16_t taskId) override;
    std::uint16_t GetProgress(std::uint16_t taskId) override;
    bool IsPickable(Orvane::Interactable::PlayerInteractController* player) override;

    // ---- IPackageDeliveryPoint (the hatches' side of a package's pips)
    bool ShouldShowPackageTaskPip() const override;
    void ShowPackageTaskPip() override;
    void HidePackageTaskPip() override;

    void Start() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;
    void onReset() override;
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;

private:
    void OnActiveChangedRender();
    void OnRpcPackageDelivered(const engine::net::PlayerRef& target, const engine::net::NetworkId& dropoffId,
                               const engine::net::NetworkId& pickupableId, const engine::net::RpcInfo& info);
    bool AnyHatchHasPackage() const;
    bool IsAllowedRoom(const DeliverPackageTaskSO* config, const Map::RoomSO* room) const;

    std::vector<engine::Ref<DeliverPackageDropoffComponent>> allDropoffs;
    std::vector<engine::Ref<DeliverPackageDropoffComponent>> possibleDropoffs;
};

} // namespace Orvane::Stations
