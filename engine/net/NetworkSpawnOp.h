#pragma once
// The handle of an asynchronous spawn: queued when asked for, done at the runner's next
// network step (the object made, or the reason it could not be).
#include "engine/async/Task.h"

#include <functional>
#include <memory>

namespace engine::net {

class NetworkObject;

enum class NetworkSpawnStatus {
    Queued,
    Spawned,
    FailedToCreateInstance, // no such prefab, or the provider made nothing
    FailedNotRunning,       // the runner is not in a session
};

class NetworkSpawnOp {
public:
    NetworkSpawnOp();

    NetworkSpawnStatus Status() const;
    bool IsSpawned() const { return Status() == NetworkSpawnStatus::Spawned; }
    bool IsDone() const { return Status() != NetworkSpawnStatus::Queued; }
    // The spawned object (null unless spawned, and once it is destroyed).
    NetworkObject* Object() const;
    // Completes with the object, or null when the spawn failed.
    engine::Task<NetworkObject*> Task() const;

    // Used by the runner.
    void Complete(NetworkSpawnStatus status, NetworkObject* object);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace engine::net
