/*
 * Holds the result of one asynchronous spawn in a state that copies of a handle share, so
 * completing any one of them shows in all and finishes the same task.
 */
#include "engine/net/NetworkSpawnOp.h"

#include "engine/core/Ref.h"
#include "engine/net/NetworkObject.h"

namespace engine::net {

struct NetworkSpawnOp::State {
    NetworkSpawnStatus status = NetworkSpawnStatus::Queued;
    Ref<NetworkObject> object;
    TaskCompletionSource<NetworkObject*> done;
};

NetworkSpawnOp::NetworkSpawnOp() : state_(std::make_shared<State>()) {}

NetworkSpawnStatus NetworkSpawnOp::Status() const { return state_->status; }

NetworkObject* NetworkSpawnOp::Object() const { return state_->object.Get(); }

engine::Task<NetworkObject*> NetworkSpawnOp::Task() const { return state_->done.Task(); }

void NetworkSpawnOp::Complete(NetworkSpawnStatus status, NetworkObject* object) {
    // The first outcome stands: once the status has left Queued, a further call changes nothing.
    if (state_->status != NetworkSpawnStatus::Queued) return;
    state_->status = status;
    state_->object = object;
    state_->done.TrySetResult(status == NetworkSpawnStatus::Spawned ? object : nullptr);
}

} // namespace engine::net
