/*
 * Drives the match through its pregame, play, summary transition and summary states. Request
 * stores the wanted state id and an optional timer, and FixedUpdateNetwork on the state authority
 * later performs the switch and announces it by RPC. The remaining methods answer which phase is
 * active, either from the machine itself or from the last announced id, and tolerate a machine or
 * state that is not set yet.
 */
#include "game/mission/GameStateMachine.h"

#include "engine/core/FieldCodecs.h"
#include "engine/text/Format.h"
#include "engine/text/FormatNumber.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/mission/TaskSystem.h"
#include "game/session/GameManager.h"
#include "vellora/telemetry/TelemetryManager.h"

#include <string>

namespace Orvane::Mission {

void GameStateMachine::Reflect(engine::FieldVisitor& v) {
    v("PregameState", PregameState);
    v("PlayState", PlayState);
    v("SummaryTransitionState", SummaryTransitionState);
    v("SummaryState", SummaryState);
}

// Until this has run, stateMachine is null and the queries in this class fall back to null, -1 or
// false.
void GameStateMachine::CollectStateMachines(std::vector<std::shared_ptr<engine::netfsm::StateMachine>>& machines) {
    stateMachine = engine::netfsm::StateMachine::Create(
        "Game State", {PregameState.Get(), PlayState.Get(), SummaryTransitionState.Get(), SummaryState.Get()});
    machines.push_back(stateMachine);
}

engine::netfsm::StateBehaviour* GameStateMachine::ActiveState() const {
    return stateMachine ? stateMachine->ActiveState() : nullptr;
}

int GameStateMachine::ActiveId() const { return stateMachine ? stateMachine->ActiveStateId() : -1; }

// Compares ids after checking that each state reference is set, so an unassigned state simply does
// not match.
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
    // The machine's own state and the RPC announcement can reach a peer at different moments.
    // Accepting either one means the flow counts as begun as soon as the first of them says so.
    return inFlow(ActiveId()) || inFlow(lastAnnouncedStateId);
}

// Gives null for a missing owner as well as for an owner whose state machine is of another class.
GameStateMachine* MatchMachine(const Session::GameManager* owner) {
    return owner ? dynamic_cast<GameStateMachine*>(owner->StateMachine.Get()) : nullptr;
}

// Judges by the class of the active state alone, so unlike IsInSummaryFlow it ignores the
// announced id.
bool GameStateMachine::IsSummaryActive() const {
    const auto* active = ActiveState();
    return dynamic_cast<const SummaryStateBehaviour*>(active) || dynamic_cast<const SummaryStateTransitionBehaviour*>(active);
}

bool GameStateMachine::IsEndlessPlay() const {
    const PlayStateBehaviour* play = PlayState.Get();
    return play && play->IsEndlessMode;
}

// Acts only from pregame, so a repeated call during play does not restart the match.
void GameStateMachine::Server_StartPlay() {
    if (!dynamic_cast<PregameStateBehaviour*>(ActiveState())) return;
    Server_SetState<PlayStateBehaviour>();
}

void GameStateMachine::Server_EndMission(bool won) {
    if (dynamic_cast<PlayStateBehaviour*>(ActiveState())) {
        const engine::net::NetworkRunner* r = Runner();
        const TaskSystem* tasks = TaskSystem::Instance();
        const Session::GameManager* gm = Session::GameManager::Instance();
        // Task counts are read only from a valid task system; otherwise the event reports zeros.
        const bool counted = tasks && tasks->IsValid();
        Vellora::Telemetry::TelemetryManager::AddEvent(
            won ? "mission.complete" : "mission.fail",
            {{"mission_timer", engine::ToString(stateMachine ? stateMachine->StateTime() : 0.0f)},
             {"tasks_completed", std::to_string(counted ? tasks->NumMissionTasksCompleted() : 0)},
             {"emergencies_occurred", std::to_string(counted ? tasks->NumEmergenciesAssigned() : 0)},
             {"emergent_occurred", std::to_string(counted ? tasks->NumEmergentTasksAssigned() : 0)},
             {"room_code", r ? r->SessionInfo().Name() : std::string()},
             {"destination_id", gm ? gm->GetDifficultyNameKey() : std::string()}});
    } else {
        engine::Debug::LogWarning(won ? "StateMachine.ActiveState is NOT PlayStateBehaviour" : "ActiveState is not PlayStateBehaviour",
                                  this);
    }
    engine::Debug::Log(won ? "All Tasks Completed - Crew Wins" : "Too much ship damage - Crew Loses", this);
    // The result is written before the summary transition is asked for, so it is already in place
    // when the summary states read it through IsCrewWin.
    if (SummaryStateBehaviour* summary = SummaryState.Get(); summary && summary->IsValid()) summary->crewWin = won;
    Server_SetState<SummaryStateTransitionBehaviour>();
}

// False means a loss but also that no valid summary state exists, so check the phase first if the
// difference matters.
bool GameStateMachine::IsCrewWin() const {
    const SummaryStateBehaviour* summary = SummaryState.Get();
    return summary && summary->IsValid() && summary->crewWin.Get();
}

// Holds one pending switch at a time: a newer request replaces both id and timer. If state 3 is
// due in 5 seconds and state 1 is then requested without delay, state 1 comes on the next tick and
// state 3 is forgotten.
void GameStateMachine::Request(int stateId, float delay, bool delayed) {
    if (!HasStateAuthority()) {
        engine::Debug::LogWarning("Only the master client switches the match state", this);
        return;
    }
    if (delayed) {
        engine::Debug::Log(engine::Format("Delay state change to {0} for {1}s", "T", delay), this);
        Delay = engine::net::TickTimer::CreateFromSeconds(Runner(), delay);
    } else {
        // Clears a timer left by an earlier delayed request, which would otherwise hold this one
        // back.
        Delay = engine::net::TickTimer::None();
    }
    DelayedStateId = stateId;
}

void GameStateMachine::FixedUpdateNetwork() {
    if (!HasStateAuthority() || !stateMachine) return;
    // A negative id means that nothing is pending.
    if (DelayedStateId.Get() < 0) return;
    engine::net::TickTimer delay = Delay;
    if (!delay.ExpiredOrNotRunning(Runner())) return;
    stateMachine->ForceActivateState(DelayedStateId.Get());
    // Without this reset the same state would be forced again on each tick.
    DelayedStateId = -1;
    // Announces the id the machine reports after the switch, not the one that was requested.
    RPC_StateChanged(stateMachine->ActiveStateId());
}

void GameStateMachine::OnStateChangedRpc(std::int32_t newStateId, const engine::net::RpcInfo&) {
    // Stored before the event fires, so a subscriber that calls IsInSummaryFlow already gets the
    // answer for the new state.
    lastAnnouncedStateId = newStateId;
    if (!StateChanged.IsEmpty()) StateChanged.Invoke(newStateId);
}

} // namespace Orvane::Mission
