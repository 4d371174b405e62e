/*
 * Registers the physics types, then both character components; call_once lets repeated or
 * concurrent calls share one completed registration, with later calls doing nothing.
 */
#include "engine/kcc/KccRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/kcc/CharacterController.h"
#include "engine/kcc/EnvironmentProcessor.h"
#include "engine/physics/PhysicsRegistration.h"

#include <mutex>

namespace engine::kcc {

void RegisterKccTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        physics::RegisterPhysicsTypes();
        RegisterComponent<CharacterController>();
        RegisterComponent<EnvironmentProcessor>();
    });
}

} // namespace engine::kcc
