// Capture on the world's audio clock, from a virtual device with a known signal.
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Microphone.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using namespace engine::audio;

namespace {

class MicrophoneTest : public testkit::WorldFixture {
protected:
    // The signal's value is its time in seconds, so a sample read back tells when it was captured,
    // up to the clamp at 1.
    MicrophoneTest() {
        AudioSystem::Of(world);
        Microphone::AddVirtualDevice("Ramp", [](double t) { return static_cast<float>(t); });
    }
};

TEST_F(MicrophoneTest, RecordsTheSignalIntoARingClip) {
    auto devices = Microphone::devices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front(), "Ramp");
    AudioClip* clip = Microphone::Start("", true, 1, 8000); // "" is the first device
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples(), 8000);
    EXPECT_TRUE(Microphone::IsRecording("Ramp"));
    Frame(0.1f);
    EXPECT_EQ(Microphone::GetPosition("Ramp"), 800);
    float s[2];
    // Sample 400 was taken at 400 / 8000 = 0.05 s, which is also its value.
    clip->GetData(s, 2, 400);
    EXPECT_NEAR(s[0], 0.05f, 1e-6f);
    Frames(10, 0.1f); // 1.1 s: wrapped
    // 1.1 s is 8800 samples; going round the 8000-sample ring leaves 800.
    EXPECT_EQ(Microphone::GetPosition("Ramp"), 800);
    // Slot 0 was written at 0 s and overwritten by the second pass at 1 s.
    clip->GetData(s, 1, 0);
    EXPECT_NEAR(s[0], 1.0f, 1e-6f) << "the ramp clamps at 1";
    Microphone::End("Ramp");
    EXPECT_FALSE(Microphone::IsRecording("Ramp"));
    EXPECT_EQ(Microphone::GetPosition("Ramp"), 0);
}

TEST_F(MicrophoneTest, OnePassRecordingStopsAtTheEndAndBadStartsFail) {
    Microphone::Start("Ramp", false, 1, 8000);
    Frames(11, 0.1f);
    // A recording that ran out keeps its position at the full length, whereas End in the test
    // above resets it to 0.
    EXPECT_EQ(Microphone::GetPosition("Ramp"), 8000);
    EXPECT_FALSE(Microphone::IsRecording("Ramp"));
    EXPECT_EQ(Microphone::Start("No such mic", true, 1, 8000), nullptr);
    // A length of 0 seconds is refused with null.
    EXPECT_EQ(Microphone::Start("Ramp", true, 0, 8000), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "No such mic"));
}

} // namespace
