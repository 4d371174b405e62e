#pragma once
// The match state machine of a session: lobby, mission, the passage to the summary and the
// summary, on a networked object whose state authority is the master client. The master
// client asks for a switch (at once or after a delay); the machine's own tick performs it
// and tells every peer with RPC_StateChanged.
#include "engine/core/Reflect.h"
#include "engine/core/Event.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "engine/net/TickTimer.h"
#include "engine/netfsm/IStateMachineOwner.h"
#include "engine/netfsm/StateBehaviour.h"
#include "engine/netfsm/StateMachine.h"
#include "game/core/MatchStateMachineBase.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/mission/PregameStateBehaviour.h"
#include "game/mission/SummaryStates.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::Session {
class GameManager;
} // namespace Orvane::Session

namespace Orvane::Mission {

class GameStateMachine : public Core::MatchStateMachineBase, public engine::netfsm::IStateMachineOwner {
    ENGINE_COMPONENT(GameStateMachine)

public:
    engine::net::Networked<engine::net::TickTimer> Delay{this, "Delay"};
    engine::net::Networked<std::int32_t> DelayedStateId{this, "DelayedStateId", 0};

    engine::Ref<PregameStateBehaviour> PregameState;
    engine::Ref<PlayStateBehaviour> PlayState;
    engine::Ref<SummaryStateTransitionBehaviour> SummaryTransitionState;
    engine::Ref<SummaryStateBehaviour> SummaryState;

    engine::Event<int> StateChanged;

    // Only the state authority's announcements count.
    engine::net::Rpc<std::int32_t> RPC_StateChanged{this, "RPC_StateChanged", engine::net::RpcSources::StateAuthority,
                                                    engine::net::RpcTargets::All, &GameStateMachine::OnStateChangedRpc};

    engine::netfsm::StateBehaviour* ActiveState() const;
    bool IsInGameOrPregame() const override;
    bool IsInGame() const;
    bool IsInSummary() const override;
    // On the way to the summary or in it, by the active state or by the switch the master
    // client last announced (its announcement can come before the replicated state).
    bool IsInSummaryFlow() const;
    // The summary state's `crewWin`; false while that state is not spawned.
    bool IsCrewWin() const override;
    engine::netfsm::StateMachine* Machine() const { return stateMachine.get(); }

    bool HasActiveState() const override { return ActiveState() != nullptr; }
    bool IsSummaryActive() const override;
    bool IsEndlessPlay() const override;
    void Server_StartPlay() override;
    void Server_EndMission(bool won) override;

    template <class T>
    void Server_SetState() {
        if (T* state = StateOf<T>()) Request(state->StateId(), 0, false);
    }
    template <class T>
    void Server_DelaySetState(float delay) {
        if (T* state = StateOf<T>()) Request(state->StateId(), delay, true);
    }

    void CollectStateMachines(std::vector<std::shared_ptr<engine::netfsm::StateMachine>>& machines) override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    template <class T>
    T* StateOf() const {
        return stateMachine ? stateMachine->GetState<T>() : nullptr;
    }
    void Request(int stateId, float delay, bool delayed);
    void OnStateChangedRpc(std::int32_t newStateId, const engine::net::RpcInfo& info);
    int ActiveId() const;

    std::shared_ptr<engine::netfsm::StateMachine> stateMachine;
    int lastAnnouncedStateId = -1;
};

// The game manager's match machine, or none (the manager holds it by its base).
GameStateMachine* MatchMachine(const Session::GameManager* gm);
inline GameStateMachine* MatchMachine(const Session::GameManager& gm) { return MatchMachine(&gm); }

} // namespace Orvane::Mission
