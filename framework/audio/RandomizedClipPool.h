#pragma once
// A pool of alternative clips with a little volume and pitch variation per pick. It lives
// inside an event asset, so its selection state (next sequential index, shuffle order) is
// shared by every playback of that event. Draws come from the world's engine generator.
#include "engine/audio/AudioClip.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace KestrumGames::Audio::Utilities {

enum class ClipSelectionPattern : std::int32_t { Sequential = 0, Random = 1, Shuffle = 2 };

// A permutation of 0..n-1 dealt one by one and reshuffled when used up; a new cycle never
// starts with the index picked last (when there are at least two).
class ShuffledIndexPool {
public:
    explicit ShuffledIndexPool(int poolSize);

    int PoolSize() const { return static_cast<int>(pool.size()); }
    void Resize(int newSize);
    void ShufflePool();
    int GetNext();
    void Reset();

    std::vector<int> pool;
    int lastPickedIndex = -1;
    int poolIterator = 0;
};

class RandomizedClipPool {
public:
    ClipSelectionPattern clipSelectionPattern = ClipSelectionPattern::Sequential;
    std::vector<engine::Ref<engine::audio::AudioClip>> audioClipPool;
    float volume = 1.0f;
    float volumeRandomizeAmount = 0.0f;
    float pitch = 1.0f;
    float pitchRandomizeAmount = 0.0f;
    std::optional<ShuffledIndexPool> shuffledIndexPool;

    void Reflect(engine::FieldVisitor& v);
    // Called whenever the owning event is loaded; an authored 0 volume or pitch becomes 1.
    void Initialize();
    bool HasClips() const { return !audioClipPool.empty(); }
    // None for an empty pool; raises InvalidOperationException for an unknown pattern.
    engine::audio::AudioClip* GetNextClip();
    // The randomisation only ever lowers the volume.
    float GetRandomizedVolume() const;
    float GetRandomPitchOffset() const;
    float GetRandomizedPitch() const { return pitch + GetRandomPitchOffset(); }

private:
    int nextSequentialPlayIndex = 0;
};

} // namespace KestrumGames::Audio::Utilities
