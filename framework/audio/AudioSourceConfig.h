#pragma once
// The settings of one engine audio source of an event's voice. The distance behaviour is a
// record of its own so an emitter or instance can swap it per source and keep the rest.
// Only ApplyTo is used at run time; CopyFrom and DeepCopy serve authoring.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"

#include <optional>

namespace KestrumGames::Audio {

class AudioSourceDistanceConfig {
public:
    AudioSourceDistanceConfig();

    // A missing curve leaves the source's curve of that kind as it is.
    std::optional<engine::AnimationCurve> spatialBlendCurve;
    std::optional<engine::AnimationCurve> reverbZoneMixCurve;
    float dopplerLevel = 1.0f;
    std::optional<engine::AnimationCurve> spreadCurve;
    engine::audio::AudioRolloffMode rolloffMode = engine::audio::AudioRolloffMode::Logarithmic;
    std::optional<engine::AnimationCurve> rolloffCurve;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;

    void Reflect(engine::FieldVisitor& v);
    void ApplyTo(engine::audio::AudioSource& source) const;
    void CopyFrom(const engine::audio::AudioSource& source);
    AudioSourceDistanceConfig DeepCopy() const { return *this; }
};

class AudioSourceConfig {
public:
    AudioSourceConfig() = default;
    explicit AudioSourceConfig(const engine::audio::AudioSource& source) { CopyFrom(source, false); }

    engine::Ref<engine::audio::AudioClip> clip;
    engine::Ref<engine::audio::AudioMixerGroup> outputAudioMixerGroup;
    bool mute = false;
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    bool playOnAwake = false;
    bool loop = false;
    int priority = 128;
    float volume = 1.0f;
    float pitch = 1.0f;
    float panStereo = 0.0f;
    AudioSourceDistanceConfig distanceConfig;

    void Reflect(engine::FieldVisitor& v);
    void ApplyTo(engine::audio::AudioSource& source, bool skipDistanceConfig) const;
    void CopyFrom(const engine::audio::AudioSource& source, bool skipDistanceConfig);
    // Clip and mixer group stay shared references; the distance settings are copied.
    AudioSourceConfig DeepCopy() const { return *this; }
};

} // namespace KestrumGames::Audio
