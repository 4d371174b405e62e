/*
 * Lets a receiver of a collision message reach the other side's object and read the contact list,
 * by checked index or by copying into its own buffer.
 */
#include "engine/physics/Collision.h"

#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

#include <algorithm>

namespace engine::physics {

GameObject* Collision::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* Collision::transform() const { return collider ? collider->transform() : nullptr; }

const ContactPoint& Collision::GetContact(int index) const {
    if (index < 0 || index >= contactCount())
        throw IndexOutOfRangeException("Index was outside the bounds of the contacts.");
    return contacts[static_cast<size_t>(index)];
}

// Contacts beyond the buffer are left out: five contacts and a span of three return 3.
int Collision::GetContacts(std::span<ContactPoint> buffer) const {
    size_t n = std::min(buffer.size(), contacts.size());
    std::copy_n(contacts.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

} // namespace engine::physics
