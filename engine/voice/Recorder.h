#pragma once
// The local voice: reads a capture device (the engine's microphone capture) at 48 kHz, cuts
// it into 20 ms frames, meters their level, and, while transmitting, encodes and sends each
// frame to its interest group through the world's voice connection. With voice detection on,
// only frames louder than the threshold (and those up to `VoiceDetectionDelayMs` after one)
// are sent.
#include "engine/core/Behaviour.h"
#include "engine/voice/VoiceCodec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::voice {

// A capture device as the settings list it.
struct DeviceInfo {
    bool IsDefault = false;
    int IDInt = -1;
    std::string IDString;
    std::string Name;
    bool IsEmpty() const { return Name.empty() && IDString.empty(); }
};

enum class MicType { Engine };

class LevelMeter {
public:
    // Of the last frame read (0 while nothing records).
    float CurrentPeakAmp() const { return peak_; }
    float CurrentAvgAmp() const { return average_; }
    void Reset() { peak_ = average_ = 0; }
    void Measure(const float* samples, int count);

private:
    float peak_ = 0, average_ = 0;
};

class Recorder : public Behaviour {
    ENGINE_COMPONENT(Recorder)
public:
    Recorder();
    ~Recorder() override;
    void Reflect(FieldVisitor& v) override;

    bool TransmitEnabled = false;
    bool VoiceDetection = false;
    float VoiceDetectionThreshold = 0.01f;
    int VoiceDetectionDelayMs = 500;
    MicType MicrophoneType = MicType::Engine;
    bool UseMicrophoneTypeFallback = true;
    // Empty: the default device.
    DeviceInfo MicrophoneDevice;
    std::uint8_t InterestGroup = 0;
    bool RecordingEnabled = true;

    const voice::LevelMeter& LevelMeter() const { return meter_; }
    bool IsRecording() const { return recording_; }
    // A frame was sent in the last frame read.
    bool IsCurrentlyTransmitting() const { return transmitting_; }
    bool VoiceDetected() const { return detected_; }

    // The capture devices, the first being the default.
    static std::vector<DeviceInfo> GetAudioInputDevices();

    std::uint64_t framesRecorded = 0;
    std::uint64_t framesTransmitted = 0;

protected:
    void Update() override;
    void OnDisable() override;

private:
    void StopRecording();
    void Frame(const float* samples);

    std::unique_ptr<VoiceEncoder> encoder_;
    std::string device_;
    bool recording_ = false;
    int readAt_ = 0;
    std::vector<float> pending_;
    std::uint16_t sequence_ = 0;
    bool transmitting_ = false;
    bool detected_ = false;
    double lastVoiceAt_ = -1e9;
    voice::LevelMeter meter_;
};

} // namespace engine::voice
