// Frames through the codec and the jitter buffer: what comes out for what goes in, in
// order, out of order, with gaps and copies.
#include "engine/voice/JitterBuffer.h"
#include "engine/voice/VoiceCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace engine::voice;

namespace {

// The sample index runs on across frames, so successive calls join without a jump in phase. A
// restart at zero for each frame would add clicks at the joins and upset the pitch measurement.
std::vector<float> Tone(int frame, float frequency = 440.0f) {
    std::vector<float> s(kFrameSamples);
    for (int i = 0; i < kFrameSamples; ++i) {
        double t = static_cast<double>(frame * kFrameSamples + i) / kSampleRate;
        s[static_cast<size_t>(i)] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * t));
    }
    return s;
}

// Sign changes per second / 2: the frequency of a clean tone.
double ZeroCrossingFrequency(const std::vector<float>& s) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    // Two sign changes make a period: 440 Hz over 0.8 s has about 704, and 704 / 2 / 0.8 gives 440
    // again.
    return crossings / 2.0 / (static_cast<double>(s.size()) / kSampleRate);
}

TEST(VoiceCodec, AToneSurvivesTheRoundTrip) {
    VoiceEncoder encoder;
    VoiceDecoder decoder;
    std::vector<float> out(kFrameSamples), all;
    size_t bytes = 0;
    for (int f = 0; f < 50; ++f) { // one second
        auto packet = encoder.Encode(Tone(f));
        ASSERT_FALSE(packet.empty());
        ASSERT_LE(packet.size(), kMaxFrameBytes);
        bytes += packet.size();
        ASSERT_TRUE(decoder.Decode(packet, out));
        // The first ten frames are left out so that the codec's start-up does not affect the pitch
        // and peak. Forty frames, or 0.8 s, remain.
        if (f >= 10) all.insert(all.end(), out.begin(), out.end());
    }
    // 4000 bytes in one second is 32 kbit/s, which leaves room above the expected rate.
    EXPECT_LT(bytes, 4000u) << "about 24 kbit/s";
    EXPECT_NEAR(ZeroCrossingFrequency(all), 440.0, 15.0);
    float peak = 0;
    for (float s : all) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.5f, 0.15f);
}

TEST(VoiceCodec, GarbageAndGapsAreConcealed) {
    VoiceEncoder encoder;
    VoiceDecoder decoder;
    std::vector<float> out(kFrameSamples);
    // Good frames come first, so the decoder has a tone to carry on when bad input arrives.
    for (int f = 0; f < 10; ++f) decoder.Decode(encoder.Encode(Tone(f)), out);
    std::vector<std::uint8_t> junk(7, 0xFF), huge(kMaxFrameBytes + 1, 1), none;
    for (auto* bad : {&junk, &huge, &none}) {
        // Decode reports the failure, yet the output must still hold sound. The three bad packets
        // follow one another, so this has to last for three frames in a row.
        EXPECT_FALSE(decoder.Decode(*bad, out));
        float peak = 0;
        for (float s : out) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.01f) << "a concealed frame carries the tone on";
        EXPECT_LE(peak, 1.0f);
    }
    EXPECT_TRUE(encoder.Encode(std::vector<float>(10)).empty()) << "only whole frames";
}

std::vector<std::uint8_t> F(int n) { return {static_cast<std::uint8_t>(n)}; }

// A script pushes the frames it names and pops at each -1; the result names what each pop gave:
// a frame's number, 'L' lost, '-' empty.
std::string Play(JitterBuffer& b, const std::vector<int>& script) {
    std::string out;
    std::vector<std::uint8_t> frame;
    for (int step : script) {
        if (step >= 0) {
            // The payload is the number modulo 256, since it has to fit in one byte: 65534 shows
            // up as 254 and 500 as 244.
            b.Push(static_cast<std::uint16_t>(step), F(step % 256));
            continue;
        }
        switch (b.Pop(frame)) {
        case JitterBuffer::Result::Frame: out += std::to_string(frame[0]) + " "; break;
        case JitterBuffer::Result::Lost: out += "L "; break;
        case JitterBuffer::Result::Empty: out += "- "; break;
        }
    }
    return out;
}

// Each script runs against a buffer that waits for three frames. In the gap case, 3 is reported
// lost because 4 is already waiting; with nothing waiting, a pop gives empty. After running dry,
// the buffer waits for three frames again, so 7 is held until 8 and 9 arrive. After the jump to
// 500, the waiting 1 and 2 are dropped and the numbers between are not reported as lost.
TEST(JitterBuffer, OrdersFramesAndReportsGaps) {
    constexpr int P = -1; // a pop
    struct Case {
        const char* name;
        std::vector<int> script;
        const char* expected;
    } cases[] = {
        {"waits for its delay, then plays in order", {0, P, 1, P, 2, P, P, P, P}, "- - 0 1 2 - "},
        {"reordered frames come out in order", {1, 0, 2, P, P, P, P}, "0 1 2 - "},
        {"an earlier frame before the start", {2, 1, 0, 3, P, P, P, P}, "0 1 2 3 "},
        {"a gap is lost, later frames go on", {0, 1, 2, P, P, 4, P, P, P, P}, "0 1 2 L 4 - "},
        {"copies and late frames are dropped", {0, 1, 2, P, 0, 1, P, 1, P, P}, "0 1 2 - "},
        {"a new spurt starts again after the delay", {0, 1, 2, P, P, P, P, 7, P, 8, 9, P, P, P}, "0 1 2 - - 7 8 9 "},
        {"sequence numbers wrap", {65534, 65535, 0, P, P, P, P}, "254 255 0 - "},
        {"a jump far ahead restarts", {0, 1, 2, P, 500, 501, 502, P, P, P}, "0 244 245 246 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new buffer for each case, so no sequence position carries over from the last script.
        JitterBuffer b(3);
        EXPECT_EQ(Play(b, c.script), c.expected);
    }
}

} // namespace
