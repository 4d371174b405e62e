/*
 * Connects the machines to the networked object's life cycle. PrepareNetworkedProperties gathers
 * them and gives each a networked property and an index; the spawn, tick and render callbacks then
 * forward to each machine in that order. Hooks run inside these calls can end the object, so
 * validity is tested before every machine.
 */
#include "engine/netfsm/StateMachineController.h"

#include "engine/text/Format.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/netfsm/IStateMachineOwner.h"

namespace engine::netfsm {

void StateMachineController::PrepareNetworkedProperties() {
    auto* object = GetComponentInParent<net::NetworkObject>(true);
    if (!object) return;
    for (auto* b : object->gameObject()->GetComponentsInChildren<net::NetworkBehaviour>(true)) {
        // Behaviours under a nested network object belong to that object's own controller.
        if (b->GetComponentInParent<net::NetworkObject>(true) != object) continue;
        auto* owner = dynamic_cast<IStateMachineOwner*>(b);
        if (!owner) continue;
        std::vector<std::shared_ptr<StateMachine>> collected;
        try {
            owner->CollectStateMachines(collected);
        } catch (const std::exception& e) {
            Debug::LogException(e, b);
        }
        // Machines the owner added before throwing are still kept.
        for (auto& m : collected)
            if (m) machines_.push_back(std::move(m));
    }
    for (size_t i = 0; i < machines_.size(); ++i) {
        // A deque leaves its elements in place when it grows, so the c_str() pointers given out
        // stay valid. Index i must mean the same machine in machines_ and data_.
        names_.push_back(machines_[i]->Name());
        data_.push_back(std::make_unique<net::Networked<StateMachineData>>(this, names_.back().c_str(), StateMachineData{},
                                                                          std::function<void()>{}));
        machines_[i]->Bind(this, static_cast<int>(i));
    }
}

StateMachine* StateMachineController::GetMachine(const std::string& name) const {
    for (const auto& m : machines_)
        if (m->Name() == name) return m.get();
    return nullptr;
}

void StateMachineController::AfterSpawned() {
    // The copied list keeps each machine alive while its hooks run.
    for (const auto& m : std::vector<std::shared_ptr<StateMachine>>(machines_)) {
        if (!IsValid()) return;
        m->ActivateInitialState();
    }
}

void StateMachineController::FixedUpdateNetwork() {
    if (!HasStateAuthority()) return;
    for (const auto& m : std::vector<std::shared_ptr<StateMachine>>(machines_)) {
        if (!IsValid()) return;
        m->Tick();
    }
}

void StateMachineController::Render() {
    for (const auto& m : std::vector<std::shared_ptr<StateMachine>>(machines_)) {
        if (!IsValid()) return;
        m->RenderStep();
    }
}

} // namespace engine::netfsm
