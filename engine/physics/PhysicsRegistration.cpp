/*
 * Hands the collider, body and joint component types to RegisterComponent from one list. The list
 * runs under std::call_once, so a second call does nothing and callers on other threads wait until
 * the first has finished; a new physics component needs its line there.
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

namespace engine {

void RegisterPhysicsTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterComponent<BoxCollider>();
        RegisterComponent<SphereCollider>();
        RegisterComponent<CapsuleCollider>();
        RegisterComponent<MeshCollider>();
        RegisterComponent<Rigidbody>();
        RegisterComponent<ConfigurableJoint>();
        RegisterComponent<CharacterJoint>();
        RegisterComponent<FixedJoint>();
        RegisterComponent<HingeJoint>();
    });
}

} // namespace engine
