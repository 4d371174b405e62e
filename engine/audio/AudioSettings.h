#pragma once
// The audio clock and the output device of the current world. dspTime counts seconds of
// audio output; it advances with the world's unscaled time each frame, on every back end.
#include "engine/core/Event.h"

#include <string>
#include <vector>

namespace engine::audio {

enum class AudioSpeakerMode { Mono, Stereo };

struct AudioConfiguration {
    AudioSpeakerMode speakerMode = AudioSpeakerMode::Stereo;
    int dspBufferSize = 1024;
    int sampleRate = 48000;
};

class AudioSettings {
public:
    static double dspTime();
    static int outputSampleRate();
    // "null" or "openal".
    static std::string driverName();
    static AudioConfiguration GetConfiguration();
    // Applies a configuration (the output reopens); raises OnAudioConfigurationChanged(false).
    static bool Reset(const AudioConfiguration& config);

    // Output devices the back end knows (none on the null back end), and the one in use.
    static std::vector<std::string> OutputDevices();
    static std::string OutputDevice();
    // Switches to a named device ("" for the system's default); false when it can't be opened
    // (the current one stays). Raises OnAudioConfigurationChanged(true) on a switch.
    static bool SetOutputDevice(const std::string& name);

    // Raised with true when the output device changed (switched, or lost and replaced by the
    // default), with false when the configuration was reset.
    static Event<bool>& OnAudioConfigurationChanged();
};

} // namespace engine::audio
