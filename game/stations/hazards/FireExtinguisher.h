#pragma once
// The fire extinguisher: while its holder keeps the Item action pressed it spends charge and
// shoots networked foam balls along the holder's aim. A foam ball sticks where it lands,
// grows and shrinks along its curve, and despawns after its lifetime; touching a burning fire
// lowers the fire's intensity and makes the ball shrink away.
//
// Charge, emission and the foam's life run on the extinguisher's state authority (its
// holder's peer), which spawns and owns the foam. A fire reaction request is honoured only
// from the foam's state authority or the master client, and only by the foam's authority.
#include "engine/assets/LayerMask.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "engine/physics/PhysicsMessages.h"
#include "game/interactable/pickupable/UsablePickupable.h"

namespace engine::physics {
class Rigidbody;
class SphereCollider;
} // namespace engine::physics

namespace Orvane::Stations {

class FireExtinguisherComponent : public Orvane::Interactable::UsablePickupable {
    ENGINE_COMPONENT(FireExtinguisherComponent)
public:
    // Written by the state authority (the holder).
    engine::net::Networked<float> Charges{this, "Charges", 100};
    float MaxCharges = 100;
    // Charge spent per second of use.
    float UseChargeRate = 1;
    float EmitCooldownDuration = 0.5f;
    float EmitCooldownTime = 0;
    // The foam ball (a networked template).
    engine::Ref<engine::GameObject> EmitPrefab;
    engine::Vector3 EmitDirectionOffset;
    float EmitImpulse = 10;

    // Shoots one foam ball along the holder's use ray; nothing without a holder.
    void Emit();

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;
};

class FireExtinguisherFoamComponent : public engine::net::NetworkBehaviour, public engine::physics::ICollisionReceiver {
    ENGINE_COMPONENT(FireExtinguisherFoamComponent)
public:
    // Seconds left; written by the foam's state authority.
    engine::net::Networked<float> Lifetime{this, "Lifetime", 0};
    engine::net::Networked<bool> IsFireDespawning{this, "IsFireDespawning", false,
                                                  &FireExtinguisherFoamComponent::OnIsFireDespawningChanged};
    engine::Ref<engine::physics::Rigidbody> RigidBody;
    engine::Ref<engine::physics::SphereCollider> SphereCollider;
    float Duration = 4;
    // Uniform scale by life fraction 0..1: swells out of the nozzle, holds, melts away.
    engine::AnimationCurve ScaleOverLifetime{{0.0f, 0.2f}, {0.1f, 1.0f}, {0.85f, 1.0f}, {1.0f, 0.0f}};
    // Shrink time after touching a fire.
    float DespawnDuration = 0.3f;
    engine::EventList<> OnFireDespawning;

    engine::net::TargetedRpc<> Rpc_RequestFireReaction{
        this, "Rpc_RequestFireReaction", engine::net::RpcSources::StateAuthority | engine::net::RpcSources::MasterClient,
        engine::net::RpcTargets::StateAuthority, &FireExtinguisherFoamComponent::OnRequestFireReaction};

    // The foam touched a fire.
    void FireReaction();
    // For designer-bound events.
    void ProcessFireReaction() { IsFireDespawning = true; }
    bool IsSpawnedFoam() const { return isSpawned; }

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Update() override;
    void OnCollisionEnter(const engine::physics::Collision& collision) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnRequestFireReaction(engine::net::PlayerRef player, const engine::net::RpcInfo& info);
    void OnIsFireDespawningChanged();
    bool isSpawned = false;
};

// The foam ball's trigger volume: fires it enters lose intensity.
class FireExtinguisherFoamTriggerComponent : public engine::net::NetworkBehaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(FireExtinguisherFoamTriggerComponent)
public:
    engine::Ref<Orvane::Stations::FireExtinguisherFoamComponent> FireExtinguisherFoamComponent;
    // Layers on which fires are found.
    engine::LayerMask InteractableLayerMask;

    void OnTriggerEnter(engine::physics::Collider* other) override;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Stations
