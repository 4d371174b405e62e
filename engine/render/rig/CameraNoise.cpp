/*
 * Turns lists of waves into position and orientation offsets and adds them to a camera state.
 * Apply advances the noise clock, Sample sums the waves of each axis at that time, and a wave is
 * either a sine or gradient noise hashed from a lattice index and the seed. The clock is the only
 * thing Apply changes in the component; Sample changes nothing.
 */
#include "engine/render/rig/CameraNoise.h"

#include "engine/core/FieldCodecs.h"
#include "engine/math/Mathf.h"
#include "engine/render/rig/CameraState.h"

#include <cmath>
#include <cstdint>

namespace engine::render {

void NoiseWave::Reflect(FieldVisitor& v) {
    v("frequency", frequency);
    v("amplitude", amplitude);
    v("constant", constant);
}

void NoiseChannel::Reflect(FieldVisitor& v) {
    v("x", x);
    v("y", y);
    v("z", z);
}

void NoiseProfile::Reflect(FieldVisitor& v) {
    v("position", position);
    v("orientation", orientation);
}

namespace {

// A gradient in -1..1 for each lattice point, mixed from the point and the seed.
float Gradient(std::int64_t i, int seed) {
    // The seed passes through 32 unsigned bits first, so a negative seed is not sign-extended, and
    // the unsigned products wrap without undefined behaviour.
    std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^
                      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 33;
    // The top 24 bits fit a float exactly: 0..2^24-1 divided by 2^23 gives 0 to just under 2, then
    // -1 to just under 1.
    return static_cast<float>(h >> 40) / static_cast<float>(1ull << 23) - 1.0f;
}

float Wave(const NoiseWave& w, float time, int seed, int slot) {
    if (w.amplitude == 0) return 0;
    float x = w.frequency * time;
    if (w.constant) return w.amplitude * std::sin(2.0f * Mathf::PI * x);
    // Each wave of each axis gets its own stretch of noise.
    return w.amplitude * GradientNoise(x + static_cast<float>(slot) * 101.37f, seed);
}

Vector3 Sum(const NoiseChannel& c, float time, int seed, int base) {
    Vector3 out;
    // One counter runs through all three axes: with two x waves, the first y wave gets base + 2.
    // Adding an x wave therefore changes the noise of the y and z waves after it.
    int slot = base;
    for (auto& w : c.x) out.x += Wave(w, time, seed, slot++);
    for (auto& w : c.y) out.y += Wave(w, time, seed, slot++);
    for (auto& w : c.z) out.z += Wave(w, time, seed, slot++);
    return out;
}

} // namespace

float GradientNoise(float x, int seed) {
    // Floor, not truncation, keeps the fraction in 0..1 for negative input: -0.25 gives cell -1
    // and fraction 0.75.
    double fl = std::floor(static_cast<double>(x));
    auto i = static_cast<std::int64_t>(fl);
    float f = static_cast<float>(static_cast<double>(x) - fl);
    float g0 = Gradient(i, seed) * f;
    float g1 = Gradient(i + 1, seed) * (f - 1.0f);
    // Both slope and curvature of this fade are zero at 0 and 1, so neighbouring cells join
    // smoothly. At f = 0.5 with gradients 1 and -1, both ramps and the fade are 0.5, and the
    // result is 1.
    float fade = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
    // The sum of two ramps peaks at 0.5 between lattice points: doubled to reach -1..1.
    return Mathf::Clamp(2.0f * (g0 + (g1 - g0) * fade), -1.0f, 1.0f);
}

void CameraNoise::Reflect(FieldVisitor& v) {
    v("noiseProfile", noiseProfile);
    v("amplitudeGain", amplitudeGain);
    v("frequencyGain", frequencyGain);
    v("seed", seed);
}

CameraNoise::Offsets CameraNoise::Sample(float time) const {
    NoiseProfile* p = noiseProfile.Get();
    if (!p) return {};
    // Orientation slots start at 1000 to stay apart from the position slots, which holds while
    // position has at most 1000 waves.
    return {Sum(p->position, time, seed, 0) * amplitudeGain, Sum(p->orientation, time, seed, 1000) * amplitudeGain};
}

void CameraNoise::Apply(CameraState& state, float deltaTime) {
    if (!isActiveAndEnabled() || !noiseProfile.Get()) return;
    if (deltaTime > 0) noiseTime_ += deltaTime * frequencyGain;
    Offsets o = Sample(noiseTime_);
    // Position goes first because its offset is in the space of the unshaken rotation, which the
    // next line changes.
    state.position += state.rotation * o.position;
    state.rotation = state.rotation * Quaternion::Euler(o.orientation);
}

} // namespace engine::render
