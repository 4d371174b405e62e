#pragma once
// Plays a list of stinger pools as overlapping one-shots on one source: each pool's next
// clip at its randomized volume, the source's pitch set from `basePitch` plus the pool's
// random offset. An empty pool is skipped, or ends the list with `stopAtFirstEmpty`.
#include "engine/audio/AudioSource.h"
#include "framework/audio/RandomizedClipPool.h"

#include <vector>

namespace KestrumGames::Audio::EventTypes {

void PlayStingerPools(std::vector<Utilities::RandomizedClipPool>& pools, engine::audio::AudioSource* source,
                      float basePitch, bool stopAtFirstEmpty = false);
void InitializePools(std::vector<Utilities::RandomizedClipPool>& pools);

} // namespace KestrumGames::Audio::EventTypes
