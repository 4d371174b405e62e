/*
 * Exposes the side-effect assets' fields to reflection and applies the effects that reach players,
 * stations or the scheduler. Apply starts from the dispatching station's context: player and
 * station effects end in a penalty controller, while emergency and repair effects raise tasks
 * through TaskSystem on stations listed by InteractablesManager. Without a receiver, scheduler or
 * registry the effect does nothing.
 */
#include "game/mission/TaskSideEffects.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "game/mission/InteractablesManager.h"
#include "game/mission/TaskDecks.h"
#include "game/mission/TaskSystem.h"

void BaseTaskSideEffectSO::Reflect(engine::FieldVisitor& v) {
    v("Duration", Duration);
    v("Value", Value);
    v("IsStackable", IsStackable);
    v("MinPlayers", MinPlayers);
    v("MaxPlayers", MaxPlayers);
    v("MinRoomsUnlocked", MinRoomsUnlocked);
    v("Delay", Delay);
    v("IsFoodQualityBuff", IsFoodQualityBuff);
}

void SicknessVirusSideEffectSo::Reflect(engine::FieldVisitor& v) {
    BaseTaskSideEffectSO::Reflect(v);
    v("TemperatureValue", TemperatureValue);
    v("OxygenValue", OxygenValue);
}

void EmergencyTaskSideEffectSo::Reflect(engine::FieldVisitor& v) {
    BaseTaskSideEffectSO::Reflect(v);
    v("TaskTable", TaskTable);
    v("Quantity", Quantity);
    v("TaskTime", TaskTime);
    v("RoomInteractablesOnly", RoomInteractablesOnly);
}

void SpawnObjectTaskSideEffectSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSideEffectSO::Reflect(v);
    v("Object", Object);
    v("Quantity", Quantity);
    v("SpawnAtPlayerPosition", SpawnAtPlayerPosition);
    v("IsBananaSpawnAfterTaskCompletion", IsBananaSpawnAfterTaskCompletion);
}

void PlayerTaskSideEffectSo::Apply(SideEffectContext& context) {
    const std::span<const engine::net::PlayerRef> players = context.TaskAssignedPlayers();
    if (players.empty()) {
        if (BasePenaltyController* local = context.LocalPlayerPenalties()) local->AddTaskPenalty(this);
        return;
    }
    // Each assigned player's own controller takes the effect, wherever it is dispatched.
    TaskSystem* tasks = TaskSystem::Instance();
    TaskManifestSO* manifest = tasks ? tasks->TaskManifestSO.Get() : nullptr;
    // The request carries the asset's index, not its pointer, so an effect that the manifest does
    // not list reaches none of the assigned players. The branch above, for no players, needs no
    // index and works without a manifest.
    const std::uint16_t index = manifest ? manifest->GetTaskPenaltyIndex(this) : TaskManifestSO::NotListed;
    if (index == TaskManifestSO::NotListed) return;
    for (engine::net::PlayerRef player : players) {
        BasePenaltyController* controller = context.PlayerPenalties(player);
        if (controller && controller->IsValid()) controller->RequestAddTaskPenalty(controller->StateAuthority(), index, nullptr);
    }
}

void InteractableTaskSideEffectSo::Apply(SideEffectContext& context) {
    if (BasePenaltyController* station = context.StationPenalties()) station->AddTaskPenalty(this);
}

void EmergencyTaskSideEffectSo::Apply(SideEffectContext& context) {
    TaskSystem* tasks = TaskSystem::Instance();
    auto* registry = Orvane::Interactable::InteractablesManager::Instance();
    if (!tasks || !registry) return;
    // A station without a room gives null here, and the draw then uses the full station list even
    // when RoomInteractablesOnly is set.
    Orvane::Map::RoomSO* room = RoomInteractablesOnly ? context.Room() : nullptr;
    std::vector<Orvane::Core::IInteractable*> pool =
        room ? registry->CreateInteractablesForRoomList(room) : registry->CreateInteractablesList();
    tasks->CreateNewTasks(TaskTable.Get(), TaskTime, Quantity, pool, std::nullopt);
}

void RepairTaskSideEffectSo::Apply(SideEffectContext& context) {
    BaseTaskSO* repair = context.RepairTask();
    TaskSystem* tasks = TaskSystem::Instance();
    auto* registry = Orvane::Interactable::InteractablesManager::Instance();
    if (!repair || !tasks || !registry) return;
    std::vector<Orvane::Core::IInteractable*> pool = registry->CreateInteractablesList();
    // The configuration is known, so no table is rolled and no team assignment is counted. 9999 is
    // the time before the configuration's DurationMultiplier scales it: a multiplier of 0.5 gives
    // 4999.5 seconds.
    tasks->CreateNewTask(repair, 9999, pool);
}
