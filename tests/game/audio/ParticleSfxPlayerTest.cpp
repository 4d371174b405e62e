// A sound for every new particle, placed at the particle's world position, for world, local
// and custom simulation spaces, and a particle buffer that follows the system's capacity.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/effects/ParticleSystem.h"
#include "game/audio/ParticleSfxPlayer.h"
#include "game/audio/Registration.h"
#include "tests/framework/audio/AudioTestFixture.h"

#include <vector>

using namespace engine;
using engine::render::Particle;
using engine::render::ParticleSystem;
using engine::render::ParticleSystemSimulationSpace;
using audio_test::RecordingEvent;
using Orvane::Audio::ParticleSfxPlayer;

namespace {

// Particles are placed by hand in a system that does not play by itself, so each test decides
// which ones are new. System() builds the particle system and its sound player on one object, and
// a following Frame() lets the player look at the particles and trigger the event. Results are
// read in two ways: Sounds() gives the positions of the voices playing now, and spawn->calls
// records how often the event was played. The age set by At() is what makes a particle new, so
// frames are kept very short.
class ParticleSfxPlayerTest : public audio_test::AudioFixture {
protected:
    ParticleSfxPlayerTest() {
        Orvane::Audio::RegisterGameAudioTypes();
        // Id 3 is the one Pool(3) looks up.
        spawn = Event(3, 8);
        spawn->audioSourceConfigs[0].clip = Clip(1.0f);
        StartManager();
    }
    // A stopped system at (10, 0, 0) whose particles are placed by hand.
    ParticleSystem* System(ParticleSystemSimulationSpace space, Transform* custom = nullptr) {
        auto* go = GameObject::Create("Sparks", false);
        go->transform()->SetPosition(Vector3(10, 0, 0));
        auto* system = go->AddComponent<ParticleSystem>();
        system->main.playOnAwake = false;
        system->main.simulationSpace = space;
        system->main.customSimulationSpace = custom;
        system->main.maxParticles = 100;
        player = go->AddComponent<ParticleSfxPlayer>();
        player->soundOnParticleSpawn = spawn;
        go->SetActive(true);
        // Runs the player once, so that its buffer already matches maxParticles = 100 when a test
        // begins.
        Frame(0.01f);
        return system;
    }
    static Particle At(Vector3 position, float age) {
        Particle p;
        p.position = position;
        p.startLifetime = 5;
        // Age is stored as the lifetime used up: age 1 leaves 4 of the 5 seconds.
        p.remainingLifetime = 5 - age;
        return p;
    }
    // Where the sounds of the last frame play.
    std::vector<Vector3> Sounds() {
        std::vector<Vector3> out;
        for (auto* voice : Pool(3))
            if (voice->IsPlaying()) out.push_back(voice->transform()->position());
        return out;
    }
    static void ExpectNear(Vector3 a, Vector3 b) { EXPECT_LT((a - b).magnitude(), 1e-4f) << a.ToString() << " " << b.ToString(); }

    RecordingEvent* spawn = nullptr;
    ParticleSfxPlayer* player = nullptr;
};

TEST_F(ParticleSfxPlayerTest, NewParticlesSoundAtTheirWorldPosition) {
    auto* pivot = GameObject::Create("Pivot")->transform();
    pivot->SetPosition(Vector3(0, 5, 0));
    // The particle is at (1, 2, 3) in its own space. Local adds the system's (10, 0, 0), Custom
    // adds the pivot's (0, 5, 0), and Custom without a transform behaves like World.
    struct Case {
        ParticleSystemSimulationSpace space;
        Transform* custom;
        Vector3 expected;
    } cases[] = {{ParticleSystemSimulationSpace::World, nullptr, Vector3(1, 2, 3)},
                 {ParticleSystemSimulationSpace::Local, nullptr, Vector3(11, 2, 3)},
                 {ParticleSystemSimulationSpace::Custom, pivot, Vector3(1, 7, 3)},
                 {ParticleSystemSimulationSpace::Custom, nullptr, Vector3(1, 2, 3)}};
    for (const auto& c : cases) {
        auto* system = System(c.space, c.custom);
        // The clip lasts a second and the frames only milliseconds, so voices from the previous
        // case would still be playing and be counted.
        for (auto* voice : Pool(3)) voice->Stop(*spawn);
        std::vector<Particle> particles = {At(Vector3(1, 2, 3), 0), At(Vector3(-4, 0, 0), 1)};
        system->SetParticles(particles);
        Frame(0.005f);
        auto sounds = Sounds();
        ASSERT_EQ(sounds.size(), 1u) << "only the particle younger than the cap";
        ExpectNear(sounds[0], c.expected);
        // The old system goes before the next case, or its young particle could sound again.
        Object::Destroy(system->gameObject());
        Frame(0.005f);
    }
}

TEST_F(ParticleSfxPlayerTest, TheBufferFollowsTheCapacityAndSoundsRepeatWhileYoung) {
    auto* system = System(ParticleSystemSimulationSpace::World);
    EXPECT_EQ(player->particleBuffer.size(), 100u);
    system->main.maxParticles = 200;
    Frame(0.005f);
    EXPECT_EQ(player->particleBuffer.size(), 200u);

    spawn->calls.clear();
    system->SetParticles(std::vector<Particle>{At(Vector3(0, 0, 0), 0)});
    // The particle's age goes from 0.005 to 0.010 and then 0.030 s. The first two frames each play
    // the sound, as it repeats per frame and not per particle.
    Frame(0.005f);
    Frame(0.005f);
    Frame(0.02f); // now older than the cap
    EXPECT_EQ(std::count(spawn->calls.begin(), spawn->calls.end(), std::string("Play")), 2)
        << "once per frame while younger than the cap";

    // The particle below is as young as the one that sounded before, so silence can only come from
    // the missing event.
    player->soundOnParticleSpawn = nullptr;
    spawn->calls.clear();
    system->SetParticles(std::vector<Particle>{At(Vector3(0, 0, 0), 0)});
    Frame(0.005f);
    EXPECT_TRUE(spawn->calls.empty()) << "without a sound nothing plays";
}

} // namespace
