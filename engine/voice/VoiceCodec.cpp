/*
 * Wraps an Opus encoder and decoder for single mono frames of fixed length. Both keep state from
 * one frame to the next, so each stream of voice needs its own object and its frames must pass
 * through in order. A failed set-up throws, while a bad frame is reported by an empty result or by
 * false.
 */
#include "engine/voice/VoiceCodec.h"

#include <opus.h>

#include <algorithm>
#include <stdexcept>

namespace engine::voice {

struct VoiceEncoder::Impl {
    OpusEncoder* enc = nullptr;
    ~Impl() {
        if (enc) opus_encoder_destroy(enc);
    }
};

VoiceEncoder::VoiceEncoder(int bitrate) : impl_(std::make_unique<Impl>()) {
    int err = 0;
    impl_->enc = opus_encoder_create(kSampleRate, 1, OPUS_APPLICATION_VOIP, &err);
    // The Impl already exists when this throws, so its destructor frees an encoder that was made.
    if (err != OPUS_OK || !impl_->enc) throw std::runtime_error("the voice encoder could not be made");
    opus_encoder_ctl(impl_->enc, OPUS_SET_BITRATE(bitrate));
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
VoiceEncoder::~VoiceEncoder() = default;

std::vector<std::uint8_t> VoiceEncoder::Encode(std::span<const float> frame) {
    if (frame.size() != static_cast<size_t>(kFrameSamples)) return {};
    // The buffer size is passed as Opus's output limit, so no result exceeds kMaxFrameBytes. At
    // the default 24000 bits per second, 20 ms averages about 60 bytes.
    std::vector<std::uint8_t> out(kMaxFrameBytes);
    opus_int32 n = opus_encode_float(impl_->enc, frame.data(), kFrameSamples, out.data(), static_cast<opus_int32>(out.size()));
    if (n <= 0) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

struct VoiceDecoder::Impl {
    OpusDecoder* dec = nullptr;
    ~Impl() {
        if (dec) opus_decoder_destroy(dec);
    }
};

VoiceDecoder::VoiceDecoder() : impl_(std::make_unique<Impl>()) {
    int err = 0;
    impl_->dec = opus_decoder_create(kSampleRate, 1, &err);
    if (err != OPUS_OK || !impl_->dec) throw std::runtime_error("the voice decoder could not be made");
}

VoiceDecoder::~VoiceDecoder() = default;

bool VoiceDecoder::Decode(std::span<const std::uint8_t> data, std::span<float> out) {
    if (out.size() < static_cast<size_t>(kFrameSamples)) return false;
    // The packet's own header must announce exactly 960 samples. A valid Opus packet of another
    // length, such as 10 ms, is concealed too, so a frame always fills its 20 ms.
    if (data.empty() || data.size() > kMaxFrameBytes ||
        opus_packet_get_nb_samples(data.data(), static_cast<opus_int32>(data.size()), kSampleRate) != kFrameSamples) {
        Conceal(out);
        return false;
    }
    int n = opus_decode_float(impl_->dec, data.data(), static_cast<opus_int32>(data.size()), out.data(), kFrameSamples, 0);
    if (n != kFrameSamples) {
        Conceal(out);
        return false;
    }
    return true;
}

void VoiceDecoder::Conceal(std::span<float> out) {
    if (out.size() < static_cast<size_t>(kFrameSamples)) return;
    // Null data of length 0 asks Opus to conceal a loss. It works from the same state as Decode
    // and changes it, so the two must be called in playing order.
    int n = opus_decode_float(impl_->dec, nullptr, 0, out.data(), kFrameSamples, 0);
    // If concealment fails as well, the frame becomes silence rather than whatever `out` held
    // before.
    if (n != kFrameSamples) std::fill(out.begin(), out.begin() + kFrameSamples, 0.0f);
}

} // namespace engine::voice
