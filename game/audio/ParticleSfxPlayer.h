#pragma once
// Gives a particle effect a sound for every particle it emits: after all updates of a frame,
// each particle younger than the age cap plays the spawn sound as a one-shot at its world
// position. The test runs every frame, so a particle sounds once per frame in which it is still
// younger than the cap.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/effects/ParticleSystem.h"
#include "framework/audio/AudioEvent.h"

#include <vector>

namespace Orvane::Audio {

class ParticleSfxPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(ParticleSfxPlayer)
public:
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    engine::Ref<KestrumGames::Audio::AudioEvent> soundOnParticleSpawn;
    // Seconds.
    float newParticleAgeCap = 0.02f;

    // Plays the spawn sound as a one-shot at a world position.
    void OnNewParticle(engine::Vector3 position);

    engine::Ref<engine::render::ParticleSystem> particleSystem;
    engine::render::ParticleSystemSimulationSpace simulationSpace = engine::render::ParticleSystemSimulationSpace::Local;
    std::vector<engine::render::Particle> particleBuffer;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    engine::Vector3 ToWorld(engine::Vector3 position) const;
};

} // namespace Orvane::Audio
