/*
 * Pulls new microphone samples from a one-second looping clip into a pending list, cuts that into
 * whole frames and passes each to Frame. Frame meters the level, decides whether someone is
 * speaking and, if the frame is to go out, encodes it and hands it to the voice connection. Update
 * also starts, stops and switches the device to match the public settings, so changing those
 * fields is enough.
 */
#include "engine/voice/Recorder.h"

#include "engine/audio/AudioSettings.h"
#include "engine/audio/Microphone.h"
#include "engine/core/FieldCodecs.h"
#include "engine/voice/VoiceConnection.h"

#include <algorithm>
#include <cmath>

namespace engine::voice {

namespace {
constexpr int kRingSeconds = 1;
}

void LevelMeter::Measure(const float* samples, int count) {
    float peak = 0, sum = 0;
    for (int i = 0; i < count; ++i) {
        float a = std::fabs(samples[i]);
        peak = std::max(peak, a);
        sum += a;
    }
    peak_ = peak;
    // An empty block gives an average of 0 instead of dividing by zero.
    average_ = count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

Recorder::Recorder() = default;
Recorder::~Recorder() = default;

void Recorder::Reflect(FieldVisitor& v) {
    v("TransmitEnabled", TransmitEnabled);
    v("VoiceDetection", VoiceDetection);
    v("VoiceDetectionThreshold", VoiceDetectionThreshold);
    v("VoiceDetectionDelayMs", VoiceDetectionDelayMs);
    v("InterestGroup", InterestGroup);
    v("RecordingEnabled", RecordingEnabled);
}

std::vector<DeviceInfo> Recorder::GetAudioInputDevices() {
    std::vector<DeviceInfo> out;
    int i = 0;
    for (auto& name : audio::Microphone::devices()) {
        DeviceInfo d;
        // The first listed device is taken as the default, and IDInt is simply its place in the
        // list.
        d.IsDefault = i == 0;
        d.IDInt = i++;
        d.IDString = name;
        d.Name = name;
        out.push_back(d);
    }
    return out;
}

void Recorder::StopRecording() {
    if (recording_) audio::Microphone::End(device_);
    recording_ = false;
    transmitting_ = false;
    // Leftover samples are dropped so that they can't be joined to the start of the next
    // recording.
    pending_.clear();
    meter_.Reset();
}

void Recorder::OnDisable() { StopRecording(); }

void Recorder::Update() {
    std::string wanted = MicrophoneDevice.IDString;
    // After a change of device this stops the old capture, and the code below starts the new one
    // in the same call.
    if (!RecordingEnabled || (recording_ && wanted != device_)) StopRecording();
    if (!RecordingEnabled) return;
    if (!recording_) {
        if (!audio::Microphone::Start(wanted, true, kRingSeconds, kSampleRate)) {
            RecordingEnabled = false; // reported by the capture; the game may switch it on again
            return;
        }
        device_ = wanted;
        recording_ = true;
        readAt_ = 0;
        // Made at the first successful start and kept when recording stops, so later starts reuse
        // it.
        if (!encoder_) encoder_ = std::make_unique<VoiceEncoder>();
    }
    int position = audio::Microphone::GetPosition(device_);
    const int ring = kRingSeconds * kSampleRate;
    // Adding the ring size handles the wrap: read place 47000 and position 500 give (500 - 47000 +
    // 48000) % 48000 = 1500 new samples. Updates must come less than a second apart, as a full lap
    // looks like no new samples.
    int fresh = (position - readAt_ + ring) % ring;
    if (fresh > 0) {
        size_t start = pending_.size();
        pending_.resize(start + static_cast<size_t>(fresh));
        if (auto* clip = audio::detail::RecordingClip(device_)) clip->GetData(pending_.data() + start, static_cast<size_t>(fresh), readAt_);
        readAt_ = position;
    }
    size_t used = 0;
    // From 1500 pending samples one frame of 960 is cut, and 540 stay for the next update.
    while (pending_.size() - used >= static_cast<size_t>(kFrameSamples)) {
        Frame(pending_.data() + used);
        used += kFrameSamples;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

void Recorder::Frame(const float* samples) {
    ++framesRecorded;
    meter_.Measure(samples, kFrameSamples);
    double now = audio::AudioSettings::dspTime();
    if (meter_.CurrentPeakAmp() > VoiceDetectionThreshold) lastVoiceAt_ = now;
    // Keeps detection on for the delay after the last loud frame, so word endings and short pauses
    // are not cut. The far past start value of lastVoiceAt_ keeps it off until a first loud frame.
    detected_ = (now - lastVoiceAt_) * 1000.0 <= VoiceDetectionDelayMs;
    transmitting_ = false;
    if (!TransmitEnabled || (VoiceDetection && !detected_)) return;
    auto* connection = VoiceConnection::Instance();
    if (!connection) return;
    auto bytes = encoder_->Encode(std::span<const float>(samples, kFrameSamples));
    if (bytes.empty()) return;
    // The sequence advances only for frames that were sent, so a pause held back by voice
    // detection leaves no gap for the listener to take as lost frames.
    if (connection->SendFrame(InterestGroup, sequence_, bytes)) {
        ++sequence_;
        ++framesTransmitted;
        transmitting_ = true;
    }
}

} // namespace engine::voice
