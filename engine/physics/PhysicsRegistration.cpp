/*
 * Makes the collider, body and joint components known to the type registry under fixed names,
 * through one function that does its work on the first call.
 */
#include "engine/physics/PhysicsRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <mutex>

namespace engine::physics {

void RegisterPhysicsTypes() {
    static std::once_flag once;
    // Threads that call at the same time wait for the first to finish, so the types are registered
    // on return. If a registration throws, the next call tries again.
    std::call_once(once, [] {
        RegisterComponent<BoxCollider>("engine::BoxCollider");
        RegisterComponent<SphereCollider>("engine::SphereCollider");
        RegisterComponent<CapsuleCollider>("engine::CapsuleCollider");
        RegisterComponent<MeshCollider>("engine::MeshCollider");
        RegisterComponent<Rigidbody>("engine::Rigidbody");
        RegisterComponent<ConfigurableJoint>("engine::ConfigurableJoint");
        RegisterComponent<CharacterJoint>("engine::CharacterJoint");
        RegisterComponent<FixedJoint>("engine::FixedJoint");
        RegisterComponent<HingeJoint>("engine::HingeJoint");
    });
}

} // namespace engine::physics
