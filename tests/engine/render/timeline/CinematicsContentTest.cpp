// The program's own content: the cinematics scene plays its take-off timeline on a loop,
// and the lift-off signal puffs smoke out of its particle system.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentScenes.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/effects/EffectsTypes.h"
#include "engine/render/effects/ParticleSystem.h"
#include "engine/render/timeline/PlayableDirector.h"
#include "engine/render/timeline/SplineContainer.h"
#include "engine/render/timeline/TimelineTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace engine;
using namespace engine::render;

// One world runs through the whole test, so each check depends on the steps before it: the clock
// stands at 0.25, then 1.5, then 3.25 s.
TEST(CinematicsContent, TheTakeOffPlaysItsTracksAndTheEffectsLoad) {
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    // Starts capturing before types are registered and scenes loaded, so errors from those stages
    // also reach the loop at the end.
    LogCapture log;
    std::string previous = ContentRoot();
    SetContentRoot(dir);
    RegisterRenderTypes();
    RegisterTimelineTypes();
    RegisterEffectsTypes();
    audio::RegisterAudioTypes();
    {
        // The inner block destroys the world before the former content root is put back.
        World world("content");
        World::Scope scope(world);
        audio::AudioSystem::Of(world);
        // The call inside the assertion does the registering, so it has to stay ahead of Start.
        ASSERT_GE(RegisterContentScenes(), 2);
        ASSERT_TRUE(world.Start("scenes/Cinematics.scene.json"));
        world.Step(0.25f);
        auto* director = GameObject::Find("TakeOffDirector")->GetComponent<PlayableDirector>();
        ASSERT_TRUE(director && director->playableAsset);
        EXPECT_EQ(director->state(), PlayState::Playing);
        EXPECT_DOUBLE_EQ(director->duration(), 4.0);
        EXPECT_TRUE(GameObject::Find("LaunchPad")) << "the set dressing is shown";
        auto* engines = GameObject::Find("Engines")->GetComponent<audio::AudioSource>();
        EXPECT_TRUE(engines->isPlaying());
        for (int i = 0; i < 5; ++i) world.Step(0.25f); // 1.5 s
        EXPECT_NEAR(GameObject::Find("Ape")->transform()->localPosition().y, 0.3f, 1e-3f) << "a second into the lean";

        auto* smoke = GameObject::Find("LiftOffSmoke")->GetComponent<ParticleSystem>();
        // Zero here shows that the smoke does not start with the scene, so the particles counted
        // later come from the signal.
        EXPECT_EQ(smoke->particleCount(), 0);
        // 13 steps of 0.25 s in all, still short of the 4 s duration, so the loop has not begun a
        // second round.
        for (int i = 0; i < 7; ++i) world.Step(0.25f); // 3.25 s: past the lift-off signal
        // An exact count: it would change if particles died before 3.25 s or if the signal fired
        // twice.
        EXPECT_EQ(smoke->particleCount(), 30);
        auto* sparkles = GameObject::Find("Sparkles")->GetComponent<ParticleSystem>();
        EXPECT_TRUE(sparkles->isPlaying());
        EXPECT_GT(sparkles->particleCount(), 0);

        auto* path = GameObject::Find("PlanetPath")->GetComponent<SplineContainer>();
        ASSERT_TRUE(path);
        EXPECT_GT(path->CalculateLength(), 200.0f);

        // The settings are read from the loaded prefab itself, without placing an instance in the
        // world.
        auto* sparks = AssetDatabase::LoadPrefab("effects/WeldSparks.prefab.json");
        ASSERT_TRUE(sparks);
        auto* weld = sparks->GetComponent<ParticleSystem>();
        ASSERT_TRUE(weld);
        EXPECT_EQ(weld->main.simulationSpace, ParticleSystemSimulationSpace::World);
        EXPECT_EQ(weld->main.startLifetime.mode, ParticleSystemCurveMode::TwoConstants);
        // Makes each captured error a failure with its own text. Errors logged by Shutdown come
        // too late to be counted.
        for (auto& m : log.Messages(LogType::Error)) ADD_FAILURE() << m;
        world.Shutdown();
    }
    SetContentRoot(previous);
}

} // namespace
