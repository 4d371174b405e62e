#pragma once
// One hit of a ray or shape cast. A cast that starts inside a collider reports that collider
// at distance 0 with the zero vector as point and the reversed cast direction as normal.
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

namespace engine::physics {

class Collider;
class Rigidbody;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Ref<Collider> collider;

    // The hit collider's transform and attached rigid body (null without a collider).
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

} // namespace engine::physics
