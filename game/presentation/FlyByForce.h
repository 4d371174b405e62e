#pragma once
// Debris of a blast: enabling the controller throws every active receiver on its object and
// below away from the centre, each with an impulse and a spin of its own. It throws once
// per enable; disabling it arms it again.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace engine::physics {
class Rigidbody;
} // namespace engine::physics

namespace Orvane::Presentation {

class FlyByForceController : public engine::Behaviour {
    ENGINE_COMPONENT(FlyByForceController)
public:
    engine::Ref<engine::Transform> explosionCenter;
    float minForce = 5.0f;
    float maxForce = 15.0f;
    float minTorque = 1.0f;
    float maxTorque = 5.0f;
    bool hasTriggered = false;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class FlyByForceReceiver : public engine::Behaviour {
    ENGINE_COMPONENT(FlyByForceReceiver)
public:
    engine::Ref<engine::physics::Rigidbody> rb;
    engine::Ref<engine::Transform> explosionCenter;
    float minForce = 5.0f;
    float maxForce = 15.0f;
    float minTorque = 1.0f;
    float maxTorque = 5.0f;

    void Reflect(engine::FieldVisitor& v) override;
    void ApplyForce();

    // The throw's direction: away from the centre, bent by `noise` (a point in the unit
    // sphere) a tenth of the way, as a unit vector (zero when nothing is left of it).
    static engine::Vector3 ThrowDirection(engine::Vector3 centre, engine::Vector3 position, engine::Vector3 noise);
};

} // namespace Orvane::Presentation
