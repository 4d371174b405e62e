#pragma once
// A seeded number sequence from the IEEE double sine: the same seed gives the same
// numbers on every platform.
#include <cstdint>

namespace KestrumGames::Common::Utility {

class DeterministicRandom {
public:
    explicit DeterministicRandom(std::int64_t seed) : seed(seed) {}

    // floor(frac(sin(seed) * 10000) * max) + min, then the seed moves on by one. The span is
    // `max`, not max - min: for max > 0 the result lies in [min, min + max).
    int Next(int min, int max);

    std::int64_t seed;
};

} // namespace KestrumGames::Common::Utility
