#pragma once
// The state of one playback: times on the scaled game clock, the lent voice with its
// generation stamp (a mismatch means the voice was lent to someone else: virtualized),
// parameter values and the event type's own state. Contexts are reused across replays.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "framework/audio/AudioEvent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {
class AudioSource;
}

namespace KestrumGames::Audio {

class AudioEventVoice;

// Per-type playback state, created on first use and kept across replays.
class AudioEventSubclassContext {
public:
    virtual ~AudioEventSubclassContext() = default;
};

class AudioEventContext : public std::enable_shared_from_this<AudioEventContext> {
public:
    // The context of an instance.
    AudioEventContext(const AudioEvent& event, std::vector<AudioSourceDistanceConfig> distanceOverrides,
                      engine::GameObject* target);
    // The one-shot context of a voice.
    explicit AudioEventContext(const AudioEventConfig& config);

    engine::Ref<AudioEventVoice> CurrentVoice;
    std::uint32_t CurrentVoiceGenerationNumber = 0;
    engine::Ref<engine::GameObject> targetGameObject;
    std::vector<AudioSourceDistanceConfig> distanceOverrides;
    bool isPerpetual = false;
    std::map<std::string, float> ParameterValues;
    std::unique_ptr<AudioEventSubclassContext> subclassContext;
    bool isStopRequested = true;
    bool isStopCompleted = true;
    float timeAtPlayStart = kInfinity;
    float timeAtStopRequested = kInfinity;
    float timeAtLastPause = kInfinity;
    float secondsPaused = 0.0f;
    float sustainTime = 0.0f;
    float PreviousPlaybackTime = 0.0f;
    float PreviousTimeSinceStopping = 0.0f;

    bool IsPaused() const { return isPaused_; }

    void Play(AudioEvent& event, bool isInstanceContext, float duration);
    void Pause(AudioEvent& event);
    void UnPause(AudioEvent& event);
    void Stop(AudioEvent& event);
    void StopImmediately();
    void CacheTimeInformationForNextFrame();

    float CurrentPlaybackTime() const;
    float TimeSinceStopping() const;
    bool IsStoppingOrStopped() const;
    // Also records the end of a playback whose sources fell silent.
    bool IsStopped();
    bool IsPlaying() { return !IsStopped(); }
    bool IsVirtualized() const;
    // True when the delay was passed by the playback time in this frame.
    bool CrossedPlaybackDelay(float delay) const;
    bool CrossedStopDelay(float delay) const;

    bool RequestNewVoice(AudioEvent& event, bool isInstanceContext);
    void TryUnVirtualize(AudioEvent& event, bool isInstanceContext);

    // Source i of the lent voice while it is still this context's; null otherwise.
    engine::audio::AudioSource* Source(int index) const;

    template <class T, class... Args>
    T* GetSubclassContext(Args&&... args) {
        if (!subclassContext) subclassContext = std::make_unique<T>(std::forward<Args>(args)...);
        return dynamic_cast<T*>(subclassContext.get());
    }

private:
    friend class AudioEventInstance;
    bool isPaused_ = false;
};

class AudioEventInstance : public std::enable_shared_from_this<AudioEventInstance> {
public:
    AudioEventInstance(AudioEvent& event, std::shared_ptr<AudioEventContext> context);

    engine::Ref<AudioEvent> AssociatedAudioEvent;
    std::shared_ptr<AudioEventContext> instanceContext;

    void Play(float duration = kInfinity);
    void Stop();
    void StopImmediately();
    void Pause();
    void UnPause();
    // Clamped to the declared range; an undeclared name warns and stores nothing.
    void SetParameter(const std::string& parameterName, float value);
    // Stops a sustaining playback (it fades out on its own) and ends tracking.
    void Release();
    void ReloadInstanceFromAsset();
    bool CheckInstanceParametersValid(const AudioEvent& event) const;

    float CurrentPlaybackTime() const { return instanceContext->CurrentPlaybackTime(); }
    bool IsPaused() const { return instanceContext->IsPaused(); }
    bool IsStoppingOrStopped() const { return instanceContext->IsStoppingOrStopped(); }
    bool IsStopped() { return instanceContext->IsStopped(); }
    bool IsPlaying() { return instanceContext->IsPlaying(); }
    bool IsReleased() const { return released_; }

private:
    bool released_ = false;
};

} // namespace KestrumGames::Audio
