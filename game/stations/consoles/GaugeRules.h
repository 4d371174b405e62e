#pragma once
// The arithmetic the gauge consoles share: seconds gathered in the goal and fail bands, the
// drift problems of a stage, and the throttle that accelerates a value.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "game/interactable/TaskZones.h"

#include <vector>

namespace engine {
class Transform;
}

namespace Orvane::Stations {

// How a throttle's offset from its centre accelerates a gauge's value.
struct ThrottleTaskInteractableConfig {
    engine::AnimationCurve ForwardAccelerationCurve;
    float ForwardAccelerationScaler = 1;
    // Carries the direction (no sign is applied to reverse acceleration).
    engine::AnimationCurve ReverseAccelerationCurve;
    float ReverseAccelerationScaler = 1;
    float ChangeOfDirectionScaler = 1;
    // Value units per second per second.
    float VelocityDrag = 0;
    float MaxVelocity = 0;
    void Reflect(engine::FieldVisitor& v);
};

} // namespace Orvane::Stations

namespace Orvane::Stations::Gauge {

// A timer that grows by dt inside its band and shrinks by rate x dt outside, within [0, limit].
float StepTime(float current, bool inside, float rate, float limit, float dt);
// Whether a timer has reached a limit that can be reached at all (limit > 0).
inline bool Reached(float current, float limit) { return limit > 0 && current >= limit; }

// The acceleration of a handle at p (h half the travel, z half the dead band), one dt in it.
float ThrottleAcceleration(float p, float h, float z, const ThrottleTaskInteractableConfig& config, float dt);
// The velocity after one step: zeroed at either end of the bar, drag without acceleration, a
// counter-acceleration first drags and is scaled, then clamped to the maximum.
float ThrottleVelocity(float velocity, float acceleration, float value, float totalLength,
                       const ThrottleTaskInteractableConfig& config, float dt);

// Bar drawing: a fraction of a total (0 for a total of 0), and the one local axis of a
// transform that a meter moves or scales, the others kept. A null transform is skipped.
inline float Clamp01(float x) { return x < 0 ? 0 : x > 1 ? 1 : x; }
inline float Fraction(float x, float total) { return total > 0 ? Clamp01(x / total) : 0.0f; }
void ScaleX(engine::Transform* t, float x);
void PlaceY(engine::Transform* t, float y);
void SetY(engine::Transform* t, float scaleY, float positionY);

// The stage's drift over dt: gains minus losses of the listed problems.
float ProblemDrift(const std::vector<engine::Ref<Orvane::Interactable::BaseTaskProblemSO>>& problems, float dt);

} // namespace Orvane::Stations::Gauge
