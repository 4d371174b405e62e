/*
 * Turns held use into foam, and foam contact into weaker fires. The extinguisher's tick spends
 * charge and calls Emit whenever the cooldown has run out; the spawned ball counts down Lifetime,
 * freezes on solid contact and is scaled in Update on each peer from networked state. Its trigger,
 * on the foam's authority, passes the hit to FireComponent and then starts the ball's reaction.
 * That reaction leaves Lifetime alone, so the countdown still decides when the ball despawns.
 */
#include "game/stations/hazards/FireExtinguisher.h"

#include "engine/core/EventListFields.h"
#include "engine/core/Time.h"
#include "engine/kcc/CharacterController.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/player/PlayerController.h"
#include "game/stations/hazards/FireComponent.h"

#include <algorithm>

namespace Orvane::Stations {

using engine::Vector3;

// ---- extinguisher

void FireExtinguisherComponent::Spawned() {
    Orvane::Interactable::UsablePickupable::Spawned();
    Charges = MaxCharges;
    // No wait is left over, so the first tick of use can shoot at once.
    EmitCooldownTime = 0;
}

void FireExtinguisherComponent::FixedUpdateNetwork() {
    Orvane::Interactable::UsablePickupable::FixedUpdateNetwork();
    if (!HasStateAuthority() || !IsUsing.Get()) return;
    const float dt = Runner()->DeltaTime();
    if (::Player::PlayerController* holder = HoldingPlayerController()) {
        const Session::GameManager* manager = Session::GameManager::Instance();
        const Mission::GameStateMachine* machine = manager ? Mission::MatchMachine(manager) : nullptr;
        if (!(machine && machine->IsInSummary()) && holder->CharacterMotor)
            holder->CharacterMotor->SetLookRotation(holder->CameraLookRotation.Get());
        if (Orvane::Interactable::PlayerInteractController* hands = Orvane::Interactable::PlayerInteractController::Of(holder)) hands->NotifyActionExtension();
    }
    // An empty extinguisher keeps the spray pose until the action is released.
    if (Charges.Get() <= 0) return;
    Charges = std::max(Charges.Get() - dt * UseChargeRate, 0.0f);
    // The cooldown runs only while the extinguisher is in use with charge left, so letting go and
    // pressing again doesn't shorten the wait. At the defaults this gives about two balls a
    // second, and 100 charge lasts 100 seconds.
    if (EmitCooldownTime > 0) EmitCooldownTime = std::max(EmitCooldownTime - dt, 0.0f);
    if (Charges.Get() > 0 && EmitCooldownTime <= 0) {
        Emit();
        EmitCooldownTime = EmitCooldownDuration;
    }
    // True only on the tick that spends the last charge, as later ticks return above. That tick
    // shoots no ball, because emission needs charge left after the spending.
    if (Charges.Get() <= 0) IsUsing = false;
}

void FireExtinguisherComponent::Emit() {
    ::Player::PlayerController* holder = HoldingPlayerController();
    Orvane::Interactable::PlayerInteractController* hands = holder ? Orvane::Interactable::PlayerInteractController::Of(holder) : nullptr;
    engine::GameObject* prefab = EmitPrefab.Get();
    auto* networked = prefab ? prefab->GetComponent<engine::net::NetworkObject>() : nullptr;
    if (!hands || !networked) return;
    const engine::Ray ray = hands->GetUseItemLookRay();
    engine::net::NetworkObject* foam = Runner()->Spawn(networked, ray.origin, engine::Random::rotationUniform());
    if (!foam) return;
    // The sum isn't normalised, so the offset changes strength as well as direction: aim (0, 0, 1)
    // with offset (0, 0.1, 0) and impulse 10 gives (0, 1, 10).
    if (auto* body = foam->GetComponent<engine::physics::Rigidbody>())
        body->AddForce((ray.direction + EmitDirectionOffset) * EmitImpulse, engine::physics::ForceMode::Impulse);
}

void FireExtinguisherComponent::Reflect(engine::FieldVisitor& v) {
    Orvane::Interactable::UsablePickupable::Reflect(v);
    v("MaxCharges", MaxCharges);
    v("UseChargeRate", UseChargeRate);
    v("EmitCooldownDuration", EmitCooldownDuration);
    v("EmitPrefab", EmitPrefab);
    v("EmitDirectionOffset", EmitDirectionOffset);
    v("EmitImpulse", EmitImpulse);
}

// ---- foam ball

void FireExtinguisherFoamComponent::Spawned() {
    Lifetime = Duration;
    // Set after Lifetime, so the guards in Update and OnCollisionEnter open only once the ball has
    // been given its life.
    isSpawned = true;
}

void FireExtinguisherFoamComponent::FixedUpdateNetwork() {
    if (!HasStateAuthority()) return;
    if (Lifetime.Get() > 0) Lifetime = std::max(Lifetime.Get() - Runner()->DeltaTime(), 0.0f);
    // A Duration of 0 or less despawns the ball on its first authority tick.
    if (Lifetime.Get() <= 0) Runner()->Despawn(Object());
}

void FireExtinguisherFoamComponent::OnCollisionEnter(const engine::physics::Collision& collision) {
    if (!isSpawned || !Object() || !HasStateAuthority()) return;
    if (collision.collider && collision.collider->isTrigger()) return;
    if (collision.contactCount() == 0) return;
    const engine::physics::ContactPoint& contact = collision.GetContact(0);
    const float radius = SphereCollider ? SphereCollider->radius() : 0.0f;
    // Moves the centre off the contact point along the normal. A negative separation, meaning
    // overlap, adds to the distance: radius 0.1 and separation -0.02 give 0.12.
    transform()->SetPosition(contact.point + contact.normal * (radius - contact.separation));
    // It sticks where it landed.
    if (auto* body = RigidBody.Get()) body->SetIsKinematic(true);
}

void FireExtinguisherFoamComponent::Update() {
    if (!isSpawned || !Object()) return;
    const float lifetime = Lifetime.Get();
    if (IsFireDespawning.Get() && lifetime > DespawnDuration) {
        // Each axis by the step, so a unit ball is gone in DespawnDuration (the vector's length
        // would take sqrt(3) times as long).
        const float step = DespawnDuration > 0 ? engine::Time::deltaTime() / DespawnDuration : 1.0f;
        auto shrink = [step](float axis) { return engine::Mathf::MoveTowards(axis, 0.0f, step); };
        const Vector3 scale = transform()->localScale();
        transform()->SetLocalScale({shrink(scale.x), shrink(scale.y), shrink(scale.z)});
        return;
    }
    // Counts up as Lifetime counts down: 1 second left of 4 gives 0.75. A Duration of 0 reads as
    // the end of life instead of dividing by zero.
    const float life = Duration > 0 ? std::clamp((Duration - lifetime) / Duration, 0.0f, 1.0f) : 1.0f;
    const float scale = ScaleOverLifetime.Evaluate(life);
    transform()->SetLocalScale({scale, scale, scale});
}

void FireExtinguisherFoamComponent::FireReaction() {
    if (!Object()) return;
    // The foam trigger calls this on the authority and so takes the direct path. The request
    // serves calls made on other peers, of which the RPC's source list admits the master client.
    if (HasStateAuthority()) IsFireDespawning = true;
    else Rpc_RequestFireReaction(StateAuthority());
}

void FireExtinguisherFoamComponent::OnRequestFireReaction(engine::net::PlayerRef, const engine::net::RpcInfo&) {
    if (HasStateAuthority()) IsFireDespawning = true;
}

void FireExtinguisherFoamComponent::OnIsFireDespawningChanged() {
    if (IsFireDespawning.Get()) OnFireDespawning.Invoke();
}

void FireExtinguisherFoamComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("RigidBody", RigidBody);
    v("SphereCollider", SphereCollider);
    v("Duration", Duration);
    v("DespawnDuration", DespawnDuration);
    v("OnFireDespawning", OnFireDespawning);
}

// ---- foam trigger

void FireExtinguisherFoamTriggerComponent::OnTriggerEnter(engine::physics::Collider* other) {
    // Only the foam's authority handles the touch; if every peer did, one ball would lower the
    // fire several times.
    if (!other || !Object() || !HasStateAuthority()) return;
    if (!InteractableLayerMask.Contains(other->gameObject()->layer)) return;
    auto* fire = other->gameObject()->GetComponent<Orvane::Interactable::FireComponent>();
    if (!fire) return;
    // The fire may have a different authority from the foam; this call then forwards the hit to it
    // as a request.
    fire->FireExtinguisherFoamEnter();
    if (auto* foam = FireExtinguisherFoamComponent.Get()) foam->FireReaction();
}

void FireExtinguisherFoamTriggerComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("FireExtinguisherFoamComponent", FireExtinguisherFoamComponent);
    v("InteractableLayerMask", InteractableLayerMask);
}

} // namespace Orvane::Stations
