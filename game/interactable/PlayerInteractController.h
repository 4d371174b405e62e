#pragma once
// A player's hands: one networked component on every avatar, owned like the avatar by the
// player's own client. Every network tick on that client it finds what the player looks at
// and turns Interact, Drop and Item into actions; it holds items in three slots (the back,
// the toolbelt, a stack on the back item), carries other apes, and lets go of things with a
// plain drop or a charged throw.
//
// The slots are networked and written only by the state authority of the player's object;
// every peer keeps local copies that follow the change hooks, and the owner's copies may run
// ahead of the networked slots while a pick-up is predicted. A refused pick-up goes back to
// what the networked slots say. The stack holds at most kMaxStacked items: an item that would
// be one more is not stackable and goes to the toolbelt or the back instead.
#include "engine/core/Event.h"
#include "engine/core/InterfaceRef.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Ray.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkBehaviourRef.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "engine/physics/RaycastHit.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/interactable/IPlayerTargetable.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class InteractablesManifest;
class PickupableSO;
class ConsumableSO;
namespace engine {
class GameObject;
}
namespace engine::physics {
class Collider;
class CapsuleCollider;
} // namespace engine::physics
namespace engine::kcc {
class CharacterController;
}
namespace KestrumGames::Audio {
class AudioEvent;
}

namespace Orvane::Interactable {
class Interactable;
class Consumable;
}
namespace Orvane::Pickupable {
class Pickupable;
}

namespace Orvane::Interactable {

// What the hands ask of the wearables a player has on: whether a toolbelt is worn.
class IToolbeltWearer {
public:
    virtual ~IToolbeltWearer() = default;
    virtual bool HasToolbelt() const = 0;
};

class PlayerInteractController : public engine::net::NetworkBehaviour, public Core::IPlayerHands {
    ENGINE_COMPONENT(PlayerInteractController)
public:
    using Pickupable = Orvane::Pickupable::Pickupable;
    using IPlayerTargetable = Orvane::Interactable::IPlayerTargetable;
    using InteractActionType = Core::IPlayerHands::InteractActionType;

    static constexpr int kMaxStacked = 8;
    static constexpr int kMaxChildren = 16;

    // Told of what the player did with the hands (player-bound task stations).
    class IInteractListener {
    public:
        virtual ~IInteractListener() = default;
        virtual void OnDidInteract(IPlayerTargetable* targetable) = 0;
        virtual void OnDidHitWithPickupable(IPlayerTargetable* targetable) = 0;
    };
    // Disposing removes the listener; a second Dispose does nothing. A handle that goes
    // disposes, so a listener cannot stay behind in hands that outlive it.
    class PlayerInteractListenerHandle {
    public:
        explicit PlayerInteractListenerHandle(std::function<void()> onDispose) : onDispose(std::move(onDispose)) {}
        ~PlayerInteractListenerHandle() { Dispose(); }
        PlayerInteractListenerHandle(const PlayerInteractListenerHandle&) = delete;
        PlayerInteractListenerHandle& operator=(const PlayerInteractListenerHandle&) = delete;
        void Dispose() {
            auto action = std::move(onDispose);
            onDispose = nullptr;
            if (action) action();
        }

    private:
        std::function<void()> onDispose;
    };

    // ---- class-wide settings of the drop sequence
    static inline bool DropSequenceModeEnabled = true;
    static constexpr float dropSequenceMinThreshold = 0.2f;
    static constexpr float dropSequenceMaxThreshold = 1.5f;
    static constexpr float dropSequenceMaxForceMultiplier = 15.0f;
    static float DropSequenceMaxForceMultiplier() { return dropSequenceMaxForceMultiplier; }
    // The force modifier of a sequence held for `heldSeconds`: exactly 1 for a tap.
    static float DropForceModifier(float heldSeconds);
    // The 0..1 charge the throw bar shows.
    static float DropPressProgress(float heldSeconds);

    // ---- networked state (the state authority of the player's object writes it)
    engine::net::NetworkLinkedList<engine::net::NetworkId, kMaxChildren> childrenInteractables{this, "childrenInteractables"};
    engine::net::Networked<engine::net::NetworkBehaviourId> ActiveInteractableId{this, "ActiveInteractable"};
    engine::net::Networked<engine::net::NetworkId> HoldingPickupable{this, "HoldingPickupable", {},
                                                                     &PlayerInteractController::onPickupChanged};
    engine::net::Networked<engine::net::NetworkId> HoldingPickupableToolbelt{
        this, "HoldingPickupableToolbelt", {}, &PlayerInteractController::onPickupToolbeltChanged};
    engine::net::NetworkLinkedList<engine::net::NetworkId, kMaxStacked> HoldingStackedPickupables{
        this, "HoldingStackedPickupables", &PlayerInteractController::onStackedPickupChanged};

    // Addressed to the state authority of this player's object.
    engine::net::TargetedRpc<engine::net::NetworkId> Rpc_RequestAddChildInteractable{
        this, "Rpc_RequestAddChildInteractable", engine::net::RpcSources::AuthorityOfArgument(1),
        engine::net::RpcTargets::StateAuthority, &PlayerInteractController::OnRequestAddChildInteractable};
    engine::net::TargetedRpc<engine::net::NetworkId> Rpc_RequestRemoveChildInteractable{
        this, "Rpc_RequestRemoveChildInteractable", engine::net::RpcSources::AuthorityOfArgument(1),
        engine::net::RpcTargets::StateAuthority, &PlayerInteractController::OnRequestRemoveChildInteractable};
    // The carried player asks its carrier's client to let go; only that player may send it.
    engine::net::Rpc<engine::net::PlayerRef> Rpc_DropPlayer{
        this, "Rpc_DropPlayer", engine::net::RpcSources::PlayerArgument(0), engine::net::RpcTargets::InputAuthority,
        &PlayerInteractController::OnDropPlayer};

    // ---- scene references
    engine::Ref<InteractablesManifest> interactablesManifest;
    engine::Ref<::Player::PlayerController> PlayerController;
    engine::Ref<engine::Behaviour> WearableController;
    engine::Ref<engine::kcc::CharacterController> characterController;
    engine::Ref<Player::PlayerAnimatorController> playerAnimatorController;
    engine::Ref<engine::Transform> pickupAttackPointTransform;
    engine::Ref<engine::Transform> pickupVisualAttachPointOnBackTransform;
    engine::Ref<engine::Transform> pickupVisualAttachPointOnToolbeltTransform;
    engine::Ref<engine::Transform> rightHandPickupVisualAttachPointTransform;
    engine::Ref<engine::physics::CapsuleCollider> interactNearbyCollider;

    // ---- tunables
    float interactActionCooldown = 0.7f;
    float throwDelaySeconds = 0.3f;
    float interestRadius = 4.0f;
    float rayOffsetPercent = 0.85f;

    // ---- events
    engine::Event<Interactable*> OnInteractableRequiresPickupable;
    engine::Event<::Player::PlayerController*> OnHeldPlayerChanged;
    engine::Event<Pickupable*> OnPickupableChanged;
    engine::Event<Pickupable*> OnPickupableToolbeltChanged;
    engine::Event<Pickupable*> OnStackedPickupableChanged;
    engine::Event<Core::IInteractable*> OnInteractableModeEnterOrExit;

    // Set by the summary screen; never cleared here.
    bool InteractDisabled = false;

    // The hands on `player`'s avatar, or null.
    static PlayerInteractController* Of(const ::Player::PlayerController* player);

    // ---- IPlayerHands
    engine::net::NetworkBehaviour* HandsBehaviour() override { return this; }
    Core::IInteractable* ActiveInteractable() const override;
    void SetUsingInteractable(Core::IInteractable* interactable, bool forPrediction) override;
    void ClearUsingInteractable() override;
    void EndInteraction() override;
    void SetOnlyPickupablesInteractable(bool shouldLimitToPickupables) override;
    int InteractableLayerMask() const override { return _interactableOnlyLayerMask; }
    InteractActionType CurrentInteractActionType() const override { return CurrentInteractAction; }
    ::Player::PlayerController* HeldPlayer() const override { return heldPlayer.Get(); }
    void HoldPlayer(::Player::PlayerController* playerController) override;
    void DropPlayer() override;
    void RequestDropPlayer(engine::net::PlayerRef carriedPlayerRef) override { Rpc_DropPlayer(carriedPlayerRef); }
    void CleanStuckCarriedPlayer() override;
    engine::Transform* HoldingOnBackTransform() const override { return pickupVisualAttachPointOnBackTransform.Get(); }
    void HitWithPickupable(::Player::PlayerController* playerController) override;
    void DropEverything() override;
    void DropOrDeleteWhateverIHave() override;

    // ---- targeting and the interact prompt
    bool HasInteractableTarget(IPlayerTargetable*& targetable) const;
    bool CanDoInteractAction() const;
    IPlayerTargetable* CurrentLookingAtTargetable() const { return currentLookingAt.Get(); }
    // What an Interact press does to a station, an item, a consumable or a wearable (the tick
    // calls it for its current target): true when it acted, which uses up the tick.
    bool InteractWithTarget(IPlayerTargetable* target);
    void ShowInteractableRequiresPickupable(Interactable* interactable);
    // The listener must be part of an engine object (ArgumentException otherwise): one that
    // goes is skipped even before its handle is disposed. Null for none or one already added.
    std::unique_ptr<PlayerInteractListenerHandle> AddInteractListener(IInteractListener* listener);
    bool IsInteractCooldownActive() const;
    engine::Ray GetForwardLookRay() const;
    engine::Ray GetUseItemLookRay() const;
    engine::Transform* CarryingTransform() const { return pickupAttackPointTransform.Get(); }
    Player::PlayerAnimatorController* GetPlayerAnimatorController() const { return playerAnimatorController.Get(); }
    engine::net::PlayerRef OwnerPlayerRef() const;
    // The statistics of what these hands did, sent as their player (the owner of the ape, the
    // only sender the counts accept): to the player's own counts and to the mission's.
    void ReportGrab(const PickupableSO* kind);
    void ReportDrop(const PickupableSO* kind);
    void ReportConsumableUse(const ConsumableSO* config);
    // Runs the targeting pass (the tick calls it; the tests call it with a fixed camera).
    void refreshLookingAtInteractable();
    // Its last step: the old target loses its looking highlight, the new one (an engine object) keeps it.
    void SetCurrentLookingAtTargetable(IPlayerTargetable* next);

    // ---- slots: prediction and confirmation (called by the items and the stations)
    void PredictivelyHoldItem(Pickupable* pickupable, bool playAnimation);
    void PredictivelyDropItem(Pickupable* pickupable);
    void PredictiveRollbackDrop(Pickupable* pickupable);
    void PredictiveRollbackPickup(Pickupable* pickupable);
    void RefreshPredictiveItems();
    void HoldItem(Pickupable* pickupable);
    bool IsHoldingThisPickupable(const Pickupable* pickupable) const;
    void DropThisPickupable(Pickupable* pickupable);
    void RefreshPickupableVisuals(Pickupable* pickupable);

    // ---- slots: queries
    Pickupable* HeldPickupable() const { return heldPickupable.Get(); }
    Pickupable* HeldPickupableToolbelt() const { return heldPickupableToolbelt.Get(); }
    std::vector<Pickupable*> HeldStackedPickupables() const;
    bool IsHoldingPickupable() const override { return HoldingPickupable.Get().IsValid(); }
    bool IsHoldingPickupableToolbelt() const { return HoldingPickupableToolbelt.Get().IsValid(); }
    Pickupable* GetHeldPickupable() const;
    bool HasPickupable(const PickupableSO* pickupableType) const;
    bool HasPickupable(const std::vector<engine::Ref<PickupableSO>>* pickupableTypes) const;
    template <class T>
    bool HasPickupable() const {
        for (Pickupable* p : AllHeld())
            if (dynamic_cast<T*>(p)) return true;
        return false;
    }
    Pickupable* GetHeldPickupableOfType(const std::vector<engine::Ref<PickupableSO>>* pickupableTypes) const;
    bool IsHoldingReviveItem() const;
    Pickupable* GetTopStackedPickupable() const;

    // The Interact action on a consumable: counts it, uses it up and tells the child interactables.
    void UseConsumable(Consumable* consumable);

    // ---- child interactables
    void AddChildInteractable(engine::net::NetworkId id);
    void RemoveChildInteractable(engine::net::NetworkId id);
    void RequestAddChildInteractable(engine::net::PlayerRef player, engine::net::NetworkId id);
    void RequestRemoveChildInteractable(engine::net::PlayerRef player, engine::net::NetworkId id);
    bool ContainsChildInteractable(const engine::Transform* transform) const;
    template <class T>
    bool GetChildInteractable(T*& interactable) const {
        for (engine::net::NetworkObject* object : ChildObjects())
            if (T* found = object->template GetComponent<T>()) {
                interactable = found;
                return true;
            }
        interactable = nullptr;
        return false;
    }

    // ---- drop sequence and throw
    void DropSequenceStarted();
    void DropSequenceEnded();
    void DropWhateverIHave();
    // The physical release of a held item; `onComplete` runs once it has left the hands.
    void ThrowItem(Pickupable* pickupable, std::function<void()> onComplete, bool instant, bool playAnimation,
                   float forceMagnitudModifier);
    void DropTopStackedPickupable();
    void DropAllStackedPickupables();
    bool IsChargingDropItem() const;
    bool IsThrowingItem() const;
    float CurrentDropPressProgress() const;
    bool DropSequenceActive() const { return dropSequenceActive; }
    // The impulse and start point a throw of `pickupable` would get now.
    struct ThrowPlan {
        engine::Vector3 impulse;
        engine::Vector3 start;
        bool charged = false;
    };
    ThrowPlan PlanThrow(const Pickupable* pickupable, float forceMagnitudModifier) const;

    // ---- held-item visuals and hand actions
    InteractActionType CurrentInteractAction = InteractActionType::None;
    void NotifyAction(InteractActionType actionType, const PickupableSO* pickupableType);
    void NotifyActionExtension();
    void HoldItemInHand(const PickupableSO* pickupableType);
    void ReturnItemToBackpack(const PickupableSO* pickupableType);
    void ShowPickupableVisual(Pickupable* pickupable);
    void ShowPickupableToolbeltVisual(Pickupable* pickupable);
    void ShowStackedPickupableVisual();
    engine::GameObject* HoldingPickupableVisual() const { return holdingPickupableVisual.Get(); }
    engine::GameObject* HoldingPickupableToolbeltVisual() const { return holdingPickupableToolbeltVisual.Get(); }
    engine::GameObject* StackedVisualOf(const Pickupable* pickupable) const;
    void BackbackTranfsormAdjustment();
    void ToolbeltTranfsormAdjustment();
    void StackedTransformAdjustment(Pickupable* pickupable, engine::GameObject* visual);

    // ---- engine steps
    void Awake() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnRequestAddChildInteractable(const engine::net::PlayerRef& player, const engine::net::NetworkId& id,
                                       const engine::net::RpcInfo& info);
    void OnRequestRemoveChildInteractable(const engine::net::PlayerRef& player, const engine::net::NetworkId& id,
                                          const engine::net::RpcInfo& info);
    void OnDropPlayer(const engine::net::PlayerRef& carriedPlayerRef, const engine::net::RpcInfo& info);

    void onPickupChanged();
    void onPickupToolbeltChanged();
    // The item's own pick-up or drop sound, once, at this player.
    void PlayItemSound(KestrumGames::Audio::AudioEvent* sound);
    void onStackedPickupChanged();

    enum class Slot { Stack, Toolbelt, Back };
    // Which slot `pickupable` takes with `back` as the back item and the toolbelt slot `toolbeltFree`.
    Slot ChooseSlot(const Pickupable* back, int stackCount, bool toolbeltFree, const Pickupable* pickupable) const;
    bool WearsToolbelt() const;
    Pickupable* PickupableOf(engine::net::NetworkId id) const;
    // The other player whose target these hands aim at, if any.
    ::Player::PlayerController* TargetedPlayer() const;
    std::vector<Pickupable*> AllHeld() const;
    std::vector<engine::net::NetworkObject*> ChildObjects() const;
    void RebuildLocalStack();
    void ReleaseHeldPlayer(float modifier, bool alongLook);
    void doThrowHelper(Pickupable* pickupable, engine::GameObject* visual, std::function<void()> completion,
                       bool instant, float modifier);
    void doThrow(engine::Ref<Pickupable> pickupable, engine::Vector3 impulse, std::function<void()> completion);
    void CompleteBack(engine::Ref<Pickupable> pickupable);
    void CompleteToolbelt(engine::Ref<Pickupable> pickupable);
    void CompleteStacked(engine::Ref<Pickupable> pickupable);
    void DropNow(Pickupable* pickupable, bool instant);
    engine::GameObject* MakeVisualCopy(Pickupable* pickupable, engine::Transform* parent);
    void DestroyVisual(engine::Ref<engine::GameObject>& visual);
    void Notify(const std::function<void(IInteractListener*)>& call);
    float GameTime() const;
    int CurrentTick() const;
    bool IsStateAuthorityHere() const;

    // The station this peer entered for this player (the networked one is for the others).
    engine::Ref<engine::net::NetworkBehaviour> activeInteractable;
    engine::Ref<::Player::PlayerController> heldPlayer;
    engine::Ref<Pickupable> heldPickupable;
    engine::Ref<Pickupable> heldPickupableToolbelt;
    std::vector<engine::Ref<Pickupable>> heldStackedPickupables;

    engine::Ref<engine::GameObject> holdingPickupableVisual;
    engine::Ref<engine::GameObject> holdingPickupableToolbeltVisual;
    std::vector<std::pair<engine::Ref<Pickupable>, engine::Ref<engine::GameObject>>> holdingStackedPickupableVisuals;

    engine::InterfaceRef<IPlayerTargetable> currentLookingAt;
    int interactCooldownEndTick = 0;
    bool isDoingInteractPrediction = false;
    std::vector<engine::InterfaceRef<IInteractListener>> interactListeners;
    std::array<engine::physics::RaycastHit, 16> raycastHits{};
    std::array<engine::physics::Collider*, 16> overlapColliders{};
    int _interactableOnlyLayerMask = 0;
    int _losBlockerLayerMask = 0;

    bool dropSequenceActive = false;
    float dropSequenceStartTime = -1;
    float prevThrowItemTime = -1000;

    float lastInteractActionTime = 0;
    const PickupableSO* lastInteractPickupableType = nullptr;
    InteractActionType queuedInteractAction = InteractActionType::None;
    const PickupableSO* queuedInteractPickupableType = nullptr;
};

} // namespace Orvane::Interactable
