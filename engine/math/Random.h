#pragma once
// The engine's general random source (xorshift128). Each world has its own state, so peers
// in one process draw independent sequences; a fresh world starts from a fixed default
// seed until InitState is called. Not thread-safe: draw on the world's own thread.
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>

namespace engine {

struct RandomState {
    std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;

    // Seeded with Random::kDefaultSeed.
    RandomState();
    RandomState(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) : s0(a), s1(b), s2(c), s3(d) {}
    static RandomState FromSeed(int seed);

    friend bool operator==(const RandomState&, const RandomState&) = default;
};

class Random {
public:
    static constexpr int kDefaultSeed = 5489;

    static void InitState(int seed);
    static RandomState state();
    // An all-zero state would only ever give zeros: raises ArgumentException.
    static void SetState(const RandomState& state);

    // Uniform in [0, 1], both ends included.
    static float value();
    // Uniform in [minInclusive, maxExclusive); minInclusive when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive], both ends reachable.
    static float Range(float minInclusive, float maxInclusive);

    static Vector3 insideUnitSphere();
    static Vector2 insideUnitCircle();
    static Vector3 onUnitSphere();
    // Uniformly distributed rotations.
    static Quaternion rotation();
    static Quaternion rotationUniform();

    // Hue, saturation and value drawn in the given ranges (then converted without clamping),
    // alpha in its range.
    static Color ColorHSV(float hueMin = 0, float hueMax = 1, float saturationMin = 0, float saturationMax = 1,
                          float valueMin = 0, float valueMax = 1, float alphaMin = 1, float alphaMax = 1);

    // The next raw 32-bit output.
    static std::uint32_t NextUInt();
};

} // namespace engine
