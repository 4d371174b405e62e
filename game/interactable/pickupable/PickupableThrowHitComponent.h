#pragma once
// Lets a hard-thrown item knock a player it hits into a short bonk stun, or spray an impact
// effect where it hits the ship. The thrower's hands arm it on a charged throw; the armed item
// judges its collisions once, on its state authority (the thrower's peer). The thrower cannot
// hit himself; a hit on anything else disarms the item only when it has slowed below 4 m/s.
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Rpc.h"
#include "engine/physics/PhysicsMessages.h"

namespace engine {
class GameObject;
}

namespace Orvane::Pickupable {
class Pickupable;
}

namespace Orvane::Interactable {

class PickupableThrowHitComponent : public engine::net::NetworkBehaviour, public engine::physics::ICollisionReceiver {
    ENGINE_COMPONENT(PickupableThrowHitComponent)
public:
    static constexpr float kDisarmSpeed = 4.0f;

    // From the item's state authority to every peer.
    engine::net::Rpc<engine::Vector3, engine::Vector3> Rpc_PlayHitFX{
        this, "Rpc_PlayHitFX", engine::net::RpcSources::StateAuthority, engine::net::RpcTargets::All,
        &PickupableThrowHitComponent::OnPlayHitFX};

    engine::Ref<engine::GameObject> particleSystemHitShip;

    void SetupAsThrown(int throwerId, float forceModifier);
    bool ReadyToHit() const { return readyToHit; }
    int LastThrowPlayerRefId() const { return lastThrowPlayerRefId; }
    float LastThrowForceModifier() const { return lastThrowForceModifier; }
    // The stamina a hit with `forceModifier` costs its target (0.2..1).
    static float StaminaCost(float forceModifier);

    void Awake() override;
    void OnCollisionEnter(const engine::physics::Collision& collision) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnPlayHitFX(const engine::Vector3& position, const engine::Vector3& normal, const engine::net::RpcInfo& info);

    engine::Ref<Pickupable::Pickupable> _pickupable;
    bool setupPickupable = false;
    int lastThrowPlayerRefId = -1;
    float lastThrowForceModifier = -1;
    bool readyToHit = false;
};

} // namespace Orvane::Interactable
