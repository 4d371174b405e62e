// The event types that sound until stopped: delays crossed once, fades, stingers, throttle
// glides, parameter mixes and playlists, on the null back end's exact clock.
#include "AudioTestFixture.h"

#include "engine/audio/AudioSource.h"
#include "framework/audio/ParameterizedSustainedAudioEvent.h"
#include "framework/audio/PlaylistAudioEvent.h"
#include "framework/audio/SustainedAudioEvent.h"
#include "framework/audio/ThrusterAudioEvent.h"

using namespace audio_test;
using namespace engine;
using namespace KestrumGames::Audio::EventTypes;
using KestrumGames::Audio::Utilities::RandomizedClipPool;

namespace {

// Checks the event types that sound until they are stopped, stepping the clock by chosen amounts
// and reading the sources after each step. Delays and fades are applied in updates, so a change
// shows at the first frame that ends after its time, not at the exact moment. The meaning of a
// source index depends on the event type: the sustained type has its loop at 0 and its stingers at
// 1 and 2, the thruster test uses 2 for its loop, and the parameterized type has stingers at 0 and
// 1 with its loops from 2 on. SourceOf reads the first voice only, so the playlist test reaches
// its second voice by hand.
class PerpetualEventTypesTest : public AudioFixture {
protected:
    audio::AudioSource* SourceOf(std::uint64_t id, int index) {
        return Pool(id)[0]->sources[static_cast<size_t>(index)].Get();
    }
    RandomizedClipPool PoolOf(std::initializer_list<const char*> names, float seconds) {
        RandomizedClipPool p;
        for (auto* n : names) p.audioClipPool.emplace_back(Clip(seconds, n));
        return p;
    }
};

TEST_F(PerpetualEventTypesTest, SustainedLoopWaitsFadesAndEndsAfterItsEndStinger) {
    auto* e = Event<SustainedAudioEvent>(1, 1, VoiceStealBehavior::Oldest, 3);
    e->loopStartDelay = 0.5f;
    e->loopFadeInTime = 1;
    e->loopFadeOutTime = 2;
    e->stopStingerDelay = 0.5f;
    e->randomizeLoopStart = false;
    e->audioSourceConfigs[0].clip = Clip(10, "loop");
    e->audioSourceConfigs[0].loop = true;
    e->audioSourceConfigs[0].volume = 0.8f;
    e->startStingerClipPools = {PoolOf({"start"}, 0.3f)};
    e->stopStingerClipPools = {PoolOf({"end"}, 0.4f)};
    e->OnAfterLoad();
    StartManager();
    auto* loop = SourceOf(1, 0);
    auto* start = SourceOf(1, 1);
    auto* end = SourceOf(1, 2);
    auto i = e->CreateAudioEventInstance();
    i->Play();
    i->Play(); // listed twice: delays still fire once
    // Both list entries are updated in this frame, so the single one-shot below shows that a
    // crossed delay is not acted on twice.
    Frame(0.25f);
    EXPECT_EQ(start->oneShots().size(), 1u) << "the start stinger at the first update";
    EXPECT_FALSE(loop->isPlaying());
    // Brings the playback to 0.55 s, past the 0.5 s loop delay and just to the end of the 0.3 s
    // stinger that began at 0.25 s.
    Frame(0.3f);
    EXPECT_TRUE(loop->isPlaying()) << "loop starts at the first update after 0.5 s";
    EXPECT_EQ(start->oneShots().size(), 0u) << "the 0.3 s stinger has finished; none replayed";
    Frame(0.5f); // 1.05 s: half way into the fade-in
    // The fade counts from the end of the delay, not from the frame that started the loop: 1.05 -
    // 0.5 = 0.55 of the 1 s fade-in, times 0.8, gives 0.44.
    EXPECT_NEAR(loop->volume, 0.8f * 0.55f, 1e-4f);
    i->Stop();
    const float atStop = loop->volume;
    // One second is half of the 2 s fade-out, so 0.44 drops to 0.22, and it also passes the 0.5 s
    // stinger delay.
    Frame(1.0f);
    EXPECT_NEAR(loop->volume, atStop * 0.5f, 1e-4f) << "fades from its level at the stop";
    EXPECT_EQ(end->oneShots().size(), 1u) << "end stinger 0.5 s after the stop";
    // Now 2.1 s after the stop: the fade-out is complete, and the 0.4 s end stinger, heard since
    // 1.0 s after the stop, is over too.
    Frame(1.1f);
    EXPECT_FALSE(loop->isPlaying()) << "cut after the fade-out";
    EXPECT_TRUE(i->IsStopped()) << "the end stinger has finished as well";
}

TEST_F(PerpetualEventTypesTest, AnEndStingerLaterThanTheFadeOutNeverSounds) {
    auto* e = Event<SustainedAudioEvent>(2, 1, VoiceStealBehavior::Oldest, 3);
    e->loopFadeOutTime = 0.5f;
    e->stopStingerDelay = 1.0f;
    e->audioSourceConfigs[0].clip = Clip(10, "loop");
    e->audioSourceConfigs[0].loop = true;
    e->stopStingerClipPools = {PoolOf({"end"}, 0.4f)};
    e->OnAfterLoad();
    StartManager();
    auto i = e->CreateAudioEventInstance();
    i->Play();
    Frame(0.1f);
    i->Stop();
    // The third frame, 0.6 s after the stop, completes the fade-out, before the 1 s stinger delay
    // is reached. The rest of the 2 s would reveal a late stinger.
    Frames(10, 0.2f);
    EXPECT_TRUE(i->IsStopped());
    EXPECT_TRUE(SourceOf(2, 2)->oneShots().empty());
}

TEST_F(PerpetualEventTypesTest, ThrusterPitchGlidesByAFixedStepPerFrame) {
    auto* e = Event<ThrusterAudioEvent>(3, 1, VoiceStealBehavior::Oldest, 3);
    e->parameters = e->RequiredParameters();
    e->loopPitchAtZeroThrottle = 1;
    e->loopPitchAtMaxThrottle = 2;
    // A step for each update, not a rate per second: with frames of 0.02 s, scaling by time would
    // move the pitch by only 0.002.
    e->pitchInterpolationSpeed = 0.1f;
    e->throttleBasedVolumeCurve = AnimationCurve::Linear(0, 0, 1, 1);
    e->audioSourceConfigs[2].clip = Clip(10, "engine");
    e->audioSourceConfigs[2].loop = true;
    StartManager();
    auto* loop = SourceOf(3, 2);
    auto i = e->CreateAudioEventInstance();
    i->Play();
    Frame(0.02f);
    EXPECT_FLOAT_EQ(loop->pitch, 1.0f);
    EXPECT_FLOAT_EQ(loop->volume, 0.0f) << "no throttle: the curve's low end";
    i->SetParameter("ThrottleSpeed", 5);
    std::vector<float> pitches;
    for (int f = 0; f < 6; ++f) {
        Frame(0.02f);
        pitches.push_back(loop->pitch);
    }
    // A throttle of 5 puts the target at 1.5, half way between 1 and 2. The pitch climbs 1.1, 1.2,
    // 1.3, 1.4, 1.5, and the sixth frame must not overshoot.
    for (int f = 0; f < 5; ++f) EXPECT_NEAR(pitches[static_cast<size_t>(f)], 1.1f + 0.1f * static_cast<float>(f), 1e-4f);
    EXPECT_NEAR(pitches[5], 1.5f, 1e-4f) << "holds at the target";
    EXPECT_NEAR(loop->volume, 0.5f, 1e-4f);
}

TEST_F(PerpetualEventTypesTest, ParameterizedLoopsFollowTheirParameters) {
    auto* e = Event<ParameterizedSustainedAudioEvent>(4, 1, VoiceStealBehavior::Oldest, 5);
    e->numParameters = 3;
    // The numbers are the starting value, minimum and maximum, so "calm" begins at its minimum,
    // "tense" at its maximum, and "flat" has no range to scale by.
    e->parameters = {AudioEventParameter("calm", 0, 0, 1), AudioEventParameter("tense", 1, 0, 1),
                     AudioEventParameter("flat", 2, 2, 2)};
    // The loop of parameter n is source n + 2, after the two stingers.
    for (int k = 2; k < 5; ++k) {
        e->audioSourceConfigs[static_cast<size_t>(k)].clip = Clip(10, "loop");
        e->audioSourceConfigs[static_cast<size_t>(k)].loop = true;
        e->audioSourceConfigs[static_cast<size_t>(k)].volume = 0.6f;
    }
    e->stopStingerClipPools = {PoolOf({"stop"}, 0.2f)};
    e->OnAfterLoad();
    EXPECT_EQ(e->AudioSourceNames(), (std::vector<std::string>{"Start Stinger", "Stop Stinger", "p: calm", "p: tense", "p: flat"}));
    StartManager();
    auto i = e->CreateAudioEventInstance();
    i->Play();
    Frame(0.1f);
    EXPECT_FLOAT_EQ(SourceOf(4, 2)->volume, 0.0f) << "at its minimum: silent";
    EXPECT_FLOAT_EQ(SourceOf(4, 3)->volume, 0.6f) << "at its maximum: the configured volume";
    EXPECT_FLOAT_EQ(SourceOf(4, 4)->volume, 0.6f) << "an empty range plays at full level";
    EXPECT_TRUE(log.Contains(LogType::Error, "parameter flat has an empty range"));
    // A quarter of the range times the configured 0.6 gives 0.15.
    i->SetParameter("calm", 0.25f);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(SourceOf(4, 2)->volume, 0.15f);
    i->Stop();
    EXPECT_EQ(SourceOf(4, 1)->oneShots().size(), 1u) << "stop stinger at once";
    // Half way through the 0.2 s stinger, so the loops can be seen to stop while it still sounds.
    Frame(0.1f);
    EXPECT_FALSE(SourceOf(4, 2)->isPlaying());
    EXPECT_TRUE(SourceOf(4, 1)->isPlaying()) << "the stop stinger rings on";
}

TEST_F(PerpetualEventTypesTest, PlaylistGapsPausesAndStopsPerPlayback) {
    auto* e = Event<PlaylistAudioEvent>(5, 2);
    e->playlist = PoolOf({"first", "second"}, 60);
    e->secondsBetweenClips = 1;
    e->fadeOutTime = 5;
    e->OnAfterLoad();
    StartManager();
    auto a = e->CreateAudioEventInstance();
    a->Play();
    auto* s = SourceOf(5, 0);
    EXPECT_EQ(s->clip->name(), "first");
    EXPECT_TRUE(log.Contains(LogType::Log, "Now playing: first"));
    Frames(20, 3.0f); // 60 s
    a->Pause();
    Frames(5, 2.0f); // a 10 s pause
    a->UnPause();
    Frame(0.5f);
    Frame(0.49f); // 60.99 s of playback: the 11 s gap is not over
    EXPECT_EQ(s->clip->name(), "first");
    // Brings the playback to 70.99 s, just short of the 71 s at which the track changes, so this
    // check and the next pin the change to a 0.1 s window.
    Frames(10, 1.0f);
    EXPECT_EQ(s->clip->name(), "first");
    Frame(0.1f); // 71.09 s of playback: past 60 + 1 + 10
    EXPECT_EQ(s->clip->name(), "second");

    // A second playback of the same playlist keeps its own track clock.
    auto b = e->CreateAudioEventInstance();
    // The first playback has already moved on to "second", so a track position kept on the shared
    // event would show up here.
    b->Play();
    auto* sb = Pool(5)[1]->sources[0].Get();
    EXPECT_EQ(sb->clip->name(), "first") << "the pool's order is the asset's";

    struct Case {
        const char* name;
        float left; // seconds of the track left at the stop
        bool fades;
    } cases[] = {{"less than the fade-out left: plays out", 3, false}, {"more left: fades out", 30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto i = e->CreateAudioEventInstance();
        // Both voices of the pool are freed for the new playback. It may receive either, so its
        // source is taken from its context and not from a fixed voice.
        a->StopImmediately();
        b->StopImmediately();
        i->Play();
        auto* src = i->instanceContext->Source(0);
        ASSERT_NE(src, nullptr);
        Frames(static_cast<int>(60 - c.left), 1.0f);
        i->Stop();
        Frame(2.5f);
        // With 30 s left, 2.5 s is half of the 5 s fade-out, giving 0.5. With 3 s left, less than
        // the fade-out time, the track keeps full volume to its end.
        EXPECT_NEAR(src->volume, c.fades ? 0.5f : 1.0f, 1e-4f);
        // At 5.5 s after the stop both the 3 s remainder and the 5 s fade-out are over, so the
        // source is silent in either case.
        Frame(3.0f);
        EXPECT_FALSE(src->isPlaying());
        Frame(0.1f);
        EXPECT_TRUE(i->IsStopped());
        i->Release();
    }
}

} // namespace
