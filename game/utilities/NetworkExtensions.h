#pragma once
// The guard that networked code passes before touching networked state: the object is
// part of a running simulation, a session's game manager exists and the local client
// is not leaving the game. It is not an authority check.
#include "engine/core/Ref.h"
#include "engine/async/Task.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkObject.h"

#include <functional>

namespace Orvane::Extensions {

class NetworkBehaviourExtensions {
public:
    // False on the first missing link: no behaviour, no network object, an invalid
    // object, no game manager, or the local client leaving the game. Never raises.
    static bool IsValidAndNotUnloading(const engine::net::NetworkBehaviour* behaviour);
    // For a stored handle: a destroyed behaviour answers false.
    static bool IsValidAndNotUnloading(const engine::Ref<engine::net::NetworkBehaviour>& behaviour);

    // Waits (first test in the call, then once per frame) until the guard holds, then
    // runs `callback`; its error faults the task. The wait ends, canceled and without the
    // callback, once the behaviour has been destroyed. Main thread only.
    static engine::Task<> DoAfterValidAsync(engine::net::NetworkBehaviour* behaviour,
                                            std::function<void()> callback);
    // The same without a task to watch: a callback error goes to the exception log.
    static void DoAfterValid(engine::net::NetworkBehaviour* behaviour, std::function<void()> callback);
};

class NetworkObjectExtensions {
public:
    static bool IsValidAndNotUnloading(const engine::net::NetworkObject* networkObject);
    static bool IsValidAndNotUnloading(const engine::Ref<engine::net::NetworkObject>& networkObject);
};

} // namespace Orvane::Extensions
