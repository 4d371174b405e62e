/*
 * Runs the mission's task list and the lookups between task assets and their manifest positions.
 * CreateNewTasks draws configurations from a deck and appends active tasks; CompleteTask and
 * FailTask settle an active one, MarkForRemoval starts its resolve time, and Advance erases it
 * when that time is over. Changes to the list made by these methods raise OnTasksChanged after the
 * data is updated. The list, the id counter and the deck positions live in the TaskSystem and
 * start afresh with StartMission.
 */
#include "game/managers/TaskServices.h"

#include "engine/core/FieldCodecs.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>

void BaseTaskSideEffectSO::Reflect(engine::FieldVisitor& v) {
    v("Duration", Duration);
    v("Value", Value);
    v("IsStackable", IsStackable);
    v("MinPlayers", MinPlayers);
    v("MaxPlayers", MaxPlayers);
    v("MinRoomsUnlocked", MinRoomsUnlocked);
    v("Delay", Delay);
}

namespace {
// Deals the deck in order, without chance: the counter keeps growing and the remainder wraps it,
// so three entries come out as 0, 1, 2, 0. The counter belongs to the caller's asset and is
// therefore shared by everyone who draws from that asset.
BaseTaskSideEffectSO* Draw(std::vector<engine::Ref<BaseTaskSideEffectSO>>& deck, size_t& position) {
    if (deck.empty()) return nullptr;
    BaseTaskSideEffectSO* effect = deck[position % deck.size()].Get();
    ++position;
    return effect;
}
bool Holds(const std::vector<engine::Ref<BaseTaskSideEffectSO>>& list, const BaseTaskSideEffectSO* effect) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.Get() == effect; });
}
} // namespace

// The player count has no influence on the draw. Success and failure have separate counters, so
// drawing from one deck does not move the other.
BaseTaskSideEffectSO* BaseTaskSO::RollForSuccess(int) { return Draw(SuccessDeck, successDraw); }

BaseTaskSideEffectSO* BaseTaskSO::RollForFailure(int) { return Draw(FailureDeck, failureDraw); }

bool BaseTaskSO::ListsSideEffect(const BaseTaskSideEffectSO* effect) const {
    // Null is turned away first, because it could otherwise match an empty entry in one of the
    // lists.
    return effect && (Holds(StartSideEffects, effect) || Holds(SuccessSideEffects, effect) ||
                      Holds(FailureSideEffects, effect) || Holds(SuccessDeck, effect) || Holds(FailureDeck, effect));
}

// The two draw counters are not visited, so a deck's current position is not among the reflected
// fields.
void BaseTaskSO::Reflect(engine::FieldVisitor& v) {
    v("Category", Category);
    v("CooldownGroup", CooldownGroup);
    v("ProgressMultiplier", ProgressMultiplier);
    v("DamageMultiplier", DamageMultiplier);
    v("ForceAlwaysLimitToSinglePlayer", ForceAlwaysLimitToSinglePlayer);
    v("TaskConfigSortOrder", TaskConfigSortOrder);
    v("ConnectedTask", ConnectedTask);
    v("StartSideEffects", StartSideEffects);
    v("SuccessSideEffects", SuccessSideEffects);
    v("FailureSideEffects", FailureSideEffects);
    v("SuccessDeck", SuccessDeck);
    v("FailureDeck", FailureDeck);
}

void TaskDeckSO::Reflect(engine::FieldVisitor& v) { v("Tasks", Tasks); }

BaseTaskSO* TaskManifestSO::GetTask(int index) const {
    // An index outside the list gives null, so the -1 that GetTaskIndex returns for an unlisted
    // task leads back to no task.
    return index >= 0 && index < static_cast<int>(TaskList.size()) ? TaskList[static_cast<size_t>(index)].Get() : nullptr;
}

int TaskManifestSO::GetTaskIndex(const BaseTaskSO* task) const {
    for (size_t i = 0; i < TaskList.size(); ++i)
        if (TaskList[i].Get() == task) return static_cast<int>(i);
    return -1;
}

BaseTaskSideEffectSO* TaskManifestSO::GetTaskPenalty(int index) const {
    return index >= 0 && index < static_cast<int>(SideEffects.size()) ? SideEffects[static_cast<size_t>(index)].Get()
                                                                        : nullptr;
}

std::uint16_t TaskManifestSO::GetTaskPenaltyIndex(const BaseTaskSideEffectSO* effect) const {
    for (size_t i = 0; i < SideEffects.size(); ++i)
        if (SideEffects[i].Get() == effect) return static_cast<std::uint16_t>(i);
    // The largest 16-bit value marks "not listed", which works as long as the list stays short
    // enough that no entry has that position.
    return 0xFFFF;
}

Orvane::Map::RoomSO* TaskManifestSO::GetRoom(int index) const {
    return index >= 0 && index < static_cast<int>(Rooms.size()) ? Rooms[static_cast<size_t>(index)].Get() : nullptr;
}

std::uint16_t TaskManifestSO::GetRoomIndex(const Orvane::Map::RoomSO* room) const {
    // The null test sits in the loop condition, so a null room goes straight to 0xFFFF instead of
    // matching an empty entry.
    for (size_t i = 0; room && i < Rooms.size(); ++i)
        if (Rooms[i].Get() == room) return static_cast<std::uint16_t>(i);
    return 0xFFFF;
}

void TaskManifestSO::Reflect(engine::FieldVisitor& v) {
    v("TaskList", TaskList);
    v("SideEffects", SideEffects);
    v("Rooms", Rooms);
}

std::string TaskProgress::ToString() const {
    return "TaskProgress(Id=" + std::to_string(TaskId) + ", Config=" + std::to_string(TaskConfigIndex) +
           ", State=" + std::to_string(static_cast<int>(TaskState)) + ")";
}

namespace {
struct TaskSystemSlot {
    engine::Ref<TaskSystem> instance;
};
} // namespace

TaskSystem* TaskSystem::Instance() { return engine::WorldStatic<TaskSystemSlot>().instance.Get(); }

void TaskSystem::Awake() {
    auto& slot = engine::WorldStatic<TaskSystemSlot>();
    // The first live system keeps the slot; a second one in the same world does not replace it.
    if (!slot.instance.IsAlive()) slot.instance = this;
}

void TaskSystem::OnDestroy() {
    auto& slot = engine::WorldStatic<TaskSystemSlot>();
    if (slot.instance.Get() == this) slot.instance = nullptr;
}

void TaskSystem::Reflect(engine::FieldVisitor& v) { v("TaskManifestSO", TaskManifestSO); }

void TaskSystem::StartMission() {
    Tasks.clear();
    deckPositions.clear();
    // Ids begin at 1 again, so an id kept from the previous mission may name a different task in
    // this one.
    nextTaskId = 1;
    NumMissionTasksCompleted = NumEmergenciesAssigned = NumEmergentTasksAssigned = 0;
    OnTasksChanged.Invoke();
}

// The result points into the vector. Creating tasks, erasing them in Advance or starting a mission
// can invalidate it, so keep the id and look it up again.
TaskProgress* TaskSystem::Find(std::uint16_t taskId) {
    for (auto& t : Tasks)
        if (t.TaskId == taskId) return &t;
    return nullptr;
}

void TaskSystem::CompleteTask(std::uint16_t taskId) {
    TaskProgress* t = Find(taskId);
    // Lets a task be completed once: a second call finds it no longer active and cannot raise the
    // mission count again.
    if (!t || !t->IsActive()) return;
    t->TaskState = TaskState::Completed;
    t->ResolveTimer = 3.0f;
    if (t->TaskConfig.IsAlive() && t->TaskConfig->IsMissionTask()) ++NumMissionTasksCompleted;
    OnTasksChanged.Invoke();
}

void TaskSystem::FailTask(std::uint16_t taskId) {
    TaskProgress* t = Find(taskId);
    if (!t || !t->IsActive()) return;
    t->TaskState = TaskState::Failed;
    OnTasksChanged.Invoke();
}

// Keeps the outcome of a completed or failed task in the matching waiting state; a task that is
// still active goes to the plain waiting state.
void TaskSystem::MarkForRemoval(std::uint16_t taskId, bool clearTimer) {
    TaskProgress* t = Find(taskId);
    if (!t) return;
    if (t->TaskState == TaskState::Completed)
        t->TaskState = TaskState::Completed_WaitingResolve;
    else if (t->TaskState == TaskState::Failed)
        t->TaskState = TaskState::Failed_WaitingResolve;
    else
        t->TaskState = TaskState::WaitingResolve;
    // With the timer cleared the task goes at the next Advance; otherwise it stays listed for 3
    // more seconds.
    t->ResolveTimer = clearTimer ? 0.0f : 3.0f;
    // The stations are let go at once, although the task itself stays listed until its time is
    // over.
    t->AssignedInteractables.clear();
    OnTasksChanged.Invoke();
}

std::vector<TaskProgress> TaskSystem::CreateNewTasks(TaskDeckSO* deck, float taskTime, int quantity,
                                                     const std::vector<engine::net::NetworkId>& eligible) {
    std::vector<TaskProgress> created;
    if (!deck || deck->Tasks.empty()) return created;
    // Tasks still waiting for removal count towards the capacity of 32: with 30 listed, a request
    // for 5 yields at most 2. An empty deck entry uses up one of the requested draws, so fewer
    // tasks may come back.
    for (int i = 0; i < quantity && Tasks.size() < Capacity; ++i) {
        size_t& position = deckPositions[deck];
        BaseTaskSO* config = deck->Tasks[position % deck->Tasks.size()].Get();
        ++position;
        if (!config) continue;
        TaskProgress t;
        t.TaskId = nextTaskId++;
        int index = TaskManifestSO.IsAlive() ? TaskManifestSO->GetTaskIndex(config) : -1;
        t.TaskConfigIndex = static_cast<std::uint16_t>(index < 0 ? 0 : index);
        t.TaskConfigSortOrder = config->TaskConfigSortOrder;
        t.TaskState = TaskState::Active;
        t.TaskTime = taskTime;
        t.TaskConfig = config;
        // Counting created tasks rather than draws keeps the stations in turn even when an entry
        // is skipped. Three tasks over two stations go to the first, the second and the first.
        if (!eligible.empty()) t.AssignedInteractables.push_back(eligible[created.size() % eligible.size()]);
        if (config->Category == TaskCategory::Emergency) ++NumEmergenciesAssigned;
        if (config->Category == TaskCategory::EmergentTask) ++NumEmergentTasksAssigned;
        Tasks.push_back(t);
        // The caller receives copies; later changes must go through the listed task, found by its
        // id.
        created.push_back(t);
    }
    if (!created.empty()) OnTasksChanged.Invoke();
    return created;
}

bool TaskSystem::DoesPlayerHaveTaskType(engine::net::PlayerRef player, const BaseTaskSO* taskConfig) const {
    for (const auto& t : Tasks) {
        // A connection between two configurations counts in either direction, and tasks that are
        // finished but still listed count too.
        if (!t.TaskConfig.IsAlive() || !t.TaskConfig->IsRelatedTask(taskConfig)) continue;
        if (std::find(t.AssignedPlayers.begin(), t.AssignedPlayers.end(), player) != t.AssignedPlayers.end()) return true;
    }
    return false;
}

void TaskSystem::LimitTaskVisibility(const BaseTaskSO* taskConfig, std::uint16_t taskId,
                                     const std::vector<engine::net::PlayerRef>& limitedVisibility) {
    TaskProgress* t = Find(taskId);
    if (!t) return;
    // Replaces the earlier assignment rather than adding to it. An empty list counts as a team
    // assignment and notifies no single player.
    t->AssignedPlayers = limitedVisibility;
    if (limitedVisibility.empty()) ++teamAssignments;
    for (auto p : limitedVisibility)
        if (onAssigned) onAssigned(p, taskConfig);
    OnTasksChanged.Invoke();
}

void TaskSystem::Advance(float dt) {
    bool removed = false;
    for (auto it = Tasks.begin(); it != Tasks.end();) {
        bool waiting = it->TaskState == TaskState::Completed_WaitingResolve ||
                       it->TaskState == TaskState::Failed_WaitingResolve || it->TaskState == TaskState::WaitingResolve;
        // Completed and failed tasks do not count down until MarkForRemoval has moved them to a
        // waiting state.
        if (waiting) it->ResolveTimer -= dt;
        if (waiting && it->ResolveTimer <= 0) {
            // Erasing yields the next element, so the iterator is advanced only in the other
            // branch; doing both would skip a task.
            it = Tasks.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // Raised once after the loop, so a handler that changes the list cannot upset the iteration.
    if (removed) OnTasksChanged.Invoke();
}
