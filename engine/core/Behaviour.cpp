/*
 * Passes a behaviour's enabled changes and coroutine calls on to its world, whose routine runner
 * gets the behaviour as owner, so StopAllCoroutines can stop them together.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/RoutineRunner.h"
#include "engine/core/World.h"

namespace engine {

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    // Stored before the world is told, so code it runs sees the new value.
    enabled_ = value;
    world().OnBehaviourEnabledChanged(this);
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    if (!routine.IsValid()) return {};
    if (!IsAlive() || !gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + name() + "' is inactive!", this);
        return {};
    }
    return world().routines().Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(const Coroutine& routine) { world().routines().Stop(routine); }

void Behaviour::StopAllCoroutines() { world().routines().StopAllFor(this); }

} // namespace engine
