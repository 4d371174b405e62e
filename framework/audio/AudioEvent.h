#pragma once
// Data-driven sound. An AudioEvent asset says which clips play, how many engine sources one
// playback uses and how they are set up, and how many playbacks may sound at once. It is
// shared by all its playbacks and keeps no per-playback state: that lives in each
// AudioEventContext. Callers either fire one-shots (no handle) or own an AudioEventInstance:
// create it once with the owner, play/stop/pause/set parameters freely, Release it exactly
// once when the owner goes. The concrete types fill in the hooks.
#include "engine/assets/Asset.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector3.h"
#include "framework/audio/AudioSourceConfig.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace KestrumGames::Audio {

class AudioEventContext;
class AudioEventInstance;

enum class VoiceStealBehavior : std::int32_t { Oldest = 0, Furthest = 1, None = 2 };

struct AudioEventParameter {
    AudioEventParameter() = default;
    AudioEventParameter(std::string n, float v, float mn, float mx)
        : name(std::move(n)), value(v), minValue(mn), maxValue(mx) {}
    std::string name;
    float value = 0.0f;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    void Reflect(engine::FieldVisitor& v);
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

class AudioEvent : public engine::Asset {
    ENGINE_ASSET(AudioEvent)
public:
    std::uint64_t eventId = 0;
    std::uint32_t voicePoolSize = 1;
    VoiceStealBehavior stealBehavior = VoiceStealBehavior::Oldest;
    std::vector<AudioSourceConfig> audioSourceConfigs;
    std::vector<AudioEventParameter> parameters;

    void Reflect(engine::FieldVisitor& v) override;

    virtual bool CanResumeFromVirtualized() const = 0;
    virtual int NumAudioSources() const = 0;
    virtual std::vector<std::string> AudioSourceNames() const { return {}; }
    virtual bool SupportsArbitraryParameters() const = 0;
    virtual std::vector<AudioEventParameter> RequiredParameters() const { return {}; }
    virtual void UpdateImplementation(AudioEventContext&) {}
    virtual void PlayImplementation(AudioEventContext& context, float duration) = 0;
    virtual void PauseImplementation(AudioEventContext& context) = 0;
    virtual void UnPauseImplementation(AudioEventContext& context) = 0;
    virtual void StopImplementation(AudioEventContext& context) = 0;
    virtual void ResumeFromVirtualizedImplementation(AudioEventContext& context) = 0;

    // Takes no voice and makes no sound; tracked by the manager until released.
    std::shared_ptr<AudioEventInstance> CreateAudioEventInstance(
        engine::GameObject* target = nullptr, std::vector<AudioSourceDistanceConfig> distanceOverrides = {});
    // A voice that follows the target every frame.
    void PlayOneShot(engine::GameObject* target, float duration = 0.0f);
    // A voice placed once at the transform's pose.
    void PlayOneShot(engine::Transform* transform, float duration = 0.0f);
    // A voice at the position, identity rotation and zero scale.
    void PlayOneShot(engine::Vector3 position, float duration = 0.0f);
    // Largest maxDistance of the source configs; 0 without any.
    float MaxDistance() const;

    // "Name (eventId)" for messages.
    std::string DisplayName() const;

private:
    void PlayOneShotOn(engine::GameObject* target, engine::Transform* transform, engine::Vector3 position, float duration);
};

// The run-time description of one voice pool.
struct AudioEventConfig {
    std::uint64_t eventId = 0;
    std::uint32_t voicePoolSize = 0;
    int numAudioSources = 0;
    bool isPerpetual = false;
    std::vector<AudioSourceConfig> audioSourceConfigs;
    std::vector<AudioEventParameter> parameterDefaults;

    static AudioEventConfig FromEvent(const AudioEvent& event);
};

// The voice pools to build at start. Authored as a list of the game's events; the pool
// descriptions are derived from them when the manifest loads.
class AudioEventManifest : public engine::Asset {
    ENGINE_ASSET(AudioEventManifest)
public:
    std::vector<engine::Ref<AudioEvent>> events;
    std::vector<AudioEventConfig> voicePoolConfigs;

    void Reflect(engine::FieldVisitor& v) override;
    void OnAfterLoad() override { Rebuild(); }
    // Re-derives voicePoolConfigs from the events (missing references are skipped).
    void Rebuild();
};

} // namespace KestrumGames::Audio
