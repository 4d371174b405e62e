/*
 * Makes the particle system and its renderer known to the type registry as components, in one
 * call.
 */
#include "engine/render/effects/EffectsTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/effects/ParticleSystem.h"
#include "engine/render/effects/ParticleSystemRenderer.h"

namespace engine::render {

void RegisterEffectsTypes() {
    RegisterComponent<ParticleSystem>();
    RegisterComponent<ParticleSystemRenderer>();
}

} // namespace engine::render
