#pragma once
// Where the mixed sound goes: a back end of the audio system. The null output takes
// nothing (headless runs and tests); the OpenAL output plays on a sound device.
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual std::string driverName() const = 0;
    // False when nothing is ever played: the system then only advances its clock.
    virtual bool Mixes() const = 0;
    virtual int sampleRate() const = 0;
    // Interleaved stereo.
    virtual void Write(const float* frames, int count) = 0;
    virtual std::vector<std::string> Devices() const { return {}; }
    virtual std::string Device() const { return {}; }
    // Reopens on a named device ("" default) at a rate; false with `error` set.
    virtual bool Open(const std::string& device, int sampleRate, std::string& error) = 0;
    // Checked each frame: true when the device was lost and another one was opened.
    virtual bool ReplaceLostDevice() { return false; }
};

std::unique_ptr<AudioOutput> MakeNullOutput();
// Null with `error` set when no sound device can be opened.
std::unique_ptr<AudioOutput> MakeOpenAlOutput(std::string& error);

} // namespace engine::audio
