// The event types that end by themselves, played on real voices of the null back end.
#include "AudioTestFixture.h"

#include "engine/audio/AudioSource.h"
#include "framework/audio/FadingOneShotAudioEvent.h"
#include "framework/audio/OneShotAudioEvent.h"
#include "framework/audio/OneShotLayeredAudioEvent.h"
#include "framework/audio/PhysicsImpactAudioEvent.h"
#include "framework/audio/SimpleAudioEvent.h"

using namespace audio_test;
using namespace engine;
using namespace KestrumGames::Audio::EventTypes;
using KestrumGames::Audio::Utilities::RandomizedClipPool;

namespace {

// Plays the event types that end by themselves and checks which clips sound, at what volume and
// pitch, and when they stop. A test configures its event, calls OnAfterLoad where it uses that
// hook, and only then starts the manager, so the pools are built from the finished settings. What
// was played is read from the voice's sources, mostly from their list of one-shots. Every event
// here has a pool of one voice, which is why SourceOf can look at voice 0 alone, and why a second
// playback competes with the first.
class OneShotEventTypesTest : public AudioFixture {
protected:
    audio::AudioSource* SourceOf(std::uint64_t id, int index = 0) {
        return Pool(id)[0]->sources[static_cast<size_t>(index)].Get();
    }
    // Returns the pool without calling Initialize; the tests assign it to an event and then call
    // OnAfterLoad.
    RandomizedClipPool PoolOf(std::initializer_list<const char*> names, float seconds = 10.0f) {
        RandomizedClipPool p;
        for (auto* n : names) p.audioClipPool.emplace_back(Clip(seconds, n));
        return p;
    }
};

TEST_F(OneShotEventTypesTest, ImpactsPickThePoolBelowTheVelocityAndFollowTheLoudnessCurve) {
    auto* e = Event<PhysicsImpactAudioEvent>(1);
    e->parameters = e->RequiredParameters();
    auto clips = [&](std::initializer_list<const char*> names) {
        AudioClipPool p;
        for (auto* n : names) p.audioClipPool.emplace_back(Clip(0.2f, n));
        return p;
    };
    e->audioClipPools = {clips({"soft0", "soft1", "soft2"}), clips({"mid"}), clips({"hard"})};
    e->audioClipPools[0].velocityThreshold = 0;
    e->audioClipPools[1].velocityThreshold = 5;
    e->audioClipPools[2].velocityThreshold = 12;
    StartManager();
    auto i = e->CreateAudioEventInstance();
    auto* s = SourceOf(1);
    // The velocity must exceed a pool's threshold, and the highest threshold exceeded wins: 5
    // stays with the soft clips, 5.1 moves to "mid", and 0 exceeds nothing. The volume is velocity
    // / 30, so 15 gives 0.5, and 45 is held at 1. The four plays at 5 go through all three soft
    // clips and wrap to the first.
    struct Case {
        float velocity;
        const char* clip; // none: nothing sounds
        float volume;
    } cases[] = {{0, nullptr, 0},       {5, "soft0", 5.0f / 30}, {5, "soft1", 5.0f / 30}, {5, "soft2", 5.0f / 30},
                 {5, "soft0", 5.0f / 30}, {5.1f, "mid", 5.1f / 30}, {15, "hard", 0.5f}, {45, "hard", 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.velocity);
        // Cleared before each play, so the size check counts this play alone.
        s->oneShots().clear();
        i->SetParameter("physicsImpactVelocity", c.velocity);
        i->Play();
        if (!c.clip) {
            EXPECT_TRUE(s->oneShots().empty());
            continue;
        }
        ASSERT_EQ(s->oneShots().size(), 1u);
        EXPECT_EQ(s->oneShots()[0].clip->name(), c.clip);
        EXPECT_NEAR(s->oneShots()[0].volumeScale, c.volume, 1e-5f);
    }

    // The sequence belongs to the playback: a fresh instance starts at the first clip again.
    auto other = e->CreateAudioEventInstance();
    // A velocity of 3 picks the soft pool, where the first instance last played "soft0"; a
    // sequence shared between instances would continue with "soft1".
    other->SetParameter("physicsImpactVelocity", 3);
    i->StopImmediately();
    other->Play();
    EXPECT_EQ(s->oneShots().back().clip->name(), "soft0");
}

TEST_F(OneShotEventTypesTest, FadingOneShotFadesInOnPlayAndOutOnStop) {
    auto* e = Event<FadingOneShotAudioEvent>(2);
    e->loopFadeInTime = 2;
    e->loopFadeOutTime = 1;
    e->audioSourceConfigs[0].volume = 0.8f;
    e->clipPool = PoolOf({"pad"});
    e->OnAfterLoad();
    StartManager();
    auto* s = SourceOf(2);
    auto i = e->CreateAudioEventInstance();
    i->Play();
    EXPECT_FLOAT_EQ(s->volume, 0.0f) << "starts at the fade-in curve's first value";
    // The fade-in rises over 2 s to the configured 0.8, so it stands at 0.4 after one second.
    Frame(1.0f);
    EXPECT_NEAR(s->volume, 0.4f, 1e-4f);
    Frame(1.5f);
    EXPECT_NEAR(s->volume, 0.8f, 1e-4f) << "full 2 s after the start";
    // Starts the 1 s fade-out: 0.8 is down to 0.4 after 0.5 s, and the source is stopped by 1.1 s.
    // The short frame that follows lets the playback notice that its source has ended.
    i->Stop();
    Frame(0.5f);
    EXPECT_NEAR(s->volume, 0.4f, 1e-4f);
    EXPECT_TRUE(s->isPlaying());
    Frame(0.6f);
    EXPECT_FALSE(s->isPlaying()) << "silent and stopped after the fade-out";
    Frame(0.01f);
    EXPECT_TRUE(i->IsStopped());

    // A one-shot of duration 0 counts as stopping at once but is never stopped: it keeps the
    // fade-out curve's starting value and plays to the end of its clip.
    e->PlayOneShot(Vector3::zero);
    // Two seconds is twice the fade-out time and well inside the 10 s clip, so a fade or a stop
    // would have shown by now.
    Frames(4, 0.5f);
    EXPECT_NEAR(s->volume, 0.8f, 1e-4f);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(OneShotEventTypesTest, LayersWithAnEmptyPoolSkipThatSource) {
    auto* e = Event<OneShotLayeredAudioEvent>(3, 1, VoiceStealBehavior::Oldest, 3);
    e->clipPools = {PoolOf({"a"}), PoolOf({}), PoolOf({"c"})};
    e->clipPools[2].pitch = 2;
    e->audioSourceConfigs[2].pitch = 0.5f;
    e->OnAfterLoad();
    // The type reports nine source names although only three sources are configured here.
    EXPECT_EQ(e->AudioSourceNames().size(), 9u);
    StartManager();
    e->PlayOneShot(Vector3::zero);
    EXPECT_EQ(SourceOf(3, 0)->oneShots().size(), 1u);
    // Pools and sources are matched by index, so the empty pool leaves source 1 silent and "c"
    // still goes to source 2.
    EXPECT_TRUE(SourceOf(3, 1)->oneShots().empty());
    ASSERT_EQ(SourceOf(3, 2)->oneShots().size(), 1u);
    EXPECT_FLOAT_EQ(SourceOf(3, 2)->pitch, 1.0f) << "the pool's pitch times the source's";
}

TEST_F(OneShotEventTypesTest, OneShotAddsThePitchOffsetToTheSourcePitchOnly) {
    auto* e = Event<OneShotAudioEvent>(4);
    e->clipPool = PoolOf({"x"});
    e->clipPool.pitch = 3; // not used by this type
    e->clipPool.volume = 0.6f;
    e->audioSourceConfigs[0].pitch = 1.25f;
    e->OnAfterLoad();
    StartManager();
    e->PlayOneShot(Vector3::zero);
    // Multiplying by the pool's pitch, as the layered type does, would give 3.75 here.
    EXPECT_FLOAT_EQ(SourceOf(4)->pitch, 1.25f);
    EXPECT_FLOAT_EQ(SourceOf(4)->oneShots().back().volumeScale, 0.6f);
}

TEST_F(OneShotEventTypesTest, SimpleEventResumesOnANewVoiceWhereItWouldBe) {
    // The source time is the playback time, which runs on without a voice: 0.2 + 0.4 = 0.6 s lies
    // inside the 1 s clip, while 0.2 + 1.5 = 1.7 s is past its end and starts again from 0.
    struct Case {
        const char* name;
        float without;  // seconds spent without a voice
        float expected; // source time right after resuming
    } cases[] = {{"within the clip", 0.4f, 0.6f}, {"a looping clip past its end restarts", 1.5f, 0.0f}};
    auto* e = Event<SimpleAudioEvent>(5);
    e->audioSourceConfigs[0].clip = Clip(1.0f);
    e->audioSourceConfigs[0].loop = true;
    StartManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto i = e->CreateAudioEventInstance();
        i->Play(10.0f); // a finite duration waits for a voice
        Frame(0.2f);
        auto thief = e->CreateAudioEventInstance();
        thief->Play();
        ASSERT_TRUE(i->instanceContext->IsVirtualized());
        // The thief has to free the only voice before the frame below, in which the waiting
        // playback resumes.
        thief->StopImmediately();
        Frame(c.without);
        EXPECT_FALSE(i->instanceContext->IsVirtualized());
        EXPECT_NEAR(SourceOf(5)->time(), c.expected, 1e-3f);
        // Leaves the voice free for the next case.
        i->StopImmediately();
        i->Release();
        thief->Release();
    }
}

} // namespace
