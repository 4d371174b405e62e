#pragma once
// The networked component of every item a player can carry. Whoever holds an item is its state
// authority: a pick-up is shown at once on the picking player's client (the hands predict the
// slot), then confirmed through the item's authority handshake; a refused or timed-out
// handshake rolls the prediction back to what the networked slots say. Two players racing for
// one item therefore end with one holder, and the other's hands as they were.
//
// Drop hands the release to the holder's hands (a plain drop or a throw, now or after the
// throw delay); on a peer without a local holder it frees the item at once. Rpc_Drop is
// honoured only from the item's state authority or the master client, and
// Rpc_RequestAddFabricatorId only from the fabricator's state authority. An item moving unheld
// for more than 5 s returns to the pose it was spawned with.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "engine/net/SimulationInterfaces.h"
#include "game/core/IHudPipable.h"
#include "game/interactable/FabricatorComponent.h"
#include "game/interactable/IPlayerTargetable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class AuthorityHandler;
class PickupableSO;
class PickupableTagSO;
namespace engine {
class GameObject;
class Transform;
} // namespace engine
namespace engine::physics {
class Collider;
class Rigidbody;
} // namespace engine::physics
namespace KestrumGames::Audio {
class AudioEvent;
}
namespace Player {
class PlayerController;
}
namespace Orvane::Interactable {
class PlayerInteractController;
} // namespace Orvane::Interactable
namespace Orvane::Map {
class RoomSO;
}
namespace Orvane::Core {
class ControllerGuidePromptSo;
} // namespace Orvane::Core
namespace Orvane::Presentation {
class OutlineMesh;
} // namespace Orvane::Presentation

namespace Orvane::Interactable {
class PickupableThrowHitComponent;
}

namespace Orvane::Pickupable {

class Pickupable : public engine::net::NetworkBehaviour,
                   public Interactable::IPlayerTargetable,
                   public Core::IHudPipable,
                   public Interactable::IFabricatable,
                   public engine::net::IStateAuthorityChanged {
    ENGINE_COMPONENT(Pickupable)
public:
    // Seconds of unheld motion after which the item returns to its spawn pose.
    static constexpr float kOutsideWorldSeconds = 5.0f;

    // ---- networked state (the item's state authority writes it)
    engine::net::Networked<engine::net::PlayerRef> HoldingPlayer{this, "HoldingPlayer", {}, &Pickupable::onHoldingPlayerChanged};
    engine::net::Networked<engine::net::NetworkId> FabricatorId{this, "FabricatorId"};
    engine::net::Networked<bool> IsHidden{this, "IsHidden", false, &Pickupable::onIsHiddenChanged};
    engine::net::NetworkLinkedList<std::uint16_t, 16> AdditionalTagIds{this, "AdditionalTagIds", &Pickupable::onTagsChanged};

    // Makes the holder let go at once; sent by the item's own state authority or the master client.
    engine::net::TargetedRpc<> Rpc_Drop{this, "Rpc_Drop", engine::net::RpcSources::StateAuthority | engine::net::RpcSources::MasterClient,
                                        engine::net::RpcTargets::StateAuthority, &Pickupable::OnRpcDrop};
    engine::net::TargetedRpc<engine::net::NetworkId> Rpc_RequestAddFabricatorId{
        this, "Rpc_RequestAddFabricatorId", engine::net::RpcSources::AuthorityOfArgument(1),
        engine::net::RpcTargets::StateAuthority, &Pickupable::OnRequestAddFabricatorId};

    // ---- authored
    engine::Ref<PickupableSO> Type;
    engine::Vector3 ThrowForce{0, 0, 1};
    engine::Vector3 ThrowOffset{0, 0, 0};
    float DropSequenceThrowArcDegrees = 0;
    float DropSequenceThrowForceModifier = 5;
    float ThrowExcludeLayerSeconds = 0.5f;
    bool ShouldDropOnItemUse = false;
    bool DisableOutsideWorldProtection = false;
    bool AllowHoldInToolbelt = false;
    bool AllowStacking = false;
    std::vector<engine::Ref<PickupableTagSO>> BaseTags;
    std::vector<engine::Ref<PickupableTagSO>> StartingAdditionalTags;
    std::vector<engine::Ref<PickupableSO>> StackablePickupableTypes;
    engine::Ref<engine::GameObject> Visual;
    engine::Ref<engine::physics::Collider> _collider;
    engine::Ref<engine::physics::Rigidbody> _rigidBody;
    int _throwExcludeLayers = 0;
    engine::Ref<KestrumGames::Audio::AudioEvent> pickupSound;
    engine::Ref<KestrumGames::Audio::AudioEvent> dropSound;
    engine::Ref<Core::ControllerGuidePromptSo> ControllerGuide;
    engine::Vector3 backpackOffset{0, 0, 0};
    engine::Quaternion backpackRotation{0, 0, 0, 0};
    engine::Vector3 backpackScale{1, 1, 1};
    engine::Vector3 toolbeltOffset{0, 0, 0};
    engine::Quaternion toolbeltRotation{0, 0, 0, 0};
    engine::Vector3 toolbeltScale{1, 1, 1};
    engine::Vector3 holderOffset{0, 0, 0};
    engine::Quaternion holderRotation{0, 0, 0, 0};
    engine::Vector3 holderScale{1, 1, 1};
    engine::Vector3 StackedOffset{0, 0, 0};
    engine::Quaternion StackedRotation = engine::Quaternion::identity;
    engine::Vector3 StackedScale{1, 1, 1};
    engine::Ref<Map::RoomSO> pipRoomSo;
    engine::Ref<UI::HudPipUiElement> pipHudPipPrefab;
    engine::Ref<engine::Transform> pipRoot;
    engine::Ref<Interactable::PickupableThrowHitComponent> pickupableThrowHitComponent;
    // Shown while the item is highlighted.
    engine::Ref<Presentation::OutlineMesh> outline;

    // ---- derived
    bool IsHeld() const { return !HoldingPlayer.Get().IsNone(); }
    bool IsBeingCarried() const { return IsHeld(); }
    bool IsPickupable() const { return !IsHeld(); }
    bool ShouldRender() const { return !IsHidden.Get() && !IsHeld() && !tryingToPickup; }
    bool TryingToPickup() const { return tryingToPickup; }
    ::Player::PlayerController* HoldingPlayerController() const;
    // The hands that won the pick-up on this peer (null elsewhere).
    Interactable::PlayerInteractController* LocalHolder() const { return holdingPlayer.Get(); }
    engine::physics::Collider* Collider() const { return _collider.Get(); }
    engine::physics::Rigidbody* RigidBody() const { return _rigidBody.Get(); }
    Interactable::PickupableThrowHitComponent* GetPickupableThrowHitComponent() const { return pickupableThrowHitComponent.Get(); }
    engine::Vector3 OriginalPosition() const { return originalPosition; }
    float MovementTimer() const { return movementTimer; }

    // ---- pick-up and drop
    // Starts a predicted pick-up by `interactor` (callers offer only pickable items).
    void Pickup(Interactable::PlayerInteractController* interactor, bool playAnimation);
    void Drop(std::function<void()> onDropComplete, bool instant, bool playAnimation, float forceMagnitudModifier);
    bool CanPickup(Interactable::PlayerInteractController* player) const;
    bool CanStackPickupable(const PickupableSO* type) const;
    void PredictivelyDrop(Interactable::PlayerInteractController* interactor);
    void PredictiveRollbackPickup(Interactable::PlayerInteractController* interactor);
    void PredictiveRollbackDrop(Interactable::PlayerInteractController* interactor);
    void SetHidden(bool hidden);
    void SetThrowExcludeLayerTime(float seconds);
    void RefreshHeldPlayerVisual();
    // Shows or hides the world visual as ShouldRender says.
    void ShowVisualPerShouldRender();

    // ---- fabrication
    void RequestAddFabricatorId(engine::net::PlayerRef player, engine::net::NetworkId id);
    // Stores the fabricator on the item's state authority.
    void OnFabricate(Interactable::FabricatorComponent* fabricator) override;
    // Frees the item's place under its fabricator's cap (run when the item despawns).
    void OnFabricatableDespawned() override;

    // ---- tags (run-time tags are task-manifest indices; writes need the state authority)
    // A tag missing from the task manifest is refused with an error.
    void AddTag(const PickupableTagSO* tag);
    // Appends unless present; a 17th distinct tag raises the list's "NetworkList is full".
    void AddTag(std::uint16_t id);
    void RemoveTag(const PickupableTagSO* tag);
    void RemoveTag(std::uint16_t id);
    bool HasTag(const PickupableTagSO* tag) const;
    // BaseTags, then the run-time tags in the order added (only while the item is valid).
    std::vector<PickupableTagSO*> AllTags() const;
    // The tags of the run-time list alone, in order.
    std::vector<PickupableTagSO*> AdditionalTags() const;

    // ---- hooks
    virtual void Reset();
    bool IsPickable(Interactable::PlayerInteractController* player) override;
    bool AllowPickingInsideCollider(Interactable::PlayerInteractController* player) override;

    // ---- targeting
    bool HasUIAttachPosition() const override { return true; }
    engine::Vector3 GetUIAttachPosition() const override;
    void SetLookingHighlight(bool highlight) override;
    void SetInterestHighlight(bool highlight) override;
    bool IsValid() const override;
    bool IsForAssist() const override { return false; }
    std::string GetAssistText() const override { return {}; }
    engine::Transform* GetUIAttachTransform() const;
    std::int32_t LastHighlightTick() const { return lastHightlightTick; }

    // ---- HUD pip
    Map::RoomSO* PipRoomSO() const override { return pipRoomSo.Get(); }
    UI::HudPipUiElement* PipHudPipPrefab() const override { return pipHudPipPrefab.Get(); }
    bool PipIsEmergency() const override { return false; }
    bool PipIsEmergent() const override { return false; }
    bool PipIsHelpRequest() const override { return false; }
    engine::Transform* PipRoot() const override;

    // ---- engine steps
    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    void FixedUpdate() override;
    void StateAuthorityChanged() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    virtual void onReset();
    virtual void failPickup();
    virtual void onDropStarted() {}
    virtual void PredictivelyPickup(Interactable::PlayerInteractController* interactor, bool playAnimation);
    virtual bool checkCanPickup(Interactable::PlayerInteractController* player) {
        (void)player;
        return true;
    }
    virtual void onPickup(Interactable::PlayerInteractController* interactor) { (void)interactor; }
    virtual void onDrop(Interactable::PlayerInteractController* previousHolder) { (void)previousHolder; }

    ::AuthorityHandler* GetAuthorityHandler();

private:
    void onHoldingPlayerChanged();
    void onIsHiddenChanged();
    void onTagsChanged();
    void OnRpcDrop(const engine::net::PlayerRef& player, const engine::net::RpcInfo& info);
    void OnRequestAddFabricatorId(const engine::net::PlayerRef& player, const engine::net::NetworkId& id,
                                  const engine::net::RpcInfo& info);
    void SetPhysicsHeld(bool held);
    // Off the state authority the body is kinematic and follows the replicated pose: left
    // dynamic it would gather gravity between the poses it is put back to, and take that speed
    // along when the item's authority comes here. Back here, a body this made kinematic is freed.
    void FollowAuthorityWithBody();
    // Spawned, and this peer writes the item's state.
    bool IsAuthorityHere() const { return engine::net::NetworkBehaviour::IsValid() && HasStateAuthority(); }
    bool IsActivePlayer(engine::net::PlayerRef player) const;
    int CurrentTick() const;

    engine::Ref<::AuthorityHandler> authorityHandler;
    engine::Ref<Interactable::PlayerInteractController> holdingPlayer;
    std::int32_t lastHightlightTick = 0;
    float movementTimer = 0;
    bool bodyKinematicOffAuthority = false;
    engine::Vector3 originalPosition{};
    engine::Quaternion originalRotation = engine::Quaternion::identity;
    std::optional<float> clearExcludeLayersTime;
    bool tryingToPickup = false;
};

} // namespace Orvane::Pickupable
