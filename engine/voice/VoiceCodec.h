#pragma once
// Voice frames: 48 kHz mono, 20 ms (960 samples), compressed with Opus. The decoder fills a
// lost frame by concealment, so a gap sounds like a smoothed continuation, not a click.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine::voice {

inline constexpr int kSampleRate = 48000;
inline constexpr int kFrameSamples = 960;
inline constexpr double kFrameSeconds = 0.02;
// No encoded frame is larger than this.
inline constexpr size_t kMaxFrameBytes = 400;

class VoiceEncoder {
public:
    explicit VoiceEncoder(int bitrate = 24000);
    ~VoiceEncoder();
    VoiceEncoder(const VoiceEncoder&) = delete;
    VoiceEncoder& operator=(const VoiceEncoder&) = delete;
    // One frame of kFrameSamples samples in -1..1; empty when the encoder failed.
    std::vector<std::uint8_t> Encode(std::span<const float> frame);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class VoiceDecoder {
public:
    VoiceDecoder();
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;
    VoiceDecoder& operator=(const VoiceDecoder&) = delete;
    // Decodes one frame into `out` (kFrameSamples); false for data that is not a frame
    // (out is then concealed instead).
    bool Decode(std::span<const std::uint8_t> data, std::span<float> out);
    // A frame for one that never came.
    void Conceal(std::span<float> out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine::voice
