/*
 * Walks the pools in list order and fires one clip from each on a shared source, advancing each
 * pool's own selection state as it goes.
 */
#include "framework/audio/StingerPools.h"

#include "engine/math/Random.h"

namespace KestrumGames::Audio::EventTypes {

void PlayStingerPools(std::vector<Utilities::RandomizedClipPool>& pools, engine::audio::AudioSource* source,
                      float basePitch, bool stopAtFirstEmpty) {
    if (!source) return;
    for (auto& pool : pools) {
        auto* clip = pool.GetNextClip();
        if (!clip) {
            if (stopAtFirstEmpty) return;
            continue;
        }
        const float volume = pool.volume - engine::Random::Range(0.0f, pool.volumeRandomizeAmount);
        // Each pool starts from basePitch again, so offsets do not add up; the last pool's pitch
        // stays on the source.
        source->pitch = basePitch + engine::Random::Range(-pool.pitchRandomizeAmount, pool.pitchRandomizeAmount);
        source->PlayOneShot(clip, volume);
    }
}

void InitializePools(std::vector<Utilities::RandomizedClipPool>& pools) {
    for (auto& pool : pools) pool.Initialize();
}

} // namespace KestrumGames::Audio::EventTypes
