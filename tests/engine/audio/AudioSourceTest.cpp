// Source playback under the null back end: the clock the test steps is the clock sources
// play on, so every state can be read exactly after stepping.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "tests/support/WorldFixture.h"

#include <functional>

using namespace engine;
using namespace engine::audio;

namespace {

// Gives each test one source with a clip already assigned but nothing playing. Both clips run at
// 1000 samples a second, so sample counts read as milliseconds: 1000 samples last 1 s and 250 last
// 0.25 s.
class AudioSourceTest : public testkit::WorldFixture {
protected:
    AudioSourceTest() {
        AudioSystem::Of(world);
        clip = AudioClip::Create("Tone", 1000, 1, 1000); // one second
        other = AudioClip::Create("Blip", 250, 1, 1000);
        auto* go = GameObject::Create("Speaker");
        source = go->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = clip;
    }
    AudioClip* clip;
    AudioClip* other;
    AudioSource* source;
};

// act puts the source into a state; playing and time are what must hold after the shared
// half-second step that follows act, not right after act itself.
struct StateCase {
    const char* name;
    std::function<void(AudioSource&, World&)> act;
    bool playing;
    float time;
};

TEST_F(AudioSourceTest, PlaybackStatesAfterSteppingTheClock) {
    // Each expected time includes the final 0.5 s step. Pitch 1.5 gives 0.5 x 1.5 = 0.75; a 0.3 s
    // delay leaves 0.2; seeking to sample 100 is 0.1 s, so 0.6. A loop that ran 0.7 + 0.5 = 1.2 s
    // wraps to 0.2, while without loop the same 1.2 s passes the end and rewinds to 0.
    const StateCase cases[] = {
        {"plays on the world's clock", [](AudioSource& s, World&) { s.Play(); }, true, 0.5f},
        {"pitch scales the rate", [](AudioSource& s, World&) { s.pitch = 1.5f; s.Play(); }, true, 0.75f},
        {"pause holds the position",
         [](AudioSource& s, World& w) { s.Play(); w.Step(0.2f); s.Pause(); }, false, 0.2f},
        {"unpause goes on from there",
         [](AudioSource& s, World& w) { s.Play(); w.Step(0.2f); s.Pause(); w.Step(0.3f); s.UnPause(); }, true, 0.7f},
        {"delayed start waits", [](AudioSource& s, World&) { s.PlayDelayed(0.3f); }, true, 0.2f},
        {"scheduled start on the dsp clock",
         [](AudioSource& s, World&) { s.PlayScheduled(AudioSettings::dspTime() + 0.4); }, true, 0.1f},
        {"seek then play starts from the seek",
         [](AudioSource& s, World&) { s.SetTime(0.25f); s.Play(); }, true, 0.75f},
        {"seek while playing", [](AudioSource& s, World& w) { s.Play(); w.Step(0.1f); s.SetTimeSamples(100); }, true, 0.6f},
        {"a clip that ends stops and rewinds",
         [](AudioSource& s, World& w) { s.Play(); w.Step(0.7f); }, false, 0.0f},
        {"a loop wraps at the clip's end",
         [](AudioSource& s, World& w) { s.loop = true; s.Play(); w.Step(0.7f); }, true, 0.2f},
        {"stop rewinds", [](AudioSource& s, World& w) { s.Play(); w.Step(0.1f); s.Stop(); }, false, 0.0f},
        {"play again restarts", [](AudioSource& s, World& w) { s.Play(); w.Step(0.3f); s.Play(); }, true, 0.5f},
        {"a scheduled end stops it",
         [](AudioSource& s, World&) { s.Play(); s.SetScheduledEndTime(AudioSettings::dspTime() + 0.25); }, false, 0.0f},
        {"listener pause holds it",
         [](AudioSource& s, World&) { s.Play(); AudioListener::SetPause(true); }, true, 0.0f},
        {"unless it ignores the pause",
         [](AudioSource& s, World&) { s.ignoreListenerPause = true; s.Play(); AudioListener::SetPause(true); }, true, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One source serves every case, so what an earlier case changed is undone here. If the
        // pitch of 1.5 were left in place, the pause case would hold 0.3 instead of 0.2.
        source->Stop();
        source->pitch = 1.0f;
        source->loop = false;
        source->ignoreListenerPause = false;
        AudioListener::SetPause(false);
        c.act(*source, world);
        world.Step(0.5f);
        // Pausing the source makes isPlaying false, but a listener pause leaves it true with the
        // time held, so the two checks are needed together.
        EXPECT_EQ(source->isPlaying(), c.playing);
        EXPECT_NEAR(source->time(), c.time, 1e-3f);
        EXPECT_EQ(source->clip.Get(), clip);
    }
}

TEST_F(AudioSourceTest, OneShotsOverlapWithoutReplacingTheClip) {
    source->Play();
    // One-shots are kept in a list beside the main clip, and each entry has its own volume scale,
    // so playing the same clip twice gives two entries.
    source->PlayOneShot(other, 0.5f);
    source->PlayOneShot(other, 0.25f);
    ASSERT_EQ(source->oneShots().size(), 2u);
    EXPECT_FLOAT_EQ(source->oneShots()[1].volumeScale, 0.25f);
    // Stop ends the main clip only; isPlaying stays true as long as a one-shot is left, here up to
    // 0.25 s.
    source->Stop();
    EXPECT_TRUE(source->isPlaying()) << "the one-shots still ring";
    world.Step(0.2f);
    EXPECT_TRUE(source->isPlaying());
    world.Step(0.1f); // 0.3 s: past the 0.25 s blip
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->oneShots().empty());
    EXPECT_EQ(source->clip.Get(), clip);
}

TEST_F(AudioSourceTest, DisablingStopsAndPlayingWhileDisabledWarns) {
    source->Play();
    source->PlayOneShot(other);
    // Disabling also cuts the one-shot, which Stop would have left ringing. isPlaying counts both,
    // so one false covers both.
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains(LogType::Warning, "Can not play a disabled audio source"));
}

TEST_F(AudioSourceTest, DspTimeAndPlayOnAwake) {
    double start = AudioSettings::dspTime();
    Frames(5, 0.1f);
    // The float step is widened to double before multiplying because 0.1f is not exactly 0.1; a
    // comparison with plain 0.5 would fail at double precision.
    EXPECT_DOUBLE_EQ(AudioSettings::dspTime() - start, 5.0 * static_cast<double>(0.1f)) << "the frames' unscaled deltas, summed";

    // Created inactive so that the clip is in place before the object wakes; activation then
    // starts playback with playOnAwake left at its default.
    auto* go = GameObject::Create("Auto", false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = clip;
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, ClipAtPointGoesWhenDone) {
    AudioSource::PlayClipAtPoint(other, Vector3(1, 2, 3), 0.5f);
    Frame(0.01f);
    auto sources = FindObjectsOfType<AudioSource>();
    // The fixture's own source plus the temporary one.
    ASSERT_EQ(sources.size(), 2u);
    // 20 frames of 0.02 s add 0.4 s to the 0.01 s already run, which is past the 0.25 s clip.
    Frames(20, 0.02f);
    EXPECT_EQ(FindObjectsOfType<AudioSource>().size(), 1u);
}

TEST_F(AudioSourceTest, TwoListenersWarnOnlyWhenBothAreStillOnAtTheEndOfAFrame) {
    // Counts the matching warnings logged since the test began, so the expected values accumulate:
    // 0, then 1, then 2.
    auto count = [&] {
        int n = 0;
        for (const auto& m : log.Messages(LogType::Warning))
            if (m.find("audio listeners in the scene") != std::string::npos) ++n;
        return n;
    };
    auto* first = GameObject::Create("First")->AddComponent<AudioListener>();
    auto* second = GameObject::Create("Second")->AddComponent<AudioListener>();
    first->SetEnabled(false); // a hand-over inside the frame
    Frame();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(AudioListener::Active(), second);

    first->SetEnabled(true);
    Frames(3);
    EXPECT_EQ(count(), 1) << "once while both stay on";
    EXPECT_EQ(AudioListener::Active(), first) << "the one enabled last is heard";
    first->SetEnabled(false);
    // This frame ends with only second on, which rearms the warning for the next time both are on.
    Frame();
    first->SetEnabled(true);
    Frame();
    EXPECT_EQ(count(), 2) << "again after a time with one listener";
}

} // namespace
