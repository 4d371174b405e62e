/*
 * Decides what a thrown item does to whatever it runs into. SetupAsThrown arms it and stores who
 * threw and how hard; each later collision on the state authority either stuns a player other than
 * the thrower and disarms the item, or sends an impact effect to the peers. In the second case the
 * item stays armed while it is still fast, so one throw can produce several effects but only one
 * stun.
 */
#include "game/interactable/pickupable/PickupableThrowHitComponent.h"

#include "engine/assets/LayerMask.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/log/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/player/PlayerController.h"

#include <algorithm>
#include <string>

namespace Orvane::Interactable {

float PickupableThrowHitComponent::StaminaCost(float forceModifier) {
    // Half of the maximum force costs 0.5 and a tenth is raised to 0.2; anything above the maximum
    // stays at 1.
    return std::clamp(forceModifier / PlayerInteractController::DropSequenceMaxForceMultiplier(), 0.2f, 1.0f);
}

void PickupableThrowHitComponent::Awake() {
    if (auto* p = GetComponent<Pickupable::Pickupable>()) {
        _pickupable = p;
        setupPickupable = true;
    }
}

void PickupableThrowHitComponent::SetupAsThrown(int throwerId, float forceModifier) {
    engine::Debug::Log("Prepare to throw by " + std::to_string(throwerId) + " at " + std::to_string(forceModifier) + "/" +
                           std::to_string(PlayerInteractController::DropSequenceMaxForceMultiplier()),
                       this);
    // Setup is tried again for an item thrown before Awake found its Pickupable; without it
    // OnCollisionEnter would ignore every hit.
    if (!setupPickupable) Awake();
    lastThrowPlayerRefId = throwerId;
    lastThrowForceModifier = forceModifier;
    readyToHit = true;
}

void PickupableThrowHitComponent::OnCollisionEnter(const engine::physics::Collision& collision) {
    if (!setupPickupable || !engine::net::NetworkBehaviour::IsValid() || !HasStateAuthority() || !readyToHit) return;
    engine::GameObject* other = collision.gameObject();
    ::Player::PlayerController* target = nullptr;
    if (other && other->layer == engine::LayerMask::NameToLayer("PlayerHitCollider"))
        target = other->GetComponentInParent<::Player::PlayerController>();
    // The thrower, or a player that is not valid, falls through to the impact effect below, and
    // the item may remain armed.
    if (target && target->IsValid() && target->PlayerRef.Get().PlayerId() != lastThrowPlayerRefId) {
        engine::Debug::Log("Hit Player controller " + std::to_string(target->PlayerRef.Get().PlayerId()) +
                               " vas lastThrower. Target has auth " + (target->HasStateAuthority() ? "True" : "False") +
                               ". This State Auth " + (HasStateAuthority() ? "True" : "False"),
                           this);
        engine::Vector3 source = transform()->position() - engine::Vector3::up * 0.25f;
        target->PlayBonkHitReactVisualOnly(source, 10.0f, 2.0f);
        target->Rpc_ApplyImpulseStun(source, 10.0f, 2.0f, 1.5f, false, ::Player::PlayerController::StunTypeEnum::Bonk,
                                     StaminaCost(lastThrowForceModifier));
        // Disarmed at once, so further contacts of the same flight cannot stun again.
        readyToHit = false;
        return;
    }
    if (collision.contactCount() > 0) {
        const engine::physics::ContactPoint& contact = collision.GetContact(0);
        // One contact is enough for the effect; a collision reporting none shows nothing but still
        // goes through the speed test below.
        Rpc_PlayHitFX(contact.point, contact.normal);
    }
    Pickupable::Pickupable* item = _pickupable.Get();
    engine::physics::Rigidbody* body = item ? item->RigidBody() : nullptr;
    // A ricochet at 6 m/s stays armed and can still hit a player; one at 3 m/s ends the throw.
    // Without a body there is no speed to judge, so the item disarms.
    if (!body || body->velocity().magnitude() < kDisarmSpeed) readyToHit = false;
}

void PickupableThrowHitComponent::OnPlayHitFX(const engine::Vector3& position, const engine::Vector3& normal,
                                              const engine::net::RpcInfo&) {
    engine::GameObject* effect = particleSystemHitShip.Get();
    if (!effect) return;
    engine::GameObject* instance =
        engine::Instantiate(effect, position, engine::Quaternion::LookRotation(normal, engine::Vector3::up));
    engine::Object::Destroy(instance, 5.0f);
}

void PickupableThrowHitComponent::Reflect(engine::FieldVisitor& v) { v("particleSystemHitShip", particleSystemHitShip); }

} // namespace Orvane::Interactable
