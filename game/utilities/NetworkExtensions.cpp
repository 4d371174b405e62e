#include "game/utilities/NetworkExtensions.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadContext.h"
#include "game/utilities/SessionLink.h"

namespace Orvane::Extensions {
namespace {

bool SessionAllowsNetworking() { return SessionLink::HasGameManager() && !SessionLink::IsLeavingGame(); }

bool ObjectValid(const engine::Ref<Orvane::Layer::NetworkObject>& object) {
    if (!object.IsSet()) return false;
    const auto* live = object.Get();
    return live && live->IsValid();
}

// Fire-and-forget: failures go to the exception log, cancellations are not failures.
void Forget(const engine::Task<>& task) {
    task.OnCompleted([task] {
        if (task.IsFaulted()) engine::Debug::LogException(task.Exception());
    });
}

} // namespace

bool NetworkBehaviourExtensions::IsValidAndNotUnloading(const Orvane::Layer::NetworkBehaviour* behaviour) {
    if (!behaviour || !behaviour->IsAlive()) return false;
    if (!ObjectValid(behaviour->ObjectRef())) return false;
    return SessionAllowsNetworking();
}

bool NetworkBehaviourExtensions::IsValidAndNotUnloading(
    const engine::Ref<Orvane::Layer::NetworkBehaviour>& behaviour) {
    if (!behaviour.IsSet()) return false;
    // A destroyed behaviour has been cleaned up: its object is no longer reachable.
    return IsValidAndNotUnloading(behaviour.Get());
}

engine::Task<> NetworkBehaviourExtensions::DoAfterValidAsync(Orvane::Layer::NetworkBehaviour* behaviour,
                                                             std::function<void()> callback) {
    engine::Ref<Orvane::Layer::NetworkBehaviour> watched = behaviour;
    while (!IsValidAndNotUnloading(watched)) {
        // Nothing can make a missing or destroyed behaviour valid again.
        if (!watched) throw engine::OperationCanceledException("The behaviour was destroyed before it became valid.");
        // Polling happens in the world's frame; elsewhere it would run on a pool thread.
        if (!engine::MainThreadContext::Current())
            throw engine::InvalidOperationException("DoAfterValid can only wait on the main thread of a world.");
        co_await engine::Task<>::Yield();
    }
    if (callback) callback();
}

void NetworkBehaviourExtensions::DoAfterValid(Orvane::Layer::NetworkBehaviour* behaviour,
                                              std::function<void()> callback) {
    Forget(DoAfterValidAsync(behaviour, std::move(callback)));
}

bool NetworkObjectExtensions::IsValidAndNotUnloading(const Orvane::Layer::NetworkObject* networkObject) {
    if (!networkObject || !networkObject->IsAlive() || !networkObject->IsValid()) return false;
    return SessionAllowsNetworking();
}

bool NetworkObjectExtensions::IsValidAndNotUnloading(const engine::Ref<Orvane::Layer::NetworkObject>& networkObject) {
    if (!ObjectValid(networkObject)) return false;
    return SessionAllowsNetworking();
}

} // namespace Orvane::Extensions
