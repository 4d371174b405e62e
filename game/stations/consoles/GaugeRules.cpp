/*
 * Holds the gauge arithmetic as free functions that keep no state: the caller passes in the
 * current time, velocity or value with dt and stores the result itself. For a throttle, the handle
 * position goes through ThrottleAcceleration, and its result is the acceleration that
 * ThrottleVelocity takes. The transform helpers read a whole vector, replace one axis and write it
 * back.
 */
#include "game/stations/consoles/GaugeRules.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace Orvane::Stations {

void ThrottleTaskInteractableConfig::Reflect(engine::FieldVisitor& v) {
    v("ForwardAccelerationCurve", ForwardAccelerationCurve);
    v("ForwardAccelerationScaler", ForwardAccelerationScaler);
    v("ReverseAccelerationCurve", ReverseAccelerationCurve);
    v("ReverseAccelerationScaler", ReverseAccelerationScaler);
    v("ChangeOfDirectionScaler", ChangeOfDirectionScaler);
    v("VelocityDrag", VelocityDrag);
    v("MaxVelocity", MaxVelocity);
}

} // namespace Orvane::Stations

namespace Orvane::Stations::Gauge {

float StepTime(float current, bool inside, float rate, float limit, float dt) {
    // The rate applies only to shrinking: at 2 seconds, rate 0.5 and dt 0.1, a step outside gives
    // 1.95 and one inside 2.1. A negative limit counts as 0, since std::clamp needs ordered
    // bounds.
    const float next = inside ? current + dt : current - rate * dt;
    return std::clamp(next, 0.0f, std::max(limit, 0.0f));
}

float ThrottleAcceleration(float p, float h, float z, const ThrottleTaskInteractableConfig& config, float dt) {
    const float span = h - z;
    // With h 10 and z 2, a handle at 6 or -6 is (6 - 2) / 8 = 0.5 along its curve. Without travel
    // beyond the dead band it uses the curve's end, which avoids dividing by zero.
    auto fraction = [span](float past) { return span > 0 ? std::clamp(past / span, 0.0f, 1.0f) : 1.0f; };
    if (p > z) return config.ForwardAccelerationCurve.Evaluate(fraction(p - z)) * config.ForwardAccelerationScaler * dt;
    if (p < -z) return config.ReverseAccelerationCurve.Evaluate(fraction(-p - z)) * config.ReverseAccelerationScaler * dt;
    return 0;
}

namespace {
float Drag(float v, float amount) { return v > 0 ? std::max(0.0f, v - amount) : v < 0 ? std::min(0.0f, v + amount) : 0.0f; }
} // namespace

float ThrottleVelocity(float velocity, float acceleration, float value, float totalLength,
                       const ThrottleTaskInteractableConfig& config, float dt) {
    float v = velocity;
    // Stopping at an end comes before the acceleration is added, so the handle can still pull the
    // value away in the same step.
    if (value <= 0 || value >= totalLength) v = 0;
    if (acceleration == 0) return Drag(v, config.VelocityDrag * dt);
    float a = acceleration;
    if ((a < 0 && v > 0) || (v < 0 && a > 0)) {
        v = Drag(v, config.VelocityDrag * dt);
        a *= config.ChangeOfDirectionScaler;
    }
    const float cap = std::max(config.MaxVelocity, 0.0f);
    return std::clamp(v + a * dt, -cap, cap);
}

void ScaleX(engine::Transform* t, float x) {
    if (!t) return;
    engine::Vector3 s = t->localScale();
    s.x = x;
    t->SetLocalScale(s);
}

void PlaceY(engine::Transform* t, float y) {
    if (!t) return;
    engine::Vector3 p = t->localPosition();
    p.y = y;
    t->SetLocalPosition(p);
}

void SetY(engine::Transform* t, float scaleY, float positionY) {
    if (!t) return;
    engine::Vector3 s = t->localScale();
    s.y = scaleY;
    t->SetLocalScale(s);
    PlaceY(t, positionY);
}

float ProblemDrift(const std::vector<engine::Ref<Orvane::Interactable::BaseTaskProblemSO>>& problems, float dt) {
    float drift = 0;
    for (const auto& p : problems) {
        // Null entries and other kinds of problem fail both casts and add nothing.
        if (auto* loss = dynamic_cast<Orvane::Interactable::ValueLossTaskProblemSO*>(p.Get())) drift -= loss->LossRate * dt;
        else if (auto* gain = dynamic_cast<Orvane::Interactable::ValueGainTaskProblemSO*>(p.Get())) drift += gain->GainRate * dt;
    }
    return drift;
}

} // namespace Orvane::Stations::Gauge
