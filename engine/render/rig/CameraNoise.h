#pragma once
// Procedural shake. A noise profile lists waves per axis of position (camera space, world
// units) and orientation (degrees about the camera's x, y, z). A wave is smooth gradient
// noise in -1..1 at its frequency (Hz) times its amplitude, or a plain sine when `constant`.
// CameraNoise on a virtual camera plays a profile with amplitude and frequency gains; its
// `seed` shifts every wave, so two cameras with different seeds shake differently and one
// seed always shakes the same.
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine::render {

struct CameraState;

struct NoiseWave {
    float frequency = 0;
    float amplitude = 0;
    bool constant = false;
    void Reflect(FieldVisitor& v);
};

struct NoiseChannel {
    std::vector<NoiseWave> x, y, z;
    void Reflect(FieldVisitor& v);
};

class NoiseProfile final : public Asset {
    ENGINE_ASSET(NoiseProfile)
public:
    NoiseChannel position;
    NoiseChannel orientation;
    void Reflect(FieldVisitor& v) override;
};

// Smooth noise in -1..1 along `x`; the same (x, seed) always gives the same value.
float GradientNoise(float x, int seed);

class CameraNoise final : public Behaviour {
    ENGINE_COMPONENT(CameraNoise)
public:
    Ref<NoiseProfile> noiseProfile;
    float amplitudeGain = 1.0f;
    float frequencyGain = 1.0f;
    int seed = 0;
    void Reflect(FieldVisitor& v) override;

    struct Offsets {
        Vector3 position;    // camera space
        Vector3 orientation; // degrees
    };
    // The profile's offsets at noise time `time`, scaled by the amplitude gain.
    Offsets Sample(float time) const;
    // Seconds of noise played so far (advances by delta time × frequency gain).
    float noiseTime() const { return noiseTime_; }
    // Advances the noise and adds it to a camera state.
    void Apply(CameraState& state, float deltaTime);

private:
    float noiseTime_ = 0;
};

} // namespace engine::render
