#pragma once
// Firing a clip's events: which ones a stretch of playing time crosses, and calling each
// by name on the animated object's components. An event nobody on the object answers is
// logged as an error and the frame goes on.
#include "engine/render/animation/AnimationClip.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace engine::render {

// The events whose times a clip passed going from playing time `from` to `to` (unwrapped,
// from < to; laps of a looping clip each fire). `from` itself counts only with
// `includeFrom`, so an event at 0 fires when a clip starts and not twice.
std::vector<const AnimationEvent*> EventsCrossed(const AnimationClip& clip, float from, float to, bool includeFrom);
// The same with the clip looping or not whatever it says (a player's own wrap mode).
std::vector<const AnimationEvent*> EventsCrossed(const AnimationClip& clip, float from, float to, bool includeFrom,
                                                 bool looping);

// Calls the event's method on every component of `target` that lists it. False (and
// logged) when none does or the argument does not fit.
bool FireAnimationEvent(GameObject& target, const AnimationEvent& event, const AnimationClip* clip);

} // namespace engine::render
