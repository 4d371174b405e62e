#pragma once
// The networking layer's deterministic generator: PCG32 with the XSH-RR output (64-bit
// state, 64-bit increment forced odd). A value type: a copy draws the same sequence, and
// a generator passed by value leaves the caller's one where it was. Its state is two 64-bit
// words, so it can be kept in a networked property.
//
// Seeding: an int32 seed s becomes the standard PCG seeding with initstate = the 32 bits of
// s (zero-extended) and the fixed stream initseq = kStream. Range draws use Lemire's
// multiply-and-reject reduction, so they are exactly uniform.
#include <cstdint>
#include <tuple>

namespace engine::net {

struct NetworkRNG {
    static constexpr std::uint64_t kStream = 54;
    static constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;

    std::uint64_t state = 0;
    std::uint64_t increment = 1;

    // The generator of seed 0.
    NetworkRNG() : NetworkRNG(0) {}
    explicit NetworkRNG(std::int32_t seed);

    std::uint32_t NextUInt32();
    // The next unsigned 32-bit draw divided by 4294967295 (2^32 - 1), in double precision:
    // both 0 and 1 can occur.
    double NextDouble();
    // NextDouble narrowed to float.
    float NextSingle();
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    std::int32_t RangeExclusive(std::int32_t minInclusive, std::int32_t maxExclusive);
    // An integer in [minInclusive, maxInclusive]; minInclusive when the range is empty.
    std::int32_t RangeInclusive(std::int32_t minInclusive, std::int32_t maxInclusive);
    // min + (max - min) * NextSingle().
    float RangeInclusive(float minInclusive, float maxInclusive);

    friend bool operator==(const NetworkRNG&, const NetworkRNG&) = default;
    static constexpr auto NetworkFields() { return std::tuple{&NetworkRNG::state, &NetworkRNG::increment}; }

private:
    std::uint32_t Below(std::uint32_t bound);
};

} // namespace engine::net
