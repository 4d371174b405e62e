#pragma once
// A named networked state machine over an ordered list of state behaviours (a state's id
// is its position). The active state id, the previous one, the tick of entry and a pending
// delayed switch are networked (kept by the object's StateMachineController), so every peer
// knows the active state; only the state authority switches.
#include "engine/net/NetworkWords.h"
#include "engine/net/TickTimer.h"
#include "engine/netfsm/StateBehaviour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace engine::net {
class NetworkRunner;
}

namespace engine::netfsm {

class StateMachineController;

// The networked part of one machine (six words).
struct StateMachineData {
    std::int32_t ActiveStateId = -1;
    std::int32_t PreviousStateId = -1;
    std::int32_t EnterTick = 0;
    std::uint32_t ChangeCount = 0;
    std::int32_t PendingStateId = -1;
    net::TickTimer PendingTimer;

    static constexpr auto NetworkFields() {
        return std::tuple{&StateMachineData::ActiveStateId, &StateMachineData::PreviousStateId,
                          &StateMachineData::EnterTick,     &StateMachineData::ChangeCount,
                          &StateMachineData::PendingStateId, &StateMachineData::PendingTimer};
    }
};

class StateMachine : public std::enable_shared_from_this<StateMachine> {
public:
    // Made by a machine owner when the controller collects the machines.
    static std::shared_ptr<StateMachine> Create(std::string name, std::vector<StateBehaviour*> states);

    const std::string& Name() const { return name_; }
    int StateCount() const { return static_cast<int>(states_.size()); }
    // Null for an id that names no state.
    StateBehaviour* GetState(int stateId) const;
    template <class T>
    T* GetState() const {
        for (const auto& s : states_)
            if (auto* t = dynamic_cast<T*>(s.Get())) return t;
        return nullptr;
    }
    template <class T>
    bool TryGetState(T*& state) const {
        state = GetState<T>();
        return state != nullptr;
    }

    // -1 and null until the machine is running (its object spawned).
    int ActiveStateId() const;
    StateBehaviour* ActiveState() const { return GetState(ActiveStateId()); }
    int PreviousStateId() const;
    StateBehaviour* PreviousState() const { return GetState(PreviousStateId()); }
    // Seconds since the active state was entered (simulation time).
    float StateTime() const;
    int StateTicks() const;

    // State authority only. Exit of the old state, entry of the new, without transition
    // checks; the active id changes nothing. False when nothing changed.
    bool ForceActivateState(int stateId);
    template <class T>
    bool ForceActivateState() {
        T* s = GetState<T>();
        return s && ForceActivateState(s->StateId());
    }
    // As ForceActivateState, but only when the active state may exit and the new one enter.
    bool TryActivateState(int stateId);
    // Switch at the first tick at which `delaySeconds` have passed (0: the next tick); a later
    // request replaces a pending one.
    void SetPendingState(int stateId, float delaySeconds = 0);
    bool HasPendingState() const;
    int PendingStateId() const;
    void ClearPendingState();

    // Used by the controller.
    void Bind(StateMachineController* controller, int index);
    void Tick();
    void RenderStep();
    void ActivateInitialState();

private:
    StateMachine(std::string name, std::vector<StateBehaviour*> states);
    StateMachineData Data() const;
    bool CanSwitch(const char* what) const;
    void Switch(int stateId);
    net::NetworkRunner* Runner() const;

    std::string name_;
    std::vector<Ref<StateBehaviour>> states_;
    Ref<StateMachineController> controller_;
    int index_ = -1;
    // What the last render step showed.
    int renderedState_ = -1;
    std::uint32_t renderedChange_ = 0;
    bool rendered_ = false;
};

} // namespace engine::netfsm

