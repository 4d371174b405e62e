/*
 * Carries shakes from sources to listeners through the world's ImpulseManager. The Generate
 * methods end in GenerateImpulseAt, which stores an event with its start time; Apply sums the
 * events at the camera's position and adds the result, times gain, to the state. Both sides must
 * read the same clock, because an event's age is the difference of the two times. Each event holds
 * its own copy of the definition, so later edits to the source leave shakes under way unchanged.
 */
#include "engine/render/rig/CameraImpulse.h"

#include "engine/core/FieldCodecs.h"
#include "engine/math/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/CameraState.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

void ImpulseDefinition::Reflect(FieldVisitor& v) {
    v("shape", shape);
    v("duration", duration);
    v("frequency", frequency);
    v("impactRadius", impactRadius);
    v("dissipationDistance", dissipationDistance);
    v("channel", channel);
}

float ImpulseDefinition::Signal(float elapsed) const {
    // Testing the duration first keeps the division below from seeing zero.
    if (!(duration > 0) || elapsed < 0 || elapsed > duration) return 0;
    float u = elapsed / duration;
    float r = 1.0f - u;
    float w = 2.0f * Mathf::PI * frequency * elapsed;
    switch (shape) {
    case ImpulseShape::Bump: return std::sin(Mathf::PI * u);
    case ImpulseShape::Recoil: return r * r;
    // Starts at full strength, since cos(0) is 1. With duration 0.2 and frequency 10, at 0.05
    // seconds w is π and r is 0.75, giving -0.5625.
    case ImpulseShape::Explosion: return std::cos(w) * r * r;
    case ImpulseShape::Rumble: return std::sin(w) * std::sin(Mathf::PI * u);
    }
    return 0;
}

float ImpulseDefinition::Dissipation(float d) const {
    float radius = std::max(0.0f, impactRadius);
    if (d <= radius) return 1.0f;
    // Without a falloff distance the impulse stops sharply at the radius.
    if (!(dissipationDistance > 0)) return 0.0f;
    float x = (d - radius) / dissipationDistance;
    if (x >= 1) return 0.0f;
    // Half a cosine wave, level at both ends: radius 0 and distance 100 give 0.5 at d = 50.
    return 0.5f * (1.0f + std::cos(Mathf::PI * x));
}

Vector3 ImpulseManager::SignalAt(Vector3 position, float time, int channelMask) {
    // Drops ended events for all listeners, whatever their masks, so a later call with an earlier
    // time cannot hear them again.
    events_.erase(std::remove_if(events_.begin(), events_.end(),
                                 [time](const Event& e) { return time - e.startTime > e.definition.duration; }),
                  events_.end());
    Vector3 sum;
    for (auto& e : events_) {
        // Channels are bits: an event on channel 2 is heard with mask 3 but not with mask 1.
        if ((e.definition.channel & channelMask) == 0) continue;
        float s = e.definition.Signal(time - e.startTime);
        if (s == 0) continue;
        sum += e.velocity * (s * e.definition.Dissipation(Vector3::Distance(position, e.position)));
    }
    return sum;
}

ImpulseManager& ImpulseManager::Current() { return CameraRigSystem::Current().impulses(); }

void ImpulseSource::Reflect(FieldVisitor& v) {
    v("impulseDefinition", impulseDefinition);
    v("defaultVelocity", defaultVelocity);
}

void ImpulseSource::GenerateImpulseWithForce(float force) { GenerateImpulse(defaultVelocity * force); }

void ImpulseSource::GenerateImpulse(Vector3 velocity) { GenerateImpulseAt(transform()->position(), velocity); }

void ImpulseSource::GenerateImpulseAt(Vector3 position, Vector3 velocity) {
    // Such an event would have a signal of 0 throughout, so it is not stored.
    if (!(impulseDefinition.duration > 0)) return;
    CameraRigSystem::Get(world()).impulses().Add({impulseDefinition, position, velocity, world().time().time});
}

void ImpulseListener::Reflect(FieldVisitor& v) {
    v("gain", gain);
    v("channelMask", channelMask);
}

void ImpulseListener::Apply(CameraState& state) {
    if (!isActiveAndEnabled()) return;
    state.position += CameraRigSystem::Get(world()).impulses().SignalAt(state.position, world().time().time, channelMask) * gain;
}

} // namespace engine::render
