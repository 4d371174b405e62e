#pragma once
// One world's sound: its sources and listeners, the audio clock, the mixers in transition,
// microphones, and the output back end. Each frame (early, after the clock advanced) it
// mixes what the sources played during the frame's unscaled delta into the output (when
// the back end plays anything), then moves every source, mixer transition and microphone
// on by that delta. The game installs it with a device when there is one; a world that
// never installed one gets the null back end on first use.
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/base/WorldSystem.h"

#include <memory>
#include <vector>

namespace engine {
class World;
}

namespace engine::audio {

class AudioListener;
class AudioMixer;
class AudioSource;

class AudioSystem final : public WorldSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioOutput> output = MakeNullOutput());
    ~AudioSystem() override;

    static AudioSystem& Of(World& world);
    static AudioSystem& Current();
    // The sound device when `wantDevice` and one can be opened; else the null back end,
    // with one log line saying why.
    static AudioSystem& Install(World& world, bool wantDevice);

    AudioOutput& output() { return *output_; }
    double dspTime() const { return dspTime_; }
    bool listenerPaused() const { return listenerPaused_; }
    void SetListenerPaused(bool value) { listenerPaused_ = value; }
    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float value);
    AudioListener* ActiveListener() const;
    AudioConfiguration configuration() const { return config_; }
    bool Reset(const AudioConfiguration& config);
    bool SetOutputDevice(const std::string& name);
    Event<bool> configurationChanged;

    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void Register(AudioListener* listener);
    void Unregister(AudioListener* listener);
    void TrackTransition(AudioMixer* mixer);
    const std::vector<AudioSource*>& sources() const { return sources_; }

    // Moves everything on by `seconds` of audio (what each frame does with its unscaled delta).
    void Advance(double seconds);
    // Mixes `frames` frames of stereo at the output's rate from the sources as they stand.
    void Render(float* out, int frames);

    void EarlyUpdate() override;
    // Warns once while more than one listener is enabled at the end of a frame.
    void PostLateUpdate() override;
    void Shutdown() override;

private:
    std::unique_ptr<AudioOutput> output_;
    AudioConfiguration config_;
    double dspTime_ = 0;
    double renderDebt_ = 0;
    bool listenerPaused_ = false;
    bool listenersWarned_ = false;
    float listenerVolume_ = 1.0f;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<Ref<AudioMixer>> transitions_;
    std::vector<float> mix_, scratch_;
};

} // namespace engine::audio
