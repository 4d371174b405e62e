/*
 * Draws numbers, points, rotations and colours from the current world's generator state. Each draw
 * fetches that state through Current() and advances it with Next, either directly or through Unit
 * and Between. The sequence therefore depends on the seed and on the order and number of earlier
 * draws, so adding, removing or reordering a draw changes what follows.
 */
#include "engine/math/Random.h"

#include "engine/base/Exceptions.h"
#include "engine/base/WorldLocal.h"

#include <cmath>

namespace engine {

namespace {

// Returned by reference so that draws advance the stored state and not a copy.
RandomState& Current() { return WorldStatic<RandomState>(); }

// The words shift down by one and the new word enters as s3. An all-zero state would reproduce
// itself for ever.
std::uint32_t Next(RandomState& s) {
    std::uint32_t t = s.s0 ^ (s.s0 << 11);
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
    return s.s3;
}

// Keeps 23 bits and divides by 2^23 - 1, so the largest draw gives exactly 1.
float Unit(RandomState& s) { return float(Next(s) & 0x7FFFFFu) / 8388607.0f; }

float Between(RandomState& s, float a, float b) {
    float t = Unit(s);
    float v = (1.0f - t) * a + t * b;
    // Rounding in the blend can step just outside the range; Min and Max also allow a > b.
    return Mathf::Clamp(v, Mathf::Min(a, b), Mathf::Max(a, b));
}

constexpr float kTwoPi = 6.28318531f;

} // namespace

RandomState::RandomState() { *this = FromSeed(Random::kDefaultSeed); }

RandomState RandomState::FromSeed(int seed) {
    std::uint32_t a = static_cast<std::uint32_t>(seed);
    // The added 1 keeps seed 0 from filling the state with zeros: a = 0 gives b = 1.
    std::uint32_t b = a * 1812433253u + 1u;
    std::uint32_t c = b * 1812433253u + 1u;
    std::uint32_t d = c * 1812433253u + 1u;
    return {a, b, c, d};
}

void Random::InitState(int seed) { Current() = RandomState::FromSeed(seed); }

RandomState Random::state() { return Current(); }

void Random::SetState(const RandomState& state) {
    if (state.s0 == 0 && state.s1 == 0 && state.s2 == 0 && state.s3 == 0)
        throw ArgumentException("The random state must not be all zero.", "state");
    Current() = state;
}

std::uint32_t Random::NextUInt() { return Next(Current()); }

float Random::value() { return Unit(Current()); }

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range returns without advancing the state.
    if (maxExclusive <= minInclusive) return minInclusive;
    RandomState& s = Current();
    // Unbiased multiply-and-reject over the span.
    std::uint32_t span = static_cast<std::uint32_t>(maxExclusive) - static_cast<std::uint32_t>(minInclusive);
    std::uint64_t m = std::uint64_t(Next(s)) * span;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // The unsigned wrap makes this 2^32 mod span. For a span of 3 it is 1, so only low = 0 is
        // drawn again.
        std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = std::uint64_t(Next(s)) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    // The high word is the offset, 0 to span - 1. Adding as unsigned lets spans wider than an int
    // wrap to the right value.
    return static_cast<int>(static_cast<std::uint32_t>(minInclusive) + static_cast<std::uint32_t>(m >> 32));
}

float Random::Range(float minInclusive, float maxInclusive) { return Between(Current(), minInclusive, maxInclusive); }

Vector3 Random::insideUnitSphere() {
    RandomState& s = Current();
    // Points outside the sphere are redrawn, so the number of draws varies; about 52% of tries
    // succeed.
    while (true) {
        Vector3 p(Between(s, -1, 1), Between(s, -1, 1), Between(s, -1, 1));
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector2 Random::insideUnitCircle() {
    RandomState& s = Current();
    while (true) {
        Vector2 p(Between(s, -1, 1), Between(s, -1, 1));
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    RandomState& s = Current();
    // Equal steps in z cover equal areas of a sphere, so a uniform z gives an even spread without
    // crowding the poles.
    float z = Between(s, -1, 1);
    float angle = Between(s, 0, kTwoPi);
    float r = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

Quaternion Random::rotation() {
    RandomState& s = Current();
    float u1 = Unit(s), u2 = Unit(s), u3 = Unit(s);
    // a² + b² = 1, so the four components already form a unit quaternion up to rounding.
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion::Normalize({a * std::sin(kTwoPi * u2), a * std::cos(kTwoPi * u2), b * std::sin(kTwoPi * u3),
                                  b * std::cos(kTwoPi * u3)});
}

Quaternion Random::rotationUniform() { return rotation(); }

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax) {
    RandomState& s = Current();
    float h = Mathf::Lerp(hueMin, hueMax, Unit(s));
    float sat = Mathf::Lerp(saturationMin, saturationMax, Unit(s));
    float v = Mathf::Lerp(valueMin, valueMax, Unit(s));
    Color c = Color::HSVToRGB(h, sat, v, true);
    // Alpha is drawn last and set after the conversion, which takes only hue, saturation and
    // value.
    c.a = Mathf::Lerp(alphaMin, alphaMax, Unit(s));
    return c;
}

} // namespace engine
