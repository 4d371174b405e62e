#pragma once
// A behaviour that owns state machines. The object's StateMachineController asks each
// owner once, when the object is spawned (before its state is laid out), for its machines.
#include "engine/netfsm/StateMachine.h"

#include <memory>
#include <vector>

namespace engine::netfsm {

class IStateMachineOwner {
public:
    virtual ~IStateMachineOwner() = default;
    virtual void CollectStateMachines(std::vector<std::shared_ptr<StateMachine>>& machines) = 0;
};

} // namespace engine::netfsm
