// The task side of an interactable: binding by the scheduler, progress, the HUD pip and the
// assist prompt, and the routing of side effects.
#include "game/interactable/Interactable.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/BrokenStationTaskComponent.h"
#include "game/interactable/InteractablePenaltyController.h"
#include "game/interactable/TaskZones.h"
#include "game/interactable/WorldSystem.h"
#include "engine/core/Routine.h"
#include "engine/net/NetworkObject.h"
#include "game/interactable/InteractableSideEffectSpawner.h"
#include "game/session/GameSessionRunner.h"
#include "game/mission/InteractablesManager.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerImpactSideEffectSO.h"
#include "game/player/PlayerPenaltyController.h"
#include "game/player/PlayerSystem.h"
#include "game/ship/ShipSystem.h"
#include "game/ui/HudPips.h"
#include "game/utilities/AuthorityHandler.h"

#include <algorithm>
#include <optional>

namespace Orvane::Interactable {

using engine::net::PlayerRef;

namespace {

// Runs `action` after `seconds` of game time, unless the coroutine's owner is gone by then.
engine::Routine AfterDelay(float seconds, std::function<void()> action) {
    // Both parameters are taken by value, so the coroutine owns them across the wait; a reference
    // to the caller's lambda would dangle by then.
    co_yield engine::WaitForSeconds(seconds);
    action();
}

// The scheduler's record of a task; absent without a scheduler or a record.
std::optional<TaskProgress> RecordOf(std::uint16_t taskId) {
    TaskSystem* tasks = TaskSystem::Instance();
    // Id 0 means no task is bound, so it is not looked up.
    if (!tasks || taskId == 0) return std::nullopt;
    TaskProgress record = tasks->GetTask(taskId);
    if (!record.IsValid()) return std::nullopt;
    return record;
}

// The manifest gives each penalty asset an index, which is what peers send each other in place of
// a pointer.
TaskManifestSO* Manifest() {
    TaskSystem* tasks = TaskSystem::Instance();
    return tasks ? tasks->TaskManifestSO.Get() : nullptr;
}

} // namespace

// The networked TaskId is read only while spawned; before that and after despawning the station
// counts as unbound.
std::uint16_t Interactable::BoundTaskId() const { return isSpawned ? TaskId.Get() : std::uint16_t{0}; }

// An empty list has two meanings, and `exists` tells them apart: true means the task is open to
// everyone, false means this peer has no record of it.
bool Interactable::BoundTaskAssignedPlayers(std::vector<PlayerRef>& players, bool& exists) const {
    players.clear();
    std::optional<TaskProgress> record = RecordOf(BoundTaskId());
    exists = record.has_value();
    if (record)
        for (PlayerRef p : record->AssignedPlayers) players.push_back(p);
    return exists;
}

// ---- binding

void Interactable::AssignTask(std::uint16_t taskId) {
    // Binding is decided on the master client alone; a call on another peer does nothing.
    if (!NetworkRunnerExts::IsMasterClient(Runner())) return;
    ::AuthorityHandler* handler = AuthorityHandler();
    if (!handler) {
        engine::Debug::LogError("Interactable " + Name() + " has no AuthorityHandler", this);
        return;
    }
    // The action may run after this call has returned, so it holds a Ref and gives up if the
    // station is gone, where a raw `this` would dangle.
    engine::Ref<Interactable> self(this);
    handler->ForceAuthority([self, taskId] {
        Interactable* me = self.Get();
        if (!me) return;
        // The id comes first because GetTaskConfig reads it back. The events come last because the
        // pip check compares the station's value with the recalculated goal.
        me->TaskId = taskId;
        me->TaskConfig = me->GetTaskConfig();
        me->FocusPlayer = PlayerRef::None();
        me->recalculateGoal();
        me->handleTaskForPlayerEvents();
    });
}

void Interactable::Reset() {
    // The pip is removed on this peer straight away, even if there is no handler; the networked
    // state below waits for authority.
    RemovePip();
    ::AuthorityHandler* handler = AuthorityHandler();
    if (!handler) return;
    engine::Ref<Interactable> self(this);
    handler->ForceAuthority([self] {
        Interactable* me = self.Get();
        if (!me) return;
        // The interaction ends before onReset, while the task id and config are still those it was
        // started with.
        if (me->IsInteracting()) me->EndInteract();
        me->onReset();
        me->onDoesNotHaveTaskForPlayer.Invoke();
    });
}

void Interactable::onReset() {
    TaskId = 0;
    TaskConfig = originalTaskConfig_;
    FocusPlayer = PlayerRef::None();
    TaskGoalValue = 0;
}

// Resolves the bound task's config through a cache keyed by task id, with the station's original
// config as the fallback. If the id goes from 4 to 7 before the record for 7 arrives, cachedTaskId
// stays 4, the original config is returned, and the next call tries again.
BaseTaskSO* Interactable::GetTaskConfig() {
    const std::uint16_t id = BoundTaskId();
    if (id != cachedTaskId) {
        if (id == 0) {
            cachedTaskId = 0;
            cachedTaskConfig = originalTaskConfig_;
        } else if (std::optional<TaskProgress> record = RecordOf(id); record && record->TaskConfig()) {
            // A record that has not reached this peer yet is looked up again next time.
            cachedTaskId = id;
            cachedTaskConfig = record->TaskConfig();
        }
    }
    // The id test keeps a config cached for an earlier task from being returned for the new one.
    if (cachedTaskId == id && cachedTaskConfig.IsAlive()) return cachedTaskConfig.Get();
    return originalTaskConfig_.Get();
}

// A config with a connected task is matched by asset name, one without by identity. If A connects
// to B, it fits a station whose own config is B, or one whose own config also connects to B.
bool Interactable::CheckSupportedConfig(const BaseTaskSO* taskConfig) const {
    const BaseTaskSO* own = TaskConfig.Get();
    if (!taskConfig) return false;
    if (const BaseTaskSO* connected = taskConfig->ConnectedTask.Get()) {
        if (own && connected->name() == own->name()) return true;
        return own && own->ConnectedTask.IsAlive() && own->ConnectedTask->name() == connected->name();
    }
    return taskConfig == own;
}

bool Interactable::IsAlwaysAvailable() const { return TaskConfig.IsAlive() && TaskConfig->IsAlwaysAvailable; }

// Eligible means able to take a new task. An always-available station stays eligible while a task
// is bound, and counts as active even with none.
bool Interactable::IsTaskEligible() const { return TaskConfig.IsAlive() && (BoundTaskId() == 0 || IsAlwaysAvailable()); }

bool Interactable::IsActiveTask() const { return BoundTaskId() != 0 || IsAlwaysAvailable(); }

// An exact match with the goal is required, and a station that has not spawned is not at its goal.
bool Interactable::IsAtGoalState(std::uint16_t taskId) { return isSpawned && GetValue(taskId) == TaskGoalValue.Get(); }

// Progress has two steps here: 0 until the goal is met, then 1. It falls back to 0 if the value
// leaves the goal.
std::uint16_t Interactable::GetProgress(std::uint16_t taskId) { return IsAtGoalState(taskId) ? 1 : 0; }

// ---- presentation

void Interactable::handleTaskForPlayerEvents() {
    const bool active = IsActiveTask();
    // The two events fire only when the state flips, by comparison with the last call. The pip
    // below is refreshed every time, since the task record can change while the station stays
    // active.
    if (active && !wasActiveTask) onTaskActive.Invoke();
    else if (!active && wasActiveTask) onTaskInactive.Invoke();
    wasActiveTask = active;
    if (ShouldShowTaskPip()) ShowTaskPip();
    else HideTaskPip();
}

// The pip needs a bound task whose record is Active and whose goal is not met yet. With no
// assigned players it shows for everyone, otherwise only for those listed. An always-available
// station without a bound task gets none.
bool Interactable::ShouldShowTaskPip() {
    const std::uint16_t id = BoundTaskId();
    if (id == 0) return false;
    std::optional<TaskProgress> record = RecordOf(id);
    if (!record || record->TaskState != TaskProgress::TaskStateType::Active) return false;
    if (GetValue(id) == TaskGoalValue.Get()) return false;
    if (record->AssignedPlayers.IsEmpty()) return true;
    engine::net::NetworkRunner* runner = Runner();
    return runner && record->AssignedPlayers.Contains(runner->LocalPlayer());
}

void Interactable::ShowTaskPip() {
    UI::HudPipManager::AddTaskPip(this);
    onHasTaskForPlayer.Invoke();
}

void Interactable::HideTaskPip() {
    UI::HudPipManager::RemoveTaskPip(this);
    // Active without a pip covers a task given to others, one already at its goal, and an
    // always-available station with nothing bound.
    if (IsActiveTask()) onHasTaskForOtherPlayer.Invoke();
    else onDoesNotHaveTaskForPlayer.Invoke();
}

bool Interactable::PipIsEmergency() const {
    std::optional<TaskProgress> record = RecordOf(BoundTaskId());
    return record && record->IsEmergency();
}

// Without a record this is false, as in PipIsEmergency, so the pip keeps its ordinary form until
// the record arrives.
bool Interactable::PipIsEmergent() const {
    std::optional<TaskProgress> record = RecordOf(BoundTaskId());
    return record && (record->IsEmergentTask() || record->IsPersonalEvent());
}

engine::Transform* Interactable::PipRoot() const {
    return hudIndicatorRoot.IsAlive() ? hudIndicatorRoot.Get() : transform();
}

// True when the task has assigned players and the local one is not among them. With players 2 and
// 3 assigned, player 1 would be assisting and player 2 would not. A task open to everyone is never
// an assist.
bool Interactable::IsForAssist() const {
    if (!IsActiveTask()) return false;
    std::vector<PlayerRef> players;
    bool exists = false;
    BoundTaskAssignedPlayers(players, exists);
    engine::net::NetworkRunner* runner = Runner();
    if (players.empty() || !runner) return false;
    return std::find(players.begin(), players.end(), runner->LocalPlayer()) == players.end();
}

std::string Interactable::GetAssistText() const {
    if (!IsActiveTask()) return {};
    std::vector<PlayerRef> players;
    bool exists = false;
    BoundTaskAssignedPlayers(players, exists);
    if (players.empty()) return {};
    PlayerSystem* registry = PlayerSystem::Instance();
    ::Player::PlayerController* avatar = registry ? registry->GetPlayer(players.front()) : nullptr;
    if (!avatar || !avatar->NetworkData.IsAlive() || !avatar->NetworkData->IsValid()) return {};
    return avatar->NetworkData->Nickname.Get().ToString();
}

// ---- side effects

void Interactable::HandleTaskPenalties(const TaskFailZoneConfig& failZoneConfig, float value, float totalLength) {
    const std::vector<engine::Ref<BaseTaskSideEffectSO>>* penalties = nullptr;
    // The low zone is tested first, so a value inside both zones draws only the low penalties.
    if (failZoneConfig.IsInsideLow(value)) penalties = &failZoneConfig.LowPenalties;
    else if (failZoneConfig.IsInsideHigh(value, totalLength)) penalties = &failZoneConfig.HighPenalties;
    if (!penalties) return;
    // No assigned players are passed on here, so an effect that spawns at player positions creates
    // nothing on this path.
    for (const engine::Ref<BaseTaskSideEffectSO>& penalty : *penalties) HandleTaskPenalty(penalty.Get(), {});
}

void Interactable::AddTaskPenalty(BaseTaskSideEffectSO* taskSideEffect) {
    // A station without the controller ignores the penalty.
    if (auto* controller = GetComponent<Orvane::Interactable::InteractablePenaltyController>())
        controller->AddTaskPenalty(taskSideEffect);
}

namespace {

// The dispatching station as its side effects see it.
class StationSideEffectContext final : public SideEffectContext {
public:
    StationSideEffectContext(Interactable& station, std::span<const PlayerRef> players) : station_(station), players_(players) {}

    std::span<const PlayerRef> TaskAssignedPlayers() const override { return players_; }
    BasePenaltyController* LocalPlayerPenalties() override {
        ::Player::PlayerController* local = ::Player::PlayerController::Local();
        return local ? local->PenaltyController.Get() : nullptr;
    }
    BasePenaltyController* PlayerPenalties(PlayerRef player) override {
        PlayerSystem* registry = PlayerSystem::Instance();
        ::Player::PlayerController* avatar = registry ? registry->GetPlayer(player) : nullptr;
        return avatar ? avatar->PenaltyController.Get() : nullptr;
    }
    BasePenaltyController* StationPenalties() override { return station_.GetComponent<InteractablePenaltyController>(); }
    void ApplyToWorld(BaseTaskSideEffectSO& effect) override {
        WorldSystem* world = WorldSystem::Instance();
        WorldPenaltyController* controller = world ? world->PenaltyController.Get() : nullptr;
        if (!controller || !controller->IsValid()) return;
        if (controller->HasStateAuthority()) {
            controller->AddTaskPenalty(&effect);
            return;
        }
        TaskManifestSO* manifest = Manifest();
        const std::uint16_t index = manifest ? manifest->GetTaskPenaltyIndex(&effect) : TaskManifestSO::NotListed;
        if (index != TaskManifestSO::NotListed) controller->Rpc_RequestAddTaskPenalty(index);
    }
    void ApplyToShip(ShipSideEffectSo& effect) override {
        Ship::ShipSystem* system = Ship::ShipSystem::Instance();
        if (!system || !system->IsValid()) return;
        TaskManifestSO* manifest = Manifest();
        if (system->HasStateAuthority()) system->ApplyShipSideEffect(&effect);
        else if (manifest) system->Rpc_RequestApplyShipSideEffect(manifest->GetTaskPenaltyIndex(&effect));
    }
    void SpawnObjects(SpawnObjectTaskSideEffectSO& effect) override { station_.SpawnForSideEffect(&effect, players_); }
    Map::RoomSO* Room() const override { return station_.RoomSO.Get(); }
    BaseTaskSO* RepairTask() override {
        auto* broken = station_.GetComponent<BrokenStationTaskComponent>();
        if (broken && broken->RepairTask.IsAlive()) return broken->RepairTask.Get();
        engine::Debug::LogError("Interactable " + station_.gameObject()->name() +
                                    " has a RepairTaskSideEffectSo but no BrokenStationTaskComponent attached or a null "
                                    "RepairTask.",
                                &station_);
        return nullptr;
    }

private:
    Interactable& station_;
    // Both members are borrowed. That holds because the context lives only for the Apply call in
    // HandleTaskPenalty; an effect must not keep it for later.
    std::span<const PlayerRef> players_;
};

} // namespace

void Interactable::HandleTaskPenalty(BaseTaskSideEffectSO* sideEffect, std::span<const PlayerRef> taskAssignedPlayers) {
    if (!sideEffect) return;
    StationSideEffectContext context(*this, taskAssignedPlayers);
    // The effect chooses its target by calling back into the context, so this station needs no
    // switch over effect classes.
    sideEffect->Apply(context);
}

void Interactable::SpawnForSideEffect(SpawnObjectTaskSideEffectSO* spawn,
                                      std::span<const PlayerRef> taskAssignedPlayers) {
    engine::Ref<engine::GameObject> prefab(spawn->Object.Get());
    if (!prefab) return;
    if (spawn->SpawnAtPlayerPosition) {
        PlayerSystem* registry = PlayerSystem::Instance();
        for (PlayerRef player : taskAssignedPlayers) {
            ::Player::PlayerController* avatar = registry ? registry->GetPlayer(player) : nullptr;
            if (!avatar) continue;
            engine::Ref<engine::Transform> at(avatar->transform());
            StartCoroutine(AfterDelay(spawn->Duration, [this, prefab, at] {
                engine::net::NetworkRunner* runner = Runner();
                auto* networked = prefab ? prefab->GetComponent<engine::net::NetworkObject>() : nullptr;
                if (runner && networked && at) runner->Spawn(networked, at->position(), at->rotation());
            }));
        }
        return;
    }
    ::InteractableSideEffectSpawner* spawner = InteractableSideEffectSpawner.Get();
    const std::int32_t count = spawn->Quantity;
    if (!spawner || count <= 0) return;
    engine::Ref<::InteractableSideEffectSpawner> target(spawner);
    StartCoroutine(AfterDelay(spawn->Duration, [prefab, target, count] {
        if (!target || !prefab) return;
        const engine::Vector3 at = target->Root()->position();
        engine::Debug::Log("Spawning " + std::to_string(count) + " of " + prefab->name() + " at " + at.ToString(),
                           target.Get());
        target->SpawnObject(prefab.Get(), count);
    }));
}

void Interactable::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    (void)hasState;
    if (InteractablesManager* registry = InteractablesManager::Instance()) registry->RemoveInteractable(this);
    // A runner shutting down takes the whole task list with it: nobody is left to tell.
    const bool sessionGoesOn = runner && runner->IsRunning();
    const std::uint16_t id = BoundTaskId();
    if (sessionGoesOn && (id != 0 || IsAlwaysAvailable()))
        if (TaskSystem* tasks = TaskSystem::Instance()) tasks->RemoveTask(id);
    isSpawned = false;
}

} // namespace Orvane::Interactable
