#pragma once
// Drives the state machines of a networked object: put one on the object beside the
// machine owners. It collects the machines once, keeps each machine's networked data, runs
// the pending switches and the active states' tick hooks on the state authority, and the
// render hooks on every peer.
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/net/SimulationInterfaces.h"
#include "engine/netfsm/StateMachine.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace engine::netfsm {

class StateMachineController : public net::NetworkBehaviour, public net::IAfterSpawned {
    ENGINE_COMPONENT(StateMachineController)

public:
    const std::vector<std::shared_ptr<StateMachine>>& Machines() const { return machines_; }
    StateMachine* GetMachine(const std::string& name) const;

    void FixedUpdateNetwork() override;
    void Render() override;
    void AfterSpawned() override;

protected:
    void PrepareNetworkedProperties() override;

private:
    friend class StateMachine;
    std::vector<std::shared_ptr<StateMachine>> machines_;
    std::deque<std::string> names_;
    std::vector<std::unique_ptr<net::Networked<StateMachineData>>> data_;
};

} // namespace engine::netfsm
