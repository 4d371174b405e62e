// The sound of a particle system follows the system: once per start, stopped with it when asked.
#include "engine/core/GameObject.h"
#include "engine/render/effects/ParticleSystem.h"
#include "game/presentation/VisualFX.h"
#include "tests/framework/audio/AudioTestFixture.h"

#include <algorithm>

namespace {

using audio_test::RecordingEvent;

// Starts and stops a particle system by hand and counts the calls that reach a recording sound
// event. The test runs once with the stop option on and once with it off, and ends by destroying
// the player's object to see its sound released.
class ParticleSystemSfxPlayerTest : public audio_test::AudioFixture {};

TEST_F(ParticleSystemSfxPlayerTest, StartsWithTheSystemAndStopsWithItWhenAsked) {
    RecordingEvent* sounds[] = {Event(1), Event(2)};
    for (auto* sound : sounds) sound->audioSourceConfigs[0].clip = Clip(60);
    StartManager();
    for (bool stopWithSystem : {true, false}) {
        SCOPED_TRACE(stopWithSystem);
        // Each pass has its own event, because the recorded calls are never cleared and would add
        // up.
        RecordingEvent* sound = sounds[stopWithSystem ? 0 : 1];
        auto* go = engine::GameObject::Create("Sparks", false);
        auto* ps = go->AddComponent<engine::render::ParticleSystem>();
        // Keeps the system from starting on activation, so the count of zero below is meaningful.
        ps->main.playOnAwake = false;
        auto* player = go->AddComponent<Orvane::Presentation::ParticleSystemSfxPlayer>();
        player->soundOnParticleSystemPlay = engine::Ref<KestrumGames::Audio::AudioEvent>(sound);
        player->stopPlaybackOnSystemStopped = stopWithSystem;
        go->SetActive(true);
        ASSERT_TRUE(player->soundInstance);
        auto count = [&](const char* call) { return std::count(sound->calls.begin(), sound->calls.end(), call); };
        Frames(3);
        EXPECT_EQ(count("Play"), 0);
        ps->Play();
        Frames(3);
        EXPECT_EQ(count("Play"), 1) << "once per start";
        ps->Stop(true, engine::render::ParticleSystemStopBehavior::StopEmittingAndClear);
        Frames(3);
        EXPECT_EQ(count("Stop"), stopWithSystem ? 1 : 0);
        // A reference of the test's own, needed because the player is gone when the release is
        // checked.
        auto instance = player->soundInstance;
        engine::Object::Destroy(go);
        Frame();
        EXPECT_TRUE(instance->IsReleased()) << "the player owns its sound";
    }
}

} // namespace
