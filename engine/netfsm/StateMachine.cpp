/*
 * Runs one machine's switches, delayed switches and hooks over networked data that the controller
 * stores. Reads go through Data(), which yields the default values until a controller is bound and
 * valid; a change is made on a copy of the struct and set back whole. Simulation and display take
 * separate paths: Tick and the activation calls alter the data and run the simulation hooks, while
 * RenderStep compares the data with what it last showed and runs the render hooks. Bind has to
 * come first, since the index it sets selects the machine's slot in the controller.
 */
#include "engine/netfsm/StateMachine.h"

#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/netfsm/StateMachineController.h"

namespace engine::netfsm {

bool StateBehaviour::IsActive() const {
    StateMachine* m = Machine();
    return m && m->ActiveStateId() == stateId_ && stateId_ >= 0;
}

std::shared_ptr<StateMachine> StateMachine::Create(std::string name, std::vector<StateBehaviour*> states) {
    std::shared_ptr<StateMachine> m(new StateMachine(std::move(name), std::move(states)));
    // Ids are handed out here and not in the constructor because each state needs a weak pointer
    // to the machine, which exists only once a shared_ptr owns it. A null entry is skipped but
    // keeps its position: with {A, null, B}, B gets id 2.
    for (size_t i = 0; i < m->states_.size(); ++i) {
        StateBehaviour* s = m->states_[i].Get();
        if (!s) continue;
        s->stateId_ = static_cast<int>(i);
        s->machine_ = m;
    }
    return m;
}

StateMachine::StateMachine(std::string name, std::vector<StateBehaviour*> states) : name_(std::move(name)) {
    for (StateBehaviour* s : states) states_.emplace_back(s);
}

StateBehaviour* StateMachine::GetState(int stateId) const {
    if (stateId < 0 || static_cast<size_t>(stateId) >= states_.size()) return nullptr;
    return states_[static_cast<size_t>(stateId)].Get();
}

void StateMachine::Bind(StateMachineController* controller, int index) {
    controller_ = controller;
    index_ = index;
}

StateMachineData StateMachine::Data() const {
    StateMachineController* c = controller_.Get();
    if (!c || index_ < 0 || !c->IsValid()) return {};
    return c->data_[static_cast<size_t>(index_)]->Get();
}

net::NetworkRunner* StateMachine::Runner() const {
    StateMachineController* c = controller_.Get();
    return c ? c->Runner() : nullptr;
}

int StateMachine::ActiveStateId() const { return Data().ActiveStateId; }
int StateMachine::PreviousStateId() const { return Data().PreviousStateId; }

int StateMachine::StateTicks() const {
    StateMachineData d = Data();
    net::NetworkRunner* r = Runner();
    if (d.ActiveStateId < 0 || !r) return 0;
    // The clamp covers a runner whose tick lies before the networked entry tick. Entered at 120,
    // tick 150 gives 30 and tick 118 gives 0.
    int ticks = r->Tick() - d.EnterTick;
    return ticks > 0 ? ticks : 0;
}

float StateMachine::StateTime() const {
    net::NetworkRunner* r = Runner();
    return r ? static_cast<float>(StateTicks()) * r->DeltaTime() : 0.0f;
}

bool StateMachine::CanSwitch(const char* what) const {
    StateMachineController* c = controller_.Get();
    if (!c || !c->IsValid()) {
        Debug::LogWarning(Format("State machine '{0}': {1} before its object is spawned does nothing", name_, what));
        return false;
    }
    if (!c->HasStateAuthority()) {
        Debug::LogWarning(Format("State machine '{0}': {1} needs the state authority; nothing changed", name_, what), c);
        return false;
    }
    return true;
}

// Callers must have checked authority and validity, because the controller is used here without a
// null test. An exception from either hook is logged and the switch still goes through.
void StateMachine::Switch(int stateId) {
    StateMachineController* c = controller_.Get();
    auto& data = *c->data_[static_cast<size_t>(index_)];
    StateMachineData d = data.Get();
    if (StateBehaviour* old = GetState(d.ActiveStateId)) {
        try {
            // The exit hook runs before the data changes, so it still sees its own state as
            // active.
            old->OnExitState();
        } catch (const std::exception& e) {
            Debug::LogException(e, old);
        }
    }
    // The hook may have ended the object's life; then nothing more may be written. Otherwise the
    // data is read again, so that a change the hook made, such as a new pending state, is not
    // overwritten by the older copy.
    if (!c->IsValid()) return;
    d = data.Get();
    d.PreviousStateId = d.ActiveStateId;
    d.ActiveStateId = stateId;
    d.EnterTick = c->Runner() ? c->Runner()->Tick() : 0;
    // The count lets RenderStep notice a switch that ends on the same id: going 1, 2, 1 between
    // two frames leaves the id equal but raises the count by 2.
    ++d.ChangeCount;
    data.Set(d);
    if (StateBehaviour* now = GetState(stateId)) {
        try {
            now->OnEnterState();
        } catch (const std::exception& e) {
            Debug::LogException(e, now);
        }
    }
}

bool StateMachine::ForceActivateState(int stateId) {
    if (!CanSwitch("a state switch")) return false;
    if (!GetState(stateId)) {
        Debug::LogWarning(Format("State machine '{0}' has no state {1}", name_, stateId));
        return false;
    }
    if (ActiveStateId() == stateId) return false;
    Switch(stateId);
    return true;
}

bool StateMachine::TryActivateState(int stateId) {
    if (!CanSwitch("a state switch")) return false;
    StateBehaviour* next = GetState(stateId);
    if (!next) {
        Debug::LogWarning(Format("State machine '{0}' has no state {1}", name_, stateId));
        return false;
    }
    if (ActiveStateId() == stateId) return false;
    StateBehaviour* current = ActiveState();
    // The active state is asked first, and the new one only if that agrees. Without an active
    // state just the entry check applies.
    if (current && !current->CanExitState(next)) return false;
    if (!next->CanEnterState()) return false;
    Switch(stateId);
    return true;
}

void StateMachine::SetPendingState(int stateId, float delaySeconds) {
    if (!CanSwitch("a pending switch")) return;
    if (!GetState(stateId)) {
        Debug::LogWarning(Format("State machine '{0}' has no state {1}", name_, stateId));
        return;
    }
    auto& data = *controller_->data_[static_cast<size_t>(index_)];
    StateMachineData d = data.Get();
    d.PendingStateId = stateId;
    // Without a positive delay no timer runs, and Tick treats a timer that is not running as due.
    // The target's transition checks are not consulted, neither here nor when the switch happens.
    d.PendingTimer = delaySeconds > 0 ? net::TickTimer::CreateFromSeconds(Runner(), delaySeconds) : net::TickTimer::None();
    data.Set(d);
}

bool StateMachine::HasPendingState() const { return Data().PendingStateId >= 0; }
int StateMachine::PendingStateId() const { return Data().PendingStateId; }

void StateMachine::ClearPendingState() {
    if (!CanSwitch("clearing a pending switch")) return;
    auto& data = *controller_->data_[static_cast<size_t>(index_)];
    StateMachineData d = data.Get();
    d.PendingStateId = -1;
    d.PendingTimer = net::TickTimer::None();
    data.Set(d);
}

void StateMachine::ActivateInitialState() {
    StateMachineController* c = controller_.Get();
    if (!c || !c->HasStateAuthority() || states_.empty()) return;
    if (ActiveStateId() >= 0) return; // a state written before (authored or replicated) stays
    Switch(0);
}

void StateMachine::Tick() {
    StateMachineController* c = controller_.Get();
    if (!c || !c->HasStateAuthority()) return;
    StateMachineData d = Data();
    if (d.PendingStateId >= 0 && d.PendingTimer.ExpiredOrNotRunning(Runner())) {
        int target = d.PendingStateId;
        auto& data = *c->data_[static_cast<size_t>(index_)];
        // The request is cleared before switching, so that a hook run by Switch can set a new
        // pending state and have it survive. It is also used up when the target is already active.
        d.PendingStateId = -1;
        d.PendingTimer = net::TickTimer::None();
        data.Set(d);
        if (GetState(target) && ActiveStateId() != target) Switch(target);
        if (!c->IsValid()) return;
    }
    // Reads the active state afresh, so a state entered by the pending switch above gets its first
    // fixed update in the same tick as its entry hook.
    if (StateBehaviour* s = ActiveState(); s && s->isActiveAndEnabled()) {
        try {
            s->OnFixedUpdate();
        } catch (const std::exception& e) {
            Debug::LogException(e, s);
        }
    }
}

void StateMachine::RenderStep() {
    StateMachineData d = Data();
    // The first call counts as a change even if the id is still -1; with no old state only the
    // entry hook runs. States passed through between two frames are not shown: 0, 1, 2 gives the
    // exit of 0 and the entry of 2.
    if (!rendered_ || d.ActiveStateId != renderedState_ || d.ChangeCount != renderedChange_) {
        int old = renderedState_;
        rendered_ = true;
        renderedState_ = d.ActiveStateId;
        renderedChange_ = d.ChangeCount;
        // A switch away and back between two frames shows as an exit and an entry of the state.
        if (StateBehaviour* s = GetState(old)) {
            try {
                s->OnExitStateRender();
            } catch (const std::exception& e) {
                Debug::LogException(e, s);
            }
        }
        if (StateBehaviour* s = GetState(d.ActiveStateId)) {
            try {
                s->OnEnterStateRender();
            } catch (const std::exception& e) {
                Debug::LogException(e, s);
            }
        }
    }
    if (StateBehaviour* s = GetState(renderedState_); s && s->isActiveAndEnabled()) {
        try {
            s->OnRender();
        } catch (const std::exception& e) {
            Debug::LogException(e, s);
        }
    }
}

} // namespace engine::netfsm
