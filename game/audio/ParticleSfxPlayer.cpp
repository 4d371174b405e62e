/*
 * Turns young particles into spawn sounds by polling. Start finds the particle system beside the
 * component and sizes a reusable buffer; LateUpdate copies the live particles into it, and those
 * under the age cap go through ToWorld to OnNewParticle. Without a particle system nothing is
 * polled.
 */
#include "game/audio/ParticleSfxPlayer.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <span>

namespace Orvane::Audio {

using engine::render::ParticleSystemSimulationSpace;

void ParticleSfxPlayer::Reflect(engine::FieldVisitor& v) {
    v("soundOnParticleSpawn", soundOnParticleSpawn);
    v("newParticleAgeCap", newParticleAgeCap);
}

void ParticleSfxPlayer::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("OnNewParticle", &ParticleSfxPlayer::OnNewParticle);
}

void ParticleSfxPlayer::Start() {
    particleSystem = GetComponent<engine::render::ParticleSystem>();
    if (auto* system = particleSystem.Get()) {
        particleBuffer.resize(static_cast<size_t>(std::max(0, system->main.maxParticles)));
        simulationSpace = system->main.simulationSpace;
    }
}

void ParticleSfxPlayer::OnNewParticle(engine::Vector3 position) {
    if (auto* sound = soundOnParticleSpawn.Get()) sound->PlayOneShot(position);
}

// Dereferences particleSystem unchecked, so call it only once the system is known to be alive, as
// LateUpdate does. An unset custom space leaves the position as it is.
engine::Vector3 ParticleSfxPlayer::ToWorld(engine::Vector3 position) const {
    switch (simulationSpace) {
    case ParticleSystemSimulationSpace::Local: return particleSystem->transform()->TransformPoint(position);
    case ParticleSystemSimulationSpace::World: return position;
    case ParticleSystemSimulationSpace::Custom:
        if (auto* space = particleSystem->main.customSimulationSpace.Get()) return space->TransformPoint(position);
        return position;
    }
    return position;
}

void ParticleSfxPlayer::LateUpdate() {
    auto* system = particleSystem.Get();
    if (!system) return;
    const int capacity = std::max(0, system->main.maxParticles);
    // Grows only, so a maximum raised at run time still fits.
    if (particleBuffer.size() < static_cast<size_t>(capacity)) particleBuffer.resize(static_cast<size_t>(capacity));
    const int count = system->GetParticles(std::span<engine::render::Particle>(particleBuffer));
    for (int i = 0; i < count; ++i) {
        const auto& particle = particleBuffer[static_cast<size_t>(i)];
        // With a cap of 0.02, ages 0.005 and 0.013 on two frames give two sounds; 0.005 and 0.022
        // give one.
        if (particle.age() < newParticleAgeCap) OnNewParticle(ToWorld(particle.position));
    }
}

} // namespace Orvane::Audio
