/*
 * Produces integers, fractions and bytes from a generator whose state belongs to each instance.
 * The constructor expands one seed into the state words, NextBits advances them, and Below turns
 * the raw bits into bounded integers for the Next overloads. Equal seeds and equal call orders
 * give equal sequences.
 */
#include "engine/math/RandomGenerator.h"

#include "engine/base/Exceptions.h"

#include <chrono>

namespace engine {
namespace {

// Spreads one seed over the whole state (splitmix64).
std::uint64_t SplitMix(std::uint64_t& x) {
    // Advances the caller's x, so each call in the seeding loop yields a different word.
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 63, as a shift by 64 is undefined.
constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

RandomGenerator::RandomGenerator()
    : RandomGenerator(static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

RandomGenerator::RandomGenerator(int seed) {
    std::uint64_t x = static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
    for (auto& word : s_) word = SplitMix(x);
}

// xoshiro256**
std::uint64_t RandomGenerator::NextBits() {
    std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

// range must not be zero; the callers handle that case first. limit is a multiple of range, so for
// 10 the six highest 64-bit values are redrawn.
std::uint64_t RandomGenerator::Below(std::uint64_t range) {
    // Rejection keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    std::uint64_t bits;
    do bits = NextBits();
    while (bits >= limit);
    return bits % range;
}

// The largest result is 2147483646, one below the int maximum.
int RandomGenerator::Next() { return static_cast<int>(Below(2147483647ull)); }

int RandomGenerator::Next(int maxExclusive) {
    if (maxExclusive < 0)
        throw ArgumentOutOfRangeException("'maxValue' must be greater than or equal to zero.", "maxValue");
    return maxExclusive == 0 ? 0 : static_cast<int>(Below(static_cast<std::uint64_t>(maxExclusive)));
}

int RandomGenerator::Next(int minInclusive, int maxExclusive) {
    if (minInclusive > maxExclusive)
        throw ArgumentOutOfRangeException("'minValue' cannot be greater than maxValue.", "minValue");
    // Widened first because the full int span, 4294967295, does not fit an int.
    std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    if (range == 0) return minInclusive;
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(Below(range)));
}

// The top 53 bits fill a double exactly, so the result stays below 1.
double RandomGenerator::NextDouble() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }

float RandomGenerator::NextSingle() { return static_cast<float>(NextBits() >> 40) * 0x1.0p-24f; }

void RandomGenerator::NextBytes(std::span<std::uint8_t> buffer) {
    size_t i = 0;
    while (i < buffer.size()) {
        // One draw supplies eight bytes, lowest first. A 10-byte buffer takes two draws and drops
        // the last six bytes.
        std::uint64_t bits = NextBits();
        for (int b = 0; b < 8 && i < buffer.size(); ++b, ++i) buffer[i] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
}

} // namespace engine
