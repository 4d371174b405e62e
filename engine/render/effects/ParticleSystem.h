#pragma once
// Particle systems as data: each frame the system emits (a rate over time, a rate over
// the distance it moved, timed bursts), moves its particles under their start velocity
// and gravity, ages them and drops the dead, and colours and sizes them over their life.
// The drawing back end reads `particles()` (position in the simulation space, size,
// colour, rotation). Every random draw comes from the system's own generator, seeded
// with `randomSeed` on each fresh Play unless `useAutoRandomSeed`, so a run is exact.
//
// One cycle lasts `main.duration` seconds after `main.startDelay`; a looping system
// starts the next cycle, any other stops emitting and stops once its last particle died.
// Stop(withChildren, behaviour) stops emitting (and clears with StopEmittingAndClear);
// `main.stopAction` runs once the system has fully stopped. Child systems are the
// systems on the objects below this one; "withChildren" reaches all of them.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Gradient.h"
#include "engine/math/Quaternion.h"
#include "engine/math/RandomGenerator.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {
class Transform;
}

namespace engine::render {

enum class ParticleSystemCurveMode { Constant = 0, Curve = 1, TwoCurves = 2, TwoConstants = 3 };
enum class ParticleSystemGradientMode { Color = 0, Gradient = 1, TwoColors = 2, TwoGradients = 3 };
enum class ParticleSystemSimulationSpace { Local = 0, World = 1, Custom = 2 };
enum class ParticleSystemStopAction { None = 0, Disable = 1, Destroy = 2, Callback = 3 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemShapeType { Sphere = 0, Hemisphere = 2, Cone = 4, Box = 5, Circle = 10, SingleSidedEdge = 12 };

// A value that is a constant, a curve over 0..1 (times `curveMultiplier`), or drawn
// between two constants or two curves. Authored as a number or as
// {"mode": "TwoConstants", "constantMin": 1, "constantMax": 2}.
struct MinMaxCurve {
    ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
    float constant = 0.0f;
    float constantMin = 0.0f;
    float constantMax = 0.0f;
    float curveMultiplier = 1.0f;
    AnimationCurve curve;
    AnimationCurve curveMin;
    AnimationCurve curveMax;

    MinMaxCurve() = default;
    MinMaxCurve(float value) : constant(value) {} // NOLINT: a plain number is a constant
    MinMaxCurve(float min, float max) : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}
    MinMaxCurve(float multiplier, AnimationCurve c)
        : mode(ParticleSystemCurveMode::Curve), curveMultiplier(multiplier), curve(std::move(c)) {}

    // At `time` in 0..1 with the blend `lerp` in 0..1 between the two ends.
    float Evaluate(float time, float lerp = 0.0f) const;
    void Reflect(FieldVisitor& v);
};

// A colour, a gradient over 0..1, or drawn between two colours or two gradients. Authored
// as a colour or as {"mode": "TwoColors", "colorMin": [r, g, b, a], "colorMax": [...]}.
struct MinMaxGradient {
    ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
    engine::Color color = engine::Color::white;
    engine::Color colorMin = engine::Color::white;
    engine::Color colorMax = engine::Color::white;
    engine::Gradient gradient;
    engine::Gradient gradientMin;
    engine::Gradient gradientMax;

    MinMaxGradient() = default;
    MinMaxGradient(engine::Color c) : color(c) {} // NOLINT: a colour is a constant
    MinMaxGradient(engine::Color min, engine::Color max)
        : mode(ParticleSystemGradientMode::TwoColors), colorMin(min), colorMax(max) {}
    MinMaxGradient(engine::Gradient g) : mode(ParticleSystemGradientMode::Gradient), gradient(std::move(g)) {} // NOLINT

    engine::Color Evaluate(float time, float lerp = 0.0f) const;
    void Reflect(FieldVisitor& v);
};

struct Particle {
    Vector3 position; // in the simulation space
    Vector3 velocity;
    float startLifetime = 0.0f;
    float remainingLifetime = 0.0f;
    float startSize = 1.0f;
    float size = 1.0f; // the start size times the size over lifetime
    engine::Color startColor = engine::Color::white;
    engine::Color color = engine::Color::white; // the start colour times the colour over lifetime
    float rotation = 0.0f; // degrees about the view axis
    std::uint32_t randomSeed = 0;

    float age() const { return startLifetime - remainingLifetime; }
};

struct ParticleSystemMainModule {
    float duration = 5.0f;
    bool loop = true;
    MinMaxCurve startDelay = 0.0f;
    MinMaxCurve startLifetime = 5.0f;
    MinMaxCurve startSpeed = 5.0f;
    MinMaxCurve startSize = 1.0f;
    MinMaxCurve startRotation = 0.0f; // degrees
    MinMaxGradient startColor;
    MinMaxCurve gravityModifier = 0.0f;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    Ref<Transform> customSimulationSpace;
    float simulationSpeed = 1.0f;
    int maxParticles = 1000;
    bool playOnAwake = true;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
    void Reflect(FieldVisitor& v);
};

struct ParticleSystemBurst {
    float time = 0.0f;
    MinMaxCurve count = 30.0f;
    int cycleCount = 1; // 0 repeats for the whole cycle
    float repeatInterval = 0.01f;
    float probability = 1.0f;
    void Reflect(FieldVisitor& v);
};

struct ParticleSystemEmissionModule {
    bool enabled = true;
    MinMaxCurve rateOverTime = 10.0f;     // over the cycle's normalized time
    MinMaxCurve rateOverDistance = 0.0f;  // per unit the system moved in world space
    std::vector<ParticleSystemBurst> bursts;
    void Reflect(FieldVisitor& v);
};

struct ParticleSystemShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1.0f;
    // 0 emits from the surface (the rim of a circle or cone base), 1 from the whole volume.
    float radiusThickness = 1.0f;
    float angle = 25.0f; // cone half-angle, degrees
    float arc = 360.0f;  // circle, cone and edge sweep, degrees
    Vector3 position;
    Vector3 rotation; // Euler degrees
    Vector3 scale = Vector3::one;
    void Reflect(FieldVisitor& v);
};

struct ParticleSystemColorOverLifetimeModule {
    bool enabled = false;
    MinMaxGradient color;
    void Reflect(FieldVisitor& v);
};

struct ParticleSystemSizeOverLifetimeModule {
    bool enabled = false;
    MinMaxCurve size = 1.0f;
    void Reflect(FieldVisitor& v);
};

class ParticleSystem : public Behaviour {
    ENGINE_COMPONENT(ParticleSystem)
public:
    // What gravityModifier 1 pulls with (the physics default).
    static constexpr Vector3 kGravity{0.0f, -9.81f, 0.0f};

    void Reflect(FieldVisitor& v) override;
    // Play, Pause and Clear (with children: bool) and Emit (count) for designer events.
    void Methods(MethodList& m) override;

    ParticleSystemMainModule main;
    ParticleSystemEmissionModule emission;
    ParticleSystemShapeModule shape;
    ParticleSystemColorOverLifetimeModule colorOverLifetime;
    ParticleSystemSizeOverLifetimeModule sizeOverLifetime;
    bool useAutoRandomSeed = false;
    std::uint32_t randomSeed = 0;

    // From stopped: a fresh cycle (new random sequence); from paused: resumes.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior stopBehavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    // Removes every particle; the playing state stays.
    void Clear(bool withChildren = true);
    // Advances by `t` seconds at once (in steps of at most `kSimulateStep`) and leaves the
    // system paused. `restart` starts from a fresh cycle, without particles, first.
    void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);
    // Emits `count` particles now, whether playing or not (up to maxParticles).
    void Emit(int count);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const { return state_ == State::Playing && emitting_; }
    // Playing, emitting or holding live particles (here or, with children, below).
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle (after the start delay).
    float time() const { return time_; }

    const std::vector<Particle>& particles() const { return particles_; }
    // Copies up to out.size() live particles; answers how many.
    int GetParticles(std::span<Particle> out) const;
    // Replaces the live particles with the first `count` of `in` (a count above maxParticles is cut).
    void SetParticles(std::span<const Particle> in);

    // Raised once the system fully stopped, when `main.stopAction` is Callback.
    Event<> OnParticleSystemStopped;

    static constexpr float kSimulateStep = 0.02f;

    // The systems this one reaches with "withChildren": itself first, then those below.
    std::vector<ParticleSystem*> Family(bool withChildren) const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    enum class State { Stopped, Playing, Paused };
    void PlayOne();
    void StopOne(ParticleSystemStopBehavior behaviour);
    void Restart();
    void Step(float dt);
    void EmitOne();
    void UpdateParticles(float dt);
    void ApplyOverLifetime(Particle& p) const;
    // Where the system's origin is in its simulation space, for rate over distance.
    Vector3 WorldPosition() const;
    void FinishStop();
    float Random01();

    State state_ = State::Stopped;
    bool emitting_ = false;
    bool delayed_ = false; // waiting out the start delay
    float delayLeft_ = 0.0f;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;     // fractional particles owed by the rate over time
    float distanceCarry_ = 0.0f; // and by the rate over distance
    Vector3 lastPosition_;
    bool hasLastPosition_ = false;
    std::vector<int> burstsFired_; // per burst, cycles fired in this cycle
    std::vector<Particle> particles_;
    RandomGenerator random_{0};
};

} // namespace engine::render
