#pragma once
// A state of a networked state machine: a network behaviour (with its own networked
// properties and RPCs) whose id is its position in its machine. Six hooks, named by when
// they run:
//   OnEnterState / OnFixedUpdate / OnExitState                   on the state authority, in
//       the tick the state becomes active, each tick while it is, and when it stops being;
//   OnEnterStateRender / OnRender / OnExitStateRender            on every peer, in the first
//       rendered frame after it became active, each rendered frame while it is, and in the
//       first rendered frame after it stopped being active.
#include "engine/net/NetworkBehaviour.h"

#include <memory>

namespace engine::netfsm {

class StateMachine;

class StateBehaviour : public net::NetworkBehaviour {
public:
    // The position in the machine; -1 before the machine is built.
    int StateId() const { return stateId_; }
    // Null before the machine is built.
    StateMachine* Machine() const { return machine_.lock().get(); }
    bool IsActive() const;

    // Transition checks of TryActivateState (a forced activation skips them).
    virtual bool CanEnterState() { return true; }
    virtual bool CanExitState(StateBehaviour* next) {
        (void)next;
        return true;
    }

    virtual void OnEnterState() {}
    virtual void OnFixedUpdate() {}
    virtual void OnExitState() {}
    virtual void OnEnterStateRender() {}
    virtual void OnRender() {}
    virtual void OnExitStateRender() {}

private:
    friend class StateMachine;
    int stateId_ = -1;
    std::weak_ptr<StateMachine> machine_;
};

} // namespace engine::netfsm
