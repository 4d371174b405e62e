#pragma once
// A world with the null audio back end, a seeded generator and an audio manager whose pools
// come from events the test makes. RecordingEvent is a minimal event type: it plays its
// source's configured clip and records its hooks, perpetual or not as the test asks.
#include "engine/assets/Asset.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/core/Time.h"
#include "framework/audio/Audio.h"
#include "tests/support/WorldFixture.h"

#include <string>
#include <vector>

namespace audio_test {

using namespace KestrumGames::Audio;

class RecordingEvent : public AudioEvent {
    ENGINE_ASSET(RecordingEvent)
public:
    bool perpetual = false;
    std::vector<std::string> calls;
    int updates = 0;

    bool CanResumeFromVirtualized() const override { return perpetual; }
    int NumAudioSources() const override { return 1; }
    bool SupportsArbitraryParameters() const override { return true; }
    void UpdateImplementation(AudioEventContext&) override { ++updates; }
    void PlayImplementation(AudioEventContext& c, float) override {
        calls.push_back("Play");
        if (auto* s = c.Source(0)) s->Play();
    }
    void PauseImplementation(AudioEventContext& c) override {
        calls.push_back("Pause");
        if (auto* s = c.Source(0)) s->Pause();
    }
    void UnPauseImplementation(AudioEventContext& c) override {
        calls.push_back("UnPause");
        if (auto* s = c.Source(0)) s->UnPause();
    }
    void StopImplementation(AudioEventContext& c) override {
        calls.push_back("Stop");
        if (auto* s = c.Source(0)) s->Stop();
    }
    void ResumeFromVirtualizedImplementation(AudioEventContext& c) override {
        calls.push_back("Resume@" + std::to_string(static_cast<int>(c.CurrentPlaybackTime() * 1000.0f + 0.5f)));
        if (auto* s = c.Source(0)) {
            s->Play();
            s->SetTime(c.CurrentPlaybackTime());
        }
    }
};

class AudioFixture : public testkit::WorldFixture {
protected:
    AudioFixture() {
        RegisterAudioTypes();
        engine::audio::AudioSystem::Of(world);
        engine::Random::InitState(20261227);
        engine::Time::SetMaximumDeltaTime(10.0f); // long single steps, measured exactly
        manifest = engine::Asset::CreateInstance<AudioEventManifest>();
    }

    // A clip of `seconds` at 1000 frames a second.
    engine::audio::AudioClip* Clip(float seconds, const std::string& name = "Tone") {
        return engine::audio::AudioClip::Create(name, static_cast<int>(seconds * 1000.0f), 1, 1000);
    }

    template <class T = RecordingEvent>
    T* Event(std::uint64_t id, std::uint32_t poolSize = 1, VoiceStealBehavior steal = VoiceStealBehavior::Oldest,
             int sourceConfigs = 1) {
        auto* e = engine::Asset::CreateInstance<T>();
        e->SetName("Event" + std::to_string(id));
        e->eventId = id;
        e->voicePoolSize = poolSize;
        e->stealBehavior = steal;
        e->audioSourceConfigs.resize(static_cast<size_t>(sourceConfigs));
        manifest->events.emplace_back(e);
        return e;
    }

    // Builds the pools from the events made so far.
    AudioManager* StartManager() {
        manifest->Rebuild();
        auto* go = engine::GameObject::Create("AudioManager", false);
        manager = go->AddComponent<AudioManager>();
        manager->audioEventManifest = manifest;
        go->SetActive(true);
        return manager;
    }

    std::vector<AudioEventVoice*> Pool(std::uint64_t id) {
        std::vector<AudioEventVoice*> out;
        for (auto& v : manager->voicePools[id]) out.push_back(v.Get());
        return out;
    }

    AudioEventManifest* manifest = nullptr;
    AudioManager* manager = nullptr;
};

} // namespace audio_test
