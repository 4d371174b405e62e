/*
 * Simulates particle systems and converts their authored values to and from JSON. Update feeds
 * scaled frame time to Step, which ages and moves the living particles, then advances the cycle
 * clock and emits through Emit and EmitOne. Playback calls gather the systems they reach with
 * Family and change each one's state_, while emitting_ separately tells whether a playing system
 * still produces or is only letting its last particles run out. Restart must prepare the
 * generator, clocks and burst counters before a stopped system is stepped. FinishStop is the one
 * place that returns a system to Stopped and runs the stop action.
 */
#include "engine/render/effects/ParticleSystem.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/Methods.h"
#include "engine/math/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

// A value of a particle module may be authored as a bare number: a constant.
template <>
struct FieldCodec<render::MinMaxCurve> {
    using T = render::MinMaxCurve;
    static std::string Name() { return "engine::render::MinMaxCurve"; }
    static void Copy(T& dst, const T& src, CloneContext&) { dst = src; }
    static void ToJson(const T& v, JsonOut out, WriteContext& ctx) {
        // Constant mode saves the bare number alone, so values held for the other modes are not
        // written.
        if (v.mode == render::ParticleSystemCurveMode::Constant)
            FieldCodec<float>::ToJson(v.constant, out, ctx);
        else
            FieldsToJson(ReflectedOf(const_cast<T&>(v)), out, ctx);
    }
    static bool FromJson(T& v, JsonIn j, ReadContext& ctx) {
        if (j.is_number()) {
            // A bare number replaces the whole value: the mode returns to Constant and the curves
            // to their defaults.
            v = T(static_cast<float>(j.get_double()));
            return true;
        }
        if (!j.is_object()) {
            ctx.Error("expected a number or {\"mode\": ..., \"constantMin\": ..., \"constantMax\": ...}");
            return false;
        }
        T out = v;
        // Fields are read into a copy, so an error part way leaves v as it was.
        if (!FieldsFromJson(ReflectedOf(out), j, ctx)) return false;
        v = std::move(out);
        return true;
    }
};

// A colour of a particle module may be authored as the colour alone: a constant.
template <>
struct FieldCodec<render::MinMaxGradient> {
    using T = render::MinMaxGradient;
    static std::string Name() { return "engine::render::MinMaxGradient"; }
    static void Copy(T& dst, const T& src, CloneContext&) { dst = src; }
    static void ToJson(const T& v, JsonOut out, WriteContext& ctx) {
        if (v.mode == render::ParticleSystemGradientMode::Color)
            FieldCodec<Color>::ToJson(v.color, out, ctx);
        else
            FieldsToJson(ReflectedOf(const_cast<T&>(v)), out, ctx);
    }
    static bool FromJson(T& v, JsonIn j, ReadContext& ctx) {
        // An object with an "r" key is a colour, so this test has to come before the general
        // object case, which would read it as gradient fields.
        if (j.is_array() || j.find("r")) {
            Color c = Color::white;
            if (!FieldCodec<Color>::FromJson(c, j, ctx)) return false;
            v = T(c);
            return true;
        }
        if (!j.is_object()) {
            ctx.Error("expected a colour or {\"mode\": ..., \"colorMin\": ..., \"colorMax\": ...}");
            return false;
        }
        T out = v;
        if (!FieldsFromJson(ReflectedOf(out), j, ctx)) return false;
        v = std::move(out);
        return true;
    }
};

} // namespace engine

namespace engine::render {

float MinMaxCurve::Evaluate(float time, float lerp) const {
    // The constant modes ignore time and curveMultiplier, and lerp matters only to the modes with
    // two ends. With constantMin 1, constantMax 2 and lerp 0.25 the result is 1.25.
    switch (mode) {
    case ParticleSystemCurveMode::Constant: return constant;
    case ParticleSystemCurveMode::TwoConstants: return Mathf::Lerp(constantMin, constantMax, lerp);
    case ParticleSystemCurveMode::Curve: return curve.Evaluate(time) * curveMultiplier;
    case ParticleSystemCurveMode::TwoCurves:
        return Mathf::Lerp(curveMin.Evaluate(time), curveMax.Evaluate(time), lerp) * curveMultiplier;
    }
    return constant;
}

void MinMaxCurve::Reflect(FieldVisitor& v) {
    v("mode", mode);
    v("constant", constant);
    v("constantMin", constantMin);
    v("constantMax", constantMax);
    v("curveMultiplier", curveMultiplier);
    v("curve", curve);
    v("curveMin", curveMin);
    v("curveMax", curveMax);
}

Color MinMaxGradient::Evaluate(float time, float lerp) const {
    switch (mode) {
    case ParticleSystemGradientMode::Color: return color;
    case ParticleSystemGradientMode::TwoColors: return Color::Lerp(colorMin, colorMax, lerp);
    case ParticleSystemGradientMode::Gradient: return gradient.Evaluate(time);
    case ParticleSystemGradientMode::TwoGradients:
        return Color::Lerp(gradientMin.Evaluate(time), gradientMax.Evaluate(time), lerp);
    }
    return color;
}

void MinMaxGradient::Reflect(FieldVisitor& v) {
    v("mode", mode);
    v("color", color);
    v("colorMin", colorMin);
    v("colorMax", colorMax);
    v("gradient", gradient);
    v("gradientMin", gradientMin);
    v("gradientMax", gradientMax);
}

void ParticleSystemMainModule::Reflect(FieldVisitor& v) {
    v("duration", duration);
    v("loop", loop);
    v("startDelay", startDelay);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startRotation", startRotation);
    v("startColor", startColor);
    v("gravityModifier", gravityModifier);
    v("simulationSpace", simulationSpace);
    v("customSimulationSpace", customSimulationSpace);
    v("simulationSpeed", simulationSpeed);
    v("maxParticles", maxParticles);
    v("playOnAwake", playOnAwake);
    v("stopAction", stopAction);
}

void ParticleSystemBurst::Reflect(FieldVisitor& v) {
    v("time", time);
    v("count", count);
    v("cycleCount", cycleCount);
    v("repeatInterval", repeatInterval);
    v("probability", probability);
}

void ParticleSystemEmissionModule::Reflect(FieldVisitor& v) {
    v("enabled", enabled);
    v("rateOverTime", rateOverTime);
    v("rateOverDistance", rateOverDistance);
    v("bursts", bursts);
}

void ParticleSystemShapeModule::Reflect(FieldVisitor& v) {
    v("enabled", enabled);
    v("shapeType", shapeType);
    v("radius", radius);
    v("radiusThickness", radiusThickness);
    v("angle", angle);
    v("arc", arc);
    v("position", position);
    v("rotation", rotation);
    v("scale", scale);
}

void ParticleSystemColorOverLifetimeModule::Reflect(FieldVisitor& v) {
    v("enabled", enabled);
    v("color", color);
}

void ParticleSystemSizeOverLifetimeModule::Reflect(FieldVisitor& v) {
    v("enabled", enabled);
    v("size", size);
}

// Lists the authored settings only; particles, clocks and playback state are left out, so they are
// neither saved nor copied through reflection.
void ParticleSystem::Reflect(FieldVisitor& v) {
    v("main", main);
    v("emission", emission);
    v("shape", shape);
    v("colorOverLifetime", colorOverLifetime);
    v("sizeOverLifetime", sizeOverLifetime);
    v("useAutoRandomSeed", useAutoRandomSeed);
    v("randomSeed", randomSeed);
}

void ParticleSystem::Methods(MethodList& m) {
    Behaviour::Methods(m);
    m("Play", &ParticleSystem::Play);
    m("Pause", &ParticleSystem::Pause);
    m("Clear", &ParticleSystem::Clear);
    m("Emit", &ParticleSystem::Emit);
}

// ---- Family ----

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) const {
    std::vector<ParticleSystem*> out{const_cast<ParticleSystem*>(this)};
    if (!withChildren) return out;
    for (auto* s : GetComponentsInChildren<ParticleSystem>(true))
        if (s != this) out.push_back(s);
    return out;
}

void ParticleSystem::Play(bool withChildren) {
    for (auto* s : Family(withChildren)) s->PlayOne();
}
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior) {
    for (auto* s : Family(withChildren)) s->StopOne(stopBehavior);
}
void ParticleSystem::Pause(bool withChildren) {
    for (auto* s : Family(withChildren))
        if (s->state_ == State::Playing) s->state_ = State::Paused;
}
void ParticleSystem::Clear(bool withChildren) {
    for (auto* s : Family(withChildren)) s->particles_.clear();
}

// t is used as given, without main.simulationSpeed. With fixedTimeStep, t = 0.05 runs as steps of
// 0.02, 0.02 and about 0.01; without it, as one step. A stopped system is restarted even when
// restart is false, though its hand-emitted particles are then kept.
void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep) {
    for (auto* s : Family(withChildren)) {
        if (restart) s->particles_.clear();
        if (restart || s->state_ == State::Stopped) s->Restart();
        s->state_ = State::Playing;
        float left = std::max(0.0f, t);
        while (left > 0.0f) {
            float dt = fixedTimeStep ? std::min(left, kSimulateStep) : left;
            s->Step(dt);
            left -= dt;
        }
        // A system that ran out during the steps is already Stopped and must not turn Paused.
        if (s->state_ == State::Playing) s->state_ = State::Paused;
    }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    for (auto* s : Family(withChildren))
        if (s->state_ != State::Stopped || !s->particles_.empty()) return true;
    return false;
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
    size_t n = std::min(out.size(), particles_.size());
    std::copy_n(particles_.begin(), n, out.begin());
    return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> in) {
    size_t n = std::min(in.size(), static_cast<size_t>(std::max(0, main.maxParticles)));
    particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
}

// ---- Lifecycle ----

void ParticleSystem::OnEnable() {
    if (main.playOnAwake && state_ == State::Stopped) PlayOne();
}

void ParticleSystem::Update() {
    float dt = Time::deltaTime() * main.simulationSpeed;
    if (state_ == State::Playing)
        Step(dt);
    else if (state_ == State::Stopped && !particles_.empty())
        UpdateParticles(dt); // emitted by hand: they still move and age
}

// Particles are left alone here, so those still alive carry on into the new run. Seeding comes
// before the start delay because the delay takes the first draw; with a fixed randomSeed it is the
// same draw on each restart.
void ParticleSystem::Restart() {
    random_ = RandomGenerator(static_cast<int>(useAutoRandomSeed ? Random::NextUInt() : randomSeed));
    time_ = 0.0f;
    emitCarry_ = 0.0f;
    distanceCarry_ = 0.0f;
    // Without a previous position the first emitting step only records one, so a move made while
    // stopped or waiting out the delay emits nothing.
    hasLastPosition_ = false;
    burstsFired_.assign(emission.bursts.size(), 0);
    emitting_ = true;
    delayLeft_ = std::max(0.0f, main.startDelay.Evaluate(0.0f, Random01()));
    delayed_ = delayLeft_ > 0.0f;
}

void ParticleSystem::PlayOne() {
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    // A system that is playing but no longer emitting falls through and restarts while its old
    // particles live on.
    if (state_ == State::Playing && emitting_) return;
    Restart();
    state_ = State::Playing;
}

// On an already stopped system this can still clear hand-emitted particles, but the stop action
// does not run again. Otherwise the system stays Playing until Step finds no particles left, or
// finishes here if there are none.
void ParticleSystem::StopOne(ParticleSystemStopBehavior behaviour) {
    if (behaviour == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
    if (state_ == State::Stopped) return;
    emitting_ = false;
    if (state_ == State::Paused) state_ = State::Playing; // the live particles run out
    if (particles_.empty()) FinishStop();
}

void ParticleSystem::FinishStop() {
    // The state changes before the action runs, so a listener that calls Play starts a new run
    // that is not overwritten afterwards.
    state_ = State::Stopped;
    emitting_ = false;
    switch (main.stopAction) {
    case ParticleSystemStopAction::None: break;
    case ParticleSystemStopAction::Disable: gameObject()->SetActive(false); break;
    case ParticleSystemStopAction::Destroy: Object::Destroy(gameObject()); break;
    case ParticleSystemStopAction::Callback: OnParticleSystemStopped.Invoke(); break;
    }
}

// ---- Simulation ----

float ParticleSystem::Random01() { return static_cast<float>(random_.NextDouble()); }

namespace {
// Authored rates and counts as usable amounts: negative and NaN are none, huge is bounded.
float Amount(float v) { return v > 0.0f ? std::min(v, 1e9f) : 0.0f; }
} // namespace

Vector3 ParticleSystem::WorldPosition() const { return transform()->position(); }

void ParticleSystem::Step(float dt) {
    if (dt <= 0.0f) return;
    // Existing particles move before new ones are born, so a new particle keeps its full lifetime
    // until the next step.
    UpdateParticles(dt);
    if (emitting_) {
        float left = dt;
        if (delayed_) {
            float used = std::min(left, delayLeft_);
            delayLeft_ -= used;
            left -= used;
            // Still waiting, so the cycle clock does not start. Once the delay ends, the rest of
            // the step goes to the cycle: a step of 0.02 with 0.005 of delay left emits for 0.015.
            if (delayLeft_ > 0.0f) return;
            delayed_ = false;
        }
        // A step that crosses the end of a cycle is split there, so bursts on both sides can fire
        // and each part uses its own cycle time. With duration 5, time_ 4.99 and left 0.02, a
        // looping system runs two slices of 0.01.
        while (left > 0.0f && emitting_) {
            float duration = std::max(main.duration, 0.0001f);
            float before = time_;
            float slice = std::clamp(duration - time_, 0.0f, left); // 0 once a shortened cycle is over
            time_ += slice;
            left -= slice;
            if (emission.enabled) {
                // The burst list may change size while playing; the counters have to match it
                // before they are indexed.
                if (burstsFired_.size() != emission.bursts.size()) burstsFired_.resize(emission.bursts.size(), 0);
                // Rate over time, owed in fractions between frames.
                emitCarry_ += Amount(emission.rateOverTime.Evaluate(before / duration, Random01())) * slice;
                // Bursts (and their repeats) whose time this slice passed.
                for (size_t b = 0; b < emission.bursts.size(); ++b) {
                    auto& burst = emission.bursts[b];
                    int cycles = burst.cycleCount > 0 ? burst.cycleCount : std::numeric_limits<int>::max();
                    float interval = std::max(burst.repeatInterval, 0.0001f);
                    while (burstsFired_[b] < cycles) {
                        float at = burst.time + interval * static_cast<float>(burstsFired_[b]);
                        // The limit is strict, so a burst at 0 fires in the first slice and one at
                        // duration or later does not fire. For time 1, interval 0.5 and cycleCount
                        // 3, the repeats fall at 1, 1.5 and 2.
                        if (at >= duration || at >= time_) break;
                        // Counted before the roll, so a failed roll skips this repeat instead of
                        // trying it again on the next pass.
                        ++burstsFired_[b];
                        float roll = Random01();
                        int count = static_cast<int>(std::lround(Amount(burst.count.Evaluate(at / duration, Random01()))));
                        if (roll <= burst.probability) Emit(count);
                    }
                }
                // At 10 per second and slices of 0.016, each slice adds 0.16; the seventh brings
                // 1.12, which emits one particle and leaves 0.12.
                float whole = std::floor(emitCarry_);
                emitCarry_ -= whole;
                Emit(static_cast<int>(Amount(whole)));
            }
            if (time_ >= duration) {
                if (main.loop) {
                    time_ = 0.0f;
                    burstsFired_.assign(emission.bursts.size(), 0);
                } else {
                    emitting_ = false;
                    time_ = duration;
                }
            }
        }
        // Rate over distance: what the system's origin moved this frame.
        Vector3 here = WorldPosition();
        if (emitting_ && emission.enabled && hasLastPosition_) {
            float moved = Vector3::Distance(here, lastPosition_);
            distanceCarry_ +=
                Amount(emission.rateOverDistance.Evaluate(time_ / std::max(main.duration, 0.0001f), Random01())) * moved;
            float whole = std::floor(distanceCarry_);
            distanceCarry_ -= whole;
            Emit(static_cast<int>(Amount(whole)));
        }
        lastPosition_ = here;
        hasLastPosition_ = true;
    }
    // The state test keeps the stop action from running again when Simulate goes on stepping a
    // system that has finished.
    if (!emitting_ && particles_.empty() && state_ == State::Playing) FinishStop();
}

void ParticleSystem::UpdateParticles(float dt) {
    Vector3 gravity = kGravity;
    // Gravity pulls in world space; a local system feels it turned into its own frame.
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local)
        gravity = Quaternion::Inverse(transform()->rotation()) * gravity;
    else if (main.simulationSpace == ParticleSystemSimulationSpace::Custom && main.customSimulationSpace)
        gravity = Quaternion::Inverse(main.customSimulationSpace->rotation()) * gravity;
    // Survivors are packed to the front in their old order; kept never passes i, so no unread
    // particle is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0.0f) continue;
        float age01 = p.startLifetime > 0.0f ? Mathf::Clamp01(p.age() / p.startLifetime) : 1.0f;
        // A fixed place between the two ends, taken from the particle's seed so that it does not
        // flicker from step to step: seed 5003 gives 5003 / 10006 = 0.5.
        float lerp = static_cast<float>(p.randomSeed % 10007u) / 10006.0f;
        p.velocity += gravity * (main.gravityModifier.Evaluate(age01, lerp) * dt);
        p.position += p.velocity * dt;
        ApplyOverLifetime(p);
        particles_[kept++] = p;
    }
    particles_.resize(kept);
}

// Works from startSize and startColor each time, so the factors do not pile up over steps. It also
// means that a size or color set through SetParticles is replaced at the next update.
void ParticleSystem::ApplyOverLifetime(Particle& p) const {
    float age01 = p.startLifetime > 0.0f ? Mathf::Clamp01(p.age() / p.startLifetime) : 1.0f;
    float lerp = static_cast<float>(p.randomSeed % 10007u) / 10006.0f;
    p.size = p.startSize * (sizeOverLifetime.enabled ? sizeOverLifetime.size.Evaluate(age01, lerp) : 1.0f);
    p.color = colorOverLifetime.enabled ? p.startColor * colorOverLifetime.color.Evaluate(age01, lerp) : p.startColor;
}

void ParticleSystem::Emit(int count) {
    // Never more than there is room for: a huge count costs nothing.
    count = std::min(count, std::max(0, main.maxParticles) - static_cast<int>(particles_.size()));
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
    // Shape: a point and a direction in the shape's frame.
    Vector3 point, direction = Vector3::forward;
    float r = shape.radius;
    float thickness = Mathf::Clamp01(shape.radiusThickness);
    // A radius between the surface (1 - thickness) and the whole.
    auto radial = [&](float power) {
        // power is 3 for a ball and 2 for a disc, which spreads points evenly over volume or area
        // instead of crowding the centre. With r 2, thickness 0.5 and power 2, inner is 0.25; a
        // draw of 0.5 gives 0.625, whose root 0.79 makes a radius of 1.58. Thickness 0 makes inner
        // 1, so the point lies on the surface.
        float inner = std::pow(1.0f - thickness, power);
        return r * std::pow(Mathf::Lerp(inner, 1.0f, Random01()), 1.0f / power);
    };
    float arc = Mathf::Clamp(shape.arc, 0.0f, 360.0f) * Mathf::Deg2Rad;
    if (shape.enabled) {
        switch (shape.shapeType) {
        case ParticleSystemShapeType::Sphere:
        case ParticleSystemShapeType::Hemisphere: {
            // An even z with an even angle spreads directions evenly over the sphere; s is the
            // circle's radius at that height, guarded against a slightly negative root from
            // rounding.
            float z = Random01() * 2.0f - 1.0f, a = Random01() * 2.0f * Mathf::PI;
            float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
            direction = Vector3(s * std::cos(a), s * std::sin(a), z);
            if (shape.shapeType == ParticleSystemShapeType::Hemisphere) direction.z = std::abs(direction.z);
            point = direction * radial(3.0f);
            break;
        }
        case ParticleSystemShapeType::Circle: {
            float a = Random01() * arc;
            direction = Vector3(std::cos(a), std::sin(a), 0.0f);
            point = direction * radial(2.0f);
            break;
        }
        case ParticleSystemShapeType::Cone: {
            // From a disc of the radius at the base, out along the cone's slant there.
            float a = Random01() * arc;
            Vector3 around(std::cos(a), std::sin(a), 0.0f);
            float d = radial(2.0f);
            point = around * d;
            // The slant grows from straight ahead at the centre to the full angle at the rim. At
            // 25 degrees with d half of r, spread is 0.466 * 0.5 = 0.233, about 13 degrees. A
            // radius of zero takes the full angle and avoids the division.
            float spread = std::tan(Mathf::Clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad) * (r > 0 ? d / r : 1.0f);
            direction = Vector3::Normalize(Vector3(around.x * spread, around.y * spread, 1.0f));
            break;
        }
        case ParticleSystemShapeType::Box: {
            point = Vector3(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f);
            direction = Vector3::forward;
            break;
        }
        case ParticleSystemShapeType::SingleSidedEdge: {
            point = Vector3((Random01() * 2.0f - 1.0f) * r, 0.0f, 0.0f);
            direction = Vector3::up;
            break;
        }
        }
        Quaternion turn = Quaternion::Euler(shape.rotation);
        // Scaling comes before turning so that it acts along the shape's own axes, and the offset
        // is neither scaled nor turned. The direction is only turned, so scale does not alter
        // speed.
        point = turn * Vector3::Scale(point, shape.scale) + shape.position;
        direction = turn * direction;
    }

    float cycle01 = main.duration > 0.0f ? Mathf::Clamp01(time_ / main.duration) : 0.0f;
    Particle p;
    // The start values below each take a draw even in a constant mode, so switching a mode leaves
    // the other draws in place. Adding or reordering draws changes what a given seed produces.
    p.randomSeed = static_cast<std::uint32_t>(random_.Next());
    p.startLifetime = std::max(0.0001f, main.startLifetime.Evaluate(cycle01, Random01()));
    p.remainingLifetime = p.startLifetime;
    float speed = main.startSpeed.Evaluate(cycle01, Random01());
    p.startSize = main.startSize.Evaluate(cycle01, Random01());
    p.rotation = main.startRotation.Evaluate(cycle01, Random01());
    p.startColor = main.startColor.Evaluate(cycle01, Random01());

    // Into the simulation space.
    switch (main.simulationSpace) {
    case ParticleSystemSimulationSpace::Local:
        p.position = point;
        p.velocity = direction * speed;
        break;
    case ParticleSystemSimulationSpace::World:
        p.position = transform()->TransformPoint(point);
        p.velocity = transform()->TransformDirection(direction) * speed;
        break;
    case ParticleSystemSimulationSpace::Custom: {
        Vector3 worldPoint = transform()->TransformPoint(point);
        Vector3 worldDir = transform()->TransformDirection(direction);
        if (auto* space = main.customSimulationSpace.Get()) {
            p.position = space->InverseTransformPoint(worldPoint);
            // Only the rotation of the space is undone for velocity, as UpdateParticles does for
            // gravity, so the space's scale affects the start position but not the speed.
            p.velocity = Quaternion::Inverse(space->rotation()) * worldDir * speed;
        } else {
            p.position = worldPoint;
            p.velocity = worldDir * speed;
        }
        break;
    }
    }
    // Sets size and color for age 0, so the particle can be drawn before its first update.
    ApplyOverLifetime(p);
    particles_.push_back(p);
}

} // namespace engine::render
