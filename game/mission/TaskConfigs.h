#pragma once
// Task configuration assets. A `BaseTaskSO` describes one kind of task: its category, how it
// is shown, how long it lasts, how many stations it takes and how much each must report, who
// may draw it and its side effects. The `TaskManifestSO` lists every configuration, table,
// side effect, room, deck and item tag; a position in a list is the 16-bit id under which the
// asset travels (65535: not listed). Values are authored in content; the code gives defaults.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"
#include "engine/net/PlayerRef.h"
#include "framework/localization/LocalizedString.h"
#include "game/core/ActionLogType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {
class Sprite;
}
namespace Orvane::Map {
class RoomSO;
}
namespace Orvane::Interactable {
class SideEffectDeckSO;
}
class BaseTaskSideEffectSO;
class PickupableTagSO;
class TaskDeckSO;
class TaskTableSO;

enum class TaskCooldownGroup : std::int32_t { None = 0, Poop = 1 };
enum class TaskPersonalEventCategory : std::int32_t { None = 0, Poop = 1, Sleep = 2 };

// A difficulty marker that task tables name.
class TaskDifficultySO : public engine::Asset {
    ENGINE_ASSET(TaskDifficultySO)
};

class BaseTaskSO : public engine::Asset {
    ENGINE_ASSET(BaseTaskSO)
public:
    enum class TaskCategory : std::int32_t {
        MissionTask = 0,
        Emergency = 1,
        MajorRepair = 2,
        EmergentTask = 3,
        MinorRepair = 4,
        PersonalEvent = 5,
    };

    struct SideEffectTableRoll {
        engine::Ref<BaseTaskSideEffectSO> SideEffect;
        float Weight = 0;
        void Reflect(engine::FieldVisitor& v);
    };

    TaskCategory Category = TaskCategory::MissionTask;
    TaskPersonalEventCategory PersonalEventCategory = TaskPersonalEventCategory::None;
    KestrumGames::Localization::LocalizedString TaskDescription;
    KestrumGames::Localization::LocalizedString TaskHeaderText;
    std::shared_ptr<engine::render::Sprite> TaskHeaderIcon;
    engine::Color TaskHeaderColor{1, 1, 1, 1};
    KestrumGames::Localization::LocalizedString NotificationText;
    Orvane::Core::ActionLogType ActionTypeIntroduction = Orvane::Core::ActionLogType::None;
    Orvane::Core::ActionLogType ActionTypeFailure = Orvane::Core::ActionLogType::PlayerFailTask;
    TaskCooldownGroup CooldownGroup = TaskCooldownGroup::None;
    // Counts as the same task: team counts, statistics and "has the task" use it when set.
    engine::Ref<BaseTaskSO> ConnectedTask;
    float DurationMultiplier = 1;
    float ProgressMultiplier = 1;
    float DamageMultiplier = 1;
    // Stations the task is assigned to, and the progress each must report.
    std::int32_t Required = 1;
    std::int32_t RequiredProgressPerTask = 1;
    bool IsUiStackable = false;
    bool HideCompletionMessages = false;
    bool DontShowTimer = false;
    std::int32_t MinPlayers = 0;
    // Above 0: drawn only for at most this many players.
    std::int32_t MaxPlayers = 0;
    // Above 0: drawn only when at least this many rooms are unlocked.
    std::int32_t MinRooms = 0;
    bool IsAlwaysAvailable = false;
    bool ForceAlwaysLimitToSinglePlayer = false;
    std::int32_t NumToUniqueTasksToAdd = 1;
    bool IsTransferable = true;
    engine::Ref<Orvane::Interactable::SideEffectDeckSO> SuccessDeck;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> SuccessSideEffects;
    engine::Ref<Orvane::Interactable::SideEffectDeckSO> FailureDeck;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> FailureSideEffects;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> StartSideEffects;

    virtual std::int32_t GetRandomInitialValue() { return 0; }
    virtual bool IsAssignableToPlayer(engine::net::PlayerRef player) {
        (void)player;
        return true;
    }
    virtual std::int32_t SortOrder() const { return 0; }
    virtual float GetBuffedDamageMultiplier() const { return DamageMultiplier; }

    // The asset's name.
    std::string ID() const { return name(); }
    std::string DisplayLocationName() const;
    std::string DisplayTitle() const;

    bool IsPlayerSpecific() const { return Category == TaskCategory::MissionTask || Category == TaskCategory::PersonalEvent; }
    bool IsTask() const { return Category == TaskCategory::MissionTask || Category == TaskCategory::EmergentTask; }
    bool IsUrgentTask() const {
        return Category == TaskCategory::Emergency || Category == TaskCategory::MajorRepair ||
               Category == TaskCategory::MinorRepair;
    }
    bool IsRepair() const { return Category == TaskCategory::MajorRepair || Category == TaskCategory::MinorRepair; }
    bool IsMissionTask() const { return Category == TaskCategory::MissionTask; }
    bool IsEmergency() const { return Category == TaskCategory::Emergency; }
    bool IsMajorRepair() const { return Category == TaskCategory::MajorRepair; }
    bool IsEmergentTask() const { return Category == TaskCategory::EmergentTask; }
    bool IsMinorRepair() const { return Category == TaskCategory::MinorRepair; }
    bool IsPersonalEvent() const { return Category == TaskCategory::PersonalEvent; }
    bool IsPersonalEventPoop() const { return PersonalEventCategory == TaskPersonalEventCategory::Poop; }
    bool IsPersonalEventSleep() const { return PersonalEventCategory == TaskPersonalEventCategory::Sleep; }

    // Passes the player and room filter of the decks and tables.
    bool IsDrawable(std::int32_t numPlayers, std::int32_t roomsUnlocked) const;

    // Position in the scheduler's manifest, 65535 when absent.
    std::int32_t GetTaskIndex() const;
    bool IsRelatedTask(const BaseTaskSO* taskConfig) const;
    // The next side effect of the success deck, the failure deck, and again the success deck.
    BaseTaskSideEffectSO* RollForSuccess(std::int32_t numPlayers);
    BaseTaskSideEffectSO* RollForFailure(std::int32_t numPlayers);
    BaseTaskSideEffectSO* RollForTaskStarted(std::int32_t numPlayers);
    BaseTaskSideEffectSO* rollHelper(const std::vector<SideEffectTableRoll>& rolls, float rngValue,
                                     std::int32_t numPlayers) const;

    void Reflect(engine::FieldVisitor& v) override;
};

// A task whose timer running out may count as success.
class TimerTaskSO : public BaseTaskSO {
    ENGINE_ASSET(TimerTaskSO)
public:
    virtual bool TimerExpiredSuccessStatus() const { return true; }
};

class TaskManifestSO : public engine::Asset {
    ENGINE_ASSET(TaskManifestSO)
public:
    static constexpr std::uint16_t NotListed = 0xFFFF;

    std::vector<engine::Ref<BaseTaskSO>> Tasks;
    std::vector<engine::Ref<TaskTableSO>> TaskTables;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> TaskSideEffects;
    std::vector<engine::Ref<Orvane::Map::RoomSO>> Rooms;
    std::vector<engine::Ref<Orvane::Interactable::SideEffectDeckSO>> SideEffectDecks;
    std::vector<engine::Ref<TaskDeckSO>> TaskDecks;
    std::vector<engine::Ref<PickupableTagSO>> PickupableTags;

    BaseTaskSO* GetTask(std::int32_t index) const;
    std::uint16_t GetIndex(const BaseTaskSO* task) const;
    std::uint16_t GetIndex(const Orvane::Interactable::SideEffectDeckSO* deck) const;
    std::uint16_t GetIndex(const TaskDeckSO* deck) const;
    BaseTaskSideEffectSO* GetTaskPenalty(std::int32_t index) const;
    std::uint16_t GetTaskPenaltyIndex(const BaseTaskSideEffectSO* sideEffect) const;
    Orvane::Map::RoomSO* GetRoom(std::int32_t index) const;
    std::uint16_t GetRoomIndex(const Orvane::Map::RoomSO* room) const;
    PickupableTagSO* GetPickupableTag(std::int32_t index) const;
    std::uint16_t GetPickupableTagIndex(const PickupableTagSO* tag) const;
    // The first configuration of that name; null when there is none.
    BaseTaskSO* FindTask(const std::string& id) const;
    std::vector<TaskTableSO*> GetTablesForDifficulty(const TaskDifficultySO* difficulty) const;

    void Reflect(engine::FieldVisitor& v) override;
};
