// Sound files as content: each format decodes to the samples written, long files stream,
// and a damaged or foreign file is reported with its path and loads as null.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderTypes.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <vector>

using namespace engine;
using namespace engine::audio;

namespace {

// A 440 Hz sine of `seconds` at 8 kHz.
std::vector<float> Sine(int channels, double seconds) {
    const int rate = 8000;
    std::vector<float> s(static_cast<size_t>(seconds * rate) * static_cast<size_t>(channels));
    // Samples are interleaved, so i / channels is the frame number and the channels of one frame
    // get the same value: in stereo, i = 6 and i = 7 both give frame 3.
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * static_cast<float>(std::sin(2 * 3.14159265 * 440 * static_cast<double>(i / static_cast<size_t>(channels)) / rate));
    return s;
}

// Returns void because ASSERT_NE leaves the function with a plain return. A failed assertion ends
// only this helper, and the calling test goes on.
void WriteSound(const std::string& file, int format, int channels, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    // The count is in frames, not floats: 8000 stereo floats are 4000 frames.
    sf_writef_float(sf, samples.data(), static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels)));
    // Closing completes the file on disk, so this must come before a test loads it or copies its
    // bytes.
    sf_close(sf);
}

// Gives a test its own content folder, so that a bare file name passed to the asset database finds
// what the test has just written.
class AudioClipTest : public testkit::WorldFixture {
protected:
    AudioClipTest() {
        RegisterAudioTypes();
        AudioSystem::Of(world);
        // The content root is not part of the world, so the old one is kept for the destructor to
        // put back.
        previousRoot = ContentRoot();
        SetContentRoot(folder.path().string());
    }
    // The destructor body runs before the members are destroyed, so the root no longer names the
    // folder when that goes away.
    ~AudioClipTest() override { SetContentRoot(previousRoot); }
    testkit::TempFolder folder;
    std::string previousRoot;
};

TEST_F(AudioClipTest, EachFormatLoadsWithItsLengthChannelsAndRate) {
    struct Case {
        const char* file;
        int format;
        int channels;
        float tolerance; // lossy formats differ a little
    } cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1e-3f},
        {"b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 1e-3f},
        {"c.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 0.05f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto samples = Sine(c.channels, 0.5);
        WriteSound(folder / c.file, c.format, c.channels, samples);
        auto* clip = AssetDatabase::Load<AudioClip>(c.file);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), 8000);
        // Counted per channel: 0.5 s at 8000 Hz is 4000, for the stereo file too.
        EXPECT_EQ(clip->samples(), 4000);
        EXPECT_FLOAT_EQ(clip->length(), 0.5f);
        EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
        EXPECT_EQ(clip->loadType(), AudioClipLoadType::DecompressOnLoad);
        std::vector<float> back(400 * static_cast<size_t>(c.channels));
        // The offset is in frames while the buffer size is in floats. For stereo, 800 floats are
        // read from frame 1000, which is why the comparison below starts at float 2000 of the
        // source samples.
        ASSERT_TRUE(clip->GetData(back.data(), back.size(), 1000));
        float worst = 0;
        for (size_t i = 0; i < back.size(); ++i)
            worst = std::max(worst, std::fabs(back[i] - samples[1000 * static_cast<size_t>(c.channels) + i]));
        EXPECT_LT(worst, c.tolerance);
        // A second load must give the same object, not an equal copy.
        EXPECT_EQ(AssetDatabase::Load<AudioClip>(c.file), clip) << "loaded once per world";
    }
}

TEST_F(AudioClipTest, LongFilesStreamAndReadAtAnyPosition) {
    // 12 s at 8 kHz is 96000 frames. The half-second clips of the previous test are decompressed
    // on load; this one is long enough to be streamed.
    auto samples = Sine(1, 12.0);
    WriteSound(folder / "long.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, samples);
    auto* clip = AssetDatabase::Load<AudioClip>("long.flac");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->loadType(), AudioClipLoadType::Streaming);
    EXPECT_FLOAT_EQ(clip->length(), 12.0f);
    std::vector<float> back(64);
    // Going from 90000 back to 10 cannot be served by reading on, and 50000 then skips ahead
    // again.
    for (int at : {90000, 10, 50000}) { // out of order: seeks
        ASSERT_TRUE(clip->GetData(back.data(), back.size(), at));
        EXPECT_NEAR(back[5], samples[static_cast<size_t>(at) + 5], 1e-3f) << at;
    }
}

TEST_F(AudioClipTest, AStreamedLoopMixesAcrossItsEnd) {
    auto samples = Sine(1, 12.0);
    WriteSound(folder / "loop.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, samples);
    auto* clip = AssetDatabase::Load<AudioClip>("loop.flac");
    ASSERT_NE(clip, nullptr);
    auto* source = GameObject::Create("Loop")->AddComponent<AudioSource>();
    source->clip = clip;
    source->loop = true;
    // The clip has 96000 frames, so the loop point falls in the middle of the 160 clip frames that
    // are rendered below.
    source->SetTimeSamples(95920); // 80 frames before the end
    source->Play();
    std::vector<float> out(2 * 960); // 20 ms at 48 kHz: 160 frames of the clip
    AudioSystem::Of(world).Render(out.data(), 960);
    for (int i : {0, 300, 600, 900}) { // before and after the wrap
        // One output frame is 8000 / 48000 = 1/6 of a clip frame, so the wrap comes at i = 480.
        // For i = 300 the clip frame is 95970; for i = 600 it is 96020, which fmod brings back to
        // 20. The chosen values of i are multiples of 6, so they land on whole clip frames and
        // need no interpolation.
        double clipFrame = std::fmod(95920.0 + i / 6.0, 96000.0);
        float want = samples[static_cast<size_t>(clipFrame)];
        // The output is interleaved stereo, so index 2 * i is the left channel of frame i.
        EXPECT_NEAR(out[2 * static_cast<size_t>(i)], want, 0.06f) << i;
    }
    Frame(0.02f);
    // 95920 + 160 - 96000 = 80 frames, or 80 / 8000 = 0.01 s. Counting the same 20 ms for both the
    // render and the frame would give 0.03 s.
    EXPECT_NEAR(source->time(), 0.01f, 1e-3f) << "wrapped";
}

TEST_F(AudioClipTest, BadFilesAreReportedWithTheirPath) {
    // Starts with the tag of a WAV file but has no valid chunks after it, so a check of the first
    // four bytes alone would accept it.
    std::ofstream(folder / "noise.wav") << "RIFF this is not a sound";
    WriteSound(folder / "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, Sine(1, 0.5));
    { // cut the data short: the header promises more than there is
        auto full = folder / "short.wav";
        std::ifstream in(full, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The header is at the front and survives the cut, so the file still opens with the sizes
        // of the full sound.
        std::ofstream(folder / "cut.wav", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    for (const char* bad : {"noise.wav", "missing.ogg"}) {
        SCOPED_TRACE(bad);
        // Without this, a message from the previous file could satisfy the check.
        log.Clear();
        EXPECT_EQ(AssetDatabase::Load<AudioClip>(bad), nullptr);
        // The message must hold the resolved path of the file, not just the name that was asked
        // for.
        EXPECT_TRUE(log.Contains(LogType::Error, ContentFilePath(bad) + ": ")) << bad;
    }
    // A cut file either loads what is there or is reported; it never reads past its end.
    if (auto* cut = AssetDatabase::Load<AudioClip>("cut.wav")) {
        EXPECT_LE(cut->samples(), 4000);
    }
}

TEST_F(AudioClipTest, SourcesNameClipsInContent) {
    WriteSound(folder / "beep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, Sine(1, 0.25));
    // The clip is given as an asset name relative to the content root, so loading the prefab has
    // to load the sound as well.
    std::ofstream(folder / "Speaker.prefab.json") << R"({"type": "prefab", "root": {"name": "Speaker", "components": [
        {"type": "engine::audio::AudioSource", "fields": {"clip": {"asset": "beep.wav"}, "loop": true, "volume": 0.5}}]}})";
    auto* prefab = AssetDatabase::LoadPrefab("Speaker.prefab.json");
    ASSERT_NE(prefab, nullptr);
    auto* source = prefab->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->clip);
    EXPECT_FLOAT_EQ(source->clip->length(), 0.25f);
    EXPECT_TRUE(source->loop);
}

} // namespace

namespace {

// The program's own sound content: the sound check scene plays its chime through the mixer.
TEST(SampleSoundContent, TheSoundCheckScenePlaysItsChime) {
    // The variable is unset when the test is run by hand without it; the test is then skipped and
    // does not fail.
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    engine::LogCapture log;
    std::string previous = ContentRoot();
    SetContentRoot(dir);
    RegisterAudioTypes();
    render::RegisterRenderTypes(); // the scene carries a camera and a speaker to look at
    {
        World world("content");
        World::Scope scope(world);
        AudioSystem::Of(world);
        ASSERT_GE(RegisterContentScenes(), 2);
        ASSERT_TRUE(world.Start("scenes/SoundCheck.scene.json"));
        // One step of 0.25 s both starts the scene's source and moves it on by the whole step, as
        // the time check below expects.
        world.Step(0.25f);
        auto* source = FindObjectOfType<AudioSource>();
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(source->clip);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_NEAR(source->time(), 0.25f, 1e-3f);
        ASSERT_TRUE(source->outputAudioMixerGroup);
        EXPECT_EQ(source->outputAudioMixerGroup->name(), "Sfx");
        // Catches content that loads only in part, with an error logged along the way.
        EXPECT_EQ(log.Count(LogType::Error), 0u);
        world.Shutdown();
    }
    SetContentRoot(previous);
}

} // namespace
