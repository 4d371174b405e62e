/*
 * Answers questions about a task record by looking up its configuration: the record holds an
 * index, the scheduler's manifest turns it into an asset. Without a scheduler or a manifest the
 * lookup gives null.
 */
#include "game/mission/TaskProgress.h"

#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSystem.h"

BaseTaskSO* TaskProgress::TaskConfig() const {
    TaskSystem* tasks = TaskSystem::Instance();
    TaskManifestSO* manifest = tasks ? tasks->TaskManifestSO.Get() : nullptr;
    return manifest ? manifest->GetTask(TaskConfigIndex) : nullptr;
}

// Each predicate repeats the lookup and forwards to the configuration's method of the same name,
// so an unresolved configuration reads as false.
#define TASK_PREDICATE(Name)                 \
    bool TaskProgress::Name() const {        \
        const BaseTaskSO* config = TaskConfig(); \
        return config && config->Name();     \
    }
TASK_PREDICATE(IsPlayerSpecific)
TASK_PREDICATE(IsTask)
TASK_PREDICATE(IsMissionTask)
TASK_PREDICATE(IsEmergentTask)
TASK_PREDICATE(IsPersonalEvent)
TASK_PREDICATE(IsPersonalEventPoop)
TASK_PREDICATE(IsPersonalEventSleep)
TASK_PREDICATE(IsUrgentTask)
TASK_PREDICATE(IsRepair)
TASK_PREDICATE(IsMinorRepair)
TASK_PREDICATE(IsMajorRepair)
TASK_PREDICATE(IsEmergency)
#undef TASK_PREDICATE

std::string TaskProgress::ToString() const {
    // The state prints as its number, so Completed_WaitingResolve shows as State=4.
    return "TaskProgress(Id=" + std::to_string(TaskId) + ", Config=" + std::to_string(TaskConfigIndex) +
           ", State=" + std::to_string(static_cast<int>(TaskState)) + ", Progress=" + std::to_string(Progress) + ")";
}
