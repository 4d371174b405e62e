/*
 * Implements the shared, asset-side half of a sound. An event either builds an instance with its
 * own context, which the manager tracks, or fires a one-shot by taking a voice from the manager
 * and playing on it directly. The manifest part flattens events into the configs that describe
 * voice pools.
 */
#include "framework/audio/AudioEvent.h"

#include "engine/core/FieldCodecs.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "framework/audio/AudioEventContext.h"
#include "framework/audio/AudioManager.h"

#include <algorithm>

namespace KestrumGames::Audio {

void AudioEventParameter::Reflect(engine::FieldVisitor& v) {
    v("name", name);
    v("value", value);
    v("minValue", minValue);
    v("maxValue", maxValue);
}

void AudioEventManifest::Reflect(engine::FieldVisitor& v) { v("events", events); }

void AudioEvent::Reflect(engine::FieldVisitor& v) {
    v("eventId", eventId);
    v("voicePoolSize", voicePoolSize);
    v("stealBehavior", stealBehavior);
    v("audioSourceConfigs", audioSourceConfigs);
    v("parameters", parameters);
}

std::shared_ptr<AudioEventInstance> AudioEvent::CreateAudioEventInstance(
    engine::GameObject* target, std::vector<AudioSourceDistanceConfig> distanceOverrides) {
    // The context copies the parameter defaults now, so later changes to one instance's values do
    // not touch the asset or other instances.
    auto context = std::make_shared<AudioEventContext>(*this, std::move(distanceOverrides), target);
    auto instance = std::make_shared<AudioEventInstance>(*this, std::move(context));
    AudioManager::TrackAudioEventInstance(instance);
    return instance;
}

void AudioEvent::PlayOneShot(engine::GameObject* target, float duration) {
    PlayOneShotOn(target, nullptr, engine::Vector3::zero, duration);
}

void AudioEvent::PlayOneShot(engine::Transform* transform, float duration) {
    PlayOneShotOn(nullptr, transform, engine::Vector3::zero, duration);
}

void AudioEvent::PlayOneShot(engine::Vector3 position, float duration) {
    PlayOneShotOn(nullptr, nullptr, position, duration);
}

void AudioEvent::PlayOneShotOn(engine::GameObject* target, engine::Transform* transform, engine::Vector3 position,
                               float duration) {
    // One-shots are dropped silently when there is no manager, and likewise below when no voice is
    // granted.
    if (!AudioManager::Instance()) return;
    AudioEventVoice* voice = AudioManager::GetVoice(*this, {}, kInfinity, target, transform, position);
    if (!voice) return;
    // Must come before playing: a context whose number differs from its voice's counts as
    // virtualized, and its Source then returns null.
    voice->OneShotContext->CurrentVoiceGenerationNumber = voice->generationNumber;
    voice->PlayOneShot(*this, duration);
}

float AudioEvent::MaxDistance() const {
    float best = 0.0f;
    // Configs with 10, 40 and 25 give 40; the start value of 0 is also the lower bound of the
    // result.
    for (const auto& c : audioSourceConfigs) best = std::max(best, c.distanceConfig.maxDistance);
    return best;
}

std::string AudioEvent::DisplayName() const {
    std::string n = name();
    if (n.empty()) n = assetPath();
    return n + " (" + std::to_string(eventId) + ")";
}

// Copies the event's data, so a later edit of the event reaches the config only when it is built
// again.
AudioEventConfig AudioEventConfig::FromEvent(const AudioEvent& event) {
    AudioEventConfig c;
    c.eventId = event.eventId;
    c.voicePoolSize = event.voicePoolSize;
    c.numAudioSources = event.NumAudioSources();
    c.isPerpetual = event.CanResumeFromVirtualized();
    c.audioSourceConfigs = event.audioSourceConfigs;
    c.parameterDefaults = event.parameters;
    return c;
}

void AudioEventManifest::Rebuild() {
    // Cleared first so that a repeated rebuild replaces the configs instead of appending
    // duplicates.
    voicePoolConfigs.clear();
    for (const auto& e : events)
        if (e) voicePoolConfigs.push_back(AudioEventConfig::FromEvent(*e));
}

} // namespace KestrumGames::Audio
