#pragma once
// The run-time core of the audio events: one pool of voices per manifest entry, lent to
// playbacks and taken from others when a pool is full (by the event's steal rule); once
// per frame it updates every listed playback, gives voices back to those that lost theirs
// and drops the ones that ended. Nobody is told when a voice is taken: each lending stamps
// the voice with a new generation number, and a context whose stamp differs knows it lost
// it. It also tracks instances (application pause holds exactly the ones it paused) and
// keeps the stack of managed listeners, with a default listener of its own as fallback.
// One per world, kept across scene loads.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace KestrumGames::Audio {

// A listener the manager switches between: the last registered is current. It registers
// when the scene starts it (counting as registered even before a manager exists), again
// when enabled later while a manager exists, and unregisters when disabled.
class ManagedAudioListener : public engine::Behaviour {
    ENGINE_COMPONENT(ManagedAudioListener)
public:
    void Reflect(engine::FieldVisitor& v) override;
    engine::Ref<engine::audio::AudioListener> audioListener;
    engine::Ref<engine::Transform> listenerTarget;
    bool isRegistered = false;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool started_ = false;
};

class AudioEventVoice : public engine::Behaviour {
    ENGINE_COMPONENT(AudioEventVoice)
public:
    std::shared_ptr<AudioEventContext> OneShotContext;
    std::shared_ptr<AudioEventContext> CurrentInstanceContext;
    std::uint32_t generationNumber = 0;
    std::vector<engine::Ref<engine::audio::AudioSource>> sources;
    engine::Ref<engine::GameObject> target;

    AudioEventContext& ActiveContext() const { return CurrentInstanceContext ? *CurrentInstanceContext : *OneShotContext; }
    float TimeAtPlayStart() const { return ActiveContext().timeAtPlayStart; }
    bool IsPaused() const { return ActiveContext().IsPaused(); }
    bool IsStoppingOrStopped() const { return ActiveContext().IsStoppingOrStopped(); }
    bool IsStopped() const { return ActiveContext().IsStopped(); }
    bool IsPlaying() const { return ActiveContext().IsPlaying(); }
    bool IsVirtualized() const { return ActiveContext().IsVirtualized(); }
    std::map<std::string, float>& ParameterValues() const;

    void Initialize(const AudioEventConfig& config, bool skipDistanceConfig);
    void Recycle(std::uint32_t newGenerationNumber, engine::GameObject* newTarget, engine::Transform* newTransform,
                 engine::Vector3 newPosition, const AudioEvent& event,
                 const std::vector<AudioSourceDistanceConfig>& distanceOverrides);
    void PlayOneShot(AudioEvent& event, float duration);
    void Pause(AudioEvent& event) { ActiveContext().Pause(event); }
    void UnPause(AudioEvent& event) { ActiveContext().UnPause(event); }
    void Stop(AudioEvent& event) { ActiveContext().Stop(event); }
    void StopAllAudioSources();
    void MoveToTargetGameObject();

protected:
    void Update() override { MoveToTargetGameObject(); }
};

struct ContextEventPair {
    engine::Ref<AudioEvent> Event;
    std::shared_ptr<AudioEventContext> Context;
};

struct AudioEventInstanceReference {
    std::weak_ptr<AudioEventInstance> EventInstance;
    bool IsMasterPaused = false;
};

class AudioManager : public engine::Behaviour {
    ENGINE_COMPONENT(AudioManager)
public:
    void Reflect(engine::FieldVisitor& v) override;

    // The world's manager, or none.
    static AudioManager* Instance();
    static bool IsPersistentSingleton() { return true; }

    engine::Ref<engine::audio::AudioMixer> audioMixer;
    engine::Ref<AudioEventManifest> audioEventManifest;
    engine::Ref<engine::audio::AudioListener> defaultAudioListener;
    std::vector<engine::Ref<ManagedAudioListener>> orderedListenerList;
    engine::Ref<ManagedAudioListener> currentListener;
    std::map<std::uint64_t, std::vector<engine::Ref<AudioEventVoice>>> voicePools;
    std::map<std::uint64_t, std::uint32_t> voicePoolGenerationCounters;
    std::vector<ContextEventPair> playingContexts;
    std::map<std::uint64_t, std::vector<AudioEventInstanceReference>> audioEventInstances;

    static AudioEventVoice* GetVoice(const AudioEvent& event, const std::vector<AudioSourceDistanceConfig>& distanceOverrides,
                                     float startTimeOfStealingContext, engine::GameObject* target,
                                     engine::Transform* transform, engine::Vector3 position);
    static void AddContextToUpdateList(std::shared_ptr<AudioEventContext> context, AudioEvent& event);
    static void TrackAudioEventInstance(const std::shared_ptr<AudioEventInstance>& instance);
    static void UnTrackAudioEventInstance(const AudioEventInstance& instance);
    static void RegisterAudioListener(ManagedAudioListener* listener);
    static void UnregisterAudioListener(ManagedAudioListener* listener);
    static ManagedAudioListener* CurrentListener();

    void CreateVoicePool(const AudioEventConfig& config);
    void SetPauseOnAllEventInstances(bool shouldPause);
    // The per-frame update of the listed playbacks (the engine's update calls it).
    void UpdatePlayingContexts();

protected:
    void Awake() override;
    void Update() override { UpdatePlayingContexts(); }
    void OnApplicationPause(bool paused) override { SetPauseOnAllEventInstances(paused); }
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    AudioEventVoice* GetVoiceImpl(const AudioEvent& event, const std::vector<AudioSourceDistanceConfig>& distanceOverrides,
                                  float startTimeOfStealingContext, engine::GameObject* target,
                                  engine::Transform* transform, engine::Vector3 position);
};

} // namespace KestrumGames::Audio
