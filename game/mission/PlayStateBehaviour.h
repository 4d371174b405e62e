#pragma once
// The mission itself: the Play state of the match machine. Entered from the lobby, the
// master client resets the ship and the scheduler and deals the first task phase; then, each
// tick, it watches for the landing and for failure, pauses the task flow during a lull, sweeps
// the task list, moves the ship, opens the next phase after a rest, lets emergencies damage
// the hull and deals urgent tasks at random intervals. Every peer follows the landing timer.
// Everything networked here is written by the master client only; clients ask for a lull.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"
#include "engine/net/TickTimer.h"
#include "engine/netfsm/StateBehaviour.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace Orvane::Core {
class IMissionLandingCountdown;
} // namespace Orvane::Core

namespace Orvane::Session {
class MissionSettingsWrapper;
} // namespace Orvane::Session

namespace Orvane::Mission {

class PlayStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(PlayStateBehaviour)
public:
    // One task given to one player in a phase.
    struct TaskAssignInfo {
        std::uint16_t TaskId = 0;
        std::int32_t TaskConfigIndex = 0;
    };

    static constexpr std::uint32_t ShipRepairedCooldownInTicks = 3;
    // The one lull the console grants lasts this long, whatever a request asks for.
    static constexpr float MaxLullSeconds = 15.0f;

    // ---- authored
    float allDownedTime = 3;
    // Seed of the master client's generator; 0 seeds it from the tick and the real time.
    std::uint32_t rngSeed = 0;
    // The landing approach's presentation (an IMissionLandingCountdown); may be absent.
    engine::Ref<engine::Behaviour> landingCountdownController;

    // ---- networked (nine words, in this order)
    engine::net::Networked<engine::net::TickTimer> LandingTimer{this, "LandingTimer", {},
                                                                &PlayStateBehaviour::onHasStartedLanding};
    engine::net::Networked<engine::net::TickTimer> restPhaseTimer{this, "restPhaseTimer"};
    engine::net::Networked<engine::net::TickTimer> taskPhaseExpirationTimer{this, "taskPhaseExpirationTimer"};
    engine::net::Networked<engine::net::TickTimer> nextEmergentTaskTimer{this, "nextEmergentTaskTimer"};
    engine::net::Networked<std::int32_t> taskPhaseCount{this, "taskPhaseCount", 0};
    engine::net::Networked<bool> IsEndlessMode{this, "IsEndlessMode", false};
    engine::net::Networked<bool> lullRequested{this, "lullRequested", false};
    engine::net::Networked<bool> LullEnabled{this, "LullEnabled", false};
    engine::net::Networked<float> LullExpireSimulationTime{this, "LullExpireSimulationTime", 0.0f};

    // Honoured on the master client only from the lull console's focus player naming itself,
    // while the match is in Play and no lull was granted in this mission yet; the lull lasts
    // at most MaxLullSeconds.
    engine::net::Rpc<engine::net::PlayerRef, float> RPC_RequestLullPhase{
        this, "RPC_RequestLullPhase", engine::net::RpcSources::PlayerArgument(0), engine::net::RpcTargets::StateAuthority,
        &PlayStateBehaviour::OnRequestLullPhase};

    // Raised on every peer in the rendered frame after the landing timer changed (running or not).
    engine::Event<bool> LandingChanged;

    // ---- queries
    engine::net::TickTimer RestPhaseTimer() const { return restPhaseTimer.Get(); }
    engine::net::TickTimer TaskPhaseExpirationTimer() const { return taskPhaseExpirationTimer.Get(); }
    bool IsShipStalled() const { return isShipStalled; }
    bool HasLandingStarted() const { return LandingTimer.Get().IsRunning(); }
    // The landing timer's remaining whole seconds (halves to even); 10 when it gives none.
    int GetCountdownSeconds() const;
    // None when unset or when the object set is not a landing countdown.
    Core::IMissionLandingCountdown* GetLandingCountdownController() const;
    const std::map<engine::net::PlayerRef, std::vector<TaskAssignInfo>>& PreviousTaskInfos() const {
        return previousTaskInfos;
    }

    // ---- task phases and side effects (master client)
    void startNextTaskPhase();
    void updateMissionSettingsIfEndlessMode();
    void SetAllTasksComplete();
    void handleTaskStartSideEffects(const TaskProgress& task);
    void handleTaskSuccessSideEffects(const TaskProgress& task);
    void handleTaskPenalties(const TaskProgress& task);

    void OnEnterState() override;
    void OnFixedUpdate() override;
    void OnEnterStateRender() override;
    void OnExitStateRender() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnRequestLullPhase(engine::net::PlayerRef initiator, float seconds, const engine::net::RpcInfo& info);
    void onHasStartedLanding();
    void InitializeNetworkState();
    void InitializeAllClients();
    bool AllPlayersDowned() const;
    void SweepTasks(const Session::MissionSettingsWrapper& settings, int playerCount, int& emergencies, float& damage,
                    int& missionTasks, int& majorRepairs);
    void DealUrgentTask(const Session::MissionSettingsWrapper& settings, int playerCount);
    // A uniform draw in [lo, hi] seconds, floored at one tick (a shorter interval is a content fault).
    engine::net::TickTimer UrgentTimer(float lo, float hi);
    std::vector<engine::net::PlayerRef> ShuffledActivePlayers();
    void ApplySideEffect(BaseTaskSideEffectSO* effect, const TaskProgress& task);
    enum class SideEffectMoment { Start, Success, Failure };
    void ApplySideEffects(const TaskProgress& task, SideEffectMoment moment);
    bool PreviousStateWasPregame() const;

    std::mt19937 rng;
    float allDownedTimer = 0;
    bool isShipStalled = false;
    bool shipNeedsMajorRepairs = false;
    std::uint32_t ticksSinceShipRepaired = ShipRepairedCooldownInTicks + 1;
    std::map<engine::net::PlayerRef, std::vector<TaskAssignInfo>> previousTaskInfos;
    float lullDuration = 0;
};

} // namespace Orvane::Mission
