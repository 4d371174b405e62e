#pragma once
// Worn items and the avatar's slots for them. A wearable is put on by the wearer's client,
// which first takes the item over through the authority handshake (a refusal changes
// nothing). While worn, the item's player side effects (at most MaxSideEffects of them) sit
// on the wearer's penalty controller; taking it off, by a remover station or by putting on
// another item of the same slot, removes exactly those effects again and throws the item off.
// The slots are networked on the avatar, so every peer, a late joiner too, shows what is worn.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkDictionary.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "game/interactable/FabricatorComponent.h"
#include "game/interactable/IPlayerTargetable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/mission/ItemDefinitions.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AuthorityHandler;
namespace KestrumGames::Audio {
class AudioEvent;
} // namespace KestrumGames::Audio
namespace engine {
class GameObject;
} // namespace engine
namespace engine::physics {
class Collider;
class Rigidbody;
} // namespace engine::physics

namespace Orvane::Wearable {

class Wearable;

// One per avatar: what the player wears, slot by slot.
class PlayerWearableController : public engine::net::NetworkBehaviour, public Interactable::IToolbeltWearer {
    ENGINE_COMPONENT(PlayerWearableController)
public:
    using WearableSlotType = Mission::WearableSlotType;
    using WearableAttachType = Mission::WearableAttachType;
    struct WearableAttachPointTransform {
        WearableAttachType Type = WearableAttachType::None;
        engine::Ref<engine::Transform> Transform;
        void Reflect(engine::FieldVisitor& v);
    };

    // Slot number -> the worn item; written by the avatar's state authority.
    engine::net::NetworkDictionary<std::uint16_t, engine::net::NetworkId, 17> WearableSlots{
        this, "WearableSlots", &PlayerWearableController::OnWearingChanged};
    std::vector<WearableAttachPointTransform> AttachPointTransforms;
    // A slot was filled (the item) or emptied (null).
    engine::Event<Wearable*> OnWearableChanged;

    bool HasWearable(WearableSlotType slotType) const;
    bool HasToolbelt() const override { return HasWearable(WearableSlotType::Toolbelt); }
    // The local copy of the slot.
    Wearable* GetWearable(WearableSlotType slotType) const;
    engine::Transform* GetAttachPointTransform(WearableAttachType attachType) const;
    // The worn copy of the slot's visual, when one is shown.
    engine::GameObject* WornVisual(WearableSlotType slotType) const;

    // ---- on the wearer's client
    void WearItem(Wearable* wearable);
    void ThrowItem(WearableSlotType slotType);

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnWearingChanged();
    void ShowWearableVisual(Wearable* wearable, std::uint16_t slot);
    // A toolbelt put on takes the toolbelt-capable item off the back into its slot.
    void HandleWearToolbelt();
    Interactable::PlayerInteractController* Hands() const;

    std::map<std::uint16_t, engine::Ref<Wearable>> wornWearables;
    std::map<std::uint16_t, engine::Ref<engine::GameObject>> wornWearableVisuals;
};

class Wearable : public engine::net::NetworkBehaviour,
                 public Interactable::IPlayerTargetable,
                 public Interactable::IFabricatable {
    ENGINE_COMPONENT(Wearable)
public:
    static constexpr int MaxSideEffects = 8;

    engine::net::Networked<engine::net::PlayerRef> HoldingPlayer{this, "HoldingPlayer", {},
                                                                 &Wearable::OnHoldingPlayerChanged};
    engine::net::Networked<engine::net::NetworkId> FabricatorId{this, "FabricatorId", {}};
    engine::net::NetworkLinkedList<std::uint32_t, MaxSideEffects> ActiveSideEffectIds{this, "ActiveSideEffectIds"};

    engine::Ref<WearableSO> Config;
    engine::Ref<engine::GameObject> Visual;
    engine::Ref<engine::physics::Collider> Collider;
    engine::Ref<engine::physics::Rigidbody> Rigidbody;
    engine::Vector3 ThrowForce{0, 0, 1};
    engine::Vector3 AttachOffset{0, 0, 0};
    engine::Quaternion AttachRotation = engine::Quaternion::identity;
    engine::Vector3 AttachScale{1, 1, 1};
    // Played by whoever starts the wear (the hands or a fabricator).
    engine::Ref<KestrumGames::Audio::AudioEvent> equipSound;

    bool IsHeld() const { return !HoldingPlayer.Get().IsNone(); }
    bool IsPickupable() const { return !IsHeld(); }
    // The wearer's hands, known only on the wearer's client.
    Interactable::PlayerInteractController* Wearer() const;

    // Puts it on for `interactor`, the local player's hands.
    void Wear(Interactable::PlayerInteractController* interactor);
    // Takes it off (on the wearer's client).
    void Drop();
    bool CanPickup(Interactable::PlayerInteractController* player);

    // ---- targeting
    bool HasUIAttachPosition() const override { return !isDespawning; }
    engine::Vector3 GetUIAttachPosition() const override;
    bool IsPickable(Interactable::PlayerInteractController* player) override { return CanPickup(player); }
    bool AllowPickingInsideCollider(Interactable::PlayerInteractController* player) override {
        (void)player;
        return false;
    }
    void SetLookingHighlight(bool highlight) override { Highlight(highlight); }
    void SetInterestHighlight(bool highlight) override { Highlight(highlight); }
    bool IsValid() const override;
    bool IsForAssist() const override { return false; }
    std::string GetAssistText() const override { return {}; }

    // ---- fabrication
    void OnFabricate(Interactable::FabricatorComponent* fabricator) override;
    // Frees its place under its fabricator's cap; run when it despawns.
    void OnFabricatableDespawned() override;

    void FixedUpdate() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    virtual bool checkCanPickup(Interactable::PlayerInteractController* player) {
        (void)player;
        return true;
    }
    virtual void onPickup(Interactable::PlayerInteractController* interactor) { (void)interactor; }
    virtual void onDrop() {}

private:
    bool IsWornByActivePlayer() const;
    void OnWearAuthorized(Interactable::PlayerInteractController* interactor);
    void OnHoldingPlayerChanged();
    void ShowVisual(bool shown);
    void Highlight(bool on);
    ::AuthorityHandler* Handler();

    engine::Ref<::AuthorityHandler> authorityHandler;
    engine::Ref<engine::GameObject> holdingPlayer; // the wearer's avatar, on the wearer's client
    std::int32_t lastHightlightTick = 0;
    bool isDespawning = false;
};

} // namespace Orvane::Wearable
