#pragma once
// Impulses: one-off shakes sent from a point in the world. A source raises an event (where,
// which way and how hard, and the shape of the signal over its duration); listeners on
// virtual cameras add the sum of the events they hear to their camera's position.
//
// The signal of one event, at u = elapsed / duration in 0..1 (0 outside it):
//   Bump       sin(πu)                          one push and back
//   Recoil     (1 - u)²                         a kick that settles
//   Explosion  sin(2π f elapsed + π/2)(1 - u)²   a ringing that dies down
//   Rumble     sin(2π f elapsed) sin(πu)        a shudder that swells and fades
// times the event's velocity and the dissipation by the listener's distance d from the event:
// 1 within impactRadius, then 0.5 (1 + cos(πx)) with x = (d - impactRadius) / dissipationDistance,
// and 0 from x = 1 on. Time is the world's scaled time.
#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine::render {

struct CameraState;

enum class ImpulseShape { Bump, Recoil, Explosion, Rumble };

struct ImpulseDefinition {
    ImpulseShape shape = ImpulseShape::Bump;
    float duration = 0.2f;
    // Hz, for the ringing shapes.
    float frequency = 10.0f;
    float impactRadius = 0.0f;
    float dissipationDistance = 100.0f;
    // Listeners hear events of the channels in their mask.
    int channel = 1;
    void Reflect(FieldVisitor& v);

    // The shape's value `elapsed` seconds in.
    float Signal(float elapsed) const;
    // The share heard at distance `d`.
    float Dissipation(float d) const;
};

// The events of one world.
class ImpulseManager {
public:
    struct Event {
        ImpulseDefinition definition;
        Vector3 position;
        Vector3 velocity;
        float startTime = 0;
    };
    void Add(Event e) { events_.push_back(e); }
    // The summed signal heard at `position` at `time`; forgets events that have ended.
    Vector3 SignalAt(Vector3 position, float time, int channelMask);
    int activeCount() const { return static_cast<int>(events_.size()); }
    void Clear() { events_.clear(); }

    // The current world's.
    static ImpulseManager& Current();

private:
    std::vector<Event> events_;
};

class ImpulseSource final : public Behaviour {
    ENGINE_COMPONENT(ImpulseSource)
public:
    ImpulseDefinition impulseDefinition;
    Vector3 defaultVelocity{0, -1, 0};
    void Reflect(FieldVisitor& v) override;

    // From this object's position with the default velocity (scaled by `force`), or the given one.
    void GenerateImpulse() { GenerateImpulseWithForce(1.0f); }
    void GenerateImpulseWithForce(float force);
    void GenerateImpulse(Vector3 velocity);
    void GenerateImpulseAt(Vector3 position, Vector3 velocity);
};

// On a virtual camera: adds what it hears at the camera's position, times `gain`.
class ImpulseListener final : public Behaviour {
    ENGINE_COMPONENT(ImpulseListener)
public:
    float gain = 1.0f;
    int channelMask = 1;
    void Reflect(FieldVisitor& v) override;
    void Apply(CameraState& state);
};

} // namespace engine::render
