#pragma once
// A physics prop that an ape kicks away by walking into it: pushed away from the ape and up,
// spun at random, at most once per cool-down.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsMessages.h"

namespace engine::physics {
class Rigidbody;
} // namespace engine::physics

namespace Orvane::Player {

class BlockKickForce : public engine::Behaviour, public engine::physics::ICollisionReceiver {
    ENGINE_COMPONENT(BlockKickForce)
public:
    float kickForce = 5.0f;
    float upwardForce = 2.0f;
    float angularForce = 3.0f;
    float cooldownTime = 0.5f;
    engine::Ref<engine::physics::Rigidbody> blockRigidbody;
    float lastKickTime = 0.0f;

    // The impulse a kick from an ape at `playerPosition` gives a prop at `propPosition`: away
    // from the ape along the floor (the horizontal part of the unit direction, so an ape on
    // top pushes little), plus the upward force.
    static engine::Vector3 KickImpulse(engine::Vector3 propPosition, engine::Vector3 playerPosition, float kickForce,
                                       float upwardForce);

    void Reflect(engine::FieldVisitor& v) override;
    void OnCollisionEnter(const engine::physics::Collision& collision) override;

protected:
    void Awake() override;

private:
    void kick(engine::Vector3 playerPosition);
};

} // namespace Orvane::Player
