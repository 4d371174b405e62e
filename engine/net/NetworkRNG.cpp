/*
 * Draws numbers by stepping one 64-bit state; the floating-point and range draws all go through
 * NextUInt32. Generators stay in step only if the same calls are made in the same order. An empty
 * integer range uses no draw, and Below may use several.
 */
#include "engine/net/NetworkRNG.h"

namespace engine::net {

NetworkRNG::NetworkRNG(std::int32_t seed) {
    state = 0;
    increment = (kStream << 1u) | 1u;
    NextUInt32();
    // The seed is added between two steps, so the second mixes it in; seed -1 adds 4294967295.
    state += static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
    NextUInt32();
}

std::uint32_t NetworkRNG::NextUInt32() {
    std::uint64_t old = state;
    state = old * kMultiplier + (increment | 1u);
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double NetworkRNG::NextDouble() { return static_cast<double>(NextUInt32()) / 4294967295.0; }

float NetworkRNG::NextSingle() { return static_cast<float>(NextDouble()); }

std::uint32_t NetworkRNG::Below(std::uint32_t bound) {
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt32()) * bound;
    auto low = static_cast<std::uint32_t>(m);
    if (low < bound) {
        // This is 2^32 mod bound: for bound 6 it is 4, so a low word of 0 to 3 is redrawn.
        std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt32()) * bound;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

std::int32_t NetworkRNG::RangeExclusive(std::int32_t minInclusive, std::int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(minInclusive) + Below(span));
}

std::int32_t NetworkRNG::RangeInclusive(std::int32_t minInclusive, std::int32_t maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::int64_t span = static_cast<std::int64_t>(maxInclusive) - minInclusive + 1;
    // A span of 2^32 would become 0 as a uint32, so the raw draw is used.
    if (span > 0xFFFFFFFFLL) return static_cast<std::int32_t>(NextUInt32()); // the whole int32 range
    return static_cast<std::int32_t>(minInclusive + static_cast<std::int64_t>(Below(static_cast<std::uint32_t>(span))));
}

float NetworkRNG::RangeInclusive(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * NextSingle();
}

} // namespace engine::net
