#pragma once
// A sound emitter on an object. Playback runs on the world's audio clock (AudioSettings::
// dspTime, which advances with the world's unscaled time each frame), so under the null
// back end a test that steps the world reads exactly where each source is. Positions are
// in frames of the clip; pitch scales the rate; a looping source wraps at the clip's end,
// any other stops there. One-shots play over the source's own clip without replacing it.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace engine::audio {

enum class AudioRolloffMode { Logarithmic, Linear, Custom };
enum class AudioSourceCurveType { CustomRolloff, SpatialBlend, ReverbZoneMix, Spread };

class AudioSource : public Behaviour {
    ENGINE_COMPONENT(AudioSource)
public:
    AudioSource();
    ~AudioSource() override;
    void Reflect(FieldVisitor& v) override;

    // ---- Settings ----
    Ref<AudioClip> clip;
    Ref<AudioMixerGroup> outputAudioMixerGroup;
    bool mute = false;
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    bool playOnAwake = true;
    bool loop = false;
    // 0 most important .. 256 least.
    int priority = 128;
    float volume = 1.0f;
    float pitch = 1.0f;
    float panStereo = 0.0f;
    // 0: 2D, 1: fully 3D (used unless a custom spatial-blend curve is set).
    float spatialBlend = 0.0f;
    float reverbZoneMix = 1.0f;
    float dopplerLevel = 1.0f;
    float spread = 0.0f;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    // Plays on while AudioListener::pause holds every other source.
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;

    // Curves over distance (0..1 of maxDistance for the rolloff and blend curves).
    void SetCustomCurve(AudioSourceCurveType type, const AnimationCurve& curve);
    const AnimationCurve& GetCustomCurve(AudioSourceCurveType type) const;
    bool HasCustomCurve(AudioSourceCurveType type) const;

    // ---- Playback ----
    void Play();
    void PlayDelayed(float delay);
    // Starts at a time of the audio clock (AudioSettings::dspTime).
    void PlayScheduled(double dspTime);
    // A stop at a time of the audio clock.
    void SetScheduledEndTime(double dspTime);
    void PlayOneShot(AudioClip* oneShotClip, float volumeScale = 1.0f);
    void Pause();
    void UnPause();
    void Stop();
    // Playing, or scheduled to play; false while paused.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    bool isVirtual() const { return false; }

    // The playback position of the source's own clip.
    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int frames);

    // A source on a new object at `position` that plays the clip once, then goes.
    static void PlayClipAtPoint(AudioClip* clip, Vector3 position, float volume = 1.0f);

    // ---- What the audio system uses ----
    struct Voice {
        Ref<AudioClip> clip;
        double position = 0;  // frames
        float volumeScale = 1.0f;
        float filterState[8] = {};
    };
    // The gain and pan the source gets from its settings and the listener (no clip gain).
    struct Spatial {
        float gain = 1.0f;
        float pan = 0.0f;
    };
    Spatial ComputeSpatial(Vector3 listenerPosition, Vector3 listenerRight, float listenerVolume) const;
    float EffectiveLowpass() const;
    // Moves playback on from `fromDsp` to `toDsp` of the audio clock.
    void Advance(double fromDsp, double toDsp, bool listenerPaused);
    // The source's own clip while it plays (null otherwise).
    Voice* mainVoice() { return hasMain_ && playing_ && !paused_ ? &main_ : nullptr; }
    std::vector<Voice>& oneShots() { return oneShots_; }
    // The audio clock time from which the main voice sounds (its start may lie ahead).
    double startDsp() const { return startDsp_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StartAt(double dsp);
    double AdvanceVoice(Voice& v, double seconds, bool loops);

    AnimationCurve curves_[4];
    bool hasCurve_[4] = {};
    Voice main_;
    bool hasMain_ = false;
    bool playing_ = false;
    bool paused_ = false;
    double startDsp_ = 0;
    double endDsp_ = -1;
    std::vector<Voice> oneShots_;
    bool registered_ = false;
};

} // namespace engine::audio
