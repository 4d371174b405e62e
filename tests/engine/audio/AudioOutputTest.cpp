// What reaches an output that plays: gains, pan, distance, low-pass, the listener; and
// device changes.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/WorldFixture.h"

#include <cmath>

using namespace engine;
using namespace engine::audio;

namespace {

// Keeps what the mixer writes in memory. At 1000 Hz a 0.1 s frame is only 100 sample frames, small
// enough to average or scan in full.
class RecordingOutput final : public AudioOutput {
public:
    std::string driverName() const override { return "test"; }
    bool Mixes() const override { return true; }
    int sampleRate() const override { return 1000; }
    // The count is in stereo frames, hence two floats for each.
    void Write(const float* frames, int count) override { written.insert(written.end(), frames, frames + 2 * count); }
    std::vector<std::string> Devices() const override { return {"A", "B"}; }
    std::string Device() const override { return device; }
    // The name "broken" makes the open fail, and the current device then stays as it was.
    bool Open(const std::string& name, int, std::string& error) override {
        if (name == "broken") {
            error = "gone";
            return false;
        }
        device = name;
        return true;
    }
    // Answers true once for a loss and resets the flag, so later frames do not report the same
    // loss again.
    bool ReplaceLostDevice() override { return std::exchange(lost, false); }

    std::vector<float> written;
    std::string device = "A";
    bool lost = false;
};

class AudioOutputTest : public testkit::WorldFixture {
protected:
    AudioOutputTest() {
        auto made = std::make_unique<RecordingOutput>();
        // The pointer is taken before the output is moved into the system, which owns it from then
        // on; it must not be used after the world is gone.
        out = made.get();
        system = &world.AddSystem<AudioSystem>(std::move(made));
        dc = AudioClip::Create("DC", 1000, 1, 1000);
        // A constant signal makes the mean of a channel equal to 0.5 times its gain, wherever in
        // the loop the frame begins.
        std::vector<float> half(1000, 0.5f);
        dc->SetData(half.data(), half.size(), 0);
        auto* go = GameObject::Create("S");
        source = go->AddComponent<AudioSource>();
        // The tests start the source themselves, once it is set up.
        source->playOnAwake = false;
        source->clip = dc;
        source->loop = true;
    }
    // The mean of each channel of one 100 ms frame.
    std::pair<float, float> FrameLevels() {
        // Drops what earlier frames left, so the means cover this frame alone.
        out->written.clear();
        Frame(0.1f);
        float l = 0, r = 0;
        // Two floats make one frame. If nothing was written, n is 0 and the means are NaN, which
        // fails the EXPECT_NEAR checks.
        size_t n = out->written.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            l += out->written[2 * i];
            r += out->written[2 * i + 1];
        }
        return {l / static_cast<float>(n), r / static_cast<float>(n)};
    }
    RecordingOutput* out;
    AudioSystem* system;
    AudioClip* dc;
    AudioSource* source;
};

TEST_F(AudioOutputTest, GainPanDistanceAndListener) {
    source->Play();
    Frame(0.1f); // started
    // The expected levels are the clip's 0.5 times the gain. At 4 units with a minimum distance of
    // 1, the logarithmic rolloff gives 1/4, so 0.125, all of it on the left.
    struct Case {
        const char* name;
        std::function<void(AudioSource&)> set;
        float left, right;
    } cases[] = {
        {"full volume", [](AudioSource&) {}, 0.5f, 0.5f},
        {"volume", [](AudioSource& s) { s.volume = 0.5f; }, 0.25f, 0.25f},
        {"mute", [](AudioSource& s) { s.mute = true; }, 0.0f, 0.0f},
        {"pan right", [](AudioSource& s) { s.panStereo = 1.0f; }, 0.0f, 0.5f},
        {"3D, on the listener's left, logarithmic at 4x min distance",
         [](AudioSource& s) { s.spatialBlend = 1; s.transform()->SetPosition({-4, 0, 0}); }, 0.125f, 0.0f},
        {"3D linear half way", [](AudioSource& s) {
             // 5 of 10 units leaves a linear gain of 0.5, so 0.25; a source straight ahead is
             // equally loud on both sides.
             s.spatialBlend = 1; s.rolloffMode = AudioRolloffMode::Linear; s.minDistance = 0; s.maxDistance = 10;
             s.transform()->SetPosition({0, 0, 5}); }, 0.25f, 0.25f},
        {"3D beyond max distance, linear", [](AudioSource& s) {
             // The reset below sets the maximum distance to 500, so 600 is past the end of the
             // rolloff.
             s.spatialBlend = 1; s.rolloffMode = AudioRolloffMode::Linear; s.transform()->SetPosition({0, 0, 600}); }, 0.0f, 0.0f},
        {"listener volume", [](AudioSource&) { AudioListener::SetVolume(0.5f); }, 0.25f, 0.25f},
        {"ignores the listener volume", [](AudioSource& s) { AudioListener::SetVolume(0.5f); s.ignoreListenerVolume = true; }, 0.5f, 0.5f},
        {"listener pause", [](AudioSource&) { AudioListener::SetPause(true); }, 0.0f, 0.0f},
        {"paused", [](AudioSource& s) { s.Pause(); }, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one source and one listener state, so whatever a case may change is put
        // back first. Without this the mute or pause of one case would silence the next.
        source->volume = 1;
        source->mute = false;
        source->panStereo = 0;
        source->spatialBlend = 0;
        source->rolloffMode = AudioRolloffMode::Logarithmic;
        source->minDistance = 1;
        source->maxDistance = 500;
        source->ignoreListenerVolume = false;
        source->transform()->SetPosition({});
        source->UnPause();
        AudioListener::SetVolume(1);
        AudioListener::SetPause(false);
        c.set(*source);
        // The first frame after the change is measured, so a gain still gliding from the previous
        // case would miss the tolerance.
        auto [l, r] = FrameLevels();
        EXPECT_NEAR(l, c.left, 1e-3f);
        EXPECT_NEAR(r, c.right, 1e-3f);
    }
}

TEST_F(AudioOutputTest, TheActiveListenerIsTheLastEnabledAndFollowsItsObject) {
    auto* a = GameObject::Create("A")->AddComponent<AudioListener>();
    auto* b = GameObject::Create("B")->AddComponent<AudioListener>();
    // Both are enabled, and the later one wins; disabling it hands the role back to the earlier
    // one.
    EXPECT_EQ(AudioListener::Active(), b);
    b->SetEnabled(false);
    EXPECT_EQ(AudioListener::Active(), a);
    source->spatialBlend = 1;
    source->Play();
    Frame(0.1f);
    a->transform()->SetPosition({4, 0, 0}); // the source is now on its left
    auto [l, r] = FrameLevels();
    // The source stays at the origin, 4 units from the listener: 0.5 / 4 = 0.125. Measured from
    // the origin instead, it would be at full volume.
    EXPECT_NEAR(l, 0.125f, 1e-3f);
    EXPECT_NEAR(r, 0.0f, 1e-3f);
}

TEST_F(AudioOutputTest, LowpassTakesTheEdgeOffHighFrequencies) {
    auto* tone = AudioClip::Create("High", 1000, 1, 1000);
    std::vector<float> alt(1000);
    for (size_t i = 0; i < alt.size(); ++i) alt[i] = i % 2 ? 0.5f : -0.5f; // 500 Hz
    tone->SetData(alt.data(), alt.size(), 0);
    source->clip = tone;
    source->Play();
    Frame(0.1f);
    auto peak = [&] {
        out->written.clear();
        Frame(0.1f);
        float p = 0;
        // Starting at float 20 skips the first 10 stereo frames, leaving out the moment when the
        // filter is switched in.
        for (size_t i = 20; i < out->written.size(); ++i) p = std::max(p, std::fabs(out->written[i]));
        return p;
    };
    EXPECT_NEAR(peak(), 0.5f, 1e-3f);
    AudioMixer mixer;
    mixer.groups = {{"Master", "", 0.0f, 22000.0f}, {"Muffled", "Master", 0.0f, 50.0f}};
    std::string error;
    // The groups were filled in by code, not loaded, so the mixer has to be built before a group
    // is looked up and used.
    ASSERT_TRUE(mixer.Build(error)) << error;
    source->outputAudioMixerGroup = mixer.FindGroup("Muffled");
    // The tone is at ten times the 50 Hz cutoff, so its peak must fall well below 0.5.
    EXPECT_LT(peak(), 0.2f);
    // The mixer is a local and is destroyed before the source, which must not keep pointing at one
    // of its groups.
    source->outputAudioMixerGroup = nullptr;
}

TEST_F(AudioOutputTest, DeviceChangesAreAnnounced) {
    std::vector<bool> events;
    AudioSettings::OnAudioConfigurationChanged().Add(engine::Unowned([&](bool changed) { events.push_back(changed); }));
    EXPECT_EQ(AudioSettings::OutputDevices(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(AudioSettings::SetOutputDevice("B"));
    EXPECT_EQ(AudioSettings::OutputDevice(), "B");
    // A device that fails to open changes nothing: the name stays B and no event is sent.
    EXPECT_FALSE(AudioSettings::SetOutputDevice("broken"));
    EXPECT_EQ(AudioSettings::OutputDevice(), "B");
    out->lost = true;
    // The loss is noticed during a frame, not when the flag is set.
    Frame(0.02f);
    AudioConfiguration config = AudioSettings::GetConfiguration();
    config.dspBufferSize = 512;
    EXPECT_TRUE(AudioSettings::Reset(config));
    EXPECT_EQ(AudioSettings::GetConfiguration().dspBufferSize, 512);
    // True for the switch to B and for the lost device, false for the reset, which changed
    // settings and not the device.
    EXPECT_EQ(events, (std::vector<bool>{true, true, false}));
}

} // namespace

namespace {

TEST(AudioSystemInstall, WithoutASoundDeviceFallsBackToNullWithOneLine) {
    engine::LogCapture log;
    engine::World world("install");
    engine::World::Scope scope(world);
    auto& system = AudioSystem::Install(world, true);
    // The result depends on the machine, so both outcomes are accepted, each with its own message.
    if (system.output().driverName() == "openal") {
        EXPECT_TRUE(log.Contains(LogType::Log, "Sound: playing on"));
    } else {
        EXPECT_EQ(system.output().driverName(), "null");
        // Running without a device is reported by exactly one line of this type, so repeated
        // messages would fail here.
        EXPECT_EQ(log.Count(LogType::Log), 1u);
        EXPECT_TRUE(log.Contains(LogType::Log, "sound runs on the null back end"));
    }
    // A second install must return the existing system and not replace it.
    EXPECT_EQ(&AudioSystem::Install(world, true), &system) << "installed once";
    world.Shutdown();
}

} // namespace
