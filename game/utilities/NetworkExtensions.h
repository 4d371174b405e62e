#pragma once
// The guard that networked code passes before touching networked state: the object is
// part of a running simulation, a session's game manager exists and the local client
// is not leaving the game. It is not an authority check.
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "game/utilities/NetworkLayer.h"

#include <functional>

namespace Orvane::Extensions {

class NetworkBehaviourExtensions {
public:
    // False on the first missing link: no behaviour, no network object, an invalid
    // object, no game manager, or the local client leaving the game. Never raises.
    static bool IsValidAndNotUnloading(const Orvane::Layer::NetworkBehaviour* behaviour);
    // For a stored handle: a destroyed behaviour's object is no longer valid.
    static bool IsValidAndNotUnloading(const engine::Ref<Orvane::Layer::NetworkBehaviour>& behaviour);

    // Waits (first test in the call, then once per frame) until the guard holds, then
    // runs `callback`; its error faults the task. The wait ends, canceled and without the
    // callback, once the behaviour has been destroyed. Main thread only.
    static engine::Task<> DoAfterValidAsync(Orvane::Layer::NetworkBehaviour* behaviour,
                                            std::function<void()> callback);
    // The same without a task to watch: a callback error goes to the exception log.
    static void DoAfterValid(Orvane::Layer::NetworkBehaviour* behaviour, std::function<void()> callback);
};

class NetworkObjectExtensions {
public:
    static bool IsValidAndNotUnloading(const Orvane::Layer::NetworkObject* networkObject);
    static bool IsValidAndNotUnloading(const engine::Ref<Orvane::Layer::NetworkObject>& networkObject);
};

} // namespace Orvane::Extensions
