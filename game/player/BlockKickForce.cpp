/*
 * Kicks a prop away when a player controller collides with it. OnCollisionEnter filters by
 * cool-down and by collider, then kick builds the impulse with KickImpulse, adds a random torque
 * and restarts the cool-down. Awake has to have found the Rigidbody first, or kicks do nothing.
 */
#include "game/player/BlockKickForce.h"

#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/text/Format.h"
#include "game/player/PlayerController.h"

namespace Orvane::Player {

// Only the tuning values are visited; the body reference and last kick time are set at run time.
void BlockKickForce::Reflect(engine::FieldVisitor& v) {
    v("kickForce", kickForce);
    v("upwardForce", upwardForce);
    v("angularForce", angularForce);
    v("cooldownTime", cooldownTime);
}

void BlockKickForce::Awake() {
    blockRigidbody = GetComponent<engine::physics::Rigidbody>();
    if (!blockRigidbody.IsAlive())
        engine::Debug::LogError("BlockKickForce on " + gameObject()->name() + " requires a Rigidbody component!", this);
}

engine::Vector3 BlockKickForce::KickImpulse(engine::Vector3 propPosition, engine::Vector3 playerPosition,
                                            float kickForce, float upwardForce) {
    engine::Vector3 d = propPosition - playerPosition;
    float length = d.magnitude();
    // Nearly coincident positions have no usable direction, so the kick is then purely upward and
    // the division by zero is avoided.
    d = length > 0.00001f ? d / length : engine::Vector3::zero;
    // Flattened after normalising and not normalised again. An offset of (3, 0, 4) with forces 5
    // and 2 gives (3, 2, 4), while (4, -3, 0) gives (4, 2, 0), a weaker push.
    d.y = 0;
    return d * kickForce + engine::Vector3::up * upwardForce;
}

void BlockKickForce::OnCollisionEnter(const engine::physics::Collision& collision) {
    float now = engine::Time::time();
    // Hits by other objects never restart the cool-down, since only kick writes lastKickTime.
    if (now - lastKickTime < cooldownTime) return;
    engine::GameObject* other = collision.gameObject();
    auto* player = other ? other->GetComponent<::Player::PlayerController>() : nullptr;
    if (player) kick(player->transform()->position());
}

void BlockKickForce::kick(engine::Vector3 playerPosition) {
    engine::physics::Rigidbody* body = blockRigidbody.Get();
    // Returns before the time is stored, so a missing body uses up no cool-down.
    if (!body) return;
    engine::Vector3 impulse = KickImpulse(transform()->position(), playerPosition, kickForce, upwardForce);
    engine::Vector3 torque{engine::Random::Range(-angularForce, angularForce),
                           engine::Random::Range(-angularForce, angularForce),
                           engine::Random::Range(-angularForce, angularForce)};
    body->AddForce(impulse, engine::physics::ForceMode::Impulse);
    body->AddTorque(torque, engine::physics::ForceMode::Impulse);
    lastKickTime = engine::Time::time();
    engine::Debug::Log(engine::Format("Block {0} was kicked by player with force: {1} and torque: {2}", gameObject()->name(),
                                    impulse.ToString(), torque.ToString()),
                     this);
}

} // namespace Orvane::Player
