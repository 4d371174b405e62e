/*
 * Throws a group of rigidbodies away from a shared centre. The controller overwrites each active
 * receiver's centre and ranges with its own, then tells it to apply the force at once, so values
 * set on the receiver count only when ApplyForce is called directly. Each receiver draws its own
 * strength and spin.
 */
#include "game/presentation/FlyByForce.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/physics/Rigidbody.h"

namespace Orvane::Presentation {

namespace {

engine::Vector3 UnitOrZero(engine::Vector3 v) { return v.magnitude() < 1e-5f ? engine::Vector3::zero : v.normalized(); }

} // namespace

void FlyByForceController::Reflect(engine::FieldVisitor& v) {
    v("explosionCenter", explosionCenter);
    v("minForce", minForce);
    v("maxForce", maxForce);
    v("minTorque", minTorque);
    v("maxTorque", maxTorque);
}

void FlyByForceController::OnEnable() {
    // The flag is cleared in OnDisable, so calling this again while enabled does not add a second
    // impulse.
    if (hasTriggered) return;
    // The children may not have had their own enable yet: active means switched on here.
    for (FlyByForceReceiver* receiver : GetComponentsInChildren<FlyByForceReceiver>()) {
        if (!receiver->enabled() || !receiver->gameObject()->activeInHierarchy()) continue;
        receiver->explosionCenter = explosionCenter;
        receiver->minForce = minForce;
        receiver->maxForce = maxForce;
        receiver->minTorque = minTorque;
        receiver->maxTorque = maxTorque;
        receiver->ApplyForce();
    }
    hasTriggered = true;
}

void FlyByForceController::OnDisable() { hasTriggered = false; }

void FlyByForceReceiver::Reflect(engine::FieldVisitor& v) {
    v("rb", rb);
    v("explosionCenter", explosionCenter);
    v("minForce", minForce);
    v("maxForce", maxForce);
    v("minTorque", minTorque);
    v("maxTorque", maxTorque);
}

engine::Vector3 FlyByForceReceiver::ThrowDirection(engine::Vector3 centre, engine::Vector3 position,
                                                   engine::Vector3 noise) {
    // A body exactly at the centre has no outward direction, so the noise alone decides: noise (0,
    // 0.5, 0) shrinks to (0, 0.05, 0) and becomes straight up.
    return UnitOrZero(UnitOrZero(position - centre) + noise * 0.1f);
}

void FlyByForceReceiver::ApplyForce() {
    // Looked up on the receiver's own object when none was assigned, and kept for later throws.
    if (!rb) rb = GetComponent<engine::physics::Rigidbody>();
    engine::physics::Rigidbody* body = rb.Get();
    engine::Transform* centre = explosionCenter.Get();
    if (!body || !centre) return;
    engine::Vector3 direction =
        ThrowDirection(centre->position(), transform()->position(), engine::Random::insideUnitSphere());
    // The strength does not fall with distance from the centre. As an impulse it is divided by
    // mass: 10 on a mass of 2 adds a speed of 5.
    body->AddForce(direction * engine::Random::Range(minForce, maxForce), engine::physics::ForceMode::Impulse);
    engine::Vector3 axis = UnitOrZero(engine::Vector3(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                                                      engine::Random::Range(-1.0f, 1.0f)));
    body->AddTorque(axis * engine::Random::Range(minTorque, maxTorque), engine::physics::ForceMode::Impulse);
}

} // namespace Orvane::Presentation
