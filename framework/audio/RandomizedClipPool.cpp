/*
 * Hands out clips from a pool in sequential, random or shuffled order. GetNextClip turns the
 * pattern into an index; for Shuffle it asks ShuffledIndexPool, which deals a permutation and
 * reshuffles it at the end. Both kinds of progress are members, so each pick changes what the next
 * caller gets.
 */
#include "framework/audio/RandomizedClipPool.h"

#include "engine/core/FieldCodecs.h"

#include "engine/base/Exceptions.h"
#include "engine/math/Random.h"

#include <string>
#include <utility>

namespace KestrumGames::Audio::Utilities {

ShuffledIndexPool::ShuffledIndexPool(int poolSize) { Resize(poolSize); }

void ShuffledIndexPool::Resize(int newSize) {
    // A negative size gives an empty pool.
    pool.resize(static_cast<size_t>(newSize < 0 ? 0 : newSize));
    for (size_t i = 0; i < pool.size(); ++i) pool[i] = static_cast<int>(i);
    ShufflePool();
}

void ShuffledIndexPool::ShufflePool() {
    const int n = PoolSize();
    // Swapping each place with one at or below it, itself included, gives every order the same
    // chance.
    for (int i = n - 1; i >= 1; --i) {
        int j = engine::Random::Range(0, i + 1);
        std::swap(pool[static_cast<size_t>(i)], pool[static_cast<size_t>(j)]);
    }
    // Prevents a repeat across two cycles: after a last pick of 2, the order 2, 0, 1 becomes 0, 2,
    // 1. A single entry has nothing to swap with.
    if (n >= 2 && pool[0] == lastPickedIndex) std::swap(pool[0], pool[1]);
}

// Needs a non-empty pool; GetNextClip returns before this for an empty clip list.
int ShuffledIndexPool::GetNext() {
    if (poolIterator >= PoolSize()) {
        ShufflePool();
        poolIterator = 0;
    }
    int r = pool[static_cast<size_t>(poolIterator)];
    lastPickedIndex = r;
    ++poolIterator;
    return r;
}

void ShuffledIndexPool::Reset() {
    poolIterator = 0;
    ShufflePool();
}

void RandomizedClipPool::Reflect(engine::FieldVisitor& v) {
    v("clipSelectionPattern", clipSelectionPattern);
    v("audioClipPool", audioClipPool);
    v("volume", volume);
    v("volumeRandomizeAmount", volumeRandomizeAmount);
    v("pitch", pitch);
    v("pitchRandomizeAmount", pitchRandomizeAmount);
}

void RandomizedClipPool::Initialize() {
    // A repeated load replaces the old order and starts the selection over.
    shuffledIndexPool.emplace(static_cast<int>(audioClipPool.size()));
    if (volume == 0.0f) volume = 1.0f;
    if (pitch == 0.0f) pitch = 1.0f;
    nextSequentialPlayIndex = 0;
}

engine::audio::AudioClip* RandomizedClipPool::GetNextClip() {
    if (audioClipPool.empty()) return nullptr;
    const int count = static_cast<int>(audioClipPool.size());
    switch (clipSelectionPattern) {
    case ClipSelectionPattern::Sequential: {
        int i = nextSequentialPlayIndex % count;
        // With 4 clips, index 3 is followed by 0.
        nextSequentialPlayIndex = (i + 1) % count;
        return audioClipPool[static_cast<size_t>(i)].Get();
    }
    case ClipSelectionPattern::Random:
        return audioClipPool[static_cast<size_t>(engine::Random::Range(0, count))].Get();
    case ClipSelectionPattern::Shuffle:
        // A pool edited after Initialize is dealt from a fresh order of the right size.
        if (!shuffledIndexPool || shuffledIndexPool->PoolSize() != count) shuffledIndexPool.emplace(count);
        return audioClipPool[static_cast<size_t>(shuffledIndexPool->GetNext())].Get();
    }
    // Reached when the stored number matches none of the enum's values.
    throw engine::InvalidOperationException("Unknown clip selection pattern " +
                                            std::to_string(static_cast<int>(clipSelectionPattern)));
}

float RandomizedClipPool::GetRandomizedVolume() const {
    return volume - engine::Random::Range(0.0f, volumeRandomizeAmount);
}

float RandomizedClipPool::GetRandomPitchOffset() const {
    return engine::Random::Range(-pitchRandomizeAmount, pitchRandomizeAmount);
}

} // namespace KestrumGames::Audio::Utilities
