#pragma once
// A general-purpose pseudo-random generator owned by the code that makes it (the engine's
// shared source is Random). The same seed gives the same sequence on every platform; the
// default constructor seeds from the clock. Not thread-safe.
#include <cstdint>
#include <span>

namespace engine {

class RandomGenerator {
public:
    // Seeded from the steady clock.
    RandomGenerator();
    explicit RandomGenerator(int seed);

    // Uniform in [0, 2147483647).
    int Next();
    // Uniform in [0, maxExclusive); 0 when maxExclusive is 0. Negative: ArgumentOutOfRangeException.
    int Next(int maxExclusive);
    // Uniform in [minInclusive, maxExclusive); minInclusive when they are equal.
    // minInclusive > maxExclusive: ArgumentOutOfRangeException.
    int Next(int minInclusive, int maxExclusive);
    // Uniform in [0, 1).
    double NextDouble();
    float NextSingle();
    void NextBytes(std::span<std::uint8_t> buffer);

private:
    std::uint64_t NextBits();
    // Uniform in [0, range) for range >= 1.
    std::uint64_t Below(std::uint64_t range);
    std::uint64_t s_[4];
};

} // namespace engine
