/*
 * Finds the console by searching the world on every call, keeping no pointer.
 */
#include "game/managers/InteractableMissionLullComponent.h"

#include "engine/core/World.h"

namespace Orvane {

InteractableMissionLullComponent* InteractableMissionLullComponent::Find() {
    return engine::FindObjectOfType<InteractableMissionLullComponent>();
}

} // namespace Orvane
