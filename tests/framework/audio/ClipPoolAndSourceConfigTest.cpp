// Clip pools (sequence, random, shuffle without a repeat at the seam, volume and pitch
// variation) and the source settings written onto an engine source.
#include "AudioTestFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/base/Exceptions.h"

using namespace audio_test;
using namespace engine;
using KestrumGames::Audio::Utilities::ClipSelectionPattern;
using KestrumGames::Audio::Utilities::RandomizedClipPool;
using KestrumGames::Audio::Utilities::ShuffledIndexPool;

namespace {

// Checks the order in which clip pools deal their clips, the spread of their random volume and
// pitch, and how source settings are written to and read from an engine source. No audio manager
// is started: the pools and configs are used directly. Clips are named after their index, so a
// returned clip can be turned back into a number and whole sequences compared. The random checks
// repeat many draws and assert limits and coverage instead of exact values.
class ClipPoolTest : public AudioFixture {
protected:
    RandomizedClipPool PoolOf(int clips, ClipSelectionPattern pattern) {
        RandomizedClipPool p;
        p.clipSelectionPattern = pattern;
        for (int i = 0; i < clips; ++i) {
            auto* c = Clip(0.1f, std::to_string(i));
            p.audioClipPool.emplace_back(c);
        }
        // Runs once all clips are in place, so that the pool is prepared for its final number of
        // clips.
        p.Initialize();
        return p;
    }
    // A null clip becomes -1, which no index equals, so a missing clip fails the comparison
    // instead of crashing the test.
    static int IndexOf(audio::AudioClip* c) { return c ? std::stoi(c->name()) : -1; }
};

TEST_F(ClipPoolTest, SequentialWrapsAndSingleOrEmptyPoolsAreStable) {
    auto seq = PoolOf(3, ClipSelectionPattern::Sequential);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(IndexOf(seq.GetNextClip()));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 0, 1}));

    // With a single clip a repeat cannot be avoided, so the shuffle has to hand out index 0 every
    // time.
    auto one = PoolOf(1, ClipSelectionPattern::Shuffle);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(IndexOf(one.GetNextClip()), 0);

    auto empty = PoolOf(0, ClipSelectionPattern::Shuffle);
    EXPECT_EQ(empty.GetNextClip(), nullptr);
    EXPECT_EQ(empty.shuffledIndexPool->poolIterator, 0) << "an empty pool leaves the shuffle state alone";

    // The unknown pattern gets through Initialize inside PoolOf and throws only when a clip is
    // asked for.
    auto bad = PoolOf(2, static_cast<ClipSelectionPattern>(7));
    EXPECT_THROW(bad.GetNextClip(), InvalidOperationException);
}

TEST_F(ClipPoolTest, ShuffleDealsEveryIndexPerCycleAndNeverRepeatsAtTheSeam) {
    // Two clips are the tightest case: once a cycle ends with 1, the next must start with 0 and so
    // end with 1 again, which fixes the order from then on.
    for (int n : {2, 3, 5}) {
        SCOPED_TRACE(n);
        ShuffledIndexPool pool(n);
        int last = -1;
        for (int cycle = 0; cycle < 200; ++cycle) {
            std::vector<int> seen;
            for (int i = 0; i < n; ++i) seen.push_back(pool.GetNext());
            // The first and last index are read before the sort below, which destroys the dealt
            // order. The starting value of -1 lets the first cycle begin with any index.
            EXPECT_NE(seen.front(), last) << "cycle " << cycle;
            last = seen.back();
            std::sort(seen.begin(), seen.end());
            for (int i = 0; i < n; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i);
        }
    }
}

TEST_F(ClipPoolTest, InitializeMendsZeroesAndVariationOnlyLowersTheVolume) {
    RandomizedClipPool p;
    p.volume = 0;
    p.pitch = 0;
    p.Initialize();
    EXPECT_FLOAT_EQ(p.volume, 1.0f);
    EXPECT_FLOAT_EQ(p.pitch, 1.0f);
    // The volume amount is only subtracted, so 1 with 0.2 gives 0.8 to 1.0. The pitch moves both
    // ways, so 1 with 0.1 gives 0.9 to 1.1.
    p.volumeRandomizeAmount = 0.2f;
    p.pitchRandomizeAmount = 0.1f;
    float lowest = 1, highestPitch = 0, lowestPitch = 2;
    for (int i = 0; i < 500; ++i) {
        float v = p.GetRandomizedVolume();
        ASSERT_GE(v, 0.8f - 1e-6f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        float pitch = p.GetRandomizedPitch();
        lowestPitch = std::min(lowestPitch, pitch);
        highestPitch = std::max(highestPitch, pitch);
    }
    // A pool that returned a constant 1 would pass the limits in the loop; these checks demand
    // values near the ends of the ranges.
    EXPECT_LT(lowest, 0.82f) << "the range is used";
    EXPECT_GE(lowestPitch, 0.9f - 1e-6f);
    EXPECT_LE(highestPitch, 1.1f + 1e-6f);
    EXPECT_LT(lowestPitch, 0.95f);
    EXPECT_GT(highestPitch, 1.05f);
}

class SourceConfigTest : public AudioFixture {
protected:
    audio::AudioSource* NewSource() {
        auto* s = GameObject::Create("S")->AddComponent<audio::AudioSource>();
        s->playOnAwake = false;
        return s;
    }
};

TEST_F(SourceConfigTest, DefaultsGiveAFlat2DSourceAndSkippingKeepsTheDistanceSettings) {
    auto* s = NewSource();
    // Values that differ from the defaults, so the checks below show that ApplyTo overwrote them.
    s->volume = 0.2f;
    s->loop = true;
    s->spatialBlend = 0.7f;
    AudioSourceConfig().ApplyTo(*s, false);
    EXPECT_FLOAT_EQ(s->volume, 1.0f);
    EXPECT_FLOAT_EQ(s->pitch, 1.0f);
    EXPECT_EQ(s->priority, 128);
    EXPECT_FALSE(s->loop);
    EXPECT_FALSE(s->playOnAwake);
    EXPECT_FLOAT_EQ(s->GetCustomCurve(audio::AudioSourceCurveType::SpatialBlend).Evaluate(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(s->minDistance, 1.0f);
    EXPECT_FLOAT_EQ(s->maxDistance, 500.0f);
    EXPECT_FLOAT_EQ(s->GetCustomCurve(audio::AudioSourceCurveType::CustomRolloff).Evaluate(1.0f), 0.0f);

    auto* t = NewSource();
    const auto custom = AnimationCurve::Linear(0, 1, 1, 1);
    t->SetCustomCurve(audio::AudioSourceCurveType::SpatialBlend, custom);
    t->minDistance = 3;
    t->maxDistance = 9;
    t->rolloffMode = audio::AudioRolloffMode::Linear;
    AudioSourceConfig c;
    c.volume = 0.5f;
    // With true the volume still changes, but the blend curve, distances and rolloff mode set
    // above stay as they are.
    c.ApplyTo(*t, true);
    EXPECT_FLOAT_EQ(t->volume, 0.5f);
    EXPECT_EQ(t->GetCustomCurve(audio::AudioSourceCurveType::SpatialBlend), custom);
    EXPECT_FLOAT_EQ(t->minDistance, 3.0f);
    EXPECT_FLOAT_EQ(t->maxDistance, 9.0f);
    EXPECT_EQ(t->rolloffMode, audio::AudioRolloffMode::Linear);

    // A config without a curve leaves the source's curve of that kind.
    AudioSourceDistanceConfig partial;
    partial.spatialBlendCurve.reset();
    partial.ApplyTo(*t);
    EXPECT_EQ(t->GetCustomCurve(audio::AudioSourceCurveType::SpatialBlend), custom);
    // The move from 9 to the default 500 shows that the rest of the config was applied, so the
    // curve was not kept merely because nothing happened.
    EXPECT_FLOAT_EQ(t->maxDistance, 500.0f);
}

TEST_F(SourceConfigTest, DeepCopiesAreIndependentAndReadBackMatches) {
    AudioSourceDistanceConfig original;
    auto copy = original.DeepCopy();
    // If both configs shared one curve, the original would have three keys after this.
    copy.rolloffCurve->AddKey(Keyframe(0.5f, 0.9f));
    EXPECT_EQ(original.rolloffCurve->length(), 2);

    auto* s = NewSource();
    s->pitch = 1.3f;
    s->maxDistance = 42;
    AudioSourceConfig read(*s);
    EXPECT_FLOAT_EQ(read.pitch, 1.3f);
    EXPECT_FLOAT_EQ(read.distanceConfig.maxDistance, 42.0f);
}

} // namespace
