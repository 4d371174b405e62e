// Mixers: groups in a tree, exposed parameters in dB, snapshots and their transitions, and
// what a source in a group gets from them.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <fstream>

using namespace engine;
using namespace engine::audio;

namespace {

// Music is the only group with a volume of its own, so what Stingers gets from its parent can be
// told apart from its own low-pass. The first snapshot lists no values and leaves the groups at
// the settings written here, while Paused moves Music from -6 to -26 dB.
const char* kMixer = R"({"type": "engine::audio::AudioMixer", "fields": {
  "groups": [{"name": "Master"}, {"name": "Music", "parent": "Master", "volume": -6},
             {"name": "Sfx", "parent": "Master"}, {"name": "Stingers", "parent": "Music", "lowpass": 5000}],
  "exposedParameters": [{"name": "MasterVolume", "group": "Master", "effect": "Volume"},
                        {"name": "MusicVolume", "group": "Music", "effect": "Volume"},
                        {"name": "MusicCutoff", "group": "Music", "effect": "Lowpass"}],
  "snapshots": [{"name": "Snapshot"}, {"name": "Paused", "values": {"Music/Volume": -26, "Music/Lowpass": 800}}]}})";

class AudioMixerTest : public testkit::WorldFixture {
protected:
    // The order matters: the root must point at the folder and the mixer file must be written
    // before the load, which looks the name up under that root.
    AudioMixerTest() {
        RegisterAudioTypes();
        AudioSystem::Of(world);
        previousRoot = ContentRoot();
        SetContentRoot(folder.path().string());
        std::ofstream(folder / "Main.mixer.json") << kMixer;
        mixer = AssetDatabase::Load<AudioMixer>("Main.mixer.json");
    }
    ~AudioMixerTest() override { SetContentRoot(previousRoot); }
    testkit::TempFolder folder;
    std::string previousRoot;
    // Stays null when the load fails, which is why the tests that use it assert on it first.
    AudioMixer* mixer = nullptr;
};

TEST_F(AudioMixerTest, GroupsFormATreeAndAreNamedFromContent) {
    ASSERT_NE(mixer, nullptr);
    auto* stingers = mixer->FindGroup("Stingers");
    ASSERT_NE(stingers, nullptr);
    EXPECT_EQ(stingers->parent(), mixer->FindGroup("Music"));
    // Two steps up from Stingers is Master, the root of the tree, which the mixer gives as its
    // output group.
    EXPECT_EQ(stingers->parent()->parent(), mixer->outputAudioMixerGroup());
    // The match takes in the groups below the path too: Music and its child Stingers.
    EXPECT_EQ(mixer->FindMatchingGroups("Master/Music").size(), 2u);
    // The part after # picks one group of the mixer file, and an unknown name gives null.
    EXPECT_EQ(AssetDatabase::Load<AudioMixerGroup>("Main.mixer.json#Sfx"), mixer->FindGroup("Sfx"));
    EXPECT_EQ(AssetDatabase::Load<AudioMixerGroup>("Main.mixer.json#Nope"), nullptr);
    // Stingers adds 0 dB to Music's -6 dB, and 10^(-6/20) is about 0.501.
    EXPECT_NEAR(stingers->EffectiveGain(), 0.501f, 1e-3f);
    EXPECT_FLOAT_EQ(stingers->EffectiveLowpass(), 5000.0f);
}

TEST_F(AudioMixerTest, ExposedParametersSetGetAndClear) {
    ASSERT_NE(mixer, nullptr);
    float v = 1;
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", v));
    EXPECT_FLOAT_EQ(v, -6.0f);
    EXPECT_TRUE(mixer->SetFloat("MusicVolume", -20.0f));
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", v));
    EXPECT_FLOAT_EQ(v, -20.0f);
    // Set on Music but heard in its child: 10^(-20/20) = 0.1.
    EXPECT_NEAR(mixer->FindGroup("Stingers")->EffectiveGain(), 0.1f, 1e-4f);
    EXPECT_TRUE(mixer->SetFloat("MasterVolume", -80.0f));
    // The plain formula would give 10^(-80/20) = 0.0001, so an exact zero needs -80 dB to be
    // treated as a floor.
    EXPECT_FLOAT_EQ(mixer->FindGroup("Sfx")->EffectiveGain(), 0.0f) << "-80 dB is silence";
    // Clearing brings back the value from the content, not 0 dB.
    EXPECT_TRUE(mixer->ClearFloat("MusicVolume"));
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", v));
    EXPECT_FLOAT_EQ(v, -6.0f);

    // A marker value: a failed get must leave the variable as it was.
    v = 7;
    EXPECT_FALSE(mixer->GetFloat("SfxVolume", v)) << "not exposed";
    EXPECT_FLOAT_EQ(v, 7.0f);
    EXPECT_FALSE(mixer->SetFloat("SfxVolume", 0));
    EXPECT_FALSE(mixer->ClearFloat("SfxVolume"));
}

TEST_F(AudioMixerTest, SnapshotTransitionsBlendOnTheUnscaledClock) {
    ASSERT_NE(mixer, nullptr);
    auto* paused = mixer->FindSnapshot("Paused");
    ASSERT_NE(paused, nullptr);
    Time::SetTimeScale(0); // game time stopped: the transition still runs
    paused->TransitionTo(2.0f);
    Frame(0.5f);
    float v = 0;
    mixer->GetFloat("MusicVolume", v);
    // A quarter of the 2 s has passed, and the blend is linear in dB: -6 + 0.25 * (-26 + 6) = -11.
    EXPECT_NEAR(v, -11.0f, 1e-3f);
    // Three more frames make exactly 2 s, so the target is reached in full and the transition
    // ends.
    Frames(3, 0.5f);
    mixer->GetFloat("MusicVolume", v);
    EXPECT_FLOAT_EQ(v, -26.0f);
    mixer->GetFloat("MusicCutoff", v);
    EXPECT_FLOAT_EQ(v, 800.0f);
    EXPECT_FALSE(mixer->IsTransitioning());

    mixer->SetFloat("MusicVolume", -3);
    // A time of 0 takes effect at once, with no frame in between.
    mixer->FindSnapshot("Snapshot")->TransitionTo(0);
    mixer->GetFloat("MusicVolume", v);
    EXPECT_FLOAT_EQ(v, -3.0f) << "an exposed value set in code wins over snapshots";
    mixer->ClearFloat("MusicVolume");
    mixer->GetFloat("MusicVolume", v);
    EXPECT_FLOAT_EQ(v, -6.0f);

    // Equal weights give the mean of the two snapshots: (-6 - 26) / 2 = -16 dB.
    mixer->TransitionToSnapshots({mixer->FindSnapshot("Snapshot"), paused}, {1.0f, 1.0f}, 0);
    mixer->GetFloat("MusicVolume", v);
    EXPECT_FLOAT_EQ(v, -16.0f);
}

TEST_F(AudioMixerTest, BadMixersAreReported) {
    struct Case {
        const char* fields;
        const char* error;
    } cases[] = {
        {R"({"groups": [{"name": "Master"}, {"name": "A", "parent": "Nope"}]})", "unknown parent 'Nope'"},
        {R"({"groups": [{"name": "Master"}, {"name": "A", "parent": "B"}, {"name": "B", "parent": "A"}]})", "form a loop"},
        {R"({"exposedParameters": [{"name": "X", "group": "Nope"}]})", "unknown group 'Nope'"},
        {R"({"snapshots": [{"name": "S", "values": {"Master/Pitch": 1}}]})", "Master/Pitch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        log.Clear();
        // The index comes from the element's address, so the loop must take c by reference. A name
        // per case, bad0.json and so on, keeps one load from being answered with an asset loaded
        // earlier.
        std::string path = std::string("bad") + std::to_string(&c - cases) + ".json";
        std::ofstream(folder / path) << R"({"type": "engine::audio::AudioMixer", "fields": )" << c.fields << "}";
        AssetDatabase::Load<AudioMixer>(path);
        EXPECT_TRUE(log.Contains(LogType::Error, c.error));
    }
}

TEST_F(AudioMixerTest, SourcesInAGroupAreHeardThroughIt) {
    ASSERT_NE(mixer, nullptr);
    auto* go = GameObject::Create("S");
    auto* source = go->AddComponent<AudioSource>();
    source->outputAudioMixerGroup = mixer->FindGroup("Stingers");
    auto spatial = source->ComputeSpatial({}, Vector3::right, 1.0f);
    // The source adds no loss of its own here, so the gain is just that of the group, -6 dB from
    // Music.
    EXPECT_NEAR(spatial.gain, 0.501f, 1e-3f);
    EXPECT_FLOAT_EQ(source->EffectiveLowpass(), 5000.0f);
    source->bypassEffects = true;
    // Bypassing drops the group's 5000 Hz cutoff and leaves the value of a group without one.
    EXPECT_FLOAT_EQ(source->EffectiveLowpass(), 22000.0f);
}

} // namespace
