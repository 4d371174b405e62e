#pragma once
// The usable items: a banana the holder eats, a melee tool swung at other apes with a short
// hit window, and the reflex hammer that bonks the apes it hits into a short stun.
//
// A swing runs on the tool's state authority (the swinger's peer): after a wind-up of
// activationDelay seconds each other ape whose collider overlaps the hit zone is hit once
// per swing; the hit ape's stun runs on that ape's own client (by RPC when it is elsewhere).
// A banana is eaten whether or not its authority grant arrives: the peel replaces it after
// EatDelay; only its side effects wait for the grant.
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "game/interactable/pickupable/UsablePickupable.h"

#include <cstdint>
#include <memory>
#include <vector>

class ConsumableSO;
namespace KestrumGames::Atoms {
class FloatAtomVariable;
}
namespace engine {
class GameObject;
} // namespace engine
namespace engine::physics {
class SphereCollider;
} // namespace engine::physics
namespace KestrumGames::Audio {
class AudioEventInstance;
}

namespace Orvane::Interactable {

class BananaPickupable : public UsablePickupable {
    ENGINE_COMPONENT(BananaPickupable)
public:
    // Template spawned where the banana was eaten.
    engine::Ref<engine::GameObject> PeelPrefab;
    float EatDelay = 0;
    engine::Ref<ConsumableSO> Config;

    bool CanUse(PlayerInteractController* hands) override;
    void OnUseStart(PlayerInteractController* hands) override;
    bool IsEaten() const { return eaten; }
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void FinishEating();
    bool eaten = false;
    bool finished = false;
    float eatTimer = 0;
};

class PlayerInteractPickupable : public UsablePickupable {
    ENGINE_COMPONENT(PlayerInteractPickupable)
public:
    engine::Ref<engine::physics::SphereCollider> hitCollider;
    // Wind-up before the hit window opens, in seconds.
    float activationDelay = 0.25f;

    bool IsHoldingPlayerTargetItem() const override { return true; }
    bool CanUse(PlayerInteractController* hands) override;
    void OnUseStart(PlayerInteractController* hands) override;
    // A swing ends by time.
    void OnUseEnd(PlayerInteractController* hands) override { (void)hands; }
    void DisableHitDetection(bool disable) { disableHitDetection = disable; }

    float ActiveTime() const { return activeTime; }
    PlayerInteractController* UsingPlayer() const { return usingPlayer.Get(); }
    const std::vector<engine::Ref<::Player::PlayerController>>& CollisionList() const { return collisionList; }

    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    // Runs once per ape hit, on the swinger's peer.
    virtual void OnToolCollide(::Player::PlayerController* target) { (void)target; }

private:
    void HandleHit(::Player::PlayerController* target);
    bool Overlaps(::Player::PlayerController* target) const;

    float activeTime = 0;
    engine::Ref<PlayerInteractController> usingPlayer;
    std::vector<engine::Ref<::Player::PlayerController>> collisionList;
    bool disableHitDetection = false;
};

class ReflexHammerComponent : public PlayerInteractPickupable {
    ENGINE_COMPONENT(ReflexHammerComponent)
public:
    static constexpr float kBonkStaminaCost = 0.1f;

    // Bonks dealt; wraps after 255. Its change plays the bonk sound on every peer.
    engine::net::Networked<std::uint8_t> TimesBonked{this, "TimesBonked", 0, &ReflexHammerComponent::OnBonk};
    float impulseDirectionalForce = 10;
    float impulseUpwardForce = 6;
    engine::Ref<KestrumGames::Atoms::FloatAtomVariable> minStunTime;
    engine::Ref<KestrumGames::Audio::AudioEvent> bonkSfx;

    void OnBonk();

    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnToolCollide(::Player::PlayerController* target) override;

private:
    std::shared_ptr<KestrumGames::Audio::AudioEventInstance> bonkSfxInstance;
};

} // namespace Orvane::Interactable
