/*
 * Forwards each static call to the clock state of the current world, looked up anew every time, so
 * the values follow whichever world is current.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace engine {
namespace {
TimeState& T() { return World::Require().time(); }
} // namespace

float Time::time() { return T().time; }
double Time::timeAsDouble() { return T().timeAsDouble; }
float Time::deltaTime() { return T().deltaTime; }
float Time::unscaledTime() { return T().unscaledTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// The floor keeps the step above zero: 0, a negative value or NaN all become 0.0001, as the
// comparison fails for each.
void Time::SetFixedDeltaTime(float value) { T().fixedDeltaTime = value > 0.0001f ? value : 0.0001f; }
float Time::fixedTime() { return T().fixedTime; }
float Time::fixedUnscaledTime() { return T().fixedUnscaledTime; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float value) { T().maximumDeltaTime = value; }
float Time::timeScale() { return T().timeScale; }
// Negative scales become 0; 0 itself is allowed.
void Time::SetTimeScale(float value) { T().timeScale = value < 0.0f ? 0.0f : value; }
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtimeSinceStartup); }
double Time::realtimeSinceStartupAsDouble() { return T().realtimeSinceStartup; }
int Time::frameCount() { return T().frameCount; }
bool Time::inFixedTimeStep() { return T().inFixedTimeStep; }

} // namespace engine
