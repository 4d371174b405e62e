#pragma once
// What a collision message carries, seen from the receiving collider: the other collider and
// body, the contacts (normal from the other collider towards this one, point on this one's
// surface, separation negative while penetrating) and the velocity of the other relative to this.
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

#include <span>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}

namespace engine::physics {

class Collider;
class Rigidbody;

struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0;
    Vector3 impulse;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

class Collision {
public:
    // The other side.
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    GameObject* gameObject() const;
    Transform* transform() const;

    // Other's velocity minus this one's, taken before the step that made the contact.
    Vector3 relativeVelocity;
    // Total impulse the solver applied to resolve the contacts (zero with a trigger-free kinematic pair).
    Vector3 impulse;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    // Raises IndexOutOfRangeException outside 0..contactCount()-1.
    const ContactPoint& GetContact(int index) const;
    // Copies up to buffer.size() contacts; returns how many.
    int GetContacts(std::span<ContactPoint> buffer) const;

    std::vector<ContactPoint> contacts;
};

} // namespace engine::physics
