#include "game/utilities/NetworkExtensions.h"

#include "engine/base/Exceptions.h"
#include "engine/async/MainThreadContext.h"
#include "framework/async/AsyncUtil.h"
#include "framework/async/TaskExtensions.h"
#include "game/utilities/SessionLink.h"

namespace Orvane::Extensions {
namespace {

bool SessionAllowsNetworking() { return Utilities::SessionLink::HasGameManager() && !Utilities::SessionLink::IsLeavingGame(); }

bool ObjectValid(const engine::net::NetworkObject* object) { return object && object->IsValid(); }

} // namespace

bool NetworkBehaviourExtensions::IsValidAndNotUnloading(const engine::net::NetworkBehaviour* behaviour) {
    if (!behaviour || !behaviour->IsAlive()) return false;
    if (!ObjectValid(behaviour->Object())) return false;
    return SessionAllowsNetworking();
}

bool NetworkBehaviourExtensions::IsValidAndNotUnloading(
    const engine::Ref<engine::net::NetworkBehaviour>& behaviour) {
    // A destroyed behaviour no longer belongs to a running simulation.
    return IsValidAndNotUnloading(behaviour.Get());
}

engine::Task<> NetworkBehaviourExtensions::DoAfterValidAsync(engine::net::NetworkBehaviour* behaviour,
                                                             std::function<void()> callback) {
    engine::Ref<engine::net::NetworkBehaviour> watched = behaviour;
    auto guard = [watched] {
        if (IsValidAndNotUnloading(watched)) return true;
        // Nothing can make a missing or destroyed behaviour valid again.
        if (!watched) throw engine::OperationCanceledException("The behaviour was destroyed before it became valid.");
        // Polling happens in the world's frame; elsewhere it would run on a pool thread.
        if (!engine::MainThreadContext::Current())
            throw engine::InvalidOperationException("DoAfterValid can only wait on the main thread of a world.");
        return false;
    };
    // Resume where the wait ends, so the callback runs in the frame the guard first holds.
    co_await KestrumGames::Async::AsyncUtil::WaitUntil(guard).ConfigureAwait(false);
    if (callback) callback();
}

void NetworkBehaviourExtensions::DoAfterValid(engine::net::NetworkBehaviour* behaviour,
                                              std::function<void()> callback) {
    KestrumGames::Async::Extensions::TaskExtensions::Forget(DoAfterValidAsync(behaviour, std::move(callback)));
}

bool NetworkObjectExtensions::IsValidAndNotUnloading(const engine::net::NetworkObject* networkObject) {
    if (!networkObject || !networkObject->IsAlive() || !ObjectValid(networkObject)) return false;
    return SessionAllowsNetworking();
}

bool NetworkObjectExtensions::IsValidAndNotUnloading(const engine::Ref<engine::net::NetworkObject>& networkObject) {
    return IsValidAndNotUnloading(networkObject.Get());
}

} // namespace Orvane::Extensions
