#include "game/managers/GameStateMachine.h"

#include "engine/core/FieldCodecs.h"
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"

namespace Orvane {

void GameStateMachine::Reflect(engine::FieldVisitor& v) {
    v("PregameState", PregameState);
    v("PlayState", PlayState);
    v("SummaryTransitionState", SummaryTransitionState);
    v("SummaryState", SummaryState);
}

void GameStateMachine::CollectStateMachines(std::vector<std::shared_ptr<engine::netfsm::StateMachine>>& machines) {
    stateMachine = engine::netfsm::StateMachine::Create(
        "Game State", {PregameState.Get(), PlayState.Get(), SummaryTransitionState.Get(), SummaryState.Get()});
    machines.push_back(stateMachine);
}

engine::netfsm::StateBehaviour* GameStateMachine::ActiveState() const {
    return stateMachine ? stateMachine->ActiveState() : nullptr;
}

int GameStateMachine::ActiveId() const { return stateMachine ? stateMachine->ActiveStateId() : -1; }

bool GameStateMachine::IsInGameOrPregame() const {
    if (!stateMachine) return false;
    int id = ActiveId();
    return (PlayState.Get() && id == PlayState.Get()->StateId()) || (PregameState.Get() && id == PregameState.Get()->StateId());
}

bool GameStateMachine::IsInGame() const { return stateMachine && PlayState.Get() && ActiveId() == PlayState.Get()->StateId(); }

bool GameStateMachine::IsInSummary() const {
    return stateMachine && SummaryState.Get() && ActiveId() == SummaryState.Get()->StateId();
}

bool GameStateMachine::IsInSummaryFlow() const {
    if (!stateMachine) return false;
    auto inFlow = [&](int id) {
        return (SummaryTransitionState.Get() && id == SummaryTransitionState.Get()->StateId()) ||
               (SummaryState.Get() && id == SummaryState.Get()->StateId());
    };
    return inFlow(ActiveId()) || inFlow(lastAnnouncedStateId);
}

bool GameStateMachine::IsCrewWin() const {
    const SummaryStateBehaviour* summary = SummaryState.Get();
    return summary && summary->IsValid() && summary->crewWin.Get();
}

void GameStateMachine::Request(int stateId, float delay, bool delayed) {
    if (!HasStateAuthority()) {
        engine::Debug::LogWarning("Only the master client switches the match state", this);
        return;
    }
    if (delayed) {
        engine::Debug::Log(engine::Format("Delay state change to {0} for {1}s", "T", delay), this);
        Delay = engine::net::TickTimer::CreateFromSeconds(Runner(), delay);
    } else {
        Delay = engine::net::TickTimer::None();
    }
    DelayedStateId = stateId;
}

void GameStateMachine::FixedUpdateNetwork() {
    if (!HasStateAuthority() || !stateMachine) return;
    if (DelayedStateId.Get() < 0) return;
    engine::net::TickTimer delay = Delay;
    if (!delay.ExpiredOrNotRunning(Runner())) return;
    stateMachine->ForceActivateState(DelayedStateId.Get());
    DelayedStateId = -1;
    RPC_StateChanged(stateMachine->ActiveStateId());
}

void GameStateMachine::OnStateChangedRpc(std::int32_t newStateId, const engine::net::RpcInfo&) {
    lastAnnouncedStateId = newStateId;
    if (!StateChanged.IsEmpty()) StateChanged.Invoke(newStateId);
}

} // namespace Orvane
