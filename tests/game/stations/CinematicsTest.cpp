// The ship's cinematics and the landing countdown on a manual clock: the countdown's curves
// halfway and at rest after it runs out, its one-time shakes and their re-arming, a stop that
// finds nothing running, a timeline sequence that plays its set dressing to the end, and the
// ship's explosion on a loss.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/rig/RigTypes.h"
#include "engine/render/rig/VirtualCamera.h"
#include "engine/render/timeline/ActivationTrack.h"
#include "engine/render/timeline/PlayableDirector.h"
#include "engine/render/timeline/TimelineAsset.h"
#include "game/player/CameraPenaltyController.h"
#include "game/player/ForceVolumes.h"
#include "game/player/GravityManipulator.h"
#include "game/presentation/CameraDutch.h"
#include "game/presentation/CameraShake.h"
#include "game/stations/cinematics/ShipCinematics.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

using engine::Vector3;
using Orvane::Networking::FSM::CameraShakeInterval;
using Orvane::Networking::FSM::LandingCountdownSceneController;
using Orvane::Stations::ShipExplosionSequence;
using Orvane::Stations::TimelineSequence;
using Orvane::Player::DynamicForceProcessor;

namespace {

// Eighths of a second add up exactly on the manual clock.
constexpr float kFrame = 0.125f;
// Must stay the inverse of kFrame, since the tests turn seconds into frames with it.
constexpr int kPerSecond = 8;

// A countdown with every part wired and each driven value at a known rest: tilt 0, gravity 1,
// flame intensity 2. The tests compare the ramps, and the return to rest, with these numbers.
class LandingCountdownTest : public testkit::WorldFixture {
protected:
    LandingCountdownTest() {
        engine::render::RegisterRenderTypes();
        engine::render::RegisterRigTypes();
        auto* cam = engine::GameObject::Create("Main Camera");
        // The countdown is handed neither the shake controller on this camera nor the dutch
        // controller on the virtual camera. The tests read both to see that its effects arrive
        // there.
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::render::Camera>();
        shake = cam->AddComponent<Orvane::Presentation::CameraShakeEffectController>();
        auto* rigCam = engine::GameObject::Create("PlayerCamera");
        rigCam->AddComponent<engine::render::VirtualCamera>();
        dutch = rigCam->AddComponent<Orvane::Presentation::CameraDutchEffectController>();

        auto* go = engine::GameObject::Create("LandingCountdown");
        // Kept inactive while its fields are filled in, so that the components start up with their
        // references, rest values and listeners already in place.
        go->SetActive(false);
        auto* trigger = go->AddComponent<Orvane::Presentation::DutchAngleTrigger>();
        trigger->dutchAngle = 0;
        trigger->applyOnAwake = true;
        push = go->AddComponent<DynamicForceProcessor>();
        gravity = go->AddComponent<Orvane::Player::GravityManipulator>();
        gravity->gravityMultiplier = 1;
        flame = std::make_shared<engine::render::Material>();
        // The starting intensity that the ramp multiplies and that the end of the countdown has to
        // bring back.
        flame->SetFloat("_intensity", 2.0f);
        countdown = go->AddComponent<LandingCountdownSceneController>();
        countdown->dutchAngleTrigger = trigger;
        countdown->dynamicForceProcessor = push;
        countdown->gravityManipulator = gravity;
        // The empty entry makes every test of this fixture also prove that a missing material is
        // passed over.
        countdown->flameMaterials = {flame, nullptr};
        // For the 10 s countdowns below, the shake at 5 s falls due halfway and the one at 15 s
        // never does.
        for (float at : {5.0f, 15.0f}) {
            CameraShakeInterval interval;
            interval.triggerTime = at;
            auto* config = engine::Asset::CreateInstance<Orvane::Presentation::CameraShakeFxConfig>();
            config->Global = true;
            interval.shakeConfig = config;
            countdown->cameraShakeIntervals.push_back(interval);
        }
        // Counted rather than flagged, so that an event raised twice shows up.
        countdown->onCountdownStart.AddListener(engine::Unowned([this] { ++starts; }));
        countdown->onCountdownFinish.AddListener(engine::Unowned([this] { ++finishes; }));
        go->SetActive(true);
        // One frame for the start-up before a test acts.
        Frame(kFrame);
    }
    // Cuts to whole frames, so pass multiples of an eighth of a second: 1.25 s is exactly 10
    // frames.
    void Seconds(float s) { Frames(static_cast<int>(s * kPerSecond), kFrame); }

    Orvane::Presentation::CameraShakeEffectController* shake = nullptr;
    Orvane::Presentation::CameraDutchEffectController* dutch = nullptr;
    DynamicForceProcessor* push = nullptr;
    Orvane::Player::GravityManipulator* gravity = nullptr;
    std::shared_ptr<engine::render::Material> flame;
    LandingCountdownSceneController* countdown = nullptr;
    int starts = 0, finishes = 0;
};

// The force and the intensity are moved off their rest values first. A stop that reset them
// without a running countdown would change them and be noticed.
TEST_F(LandingCountdownTest, AStopWithNothingRunningRaisesNothingAndRestoresNothing) {
    push->_force = {4, 0, 4};
    flame->SetFloat("_intensity", 9.0f);
    countdown->StopCountdown();
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(push->_force, (Vector3{4, 0, 4}));
    EXPECT_FLOAT_EQ(flame->GetFloat("_intensity"), 9.0f);
    EXPECT_FLOAT_EQ(countdown->GetNormalizedProgress(), 0.0f);
    EXPECT_FLOAT_EQ(countdown->GetRemainingTime(), 0.0f);
}

// Follows one countdown through its middle, its natural end, a restart and an early stop, with the
// values checked at each point.
TEST_F(LandingCountdownTest, RampsWithTheCurvesFiresDueShakesOnceAndComesBackToRestWhenItRunsOut) {
    countdown->StartCountdown(10);
    // No frame has run yet: the start event is raised inside the call.
    EXPECT_EQ(starts, 1);
    // 40 frames of 0.125 s add up to exactly 5 s, so the progress is 5 / 10 = 0.5 without
    // rounding.
    Seconds(5);
    ASSERT_TRUE(countdown->IsCountdownActive());
    EXPECT_FLOAT_EQ(countdown->GetNormalizedProgress(), 0.5f);
    EXPECT_FLOAT_EQ(countdown->GetRemainingTime(), 5.0f);
    EXPECT_NEAR(dutch->TargetDutchAngle(), 7.5f, 1e-4f);
    // The push is level, equal in x and z with nothing in y.
    EXPECT_NEAR(countdown->GetDynamicForceValue().x, 2.5f, 1e-4f);
    EXPECT_NEAR(countdown->GetDynamicForceValue().z, 2.5f, 1e-4f);
    EXPECT_FLOAT_EQ(countdown->GetDynamicForceValue().y, 0.0f);
    EXPECT_NEAR(gravity->gravityMultiplier, 2.0f, 1e-4f);
    EXPECT_NEAR(flame->GetFloat("_intensity"), 6.0f, 1e-4f) << "three times its starting value";
    // The clock stands exactly on the trigger time, so a shake is due when its time is reached,
    // not only once it has passed.
    EXPECT_TRUE(countdown->ShakeTriggered(0));
    EXPECT_TRUE(shake->IsShaking());
    EXPECT_FALSE(countdown->ShakeTriggered(1));

    // The second 40 frames bring the clock to 10 s, and the countdown ends by itself without a
    // call to stop it.
    Seconds(5);
    EXPECT_FALSE(countdown->IsCountdownActive());
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(countdown->ShakeTriggered(1)) << "15 s lies past a 10 s countdown";
    // From here on the driven values must be exactly those the fixture set, not just close to the
    // end of a curve.
    EXPECT_FLOAT_EQ(dutch->TargetDutchAngle(), 0.0f);
    EXPECT_EQ(countdown->GetDynamicForceValue(), (Vector3{0, 0, 0}));
    EXPECT_FLOAT_EQ(gravity->gravityMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(flame->GetFloat("_intensity"), 2.0f);
    Seconds(1);
    EXPECT_EQ(finishes, 1) << "finished once";

    // Starting again restarts the clock and re-arms the shakes.
    countdown->StartCountdown(10);
    // Checked before any frame runs, so it is the start call itself that clears the fired mark
    // left by the first countdown.
    EXPECT_FALSE(countdown->ShakeTriggered(0));
    // After 32 frames the clock reads 4 s, one short of the shake. Had it gone on from the first
    // run, the remaining time would not be 6 s.
    Seconds(4);
    EXPECT_FALSE(countdown->ShakeTriggered(0));
    EXPECT_NEAR(countdown->GetRemainingTime(), 6.0f, 1e-4f);
    Seconds(1);
    EXPECT_TRUE(countdown->ShakeTriggered(0));
    // Stopping a running countdown raises the finish event and restores the flame within the call,
    // unlike a stop with nothing running, which does neither.
    countdown->StopCountdown();
    EXPECT_EQ(finishes, 2);
    EXPECT_FLOAT_EQ(flame->GetFloat("_intensity"), 2.0f);
}

// Each missing part must drop only its own effect, while the clock and the remaining parts carry
// on.
TEST_F(LandingCountdownTest, MissingPartsAreSkippedOneByOne) {
    countdown->dutchAngleTrigger = nullptr;
    countdown->gravityManipulator = nullptr;
    // The interval stays in the list without its preset, so the index still counts as triggered
    // although nothing shakes.
    countdown->cameraShakeIntervals[0].shakeConfig = nullptr;
    countdown->StartCountdown(10);
    Seconds(5);
    EXPECT_FLOAT_EQ(dutch->TargetDutchAngle(), 0.0f);
    EXPECT_FLOAT_EQ(gravity->gravityMultiplier, 1.0f) << "no manipulator set: gravity is left alone";
    EXPECT_NEAR(countdown->GetDynamicForceValue().x, 2.5f, 1e-4f) << "the push still runs";
    EXPECT_TRUE(countdown->ShakeTriggered(0)) << "a shake without a preset is spent all the same";
    EXPECT_FALSE(shake->IsShaking());
    // Taken away in mid-countdown, with 5 of 10 s gone: the getter has to answer zero instead of
    // reading through the missing processor.
    countdown->dynamicForceProcessor = nullptr;
    EXPECT_EQ(countdown->GetDynamicForceValue(), (Vector3{0, 0, 0}));
}

// Render types are registered before a test adds a director or builds a timeline.
class TimelineSequenceTest : public testkit::WorldFixture {
protected:
    TimelineSequenceTest() { engine::render::RegisterRenderTypes(); }
};

// Follows a sequence whose only track lasts 2 s, from the start call through the wait to the
// cleanup.
TEST_F(TimelineSequenceTest, PlaysItsSetDressingToTheEndAndCleansUp) {
    auto* go = engine::GameObject::Create("TakeOff");
    auto* set = engine::GameObject::Create("Set");
    set->SetActive(false);
    auto* director = go->AddComponent<engine::render::PlayableDirector>();
    // Playback must come from the sequence, so the director may not start on its own.
    director->playOnAwake = false;
    // With this mode the director stops when the timeline is over. A mode that holds or loops
    // would keep it playing, and the end the caller waits for would not come.
    director->extrapolationMode = engine::render::DirectorWrapMode::None;
    auto timeline = std::make_shared<engine::render::TimelineAsset>();
    // No "MonkeyAnim" track: it plays without a local ape to bind.
    timeline->CreateTrack<engine::render::ActivationTrack>("Props")->CreateClip(0.0, 2.0);
    director->playableAsset = timeline;
    auto* sequence = go->AddComponent<TimelineSequence>();
    sequence->timelineDirector = director;
    sequence->timelineObjectParent = set;
    int started = 0;
    sequence->onSequenceStart.AddListener(engine::Unowned([&] { ++started; }));

    // The sequence runs up to its first wait inside this call, so the event and the set dressing
    // are checked before any frame.
    engine::Coroutine run = sequence->StartCoroutine(sequence->PerformSequence());
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(set->activeSelf());
    // 8 frames are 1 s, the middle of the 2 s clip.
    Frames(kPerSecond, kFrame);
    EXPECT_TRUE(run.IsRunning()) << "the caller waits while the timeline plays";
    EXPECT_TRUE(director->isPlaying());
    // 10 more frames make 2.25 s in all; the two beyond the clip's end leave the sequence room to
    // notice that playback has stopped.
    Frames(kPerSecond + 2, kFrame);
    EXPECT_FALSE(run.IsRunning());
    // Hiding the set again is the cleanup's task, to be called once the sequence has ended.
    sequence->Cleanup();
    EXPECT_FALSE(set->activeSelf());
}

// The start event is still raised, so listeners hear of a sequence that has nothing to play. The
// error names the object, which tells several sequences in a scene apart.
TEST_F(TimelineSequenceTest, WithoutADirectorItSaysSoAndEndsAtOnce) {
    auto* go = engine::GameObject::Create("Landing");
    auto* sequence = go->AddComponent<TimelineSequence>();
    int started = 0;
    sequence->onSequenceStart.AddListener(engine::Unowned([&] { ++started; }));
    engine::Coroutine run = sequence->StartCoroutine(sequence->PerformSequence());
    Frame(kFrame);
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "TimelineDirector is not assigned in TimelineSequence - Landing"));
    sequence->Cleanup(); // nothing to undo
}

// The loss: an explosion with the screen heating up, then the diorama's timeline.
class ExplosionTest : public testkit::WorldFixture {
protected:
    ExplosionTest() {
        engine::render::RegisterRenderTypes();
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::render::Camera>();
        shake = cam->AddComponent<Orvane::Presentation::CameraShakeEffectController>();
        penalty = cam->AddComponent<CameraPenaltyController>();
        // The downed volume starts active and the heat effect inactive, so the explosion has to
        // switch both for the test to pass.
        downed = engine::GameObject::Create("Downed");
        heatFx = engine::GameObject::Create("HeatFx");
        heatFx->SetActive(false);
        heatMaterial = std::make_shared<engine::render::Material>();
        penalty->DownedVolume = downed;
        penalty->HighTemperatureFx = heatFx;
        penalty->HighTemperatureFxMaterial = heatMaterial;

        // The sequence works on copies of these two objects; the originals stay in the world
        // throughout.
        auto* explosion = engine::GameObject::Create("Boom");
        auto* diorama = engine::GameObject::Create("Diorama");
        auto* director = diorama->AddComponent<engine::render::PlayableDirector>();
        // Set to play by itself on purpose: the sequence has to hold the timeline back until the
        // explosion is over.
        director->playOnAwake = true;
        director->extrapolationMode = engine::render::DirectorWrapMode::None;
        auto timeline = std::make_shared<engine::render::TimelineAsset>();
        // One second long, which sets how long the sequence still runs after the explosion.
        timeline->CreateTrack<engine::render::ActivationTrack>("Debris")->CreateClip(0.0, 1.0);
        director->playableAsset = timeline;

        auto* go = engine::GameObject::Create("ShipExplosion");
        go->transform()->SetPosition({4, 0, 2});
        sequence = go->AddComponent<ShipExplosionSequence>();
        sequence->explosionPrefab = explosion;
        sequence->shipExplodeDioramaScenePrefab = diorama;
        sequence->onSequenceStart.AddListener(engine::Unowned([this] { ++started; }));
        sequence->onDioramaTimelineStart.AddListener(engine::Unowned([this] { ++dioramaStarts; }));
    }
    // Looked up afresh on each call, since the diorama exists only between the start of the
    // sequence and its cleanup. Gives null outside that time.
    engine::render::PlayableDirector* DioramaTimeline() {
        auto* d = sequence->DioramaInstance();
        return d ? d->GetComponent<engine::render::PlayableDirector>() : nullptr;
    }
    void Seconds(float s) { Frames(static_cast<int>(s * kPerSecond), kFrame); }

    Orvane::Presentation::CameraShakeEffectController* shake = nullptr;
    CameraPenaltyController* penalty = nullptr;
    engine::GameObject* downed = nullptr;
    engine::GameObject* heatFx = nullptr;
    std::shared_ptr<engine::render::Material> heatMaterial;
    ShipExplosionSequence* sequence = nullptr;
    int started = 0, dioramaStarts = 0;
};

// Checks the sequence at 0, 1, 2.25 and 3.5 s: explosion begun, halfway through, diorama playing,
// all over.
TEST_F(ExplosionTest, ALossExplodesHeatsTheScreenThenPlaysTheDioramaToItsEnd) {
    engine::Coroutine run = sequence->StartCoroutine(sequence->PerformSequence());
    EXPECT_EQ(started, 1);
    ASSERT_NE(sequence->ExplosionInstance(), nullptr);
    EXPECT_TRUE(sequence->ExplosionInstance()->activeInHierarchy());
    // The diorama is already created at the start, at its own fixed place, and waits there without
    // playing.
    ASSERT_NE(sequence->DioramaInstance(), nullptr);
    EXPECT_EQ(sequence->DioramaInstance()->transform()->position(), ShipExplosionSequence::kDioramaPosition);
    ASSERT_NE(DioramaTimeline(), nullptr);
    EXPECT_FALSE(DioramaTimeline()->isPlaying()) << "held until the explosion is over";
    EXPECT_FALSE(downed->activeSelf());
    EXPECT_TRUE(heatFx->activeSelf());
    // While this is set, the sequence drives the penalty screens in place of their controller.
    EXPECT_TRUE(penalty->ManualControl);

    Seconds(1.0f);
    EXPECT_TRUE(run.IsRunning());
    EXPECT_TRUE(shake->IsShaking());
    // Half of the way from 0.5 to 1.3 over 5 is 0.16; the tolerance allows for the curve being
    // sampled a frame early or late.
    EXPECT_NEAR(heatMaterial->GetFloat("_Dissolve"), (1.3f - 0.5f) / 5.0f, 0.03f) << "halfway";

    // 2.25 s in all, just past the explosion, so its copy is gone while the 1 s diorama timeline
    // has only begun.
    Seconds(1.25f);
    EXPECT_EQ(sequence->ExplosionInstance(), nullptr);
    EXPECT_EQ(dioramaStarts, 1);
    EXPECT_FALSE(penalty->ManualControl) << "the penalty screens are the controller's again";
    EXPECT_FALSE(heatFx->activeSelf());
    ASSERT_NE(DioramaTimeline(), nullptr);
    EXPECT_TRUE(DioramaTimeline()->isPlaying());
    EXPECT_TRUE(run.IsRunning()) << "the caller waits for the diorama";

    // 10 frames cover what is left of the diorama's 1 s and a little more.
    Seconds(1.25f);
    EXPECT_FALSE(run.IsRunning());
    sequence->Cleanup();
    // The removal of the diorama is checked after a further frame, so it need not be finished
    // within the cleanup call.
    Frame(kFrame);
    EXPECT_EQ(sequence->DioramaInstance(), nullptr);
    EXPECT_EQ(dioramaStarts, 1);
}

// Breaks off a quarter of the way in, while the sequence still holds the penalty screens and the
// diorama has not played.
TEST_F(ExplosionTest, CleanupDuringTheExplosionEndsItWithoutTheDiorama) {
    engine::Coroutine run = sequence->StartCoroutine(sequence->PerformSequence());
    Seconds(0.5f);
    ASSERT_TRUE(run.IsRunning());
    ASSERT_TRUE(penalty->ManualControl);
    sequence->Cleanup();
    // Checked with no frame in between: the cleanup call itself must hand the screens back.
    EXPECT_FALSE(penalty->ManualControl) << "the penalty screens are not left held";
    EXPECT_FALSE(heatFx->activeSelf());
    // This only brings the clock to 1 s, the middle of a full explosion, so the sequence ended
    // because of the cleanup and not by running out.
    Seconds(0.5f);
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(dioramaStarts, 0);
    EXPECT_EQ(sequence->DioramaInstance(), nullptr);
    // Searched by the copy's name, because the original "Boom" is still in the world.
    EXPECT_EQ(engine::GameObject::Find("Boom(Clone)"), nullptr);
}

} // namespace
