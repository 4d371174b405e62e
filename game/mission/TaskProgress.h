#pragma once
// One task of the running mission as the scheduler keeps it in its networked list: the
// configuration, the state, the stations' summed progress, the timer and who and what the
// task is assigned to. A value: read a copy, change it, write it back through the scheduler.
// Only the master client writes; every peer reads the replicated list.
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/TickTimer.h"

#include <cstdint>
#include <string>
#include <tuple>

class BaseTaskSO;

struct TaskProgress {
    enum class TaskStateType : std::int32_t {
        Inactive = 0,
        Active = 1,
        Completed = 2,
        Failed = 3,
        Completed_WaitingResolve = 4,
        Failed_WaitingResolve = 5,
        WaitingResolve = 6,
    };
    static constexpr int MaxAssigned = 16;

    std::uint16_t TaskId = 0;
    std::uint16_t TaskConfigIndex = 0;
    std::int32_t TaskConfigSortOrder = 0;
    TaskStateType TaskState = TaskStateType::Inactive;
    std::uint16_t Progress = 0;
    // The time limit while active; the resolve delay after completion or marking.
    engine::net::TickTimer Timer;
    bool HasClearedInteractables = false;
    bool haveStartingEffectsTriggered = false;
    engine::net::NetworkLinkedList<engine::net::PlayerRef, MaxAssigned> AssignedPlayers;
    // One entry per assignment: an always-available station may appear more than once.
    engine::net::NetworkLinkedList<engine::net::NetworkId, MaxAssigned> AssignedInteractables;

    // The configuration in the scheduler's manifest; null without one.
    BaseTaskSO* TaskConfig() const;
    bool IsValid() const { return TaskId != 0; }
    bool IsActive() const { return TaskState == TaskStateType::Active; }
    bool IsWaitingResolve() const {
        return TaskState == TaskStateType::Completed_WaitingResolve || TaskState == TaskStateType::Failed_WaitingResolve ||
               TaskState == TaskStateType::WaitingResolve;
    }
    bool IsComplete() const {
        return TaskState == TaskStateType::Completed || TaskState == TaskStateType::Completed_WaitingResolve;
    }
    bool IsFailed() const { return TaskState == TaskStateType::Failed || TaskState == TaskStateType::Failed_WaitingResolve; }

    // Category predicates of the configuration; false when it cannot be resolved.
    bool IsPlayerSpecific() const;
    bool IsTask() const;
    bool IsMissionTask() const;
    bool IsEmergentTask() const;
    bool IsPersonalEvent() const;
    bool IsPersonalEventPoop() const;
    bool IsPersonalEventSleep() const;
    bool IsUrgentTask() const;
    bool IsRepair() const;
    bool IsMinorRepair() const;
    bool IsMajorRepair() const;
    bool IsEmergency() const;

    std::string ToString() const;

    static constexpr auto NetworkFields() {
        return std::tuple{&TaskProgress::TaskId,
                          &TaskProgress::TaskConfigIndex,
                          &TaskProgress::TaskConfigSortOrder,
                          &TaskProgress::TaskState,
                          &TaskProgress::Progress,
                          &TaskProgress::Timer,
                          &TaskProgress::HasClearedInteractables,
                          &TaskProgress::haveStartingEffectsTriggered,
                          &TaskProgress::AssignedPlayers,
                          &TaskProgress::AssignedInteractables};
    }
};
