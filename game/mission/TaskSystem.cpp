/*
 * Runs the mission's networked task list on the state authority: draws configurations from decks
 * or weighted tables, binds them to stations and players, follows progress and retires the
 * records. Creation goes through addTask; FixedUpdateNetwork then sums progress and ends a task
 * through CompleteTask or FailTask, and MarkForRemoval starts the delay after which the tick drops
 * the record. Methods work on copies of list entries, so a change counts only once it is written
 * back with Tasks.Set or updateTask. The assignment totals and teamCountedTaskIds have to be kept
 * in step with the list.
 */
#include "game/mission/TaskSystem.h"
#include "game/mission/NetworkPlayerStatsSystem.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRNG.h"
#include "engine/net/NetworkRunner.h"
#include "engine/netfsm/StateMachine.h"
#include "engine/text/Format.h"
#include "engine/text/FormatNumber.h"
#include "game/core/IInteractable.h"
#include "game/core/IPlayerTaskStats.h"
#include "game/core/MissionInterfaces.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/InteractablesManager.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/mission/TaskSideEffects.h"
#include "game/utilities/NetworkExtensions.h"
#include "vellora/telemetry/TelemetryManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

using engine::net::NetworkId;
using engine::net::PlayerRef;
using engine::net::TickTimer;
using State = TaskProgress::TaskStateType;
using Orvane::Interactable::DeckPosition;

namespace {

// Rpc_NotifyTasksUpdated after a player or authority change. Nothing to tell when no record
// changed, nor while this peer leaves the room: between rooms the crew leaves one after
// another, and each would otherwise broadcast to peers that are going as well.
void NotifyTasksChanged(TaskSystem& tasks, bool changed) {
    if (!changed || !Orvane::Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(&tasks)) return;
    tasks.Rpc_NotifyTasksUpdated();
}

// Adds in int so the result cannot wrap: 65535 + 1 stays 65535 and 0 - 1 stays 0. A counter
// lowered once too often stops at zero instead of jumping to 65535.
std::uint16_t SaturatingAdd(std::uint16_t value, int delta) {
    return static_cast<std::uint16_t>(std::clamp(static_cast<int>(value) + delta, 0, 0xFFFF));
}

// A part of the player's ape, when the player has one.
template <class T>
T* OnAvatar(engine::net::NetworkRunner* runner, PlayerRef player) {
    engine::net::NetworkObject* object = runner ? runner->GetPlayerObject(player) : nullptr;
    return object ? object->GetComponent<T>() : nullptr;
}

Orvane::Core::IMissionCrewMember* AvatarOf(engine::net::NetworkRunner* runner, PlayerRef player) {
    return OnAvatar<Orvane::Core::IMissionCrewMember>(runner, player);
}

// The session's mission statistics, once spawned.
Orvane::Accolades::NetworkPlayerStatsSystem* MissionStats() {
    auto* stats = Orvane::Accolades::NetworkPlayerStatsSystem::Instance();
    return stats && stats->IsValid() ? stats : nullptr;
}

// Assignments, completions and cancellations are told twice, to this component on the ape and to
// the mission statistics by RPC. Either may be missing, so callers test each one separately.
Orvane::Core::IPlayerTaskStats* TaskStatsOf(engine::net::NetworkRunner* runner, PlayerRef player) {
    return OnAvatar<Orvane::Core::IPlayerTaskStats>(runner, player);
}

} // namespace

void TaskSystem::Reflect(engine::FieldVisitor& v) { v("TaskManifestSO", TaskManifestSO); }

// Gate for the methods that change networked state. On a peer without authority, or while this
// object is not valid, they return early and leave the state alone.
bool TaskSystem::CanWrite() const { return IsValid() && HasStateAuthority(); }

std::int32_t TaskSystem::ActivePlayerCount() const {
    engine::net::NetworkRunner* runner = Runner();
    return runner ? static_cast<std::int32_t>(runner->ActivePlayers().size()) : 0;
}

// The seed is the tick times the running time. Without a runner the tick counts as 0, and so does
// the seed.
std::int32_t TaskSystem::NewSeed() const {
    engine::net::NetworkRunner* runner = Runner();
    const float tick = static_cast<float>(runner ? runner->Tick() : 0);
    const double product = static_cast<double>(tick * engine::Time::realtimeSinceStartup());
    // Truncated to 32 bits, wrapping as the integer conversion of the product would.
    if (!std::isfinite(product)) return 0;
    // fmod brings the product into a range that 64 bits hold, and the two casts wrap it into the
    // signed range: 5000000000 gives 705032704 and 3000000000 gives -1294967296. Casting the
    // double straight to 32 bits would be undefined for values that do not fit.
    const auto wide = static_cast<std::int64_t>(std::fmod(std::trunc(product), 4294967296.0));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

// ---- lookups

int TaskSystem::getNdxOfTask(std::uint16_t taskId) const {
    // Id 0 marks an empty record, so it is refused before the search. The index holds only until
    // the list next changes; look the task up again after anything that may add or remove entries.
    if (!IsValid() || taskId == 0) return -1;
    for (int i = 0; i < Tasks.Count(); ++i)
        if (Tasks[i].TaskId == taskId) return i;
    return -1;
}

// An unknown id gives an empty record with TaskId 0 and state Inactive, so callers can go straight
// to IsValid or IsActive without a separate lookup.
TaskProgress TaskSystem::GetTask(std::uint16_t taskId) const {
    int i = getNdxOfTask(taskId);
    return i >= 0 ? Tasks[i] : TaskProgress{};
}

bool TaskSystem::DoesTaskExist(std::uint16_t taskId) const { return getNdxOfTask(taskId) >= 0; }

void TaskSystem::updateTask(std::uint16_t taskId, const TaskProgress& task) {
    int i = getNdxOfTask(taskId);
    if (i >= 0) Tasks.Set(i, task);
}

// Only completion frees the player early: a record that failed, or waits without an outcome, still
// counts until it leaves the list.
bool TaskSystem::DoesPlayerHaveMissionTask(PlayerRef player) const {
    if (!IsValid()) return false;
    for (const TaskProgress& t : Tasks)
        if (t.IsMissionTask() && !t.IsComplete() && t.AssignedPlayers.Contains(player)) return true;
    return false;
}

bool TaskSystem::DoesPlayerHaveTaskType(PlayerRef player, const BaseTaskSO* taskConfig) const {
    if (!IsValid() || !taskConfig) return false;
    // A configuration and its ConnectedTask count as one type: when B is connected to A, a player
    // on B also has type A. The state is not looked at, so a finished record matches until it is
    // removed.
    auto keyOf = [](const BaseTaskSO* c) { return c->ConnectedTask.IsAlive() ? c->ConnectedTask.Get() : c; };
    const BaseTaskSO* wanted = keyOf(taskConfig);
    for (const TaskProgress& t : Tasks) {
        const BaseTaskSO* config = t.TaskConfig();
        if (config && keyOf(config) == wanted && t.AssignedPlayers.Contains(player)) return true;
    }
    return false;
}

// The team tallies are kept under the connected configuration when there is one, so variants share
// a count. Reads and writes both have to use this key, or a variant's count would be looked up in
// the wrong place.
std::uint16_t TaskSystem::TeamTaskKey(const BaseTaskSO* config) const {
    ::TaskManifestSO* manifest = TaskManifestSO.Get();
    if (!manifest || !config) return TaskManifestSO::NotListed;
    return manifest->GetIndex(config->ConnectedTask.IsAlive() ? config->ConnectedTask.Get() : config);
}

std::uint16_t TaskSystem::GetNumTimesTaskSoWasAssignedToTeam(const BaseTaskSO* taskSo) const {
    std::uint16_t value = 0;
    return IsValid() && TaskSoAssignedToTeamCount.TryGet(TeamTaskKey(taskSo), value) ? value : 0;
}

std::uint16_t TaskSystem::GetNumTimesTaskSoWasCompletedByTeam(const BaseTaskSO* taskSo) const {
    std::uint16_t value = 0;
    return IsValid() && TaskSoCompletedByTeamCount.TryGet(TeamTaskKey(taskSo), value) ? value : 0;
}

std::uint16_t TaskSystem::GetTotalExtraSecondsOnSpecificTeamTask(const BaseTaskSO* taskSo) const {
    std::uint16_t value = 0;
    return IsValid() && TotalExtraSecondsOnSpecificTeamTask.TryGet(TeamTaskKey(taskSo), value) ? value : 0;
}

// Null when the runner knows no object with this id or the object has no station part; callers
// skip such ids and go on with the others.
TaskSystem::Station* TaskSystem::FindStation(NetworkId id) const {
    engine::net::NetworkRunner* runner = Runner();
    engine::net::NetworkObject* object = runner ? runner->FindObject(id) : nullptr;
    return object ? object->GetComponent<Station>() : nullptr;
}

// ---- lifecycle

void TaskSystem::StartMission() {
    if (!CanWrite()) return;
    Reset();
}

// Without a kept position, the next draw from a deck starts at its first card in an order made
// from a new seed.
void TaskSystem::onReset() {
    TaskDecks.Clear();
    SideEffectDecks.Clear();
}

void TaskSystem::notifyTasksChanged() { OnTasksChanged.Invoke(); }

void TaskSystem::OnNotifyTasksUpdated(const engine::net::RpcInfo& info) {
    (void)info;
    OnTasksChanged.Invoke();
}

// ---- creating

void TaskSystem::countCategory(const BaseTaskSO* config, bool completed, int delta) {
    // Major and minor repairs share one pair of counters. The delta is +1 for a new or completed
    // task and -1 for an assignment taken back; the warning is limited to new assignments, so one
    // uncategorized task does not log it again when it completes or is withdrawn.
    if (!config) return;
    auto bump = [&](engine::net::Networked<std::uint16_t>& counter) { counter = SaturatingAdd(counter.Get(), delta); };
    switch (config->Category) {
    case BaseTaskSO::TaskCategory::MissionTask:
        bump(completed ? TotalMissionTasksCompletedCount : TotalMissionTasksAssignedCount);
        break;
    case BaseTaskSO::TaskCategory::Emergency:
        bump(completed ? TotalEmergenciesCompletedCount : TotalEmergenciesAssignedCount);
        break;
    case BaseTaskSO::TaskCategory::MajorRepair:
    case BaseTaskSO::TaskCategory::MinorRepair:
        bump(completed ? TotalRepairsCompletedCount : TotalRepairsAssignedCount);
        break;
    case BaseTaskSO::TaskCategory::EmergentTask:
        bump(completed ? TotalEmergentTasksCompletedCount : TotalEmergentTasksAssignedCount);
        break;
    default:
        if (!completed && delta > 0)
            engine::Debug::LogWarning(engine::Format("The TaskSO {0} is not categorized as task, repair, or emergency!",
                                                     config->name()),
                                      this);
        break;
    }
}

void TaskSystem::SendTelemetry(const char* eventName, const TaskProgress& task) const {
    engine::net::NetworkRunner* runner = Runner();
    auto* gm = Orvane::Session::GameManager::Instance();
    const std::string room = runner ? runner->SessionInfo().Name() : std::string();
    const std::string destination = gm ? gm->GetDifficultyNameKey() : std::string();
    // An assignment is sent without the mission timer. The other events read it from the match's
    // state machine and send 0 when there is none.
    if (std::string(eventName) == "task.assigned") {
        Vellora::Telemetry::TelemetryManager::AddEvent(
            eventName, {{"task_id", std::to_string(task.TaskConfigIndex)}, {"room_code", room}, {"destination_id", destination}});
        return;
    }
    const engine::netfsm::StateMachine* machine = gm && gm->StateMachine.IsAlive() ? Orvane::Mission::MatchMachine(gm)->Machine() : nullptr;
    Vellora::Telemetry::TelemetryManager::AddEvent(eventName, {{"task_id", std::to_string(task.TaskConfigIndex)},
                                                               {"mission_timer", engine::ToString(machine ? machine->StateTime() : 0.0f)},
                                                               {"room_code", room},
                                                               {"destination_id", destination}});
}

void TaskSystem::addToTasks(const TaskProgress& task) {
    if (Tasks.Count() >= MaxTasks) {
        // Make room with a record that is already on its way out when there is one, else the oldest.
        int victim = 0;
        for (int i = 0; i < Tasks.Count(); ++i)
            if (Tasks[i].IsWaitingResolve()) {
                victim = i;
                break;
            }
        const TaskProgress evicted = Tasks[victim];
        engine::Debug::LogWarning("Task list full: " + evicted.ToString() + " gives way to a new task", this);
        // A task still running is withdrawn as a removal would: its players hear it is cancelled,
        // the counters take it back and its stations are let go.
        if (evicted.IsActive()) {
            // These steps have to come before removeAt: takeBackAssignment looks for the id in
            // teamCountedTaskIds, from which removeAt drops it, and cancelInteractableStateForTask
            // finds the stations through the record in the list.
            notifyCancelled(evicted);
            takeBackAssignment(evicted);
            cancelInteractableStateForTask(evicted.TaskId);
        }
        removeAt(victim, true);
    }
    Tasks.Add(task);
}

void TaskSystem::notifyCancelled(const TaskProgress& task) {
    for (PlayerRef player : task.AssignedPlayers) {
        if (auto* stats = TaskStatsOf(Runner(), player)) stats->NotifyTaskCancelled(task.TaskConfigIndex);
        if (auto* mission = MissionStats()) mission->Rpc_NotifyTaskCancelled(player, task.TaskConfigIndex);
    }
}

void TaskSystem::takeBackAssignment(const TaskProgress& task) {
    const BaseTaskSO* config = task.TaskConfig();
    if (task.AssignedPlayers.IsEmpty()) {
        // Only an assignment this task added is taken back.
        const std::uint16_t key = TeamTaskKey(config);
        std::uint16_t value = 0;
        // Remove is also the test: once the id is gone, a second attempt for the same task leaves
        // the tally alone. A tally of 3 becomes 2 here. The category total below is lowered for
        // player tasks too.
        if (teamCountedTaskIds.Remove(task.TaskId) && TaskSoAssignedToTeamCount.TryGet(key, value)) {
            const std::uint16_t lower = SaturatingAdd(value, -1);
            TaskSoAssignedToTeamCount.Set(key, lower);
            engine::Debug::Log(engine::Format("Task System: Assignment of team task {0} is cancelled, assign count: {1}",
                                              config ? config->name() : std::string("none"), lower),
                               this);
        }
    }
    countCategory(config, false, -1);
}

// Failure is reported as an empty record, and exceptions are logged here rather than passed on.
// Stations taken by the task are erased from stillEligibleInteractables, so a batch that hands the
// same list to each call does not give one station to two tasks; always-available stations stay in
// it.
TaskProgress TaskSystem::addTask(BaseTaskSO* taskConfig, std::vector<Station*>& stillEligibleInteractables, float taskTime) {
    if (!CanWrite()) return {};
    std::uint16_t stored = 0;
    try {
        if (!taskConfig) throw std::invalid_argument("no configuration given");
        ::TaskManifestSO* manifest = TaskManifestSO.Get();
        if (!manifest) throw std::logic_error("the scheduler has no task manifest");
        const std::uint16_t index = manifest->GetIndex(taskConfig);
        if (index == TaskManifestSO::NotListed) throw std::invalid_argument("the configuration is not in the task manifest");
        if (taskConfig->Required > TaskProgress::MaxAssigned)
            throw std::invalid_argument("Required " + std::to_string(taskConfig->Required) + " is more than a task's " +
                                        std::to_string(TaskProgress::MaxAssigned) + " stations");

        // Ids rise by one per attempt; 0 means no task and an id still in the list is taken,
        // so the counter skips both when it wraps (the list holds at most MaxTasks ids).
        std::uint16_t id = NextTaskId.Get();
        do {
            id = static_cast<std::uint16_t>(id + 1);
        } while (id == 0 || getNdxOfTask(id) >= 0);
        NextTaskId = id;

        std::vector<Station*> candidates;
        for (Station* s : stillEligibleInteractables)
            if (s && s->CheckSupportedConfig(taskConfig) && s->IsTaskEligible()) candidates.push_back(s);
        const bool anyAlwaysAvailable =
            std::any_of(candidates.begin(), candidates.end(), [](Station* s) { return s->IsAlwaysAvailable(); });
        // An always-available station can fill several places: with Required 3 and one such
        // station as the only candidate, the loop below assigns it three times. Without one, 2
        // candidates for Required 3 end the attempt here, before a record is stored. A
        // configuration with Required 0 needs no station at all.
        if (static_cast<std::int32_t>(candidates.size()) < taskConfig->Required && !anyAlwaysAvailable) return {};
        if (candidates.empty() && taskConfig->Required > 0) return {};

        TaskProgress record;
        record.TaskId = id;
        record.TaskConfigIndex = index;
        record.TaskConfigSortOrder = taskConfig->SortOrder();
        record.TaskState = State::Active;
        record.Progress = 0;
        // The configuration scales the time given for the batch: a taskTime of 120 with a
        // multiplier of 0.5 gives a limit of 60 seconds.
        record.Timer = TickTimer::CreateFromSeconds(Runner(), taskConfig->DurationMultiplier * taskTime);
        // The record enters the list before stations are bound, so the id given to AssignTask can
        // already be looked up. The station ids are gathered in the local copy and reach the list
        // with updateTask after the loop.
        addToTasks(record);
        stored = id;
        countCategory(taskConfig, false, +1);

        for (std::int32_t n = 0; n < taskConfig->Required && !candidates.empty(); ++n) {
            const int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
            Station* station = candidates[static_cast<size_t>(pick)];
            // An ordinary station leaves both lists: the candidates, so this task cannot pick it
            // twice, and the caller's list, so later tasks of the batch cannot pick it either.
            if (!station->IsAlwaysAvailable()) {
                candidates.erase(candidates.begin() + pick);
                stillEligibleInteractables.erase(
                    std::remove(stillEligibleInteractables.begin(), stillEligibleInteractables.end(), station),
                    stillEligibleInteractables.end());
            }
            station->AssignTask(id);
            const engine::net::NetworkBehaviour* behaviour = station->InteractableBehaviour();
            const engine::net::NetworkObject* object = behaviour ? behaviour->Object() : nullptr;
            record.AssignedInteractables.Add(object ? object->Id() : NetworkId{});
        }
        updateTask(id, record);
        SendTelemetry("task.assigned", record);
        return record;
    } catch (const std::exception& e) {
        engine::Debug::LogError(taskConfig ? "Error adding task for " + taskConfig->name() + ". Exception: " + e.what()
                                           : std::string("Error adding task. TaskConfig is null. Exception: ") + e.what(),
                                this);
        // Nothing half made stays behind.
        if (stored != 0)
            if (int i = getNdxOfTask(stored); i >= 0) {
                countCategory(taskConfig, false, -1);
                removeAt(i, true);
            }
        return {};
    }
}

TaskProgress TaskSystem::CreateNewTask(BaseTaskSO* taskConfig, float taskTime, std::vector<Station*>& stillEligibleInteractables) {
    return addTask(taskConfig, stillEligibleInteractables, taskTime);
}

bool TaskSystem::addTasksFromDeckHelper(TaskDeckSO* deck, BaseTaskSO* config, std::vector<Station*>& stillEligibleInteractables,
                                        float taskTime, std::vector<TaskProgress>& created) {
    (void)deck;
    // A negative NumToUniqueTasksToAdd makes the card create nothing. 0 and 1 both mean one task,
    // and 3 means three attempts, of which a single success makes the draw count.
    if (!config || config->NumToUniqueTasksToAdd < 0) return false;
    const std::int32_t copies = std::max(config->NumToUniqueTasksToAdd, 1);
    bool any = false;
    for (std::int32_t c = 0; c < copies; ++c) {
        TaskProgress record = addTask(config, stillEligibleInteractables, taskTime);
        if (!record.IsValid()) continue;
        created.push_back(record);
        any = true;
    }
    return any;
}

std::vector<TaskProgress> TaskSystem::CreateNewTasks(TaskDeckSO* deck, float taskTime, std::int32_t quantity,
                                                     std::vector<Station*>& stillEligibleInteractables) {
    std::vector<TaskProgress> created;
    ::TaskManifestSO* manifest = TaskManifestSO.Get();
    if (!CanWrite() || !deck || !manifest) return created;
    const std::uint16_t deckId = manifest->GetIndex(deck);
    int slot = -1;
    for (int i = 0; i < TaskDecks.Count(); ++i)
        if (TaskDecks[i].DeckId == deckId) {
            slot = i;
            break;
        }
    DeckPosition position{deckId, 0, 0};
    // The first use of a deck gives it a seed and a kept position. Once the position list is full,
    // slot stays -1 and the draw goes on with a seed that lasts for this call only.
    if (slot < 0) {
        position.Seed = NewSeed();
        if (TaskDecks.Count() < MaxTaskDecks) {
            TaskDecks.Add(position);
            slot = TaskDecks.Count() - 1;
        } else {
            engine::Debug::LogError("Task deck positions are full: " + deck->name() + " is drawn without a kept position", this);
        }
    } else {
        position = TaskDecks[slot];
    }
    std::int32_t seed = position.Seed;
    std::uint16_t offset = position.Offset;

    const std::int32_t players = ActivePlayerCount();
    const std::int32_t withStations = deck->GetDeckSizeWithInteractables(players, stillEligibleInteractables);
    const std::int32_t size = deck->GetDeckSize(players);
    if (withStations == 0 || size == 0) {
        engine::Debug::LogError("Cannot create new tasks from deck " + deck->name() + " because there are no valid tasks", this);
        return created;
    }
    // Spreads a batch over the deck. With 12 cards, all supported, and 4 players the stride is 3;
    // from offset 0 the first three successful draws read cards 0, 4 and 8, since both added and
    // the offset move on. With no players, or fewer supported cards than players, the stride is 1.
    const std::int32_t stride = std::max(players > 0 ? withStations / players : 0, 1);
    if (quantity > 0) {
        // Only failed draws use up tries, so a deck of 10 cards gives up after 20 failures however
        // many draws succeeded. The quantity counts cards, not records: a card that creates three
        // tasks raises added by one.
        std::int32_t added = 0, tries = 2 * size;
        while (added < quantity && tries > 0) {
            const std::int32_t card = static_cast<std::int32_t>((static_cast<std::int64_t>(added) * stride + offset) % size);
            const bool ok =
                addTasksFromDeckHelper(deck, deck->GetNextTask(players, seed, card), stillEligibleInteractables, taskTime, created);
            // The offset moves on after a failed draw too. As added stays the same then, this is
            // what brings up the next card instead of the one that just failed. Reaching the
            // deck's size starts a new order in the middle of the batch.
            offset = static_cast<std::uint16_t>(offset + 1);
            if (offset >= size) {
                offset = 0;
                seed = NewSeed();
            }
            if (ok)
                ++added;
            else
                --tries;
        }
    }
    // Offset and seed are stored together, because an offset means something only within the order
    // its seed produces.
    if (slot >= 0) TaskDecks.Set(slot, DeckPosition{deckId, offset, seed});
    return created;
}

bool TaskSystem::addTasksFromTableHelper(TaskTableSO* table, std::uint32_t draw, std::vector<Station*>& stillEligibleInteractables,
                                         float taskTime, std::vector<TaskProgress>& created) {
    // Dividing by the largest 32-bit value makes both ends reachable: a draw of 0 gives 0 and
    // 4294967295 gives 1, which is the closed range RollOnTable takes.
    const float r = static_cast<float>(static_cast<double>(draw) / 4294967295.0);
    BaseTaskSO* config = table->RollOnTable(r, ActivePlayerCount());
    // A roll that yields no configuration counts as handled: it uses up part of the requested
    // quantity instead of a try, so the batch can come back smaller than asked for.
    if (!config) return true;
    ::TaskManifestSO* manifest = TaskManifestSO.Get();
    const std::uint16_t index = manifest ? manifest->GetIndex(config) : TaskManifestSO::NotListed;
    // Duplicates are looked for in this batch only. A task of the same configuration that an
    // earlier batch left in the list does not block the roll.
    if (!table->AllowDuplicates &&
        std::any_of(created.begin(), created.end(), [&](const TaskProgress& t) { return t.TaskConfigIndex == index; }))
        return false;
    TaskProgress record = addTask(config, stillEligibleInteractables, taskTime);
    if (!record.IsValid()) return false;
    created.push_back(record);
    return true;
}

bool TaskSystem::incrementTeam(engine::net::NetworkDictionary<std::uint16_t, std::uint16_t, TeamKeys>& dictionary,
                               std::uint16_t key, std::uint16_t amount, std::uint16_t& newValue) {
    std::uint16_t value = 0;
    // A full dictionary refuses new keys only; a configuration that already has an entry is still
    // counted. On refusal newValue is left as the caller set it.
    if (!dictionary.TryGet(key, value) && dictionary.IsFull()) {
        engine::Debug::LogError("Team task counts are full: configuration " + std::to_string(key) + " is not counted", this);
        return false;
    }
    newValue = SaturatingAdd(value, amount);
    dictionary.Set(key, newValue);
    return true;
}

std::vector<TaskProgress> TaskSystem::CreateNewTasks(TaskTableSO* table, float taskTime, std::int32_t quantity,
                                                     std::vector<Station*>& stillEligibleInteractables,
                                                     std::optional<PlayerRef> targetPlayer) {
    std::vector<TaskProgress> created;
    if (!CanWrite() || !table) return created;
    engine::net::NetworkRNG rng(NewSeed());
    if (quantity > 0) {
        // Refused rolls use up tries, so a quantity of 3 ends after 3 counted rolls or 6 refused
        // ones, whichever comes first. This keeps the loop finite when no further task of the
        // table can be placed.
        std::int32_t added = 0, tries = 2 * quantity;
        while (added < quantity && tries > 0) {
            if (addTasksFromTableHelper(table, rng.NextUInt32(), stillEligibleInteractables, taskTime, created))
                ++added;
            else
                --tries;
        }
    }
    for (TaskProgress& record : created) {
        if (targetPlayer) {
            AssignPlayerToTask(record.TaskId, *targetPlayer);
            // AssignPlayerToTask changes the entry in the list, not this copy, so the record is
            // read again for the returned batch to show the player.
            record = GetTask(record.TaskId);
            continue;
        }
        BaseTaskSO* config = record.TaskConfig();
        std::uint16_t count = 0;
        // Tasks drawn without a target player belong to the team and are counted at once. Deck
        // draws are not counted in CreateNewTasks; for them the count comes when
        // LimitTaskVisibility is called without players.
        if (incrementTeam(TaskSoAssignedToTeamCount, TeamTaskKey(config), 1, count)) {
            if (teamCountedTaskIds.Count() < teamCountedTaskIds.Capacity()) teamCountedTaskIds.Add(record.TaskId);
            engine::Debug::Log(engine::Format("Task System: Assigned team task {0}, assign count: {1}",
                                              config ? config->name() : std::string("none"), count),
                               this);
        }
    }
    return created;
}

// Hands out one card and moves the deck's kept position on, so a call changes networked state and
// must not be used just to peek. When no card is in play it returns null and the position does not
// advance.
BaseTaskSideEffectSO* TaskSystem::GetNextSideEffect(Orvane::Interactable::SideEffectDeckSO* deck, std::int32_t numPlayers) {
    ::TaskManifestSO* manifest = TaskManifestSO.Get();
    if (!deck || !manifest || !CanWrite()) return nullptr;
    const std::uint16_t deckId = manifest->GetIndex(deck);
    int slot = -1;
    for (int i = 0; i < SideEffectDecks.Count(); ++i)
        if (SideEffectDecks[i].DeckId == deckId) {
            slot = i;
            break;
        }
    DeckPosition position{deckId, 0, 0};
    if (slot < 0) {
        position.Seed = NewSeed();
        if (SideEffectDecks.Count() < MaxSideEffectDecks) {
            SideEffectDecks.Add(position);
            slot = SideEffectDecks.Count() - 1;
        } else {
            engine::Debug::LogError("Side-effect deck positions are full: " + deck->name() + " is drawn without a kept position",
                                    this);
        }
    } else {
        position = SideEffectDecks[slot];
    }
    const std::int32_t size = deck->GetDeckSize(numPlayers);
    BaseTaskSideEffectSO* sideEffect = deck->GetNextSideEffect(numPlayers, position.Seed, position.Offset);
    if (!sideEffect) return nullptr;
    DeckPosition next{deckId, static_cast<std::uint16_t>(position.Offset + 1), position.Seed};
    if (deck->DoesShuffleAfterChoice(sideEffect)) {
        engine::net::NetworkRunner* runner = Runner();
        const auto tick = static_cast<std::uint32_t>(runner ? runner->Tick() : 0);
        next.Offset = 0;
        // Unsigned arithmetic makes the subtraction wrap where signed integers would overflow. At
        // tick 100 and offset 4 the fresh seed is lowered by 500, so the new order also depends on
        // where in the deck the card was drawn.
        next.Seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(NewSeed()) -
                                              tick * (static_cast<std::uint32_t>(position.Offset) + 1u));
    } else if (next.Offset >= size) {
        // With 8 cards, drawing at offset 7 makes the next offset 8 and starts a new order.
        // Comparing with >= also covers a deck that has fewer cards in play for the current player
        // count: a next offset of 10 against a size of 6 starts over too.
        next.Offset = 0;
        next.Seed = NewSeed();
    }
    if (slot >= 0) SideEffectDecks.Set(slot, next);
    return sideEffect;
}

// ---- assigning

void TaskSystem::LimitTaskVisibility(const BaseTaskSO* taskConfig, std::uint16_t taskId, std::span<const PlayerRef> limitedVisibility) {
    // Settles whether a stored task belongs to certain players or to the team. Listed players are
    // added and told; if the record ends up with no players, the task is counted as a team
    // assignment and its id remembered, so the count can be taken back.
    if (!CanWrite()) return;
    const int index = getNdxOfTask(taskId);
    if (index < 0) return;
    TaskProgress record = Tasks[index];
    const BaseTaskSO* config = taskConfig ? taskConfig : record.TaskConfig();
    engine::net::NetworkRunner* runner = Runner();
    for (PlayerRef player : limitedVisibility) {
        if (record.AssignedPlayers.Count() >= TaskProgress::MaxAssigned) {
            engine::Debug::LogError("Task " + std::to_string(taskId) + " has no room for player " + std::to_string(player.raw), this);
            continue;
        }
        record.AssignedPlayers.Add(player);
        if (auto* stats = TaskStatsOf(runner, player)) stats->NotifyTaskAssigned(record.TaskConfigIndex);
        if (auto* mission = MissionStats()) mission->Rpc_NotifyTaskAssigned(player, record.TaskConfigIndex);
        // The ape hears of the cooldown group on this path only; AssignPlayerToTask tells the two
        // statistics receivers and leaves the group out.
        Orvane::Core::IMissionCrewMember* avatar = AvatarOf(runner, player);
        if (avatar && config && config->CooldownGroup != TaskCooldownGroup::None)
            avatar->NotifyTaskWithCooldownGroup(config->CooldownGroup);
    }
    updateTask(taskId, record);
    if (!record.AssignedPlayers.IsEmpty()) return;
    std::uint16_t count = 0;
    if (!incrementTeam(TaskSoAssignedToTeamCount, TeamTaskKey(config), 1, count)) return;
    if (teamCountedTaskIds.Count() < teamCountedTaskIds.Capacity())
        teamCountedTaskIds.Add(taskId);
    else
        engine::Debug::LogError("Team task record is full: task " + std::to_string(taskId) + " cannot be taken back", this);
    engine::Debug::Log(engine::Format("Task System: Assigned team task {0}, assign count: {1}",
                                      config ? config->name() : std::string("none"), count),
                       this);
}

void TaskSystem::AssignPlayerToTask(std::uint16_t taskId, PlayerRef player) {
    if (!CanWrite()) return;
    const int index = getNdxOfTask(taskId);
    if (index < 0) return;
    TaskProgress record = Tasks[index];
    if (record.AssignedPlayers.Count() >= TaskProgress::MaxAssigned) {
        engine::Debug::LogError("Task " + std::to_string(taskId) + " has no room for player " + std::to_string(player.raw), this);
        return;
    }
    record.AssignedPlayers.Add(player);
    // The entry is stored before the player is told, so code run by the notification already finds
    // the player on the task.
    Tasks.Set(index, record);
    if (auto* stats = TaskStatsOf(Runner(), player)) stats->NotifyTaskAssigned(record.TaskConfigIndex);
    if (auto* mission = MissionStats()) mission->Rpc_NotifyTaskAssigned(player, record.TaskConfigIndex);
}

void TaskSystem::OnRequestAddTaskForPlayer(PlayerRef target, std::uint16_t taskConfigId, float taskTime,
                                           const engine::net::RpcInfo& info) {
    // The time a peer sends is its own view of the mission; the limit is the master's.
    (void)taskTime;
    ::TaskManifestSO* manifest = TaskManifestSO.Get();
    BaseTaskSO* config = manifest ? manifest->GetTask(taskConfigId) : nullptr;
    auto* game = Orvane::Session::GameManager::Instance();
    const std::optional<Orvane::Session::MissionSettingsWrapper> mission = game ? game->GetMissionSettings() : std::nullopt;
    std::string refusal = config ? Orvane::Mission::PeerRequestValidator::TaskRequest(info, target, config)
                                 : "no configuration at index " + std::to_string(taskConfigId);
    // An empty refusal means the request is accepted. Missing mission settings are turned into a
    // refusal as well, which is what makes reading the time from mission below valid.
    if (refusal.empty() && !mission) refusal = "no mission settings";
    if (!refusal.empty()) {
        engine::Debug::LogWarning("Rpc_RequestAddTaskForPlayer from player " + std::to_string(info.Source.raw) + " refused: " + refusal,
                                  this);
        return;
    }
    std::vector<Station*> stations = Orvane::Interactable::InteractablesManager::CreateInteractablesListOrEmpty();
    // Creation can still fail, for instance for lack of stations. The record then has id 0, which
    // LimitTaskVisibility does not find, so the player is not told of a task that does not exist.
    TaskProgress record = CreateNewTask(config, mission->UrgentTaskTime(), stations);
    const PlayerRef players[] = {target};
    LimitTaskVisibility(config, record.TaskId, players);
}

// ---- progress, completion, failure

void TaskSystem::UpdateTaskProgress(std::uint16_t taskId) {
    if (!CanWrite()) return;
    const int index = getNdxOfTask(taskId);
    if (index < 0) return;
    TaskProgress record = Tasks[index];
    // Summed wide (up to 16 stations of 16-bit progress); the record keeps it saturated.
    std::int64_t sum = 0;
    // The loop goes by assignment, so an always-available station assigned twice adds its progress
    // twice, in line with Required counting it twice. Stations that cannot be found or have no
    // active task add nothing.
    for (NetworkId id : record.AssignedInteractables) {
        Station* station = FindStation(id);
        if (station && station->IsActiveTask()) sum += station->GetProgress(taskId);
    }
    const auto stored = static_cast<std::uint16_t>(std::min<std::int64_t>(sum, 0xFFFF));
    // An unchanged sum ends the work here, except above the 16-bit limit. With a target of 90000,
    // sums of 70000 and 90000 are both stored as 65535, so only the wide sum can show that the
    // target was reached.
    if (stored == record.Progress && sum <= 0xFFFF) return;
    record.Progress = stored;
    // This write has to come before CompleteTask, which reads its own copy from the list and
    // stores it with the new state. Writing this older copy afterwards would make the task active
    // again.
    Tasks.Set(index, record);
    const BaseTaskSO* config = record.TaskConfig();
    // The target applies to the total, not to each station: Required 3 with 10 per task needs 30,
    // which stations at 10, 15 and 5 reach together.
    if (config && sum >=
                      static_cast<std::int64_t>(config->Required) * static_cast<std::int64_t>(config->RequiredProgressPerTask))
        CompleteTask(taskId);
}

void TaskSystem::CompleteTask(std::uint16_t taskId) {
    if (!CanWrite()) return;
    TaskProgress record = GetTask(taskId);
    // Only an active task can complete, so a repeated call, or one after a failure, does not
    // notify or count again.
    if (!record.IsActive()) return;
    engine::net::NetworkRunner* runner = Runner();
    // Read before the timer is replaced by the resolve delay below; afterwards the time the
    // players had left would be lost.
    const float secondsLeft = record.Timer.RemainingTime(runner).value_or(0.0f);
    BaseTaskSO* config = record.TaskConfig();
    record.TaskState = State::Completed;
    record.Timer = TickTimer::CreateFromSeconds(runner, TASK_RESOLVE_TIME);
    if (record.AssignedPlayers.IsEmpty()) {
        const std::uint16_t key = TeamTaskKey(config);
        std::uint16_t times = 0;
        incrementTeam(TaskSoCompletedByTeamCount, key, 1, times);
        std::uint16_t previous = 0;
        TotalExtraSecondsOnSpecificTeamTask.TryGet(key, previous);
        const float total = secondsLeft + static_cast<float>(previous);
        // The tally keeps whole seconds: 40 stored plus 12.7 left makes 52.7 and stores 52, so the
        // fraction is dropped at each completion. The clamp keeps the conversion to 16 bits in
        // range.
        const auto whole = static_cast<std::uint16_t>(std::clamp(std::floor(total), 0.0f, 65535.0f));
        if (TotalExtraSecondsOnSpecificTeamTask.ContainsKey(key) || !TotalExtraSecondsOnSpecificTeamTask.IsFull())
            TotalExtraSecondsOnSpecificTeamTask.Set(key, whole);
        engine::Debug::Log(engine::Format("Task System: Team task {0} marked completed. ", config ? config->name() : std::string("none")) +
                               engine::Format("Times completed: {0} ", times) +
                               engine::Format("Extra seconds: {0} + {1} (previous tally) = {2}", secondsLeft, previous, total),
                           this);
    }
    for (PlayerRef player : record.AssignedPlayers) {
        if (auto* stats = TaskStatsOf(runner, player)) stats->NotifyTaskCompleted(record.TaskConfigIndex, secondsLeft);
        if (auto* mission = MissionStats()) mission->Rpc_NotifyTaskCompleted(player, record.TaskConfigIndex, secondsLeft);
    }
    countCategory(config, true, +1);
    if (config && config->IsEmergentTask())
        TotalExtraSecondsAcrossAllCompletedEmergentTasks = TotalExtraSecondsAcrossAllCompletedEmergentTasks.Get() + secondsLeft;
    // The stations are cleared while the list's record still has HasClearedInteractables false.
    // Storing the flag first would make this call return without touching them; the final
    // updateTask stores it with the new state.
    clearInteractableStateForTask(taskId, true);
    record.HasClearedInteractables = true;
    updateTask(taskId, record);
    SendTelemetry("task.complete", record);
}

void TaskSystem::FailTask(std::uint16_t taskId) {
    if (!CanWrite()) return;
    TaskProgress record = GetTask(taskId);
    if (!record.IsActive()) return;
    record.TaskState = State::Failed;
    // The failed state is stored before players and stations are told, so a second call made in
    // response finds the task no longer active and returns. The later write adds
    // HasClearedInteractables.
    updateTask(taskId, record);
    if (auto* mission = MissionStats())
        for (PlayerRef player : record.AssignedPlayers) mission->Rpc_NotifyTaskFailed(player, record.TaskConfigIndex);
    clearInteractableStateForTask(taskId, false);
    record.HasClearedInteractables = true;
    updateTask(taskId, record);
    SendTelemetry("task.fail", record);
}

void TaskSystem::clearInteractableStateForTask(std::uint16_t taskId, bool wasCompleted) {
    TaskProgress record = GetTask(taskId);
    // Keeps stations from being told twice, but only if callers set and store
    // HasClearedInteractables after the call, since this method leaves the flag alone.
    if (!record.IsValid() || record.HasClearedInteractables) return;
    for (NetworkId id : record.AssignedInteractables) {
        Station* station = FindStation(id);
        if (!station) continue;
        // The outcome goes out before the reset, while the station is still on the task.
        station->SendNotifyComplete(wasCompleted);
        station->Reset();
    }
}

void TaskSystem::cancelInteractableStateForTask(std::uint16_t taskId) {
    TaskProgress record = GetTask(taskId);
    for (NetworkId id : record.AssignedInteractables)
        if (Station* station = FindStation(id)) station->CancelTask(taskId);
}

void TaskSystem::MarkForRemoval(std::uint16_t taskId, bool clearTimer) {
    if (!CanWrite()) return;
    TaskProgress record = GetTask(taskId);
    if (!record.IsValid()) return;
    // Taken before the state is overwritten below. Only a task withdrawn while running gives its
    // assignment back; one that was completed or failed stays in the assigned totals.
    const bool wasActive = record.IsActive();
    // FixedUpdateNetwork drops the record once this timer has expired. A zero delay makes it due
    // at once instead of after TASK_RESOLVE_TIME.
    record.Timer = TickTimer::CreateFromSeconds(Runner(), clearTimer ? 0.0f : TASK_RESOLVE_TIME);
    // Marking a record that already waits keeps its outcome; only the delay starts again.
    if (!record.IsWaitingResolve())
        record.TaskState = record.TaskState == State::Completed ? State::Completed_WaitingResolve
                           : record.TaskState == State::Failed  ? State::Failed_WaitingResolve
                                                                : State::WaitingResolve;
    updateTask(taskId, record);
    // For a personal event the stations cancel this task by id first; the general clearing that
    // follows then reports it as not completed and resets them.
    if (record.IsPersonalEvent()) cancelInteractableStateForTask(taskId);
    clearInteractableStateForTask(taskId, false);
    record.HasClearedInteractables = true;
    updateTask(taskId, record);
    if (wasActive) takeBackAssignment(record);
}

// ---- removal

void TaskSystem::releaseInteractables(const TaskProgress& task) {
    if (task.HasClearedInteractables) return;
    for (NetworkId id : task.AssignedInteractables) {
        Station* station = FindStation(id);
        // A station may have moved on to another task by now. When task 7 is removed, a station
        // already bound to task 9 is left alone.
        if (station && station->BoundTaskId() == task.TaskId) station->Reset();
    }
}

void TaskSystem::removeAt(int index, bool releaseStations) {
    // Copied first, because after RemoveAt the index is past the end or names another record,
    // while the id and the station list are still needed.
    TaskProgress task = Tasks[index];
    Tasks.RemoveAt(index);
    // Repeats until no entry with this id is left. Ids come round again when the counter wraps,
    // and a leftover entry would make a later task look as if it had been counted for the team.
    while (teamCountedTaskIds.Remove(task.TaskId)) {
    }
    if (releaseStations) releaseInteractables(task);
}

void TaskSystem::RemoveTask(std::uint16_t taskId) {
    if (!CanWrite()) return;
    const int index = getNdxOfTask(taskId);
    if (index < 0) return;
    const TaskProgress task = Tasks[index];
    // A record waiting without an outcome is neither complete nor failed, so its players are also
    // told of a cancellation.
    if (!task.IsComplete() && !task.IsFailed()) notifyCancelled(task);
    removeAt(index, true);
}

void TaskSystem::FixedUpdateNetwork() {
    if (!CanWrite()) return;
    engine::net::NetworkRunner* runner = Runner();
    // Walks from the end so that removing entry i shifts only entries that were already handled.
    for (int i = Tasks.Count(); i-- > 0;) {
        // Completing or failing a task calls into stations and statistics; this check keeps the
        // index valid should the list have become shorter in the meantime.
        if (i >= Tasks.Count()) continue;
        const TaskProgress record = Tasks[i];
        const bool expired = record.Timer.Expired(runner);
        if (record.IsActive()) {
            if (!expired) {
                UpdateTaskProgress(record.TaskId);
                continue;
            }
            // Once the time is up, progress is not summed again. A timer task whose configuration
            // counts running out as success completes; other tasks fail, including one whose
            // configuration cannot be resolved, as the cast then gives null.
            const auto* timed = dynamic_cast<const TimerTaskSO*>(record.TaskConfig());
            if (timed && timed->TimerExpiredSuccessStatus())
                CompleteTask(record.TaskId);
            else
                FailTask(record.TaskId);
        } else if (record.IsWaitingResolve() && expired) {
            // No release is needed, because MarkForRemoval cleared the stations when it put the
            // record into this state. A record that is just Completed or Failed is not dropped
            // here however old its timer is; it has to be marked first.
            removeAt(i, false);
        }
    }
}

void TaskSystem::PlayerLeft(PlayerRef player) {
    if (!CanWrite()) return;
    engine::net::NetworkRunner* runner = Runner();
    bool changed = false;
    for (int i = Tasks.Count(); i-- > 0;) {
        TaskProgress record = Tasks[i];
        bool affected = record.AssignedPlayers.Contains(player);
        for (NetworkId id : record.AssignedInteractables) {
            engine::net::NetworkObject* object = runner ? runner->FindObject(id) : nullptr;
            // A station whose object is still known but no longer valid, or is being unloaded,
            // affects the task even if the leaving player was not on it. An id with no object at
            // all does not.
            if (object && !Orvane::Extensions::NetworkObjectExtensions::IsValidAndNotUnloading(object)) affected = true;
        }
        if (!affected) continue;
        changed = true;
        const BaseTaskSO* config = record.TaskConfig();
        // A transferable task stays in the list without the player, even if nobody else is
        // assigned to it. Other tasks are removed and the stations still bound to them reset.
        if (config && config->IsTransferable) {
            record.AssignedPlayers.Remove(player);
            Tasks.Set(i, record);
        } else {
            removeAt(i, true);
        }
    }
    NotifyTasksChanged(*this, changed);
}

void TaskSystem::StateAuthorityChanged() {
    if (!CanWrite()) return;
    engine::net::NetworkRunner* runner = Runner();
    bool changed = false;
    const std::vector<PlayerRef> active = runner ? runner->ActivePlayers() : std::vector<PlayerRef>{};
    // There is no single leaving player to go by here, so the players of each record are compared
    // with the runner's active ones. This also catches players who left before this peer took
    // over.
    auto isActive = [&](PlayerRef p) { return std::find(active.begin(), active.end(), p) != active.end(); };
    for (int i = Tasks.Count(); i-- > 0;) {
        TaskProgress record = Tasks[i];
        bool affected = false;
        for (PlayerRef p : record.AssignedPlayers)
            if (!isActive(p)) affected = true;
        for (NetworkId id : record.AssignedInteractables) {
            engine::net::NetworkObject* object = runner ? runner->FindObject(id) : nullptr;
            if (object && !Orvane::Extensions::NetworkObjectExtensions::IsValidAndNotUnloading(object)) affected = true;
        }
        if (!affected) continue;
        changed = true;
        const BaseTaskSO* config = record.TaskConfig();
        if (!config || !config->IsTransferable) {
            removeAt(i, true);
            continue;
        }
        // Goes backwards because RemoveAt moves the later players down; going forwards would skip
        // the player after each removed one.
        for (int p = record.AssignedPlayers.Count(); p-- > 0;)
            if (!isActive(record.AssignedPlayers[p])) record.AssignedPlayers.RemoveAt(p);
        Tasks.Set(i, record);
    }
    NotifyTasksChanged(*this, changed);
}

