#pragma once
// The least of the task, interaction and vitals subsystems that the avatar, the ship and the
// mission loop use: task configurations with their side effects, the task manifest and decks,
// the scheduler's task list, the player's buffs and the downed flag. Those subsystems replace
// these classes with their own, keeping the members named here. The scheduler here keeps its
// list on the peer that runs the mission and does not replicate it.
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkId.h"
#include "engine/net/PlayerRef.h"
#include "game/core/RoomSO.h"

namespace KestrumGames::Audio {
class AudioEvent;
}

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

enum class TaskCooldownGroup : std::int32_t { None = 0, Poop = 1 };
enum class BaseValueType : std::int32_t { Movement = 0 };
enum class TaskCategory : std::int32_t {
    MissionTask = 0, Emergency = 1, MajorRepair = 2, EmergentTask = 3, MinorRepair = 4, PersonalEvent = 5
};
enum class TaskState : std::int32_t {
    Inactive = 0, Active = 1, Completed = 2, Failed = 3, Completed_WaitingResolve = 4, Failed_WaitingResolve = 5,
    WaitingResolve = 6
};

class BaseTaskSideEffectSO : public engine::Asset {
    ENGINE_ASSET(BaseTaskSideEffectSO)
public:
    float Duration = 0, Value = 0;
    bool IsStackable = false;
    int MinPlayers = 0, MaxPlayers = 8, MinRoomsUnlocked = 0;
    float Delay = 0;
    bool CheckPreconditions(int playerCount, int roomsUnlocked) const {
        return playerCount >= MinPlayers && playerCount <= MaxPlayers && roomsUnlocked >= MinRoomsUnlocked;
    }
    void Reflect(engine::FieldVisitor& v) override;
};

class ShipSideEffectSo : public BaseTaskSideEffectSO {
    ENGINE_ASSET(ShipSideEffectSo)
public:
    std::int32_t DamageAmount = 0;
    float ShakeDuration = 0, ShakeIntensity = 0;
    bool ShouldInterrupt = false;
    engine::Ref<KestrumGames::Audio::AudioEvent> soundEffect;
    void Reflect(engine::FieldVisitor& v) override;
};

class BaseTaskSO : public engine::Asset {
    ENGINE_ASSET(BaseTaskSO)
public:
    TaskCategory Category = TaskCategory::MissionTask;
    TaskCooldownGroup CooldownGroup = TaskCooldownGroup::None;
    float ProgressMultiplier = 1.0f;
    float DamageMultiplier = 1.0f;
    bool ForceAlwaysLimitToSinglePlayer = false;
    std::int32_t TaskConfigSortOrder = 0;
    engine::Ref<BaseTaskSO> ConnectedTask;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> StartSideEffects, SuccessSideEffects, FailureSideEffects;
    // The success and failure decks, drawn in turn (none when empty).
    std::vector<engine::Ref<BaseTaskSideEffectSO>> SuccessDeck, FailureDeck;

    bool IsTask() const { return Category == TaskCategory::MissionTask || Category == TaskCategory::EmergentTask; }
    bool IsMissionTask() const { return Category == TaskCategory::MissionTask; }
    bool IsPersonalEvent() const { return Category == TaskCategory::PersonalEvent; }
    bool IsMajorRepair() const { return Category == TaskCategory::MajorRepair; }
    bool IsRelatedTask(const BaseTaskSO* other) const {
        return other == this || ConnectedTask.Get() == other || (other && other->ConnectedTask.Get() == this);
    }
    virtual float GetBuffedDamageMultiplier() const { return DamageMultiplier; }
    BaseTaskSideEffectSO* RollForSuccess(int numPlayers);
    BaseTaskSideEffectSO* RollForFailure(int numPlayers);
    // Whether any of its side-effect lists or decks holds the effect.
    bool ListsSideEffect(const BaseTaskSideEffectSO* effect) const;
    void Reflect(engine::FieldVisitor& v) override;

private:
    size_t successDraw = 0, failureDraw = 0;
};

class TaskDeckSO : public engine::Asset {
    ENGINE_ASSET(TaskDeckSO)
public:
    std::vector<engine::Ref<BaseTaskSO>> Tasks;
    void Reflect(engine::FieldVisitor& v) override;
};

class TaskManifestSO : public engine::Asset {
    ENGINE_ASSET(TaskManifestSO)
public:
    std::vector<engine::Ref<BaseTaskSO>> TaskList;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> SideEffects;
    // The ship's rooms; a room travels as its position here.
    std::vector<engine::Ref<Orvane::Map::RoomSO>> Rooms;
    BaseTaskSO* GetTask(int index) const;
    int GetTaskIndex(const BaseTaskSO* task) const;
    BaseTaskSideEffectSO* GetTaskPenalty(int index) const;
    // The entry's position, or 0xFFFF when the manifest does not list it.
    std::uint16_t GetTaskPenaltyIndex(const BaseTaskSideEffectSO* effect) const;
    Orvane::Map::RoomSO* GetRoom(int index) const;
    // The room's position, or 0xFFFF when the manifest does not list it.
    std::uint16_t GetRoomIndex(const Orvane::Map::RoomSO* room) const;
    void Reflect(engine::FieldVisitor& v) override;
};

struct TaskProgress {
    std::uint16_t TaskId = 0;
    std::uint16_t TaskConfigIndex = 0;
    std::int32_t TaskConfigSortOrder = 0;
    ::TaskState TaskState = ::TaskState::Inactive;
    bool haveStartingEffectsTriggered = false;
    float TaskTime = 0;
    float ResolveTimer = 0;
    std::vector<engine::net::PlayerRef> AssignedPlayers;
    std::vector<engine::net::NetworkId> AssignedInteractables;
    engine::Ref<BaseTaskSO> TaskConfig;

    bool IsActive() const { return TaskState == ::TaskState::Active; }
    bool IsComplete() const { return TaskState == ::TaskState::Completed; }
    bool IsEmergency() const { return TaskConfig.IsAlive() && TaskConfig->Category == TaskCategory::Emergency; }
    // Active or on its way out (completed, failed or waiting for removal).
    bool IsActiveOrResolving() const { return TaskState != ::TaskState::Inactive; }
    std::string ToString() const;
};

class TaskSystem : public engine::Behaviour {
    ENGINE_COMPONENT(TaskSystem)
public:
    static constexpr size_t Capacity = 32;
    static TaskSystem* Instance();

    engine::Ref<::TaskManifestSO> TaskManifestSO;
    std::vector<TaskProgress> Tasks;
    engine::Event<> OnTasksChanged;
    std::uint16_t NumMissionTasksCompleted = 0, NumEmergenciesAssigned = 0, NumEmergentTasksAssigned = 0;

    void StartMission();
    void CompleteTask(std::uint16_t taskId);
    void FailTask(std::uint16_t taskId);
    void MarkForRemoval(std::uint16_t taskId, bool clearTimer);
    // Draws up to `quantity` configurations from the deck at its position; each task goes on the
    // next eligible interactable in turn (none without interactables).
    std::vector<TaskProgress> CreateNewTasks(TaskDeckSO* deck, float taskTime, int quantity,
                                             const std::vector<engine::net::NetworkId>& stillEligibleInteractables);
    bool DoesPlayerHaveTaskType(engine::net::PlayerRef player, const BaseTaskSO* taskConfig) const;
    void LimitTaskVisibility(const BaseTaskSO* taskConfig, std::uint16_t taskId,
                             const std::vector<engine::net::PlayerRef>& limitedVisibility);
    TaskProgress* Find(std::uint16_t taskId);
    // Drops the tasks that wait for removal once their resolve time has passed.
    void Advance(float dt);
    // Assignments made through LimitTaskVisibility, for the player notifications.
    std::function<void(engine::net::PlayerRef, const BaseTaskSO*)> onAssigned;
    int teamAssignments = 0;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    // Finished tasks leave the list once their resolve time has passed.
    void Update() override { Advance(engine::Time::deltaTime()); }

private:
    std::uint16_t nextTaskId = 1;
    // Each deck is drawn from its own position.
    std::map<const TaskDeckSO*, size_t> deckPositions;
};

class PlayerPenaltyController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerPenaltyController)
public:
    // The base value after the player's active buffs of that type; unchanged without any.
    float GetBuffedValue(BaseValueType valueType, float baseValue) const {
        return buff ? buff(valueType, baseValue) : baseValue;
    }
    std::function<float(BaseValueType, float)> buff;
};

class PlayerVitalsController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerVitalsController)
public:
    bool Downed() const { return downed; }
    bool downed = false;
    bool Sick() const { return sick; }
    bool sick = false;
    // Above 0 hot, below 0 cold.
    float Temperature() const { return temperature; }
    float temperature = 0.0f;
    // Above 0 flooded, below 0 short of oxygen.
    float Oxygen() const { return oxygen; }
    float oxygen = 0.0f;
};
