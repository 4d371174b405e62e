/*
 * Starts one clip from each pool in a single call, each layer on the source of its own index, so
 * every layer can have its own pitch. A layer without a clip or source is left out and the others
 * still play. Pause, unpause and stop walk the same indexes, bounded by the number of pools.
 */
#include "framework/audio/OneShotLayeredAudioEvent.h"

#include "engine/core/FieldCodecs.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "framework/audio/AudioEventContext.h"

namespace KestrumGames::Audio::EventTypes {

void OneShotLayeredAudioEvent::Reflect(engine::FieldVisitor& v) {
    AudioEvent::Reflect(v);
    v("clipPools", clipPools);
}

void OneShotLayeredAudioEvent::OnAfterLoad() {
    for (auto& pool : clipPools) pool.Initialize();
}

// The nine names do not depend on how many pools there are; numbering starts at 1, so "Layer 1"
// stands for source 0.
std::vector<std::string> OneShotLayeredAudioEvent::AudioSourceNames() const {
    std::vector<std::string> names;
    for (int i = 1; i <= 9; ++i) names.push_back("Layer " + std::to_string(i));
    return names;
}

void OneShotLayeredAudioEvent::PlayImplementation(AudioEventContext& context, float) {
    // A virtualized playback leaves before the loop, so no clips are drawn from the pools for it.
    if (context.IsVirtualized()) return;
    for (size_t i = 0; i < clipPools.size(); ++i) {
        auto& pool = clipPools[i];
        auto* clip = pool.GetNextClip();
        if (!clip) continue;
        auto* s = context.Source(static_cast<int>(i));
        if (!s) continue;
        const float volume = pool.volume - engine::Random::Range(0.0f, pool.volumeRandomizeAmount);
        const float offset = engine::Random::Range(-pool.pitchRandomizeAmount, pool.pitchRandomizeAmount);
        const float basePitch = i < audioSourceConfigs.size() ? audioSourceConfigs[i].pitch : 1.0f;
        // The offset is added to the pool's pitch before the configured pitch scales both: pool
        // 1.2, offset -0.1 and configured 0.5 give 1.1 * 0.5 = 0.55. A layer beyond the configured
        // sources uses 1 as its base.
        s->pitch = (pool.pitch + offset) * basePitch;
        s->PlayOneShot(clip, volume);
    }
}

void OneShotLayeredAudioEvent::PauseImplementation(AudioEventContext& context) {
    for (int i = 0; i < NumAudioSources(); ++i)
        if (auto* s = context.Source(i)) s->Pause();
}

void OneShotLayeredAudioEvent::UnPauseImplementation(AudioEventContext& context) {
    for (int i = 0; i < NumAudioSources(); ++i)
        if (auto* s = context.Source(i)) s->UnPause();
}

// All layers end at once, without a fade.
void OneShotLayeredAudioEvent::StopImplementation(AudioEventContext& context) {
    for (int i = 0; i < NumAudioSources(); ++i)
        if (auto* s = context.Source(i)) s->Stop();
}

void OneShotLayeredAudioEvent::ResumeFromVirtualizedImplementation(AudioEventContext& context) {
    for (int i = 0; i < NumAudioSources(); ++i) {
        if (auto* s = context.Source(i)) {
            s->Play();
            // Each layer gets the same time, which keeps the layers aligned with each other.
            s->SetTime(context.CurrentPlaybackTime());
        }
    }
}

} // namespace KestrumGames::Audio::EventTypes
