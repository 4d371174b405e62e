// The authored audio content loads and plays: the events scene builds its pools from the
// manifest, the music starts its playlist and the engine hum fades in, without a problem.
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/effects/EffectsTypes.h"
#include "engine/render/timeline/PlayableDirector.h"
#include "engine/render/timeline/TimelineTypes.h"
#include "engine/ui/UITypes.h"
#include "framework/audio/AudioManager.h"
#include "game/audio/AmbienceSfxManager.h"
#include "game/audio/AudioMixerManager.h"
#include "game/audio/ThrusterTaskSfxPlayer.h"
#include "game/audio/VocalizationEmitter.h"
#include "game/audio/Registration.h"
#include "game/audio/SubtitleDisplay.h"
#include "game/input/InputRegistration.h"
#include "tests/support/WorldFixture.h"

#include <cstdlib>

using namespace engine;
using namespace KestrumGames::Audio;

namespace {

// Runs the real scenes from the content folder, so a broken asset, a missing registration or a
// changed event id shows up here. The tests find events by their numeric ids and look at the
// sources of the pooled voices.
class AudioContentTest : public testkit::WorldFixture {
protected:
    // The content root is global, so the old value is saved before the body replaces it. The
    // component types are registered here because the tests start scenes that use them.
    AudioContentTest() : previousRoot(ContentRoot()) {
        Orvane::Audio::RegisterGameAudioTypes();
        render::RegisterRenderTypes(); // the scenes carry a camera and things to look at
        Orvane::Input::RegisterGameInputTypes();
        render::RegisterEffectsTypes();
        render::RegisterTimelineTypes();
        ui::RegisterUITypes();
        audio::AudioSystem::Of(world);
        const char* dir = std::getenv("ORVANE_CONTENT_DIR");
        // Without the environment variable the path is relative, so the test must then run from
        // the folder that holds "content".
        SetContentRoot(dir ? dir : "content");
        RegisterContentScenes();
    }
    // Puts the global root back, so tests that run later in the process do not read from this
    // folder.
    ~AudioContentTest() override { SetContentRoot(previousRoot); }
    std::string previousRoot;
};

TEST_F(AudioContentTest, TheEventsScenePlaysMusicAndTheEngineHum) {
    const bool started = world.Start("scenes/AudioEvents.scene.json");
    // The camera's listener takes over from the manager's fallback at its start: no warning.
    for (const auto& e : log.Entries())
        if (e.type != LogType::Log) ADD_FAILURE() << e.message;
    // Asserted only after the loop has reported the log, so a scene that fails to start still
    // shows its messages.
    ASSERT_TRUE(started);
    // One second in all: long enough for the hum to be audible, and short enough that its fade is
    // not over when the volume is checked below.
    Frames(30, 1.0f / 30.0f);
    auto* manager = AudioManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->voicePools.size(), 26u); // one per event of the manifest
    EXPECT_EQ(manager->voicePools.at(1001).size(), 4u);
    EXPECT_NE(AudioManager::CurrentListener(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Log, "Now playing: Track"));
    auto* music = manager->voicePools.at(1004)[0]->sources[0].Get();
    EXPECT_TRUE(music->isPlaying());
    auto* hum = manager->voicePools.at(1003)[0]->sources[0].Get();
    EXPECT_TRUE(hum->isPlaying());
    EXPECT_GT(hum->volume, 0.0f);
    EXPECT_LT(hum->volume, 0.5f) << "still fading in";
    float db = 0;
    // The level comes back through db. Stopping on a false result keeps the initial 0 from being
    // compared as if it were a reading.
    ASSERT_TRUE(Orvane::Audio::AudioMixerManager::Instance()->GetBusVolumeDb("MusicVolume", db));
    EXPECT_NEAR(db, -6.196f, 2e-3f) << "the default setting restored at start";
    // The loop above saw the log only as it stood after the start. This count also covers the
    // thirty frames, for errors but not for warnings.
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_F(AudioContentTest, TheShipsLoopsTheThrustersAndTheApesCallsPlay) {
    ASSERT_TRUE(world.Start("scenes/AudioEvents.scene.json"));
    // Lets the scene's components run before the check that no loop is playing yet.
    Frames(2, 1.0f / 30.0f);
    auto* manager = AudioManager::Instance();
    ASSERT_NE(manager, nullptr);
    // Looks at the first voice of a pool; the index picks one of that voice's sources. The
    // thruster event needs this, because its loop is on source 2.
    auto source = [&](std::uint64_t id, int index) { return manager->voicePools.at(id)[0]->sources[static_cast<size_t>(index)].Get(); };
    auto* ambience = Orvane::Audio::AmbienceSfxManager::Instance();
    ASSERT_NE(ambience, nullptr);
    EXPECT_FALSE(source(1005, 0)->isPlaying()) << "no loop before the first evaluation";
    ambience->NotifyEnteredSpace();
    auto* thrusters = engine::FindObjectOfType<Orvane::Audio::ThrusterTaskSfxPlayer>();
    ASSERT_NE(thrusters, nullptr);
    thrusters->Play();
    // A raised throttle gives the pitch check below something to measure.
    thrusters->SetThrusterValue(8);
    auto* ape = engine::FindObjectOfType<Orvane::Audio::VocalizationEmitter>();
    ASSERT_NE(ape, nullptr);
    // An ASSERT, because element 5 is read next and a shorter list would be read past its end.
    ASSERT_EQ(ape->vocalizations.size(), 7u);
    ape->PlayVocalization(ape->vocalizations[5].so.Get()); // the cough
    Frames(15, 1.0f / 30.0f);
    EXPECT_TRUE(source(1005, 0)->isPlaying()) << "the ship's hum";
    EXPECT_TRUE(source(1006, 0)->isPlaying()) << "space, in flight";
    EXPECT_TRUE(source(1007, 2)->isPlaying()) << "the thruster loop";
    EXPECT_GT(source(1007, 2)->pitch, 0.8f) << "rising with the throttle";
    EXPECT_TRUE(source(1015, 0)->isPlaying()) << "the cough";
    EXPECT_TRUE(log.Contains(LogType::Log, "Playing vocalization: Sick"));
    bool crackled = false;
    // Waits at most 120 frames of 1/60 s, which is two seconds, and ends at the first crackle. It
    // looks after every frame and at every voice, since a short sound could be over by the end of
    // the wait and need not use the first voice.
    for (int f = 0; f < 120 && !crackled; ++f) {
        Frame(1.0f / 60.0f);
        for (auto& voice : manager->voicePools.at(1017)) crackled = crackled || voice->IsPlaying();
    }
    EXPECT_TRUE(crackled) << "the sparks crackle as they are emitted";
    // Run at the end, so a warning from the start or from any of the frames above fails the test.
    for (const auto& e : log.Entries())
        if (e.type != LogType::Log) ADD_FAILURE() << e.message;
}

TEST_F(AudioContentTest, TheBriefingPlaysItsSoundsShowsItsLinesAndLocksThePlayer) {
    ASSERT_TRUE(world.Start("scenes/Briefing.scene.json"));
    auto* director = FindObjectOfType<render::PlayableDirector>();
    ASSERT_NE(director, nullptr);
    // Checked before the track count, which reads through this reference.
    ASSERT_TRUE(director->playableAsset) << "the timeline and its three track types load";
    EXPECT_EQ(director->playableAsset->outputTrackCount(), 3);
    auto* display = FindObjectOfType<Orvane::Audio::SubtitleDisplay>();
    ASSERT_NE(display, nullptr);
    Frames(30, 0.05f); // 1.5 s
    EXPECT_TRUE(director->isPlaying());
    EXPECT_TRUE(display->IsVisible());
    EXPECT_EQ(display->CurrentText(), "Crew, strap in. Launch in ten.");
    // The line must also have begun to appear: the text could be set while no character of it is
    // shown yet.
    EXPECT_GT(display->subtitleText.Get()->maxVisibleCharacters(), 0);
    auto* hum = AudioManager::Instance()->voicePools.at(1003)[0]->sources[0].Get();
    EXPECT_TRUE(hum->isPlaying());
    Frames(60, 0.05f); // 4.5 s: the second line, the hum stopped with its clip
    EXPECT_EQ(display->CurrentText(), "Hold on to your bananas!");
    // Brings the total to 130 frames, or 6.5 s, by which time the timeline has ended and the
    // subtitle must be hidden.
    Frames(40, 0.05f);
    EXPECT_FALSE(director->isPlaying());
    EXPECT_FALSE(display->IsVisible());
    // The scene brings the game's input actions: the lock takes the player's controls and
    // gives them back, and nothing goes wrong.
    EXPECT_TRUE(log.Contains(LogType::Log, "Player controls disabled by the sequence"));
    // Looked for after the director has stopped, so it shows that the end of the sequence gave the
    // controls back.
    EXPECT_TRUE(log.Contains(LogType::Log, "Player controls enabled by the sequence"));
    for (const auto& e : log.Entries())
        if (e.type != LogType::Log) ADD_FAILURE() << e.message;
}

} // namespace
