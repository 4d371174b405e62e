#pragma once
// The mission's task scheduler: one networked singleton whose state authority is the master
// client. It holds every task of the mission (oldest first), the read positions of the decks,
// the mission's task counters and the per-configuration team counters; it creates tasks on
// eligible stations, gives them to players, polls the stations each tick, completes, fails,
// marks and removes tasks, and keeps the list sound when a player leaves or the master
// client changes. Every peer reads the replicated list and hears OnTasksChanged.
//
// Entry points that change state act only on the spawned scheduler's state authority;
// elsewhere they do nothing and answer an empty result. What a failure leaves: a task that
// cannot be created (no configuration, too few stations) changes nothing but the id counter;
// a full team dictionary or deck list skips the new entry and logs; a record that leaves the
// list any way but its resolve delay frees its stations.
#include "engine/core/Event.h"
#include "engine/net/NetworkDictionary.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "engine/net/SimulationInterfaces.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskDecks.h"
#include "game/mission/TaskProgress.h"
#include "game/utilities/NetworkedSingleton.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Orvane::Core {
class IInteractable;
} // namespace Orvane::Core

class TaskSystem : public Utils::NetworkedSingleton<TaskSystem>,
                   public engine::net::IStateAuthorityChanged,
                   public engine::net::IPlayerLeft {
    ENGINE_COMPONENT(TaskSystem)
public:
    using Station = Orvane::Core::IInteractable;
    using Record = TaskProgress;
    static constexpr float TASK_RESOLVE_TIME = 3.0f;
    static constexpr int MaxTasks = 32;
    static constexpr int MaxTaskDecks = 16;
    static constexpr int MaxSideEffectDecks = 32;
    static constexpr int TeamKeys = 53;

    engine::Ref<::TaskManifestSO> TaskManifestSO;
    engine::Event<> OnTasksChanged;

    engine::net::NetworkLinkedList<Orvane::Interactable::DeckPosition, MaxSideEffectDecks> SideEffectDecks{
        this, "SideEffectDecks"};
    engine::net::NetworkLinkedList<Orvane::Interactable::DeckPosition, MaxTaskDecks> TaskDecks{this, "TaskDecks"};
    engine::net::NetworkLinkedList<TaskProgress, MaxTasks> Tasks{this, "Tasks", &TaskSystem::notifyTasksChanged};
    engine::net::Networked<std::uint16_t> NextTaskId{this, "NextTaskId"};
    engine::net::Networked<std::uint16_t> TotalMissionTasksAssignedCount{this, "TotalMissionTasksAssignedCount"};
    engine::net::Networked<std::uint16_t> TotalMissionTasksCompletedCount{this, "TotalMissionTasksCompletedCount"};
    engine::net::Networked<std::uint16_t> TotalEmergentTasksAssignedCount{this, "TotalEmergentTasksAssignedCount"};
    engine::net::Networked<std::uint16_t> TotalEmergentTasksCompletedCount{this, "TotalEmergentTasksCompletedCount"};
    engine::net::Networked<std::uint16_t> TotalRepairsAssignedCount{this, "TotalRepairsAssignedCount"};
    engine::net::Networked<std::uint16_t> TotalRepairsCompletedCount{this, "TotalRepairsCompletedCount"};
    engine::net::Networked<std::uint16_t> TotalEmergenciesAssignedCount{this, "TotalEmergenciesAssignedCount"};
    engine::net::Networked<std::uint16_t> TotalEmergenciesCompletedCount{this, "TotalEmergenciesCompletedCount"};
    engine::net::Networked<float> TotalExtraSecondsAcrossAllCompletedEmergentTasks{
        this, "TotalExtraSecondsAcrossAllCompletedEmergentTasks"};
    engine::net::NetworkDictionary<std::uint16_t, std::uint16_t, TeamKeys> TaskSoAssignedToTeamCount{
        this, "TaskSoAssignedToTeamCount"};
    engine::net::NetworkDictionary<std::uint16_t, std::uint16_t, TeamKeys> TaskSoCompletedByTeamCount{
        this, "TaskSoCompletedByTeamCount"};
    engine::net::NetworkDictionary<std::uint16_t, std::uint16_t, TeamKeys> TotalExtraSecondsOnSpecificTeamTask{
        this, "TotalExtraSecondsOnSpecificTeamTask"};

    // Decided by the peer request validator on the state authority: the index names a
    // configuration a task source of the scene names, the target is active, has none of it and
    // is the sender (or the sender is the master client). The limit is the master's urgent
    // task time; the time sent is not used.
    engine::net::Rpc<engine::net::PlayerRef, std::uint16_t, float> Rpc_RequestAddTaskForPlayer{
        this, "Rpc_RequestAddTaskForPlayer",
        engine::net::RpcSources::PlayerArgument(0) | engine::net::RpcSources::MasterClient,
        engine::net::RpcTargets::StateAuthority, &TaskSystem::OnRequestAddTaskForPlayer};
    engine::net::Rpc<> Rpc_NotifyTasksUpdated{this, "Rpc_NotifyTasksUpdated", engine::net::RpcSources::StateAuthority,
                                              engine::net::RpcTargets::All, &TaskSystem::OnNotifyTasksUpdated};

    // ---- mission results
    std::uint16_t NumMissionTasksAssigned() const { return TotalMissionTasksAssignedCount; }
    std::uint16_t NumMissionTasksCompleted() const { return TotalMissionTasksCompletedCount; }
    std::uint16_t NumEmergentTasksAssigned() const { return TotalEmergentTasksAssignedCount; }
    std::uint16_t NumEmergentTasksCompleted() const { return TotalEmergentTasksCompletedCount; }
    std::uint16_t NumRepairsAssigned() const { return TotalRepairsAssignedCount; }
    std::uint16_t NumRepairsCompleted() const { return TotalRepairsCompletedCount; }
    std::uint16_t NumEmergenciesAssigned() const { return TotalEmergenciesAssignedCount; }
    std::uint16_t NumEmergenciesCompleted() const { return TotalEmergenciesCompletedCount; }
    float ExtraSecondsAcrossAllCompletedEmergentTasks() const { return TotalExtraSecondsAcrossAllCompletedEmergentTasks; }

    // ---- creating and assigning
    void StartMission();
    // The absent record when it was not created. The stations used leave `stillEligibleInteractables`
    // (always-available ones stay).
    TaskProgress CreateNewTask(BaseTaskSO* taskConfig, float taskTime, std::vector<Station*>& stillEligibleInteractables);
    std::vector<TaskProgress> CreateNewTasks(TaskDeckSO* deck, float taskTime, std::int32_t quantity,
                                             std::vector<Station*>& stillEligibleInteractables);
    std::vector<TaskProgress> CreateNewTasks(TaskTableSO* table, float taskTime, std::int32_t quantity,
                                             std::vector<Station*>& stillEligibleInteractables,
                                             std::optional<engine::net::PlayerRef> targetPlayer);
    BaseTaskSideEffectSO* GetNextSideEffect(Orvane::Interactable::SideEffectDeckSO* deck, std::int32_t numPlayers);
    void LimitTaskVisibility(const BaseTaskSO* taskConfig, std::uint16_t taskId,
                             std::span<const engine::net::PlayerRef> limitedVisibility);
    void AssignPlayerToTask(std::uint16_t taskId, engine::net::PlayerRef player);

    // ---- lookups (any peer)
    TaskProgress GetTask(std::uint16_t taskId) const;
    bool DoesTaskExist(std::uint16_t taskId) const;
    bool DoesPlayerHaveMissionTask(engine::net::PlayerRef player) const;
    bool DoesPlayerHaveTaskType(engine::net::PlayerRef player, const BaseTaskSO* taskConfig) const;
    std::uint16_t GetNumTimesTaskSoWasAssignedToTeam(const BaseTaskSO* taskSo) const;
    std::uint16_t GetNumTimesTaskSoWasCompletedByTeam(const BaseTaskSO* taskSo) const;
    std::uint16_t GetTotalExtraSecondsOnSpecificTeamTask(const BaseTaskSO* taskSo) const;

    // ---- progress, completion, failure and removal (state authority)
    void UpdateTaskProgress(std::uint16_t taskId);
    void CompleteTask(std::uint16_t taskId);
    void FailTask(std::uint16_t taskId);
    void MarkForRemoval(std::uint16_t taskId, bool clearTimer);
    // Removes the record at once and frees its stations.
    void RemoveTask(std::uint16_t taskId);

    void FixedUpdateNetwork() override;
    void StateAuthorityChanged() override;
    void PlayerLeft(engine::net::PlayerRef player) override;
    void Reflect(engine::FieldVisitor& v) override;

    // The seed a new shuffled order starts from (only the master client makes them).
    std::int32_t NewSeed() const;

protected:
    void onReset() override;

private:
    bool CanWrite() const;
    TaskProgress addTask(BaseTaskSO* taskConfig, std::vector<Station*>& stillEligibleInteractables, float taskTime);
    void addToTasks(const TaskProgress& task);
    void updateTask(std::uint16_t taskId, const TaskProgress& task);
    int getNdxOfTask(std::uint16_t taskId) const;
    void clearInteractableStateForTask(std::uint16_t taskId, bool wasCompleted);
    void cancelInteractableStateForTask(std::uint16_t taskId);
    // Resets the stations of a record that leaves the list without its resolve delay.
    void releaseInteractables(const TaskProgress& task);
    void removeAt(int index, bool releaseStations);
    // Tells the task's players it is cancelled.
    void notifyCancelled(const TaskProgress& task);
    // Takes a withdrawn active task out of the assignment counters (the team's only when this
    // task added to it).
    void takeBackAssignment(const TaskProgress& task);
    void notifyTasksChanged();
    void OnNotifyTasksUpdated(const engine::net::RpcInfo& info);
    void OnRequestAddTaskForPlayer(engine::net::PlayerRef target, std::uint16_t taskConfigId, float taskTime,
                                   const engine::net::RpcInfo& info);
    bool addTasksFromDeckHelper(TaskDeckSO* deck, BaseTaskSO* config, std::vector<Station*>& stillEligibleInteractables,
                                float taskTime, std::vector<TaskProgress>& created);
    bool addTasksFromTableHelper(TaskTableSO* table, std::uint32_t draw, std::vector<Station*>& stillEligibleInteractables,
                                 float taskTime, std::vector<TaskProgress>& created);
    // Adds one to a team dictionary entry; false (logged) when a new key does not fit.
    bool incrementTeam(engine::net::NetworkDictionary<std::uint16_t, std::uint16_t, TeamKeys>& dictionary,
                       std::uint16_t key, std::uint16_t amount, std::uint16_t& newValue);
    std::uint16_t TeamTaskKey(const BaseTaskSO* config) const;
    Station* FindStation(engine::net::NetworkId id) const;
    void SendTelemetry(const char* eventName, const TaskProgress& task) const;
    void countCategory(const BaseTaskSO* config, bool completed, int delta);
    std::int32_t ActivePlayerCount() const;

    // One entry per team assignment counted for a stored task, so a withdrawal takes back only
    // what was added; replicated so a new master client knows it too.
    engine::net::NetworkLinkedList<std::uint16_t, 2 * MaxTasks> teamCountedTaskIds{this, "teamCountedTaskIds"};
};
