#pragma once
// The apes a station's trigger volumes meet, and the knock-back a station gives them.
#include "engine/math/Vector3.h"

namespace engine::physics {
class Collider;
} // namespace engine::physics
namespace Player {
class PlayerController;
}

namespace Orvane::Stations {

// The ape a collider belongs to: its targetable controller's, or (for the capsule the
// character controller moves, which the ape's own peer sees) the ape above it. Null for
// anything else.
::Player::PlayerController* ApeOfCollider(engine::physics::Collider* other);

// Knocks `ape` back from `from` with a standard stun of at least `minStunTime` seconds, not
// downed and costing no stamina: directly on the peer holding the ape, else by message to it.
void KnockBackApe(::Player::PlayerController* ape, engine::Vector3 from, float directionalForce, float upwardForce,
                  float minStunTime);

} // namespace Orvane::Stations
