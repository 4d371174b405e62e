#pragma once
// Sound capture into a clip: Start records a device into a looping (or one-pass) clip of
// `lengthSec` seconds, GetPosition tells the frame the next sample goes to. Devices are the
// system's capture devices (OpenAL) plus virtual ones a world adds (a test signal, the
// headless recorder); "" means the default device, the first listed. Capture runs on the
// world's audio clock: each frame moves every recording on by the frame's unscaled delta.
#include "engine/audio/AudioClip.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::audio {

class AudioSystem;

class Microphone {
public:
    // Virtual devices of the current world first, then the system's.
    static std::vector<std::string> devices();
    // Null with a logged error when the device is unknown or can't be opened. Starting a
    // device that records already restarts it.
    static AudioClip* Start(const std::string& deviceName, bool loop, int lengthSec, int frequency);
    static void End(const std::string& deviceName);
    static bool IsRecording(const std::string& deviceName);
    // 0 when the device does not record.
    static int GetPosition(const std::string& deviceName);
    // 0, 0: any rate.
    static void GetDeviceCaps(const std::string& deviceName, int& minFreq, int& maxFreq);

    // A device of the current world whose samples are `signal(t)` at t seconds of its
    // recording (mono, -1..1).
    static void AddVirtualDevice(const std::string& name, std::function<float(double)> signal);
    static void RemoveVirtualDevice(const std::string& name);
};

namespace detail {
void AdvanceMicrophones(AudioSystem& system, double seconds);
// The clip a device records into (null when it does not record).
AudioClip* RecordingClip(const std::string& deviceName);
void CloseMicrophones(AudioSystem& system);
} // namespace detail

} // namespace engine::audio
