// The caller's contract: parameters, the playback clock across pauses and stops, finite
// durations, and what release leaves behind.
#include "AudioTestFixture.h"

#include <cmath>

using namespace audio_test;
using namespace engine;

namespace {

class AudioEventInstanceTest : public AudioFixture {};

// Declared parameters are name, default, minimum, maximum. Odd has its bounds the wrong way round
// on purpose: 3 is first raised to the minimum 5 and then cut to the maximum 2, so the upper bound
// wins. Its default of 1 is stored as it is, without clamping.
TEST_F(AudioEventInstanceTest, SetParameterClampsToTheDeclaredRangeAndRefusesUnknownNames) {
    auto* e = Event(1);
    e->parameters = {AudioEventParameter("physicsImpactVelocity", 0, 0, 30), AudioEventParameter("Odd", 1, 5, 2)};
    StartManager();
    auto i = e->CreateAudioEventInstance();
    EXPECT_FLOAT_EQ(i->instanceContext->ParameterValues.at("Odd"), 1.0f) << "the defaults fill the table";
    struct Case {
        const char* name;
        float value;
        float stored;
    } cases[] = {{"physicsImpactVelocity", 45, 30}, {"physicsImpactVelocity", -2, 0},
                 {"physicsImpactVelocity", 12.5f, 12.5f}, {"Odd", 3, 2}};
    for (const auto& c : cases) {
        i->SetParameter(c.name, c.value);
        EXPECT_FLOAT_EQ(i->instanceContext->ParameterValues.at(c.name), c.stored) << c.name << " " << c.value;
    }
    // Parameter names must match exactly; an unknown one is reported and dropped instead of adding
    // an entry that the event does not declare.
    i->SetParameter("physicsimpactvelocity", 3);
    EXPECT_TRUE(log.Contains(LogType::Warning, "AudioEvent Event1 (1) does not support parameter physicsimpactvelocity!"));
    EXPECT_EQ(i->instanceContext->ParameterValues.size(), 2u) << "names are case-sensitive; nothing stored";
}

// The playback clock is the time since Play minus the pauses that have ended. After 1 s of play, a
// 2 s pause and 0.5 s more it reads 3.5 - 2 = 1.5.
TEST_F(AudioEventInstanceTest, PausesAreCreditedOnlyWhenTheyEnd) {
    auto* e = Event(2);
    e->perpetual = true;
    e->audioSourceConfigs[0].clip = Clip(10);
    StartManager();
    auto i = e->CreateAudioEventInstance();
    i->Play();
    Frame(1.0f);
    i->Pause();
    // The second Pause is ignored. Were it to restart the pause, the start of the first would be
    // lost; the call list below shows a single Pause here.
    i->Pause();
    Frame(2.0f);
    EXPECT_NEAR(i->CurrentPlaybackTime(), 1.0f, 1e-4f) << "held while paused";
    EXPECT_FALSE(i->IsStopped()) << "paused counts as not stopped";
    i->UnPause();
    Frame(0.5f);
    EXPECT_NEAR(i->CurrentPlaybackTime(), 1.5f, 1e-4f);
    i->Pause();
    Frame(1.0f);
    i->Stop();
    // At 4.5 s since Play only the finished 2 s pause is subtracted, giving 2.5. The last second
    // was still an open pause when Stop came.
    EXPECT_NEAR(i->CurrentPlaybackTime(), 2.5f, 1e-4f) << "a stop during a pause does not credit it";
    EXPECT_EQ(e->calls, (std::vector<std::string>{"Play", "Pause", "UnPause", "Pause", "Stop"}));
    // Stop is a request that the next update completes, so IsStopped is checked only after a
    // frame.
    Frame(0.1f);
    EXPECT_TRUE(i->IsStopped());
    i->Stop();
    i->StopImmediately();
    EXPECT_EQ(e->calls.back(), "Stop") << "nothing more after the end";
}

// Given a duration, the playback lasts that long whatever its clip does: with a 1 s clip and 5 s
// requested it still plays at 4 s and has ended at 5.5 s.
TEST_F(AudioEventInstanceTest, AFiniteDurationKeepsAPlaybackAliveEvenWithoutAVoice) {
    auto* e = Event(3);
    e->audioSourceConfigs[0].clip = Clip(1);
    StartManager();
    auto i = e->CreateAudioEventInstance();
    i->Play(5.0f);
    Frames(8, 0.5f); // 4 s: the clip has long ended
    EXPECT_TRUE(i->IsPlaying());
    EXPECT_TRUE(i->IsStoppingOrStopped() == false);
    Frames(3, 0.5f);
    EXPECT_TRUE(i->IsStopped());

    // Paused with its voice taken away: still not stopped.
    auto j = e->CreateAudioEventInstance();
    j->Play();
    j->Pause();
    auto thief = e->CreateAudioEventInstance();
    // A frame passes so that the thief starts later than j, whose voice it then takes.
    Frame(0.1f);
    thief->Play();
    EXPECT_TRUE(j->instanceContext->IsVirtualized());
    Frame(0.1f);
    // The paused instance has no voice left, yet it must survive the update, or a later UnPause
    // would have nothing to resume.
    EXPECT_FALSE(j->IsStopped());
}

// Release removes an instance from the manager's list at once, while the sound behind it ends on
// its own schedule. An instance that never played has nothing to stop, so no call is recorded for
// it.
TEST_F(AudioEventInstanceTest, ReleaseEndsTrackingAndLetsASustainedSoundFinish) {
    auto* e = Event(4);
    e->perpetual = true;
    e->audioSourceConfigs[0].clip = Clip(3);
    StartManager();
    auto idle = e->CreateAudioEventInstance();
    auto playing = e->CreateAudioEventInstance();
    EXPECT_EQ(manager->audioEventInstances[4].size(), 2u);
    idle->Release();
    EXPECT_EQ(e->calls.size(), 0u) << "never played: only untracked";
    playing->Play();
    playing->Release();
    EXPECT_EQ(e->calls, (std::vector<std::string>{"Play", "Stop"}));
    EXPECT_TRUE(manager->audioEventInstances[4].empty());

    // Dropped by its owner, the context stays listed until its stop completes.
    playing.reset();
    EXPECT_EQ(manager->playingContexts.size(), 1u);
    Frame(0.1f);
    EXPECT_TRUE(manager->playingContexts.empty()) << "the stop ended it at the next update";
}

// The table is compared with the parameters the asset declares now. If they still match, values
// set by the caller are kept; if not, the whole table is rebuilt from the defaults, so A
// disappears and B starts at 0.5.
TEST_F(AudioEventInstanceTest, ReloadRebuildsAStaleParameterTable) {
    auto* e = Event(5);
    e->parameters = {AudioEventParameter("A", 1, 0, 2)};
    StartManager();
    auto i = e->CreateAudioEventInstance();
    i->SetParameter("A", 2);
    i->ReloadInstanceFromAsset();
    EXPECT_FLOAT_EQ(i->instanceContext->ParameterValues.at("A"), 2.0f) << "still valid: kept";
    e->parameters = {AudioEventParameter("B", 0.5f, 0, 1)};
    i->ReloadInstanceFromAsset();
    EXPECT_EQ(i->instanceContext->ParameterValues, (std::map<std::string, float>{{"B", 0.5f}}));
}

// The distance is computed from the event's sources alone, so no manager is started. Without
// sources it is 0, and the larger value sits in the second source so that reading just the first
// would fail.
TEST_F(AudioEventInstanceTest, MaxDistanceIsTheLargestOfTheSources) {
    auto* e = Event(6, 1, VoiceStealBehavior::Oldest, 0);
    EXPECT_FLOAT_EQ(e->MaxDistance(), 0.0f);
    e->audioSourceConfigs.resize(2);
    e->audioSourceConfigs[1].distanceConfig.maxDistance = 40;
    e->audioSourceConfigs[0].distanceConfig.maxDistance = 25;
    EXPECT_FLOAT_EQ(e->MaxDistance(), 40.0f);
}

} // namespace
