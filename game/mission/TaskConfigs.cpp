/*
 * Filters task configurations by crew and rooms, picks the side effects that follow a task, and
 * translates between assets and their manifest ids. Each id lookup goes through one of two
 * templates: IndexIn from asset to position, At from position back to asset. Success and failure
 * rolls are passed to the TaskSystem instance with the configured deck, while rollHelper works on
 * a weighted list and a random number supplied by its caller. Without a TaskSystem the rolls give
 * null and the task index is NotListed.
 */
#include "game/mission/TaskConfigs.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/render/RenderAssets.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/core/RoomSO.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskDecks.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"

#include <algorithm>

namespace {

// Compares addresses, not names, and the first match wins, so an asset listed twice always travels
// under its lower position.
template <class T, class U>
std::uint16_t IndexIn(const std::vector<engine::Ref<T>>& list, const U* asset) {
    if (!asset) return TaskManifestSO::NotListed;
    // The search stops before position 65535, because that number already means "not listed"; the
    // highest id an asset can get is 65534.
    for (size_t i = 0; i < list.size() && i < TaskManifestSO::NotListed; ++i)
        if (list[i].Get() == asset) return static_cast<std::uint16_t>(i);
    return TaskManifestSO::NotListed;
}

// Negative and past-the-end positions give null, so an id can be passed in unchecked. NotListed
// also gives null as long as the list holds no more than 65535 entries.
template <class T>
T* At(const std::vector<engine::Ref<T>>& list, std::int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].Get() : nullptr;
}

} // namespace

void BaseTaskSO::SideEffectTableRoll::Reflect(engine::FieldVisitor& v) {
    v("SideEffect", SideEffect);
    v("Weight", Weight);
}

// The location name is the translated header text; the title below is the translated description.
std::string BaseTaskSO::DisplayLocationName() const { return KestrumGames::Localization::LocalizationUtilities::Translate(TaskHeaderText); }

std::string BaseTaskSO::DisplayTitle() const { return KestrumGames::Localization::LocalizationUtilities::Translate(TaskDescription); }

bool BaseTaskSO::IsDrawable(std::int32_t numPlayers, std::int32_t roomsUnlocked) const {
    // The limits are inclusive, and a maximum or room limit of 0 or less is no limit. With
    // MinPlayers 2, MaxPlayers 4 and MinRooms 3, a crew of 4 passes from the third unlocked room
    // on, and a crew of 5 never does.
    return MinPlayers <= std::max(numPlayers, 0) && (MaxPlayers <= 0 || MaxPlayers >= numPlayers) &&
           (MinRooms <= 0 || roomsUnlocked >= MinRooms);
}

std::int32_t BaseTaskSO::GetTaskIndex() const {
    TaskSystem* tasks = TaskSystem::Instance();
    ::TaskManifestSO* manifest = tasks ? tasks->TaskManifestSO.Get() : nullptr;
    // A missing scheduler or manifest gives the same 65535 as a task that is not in the list, so
    // callers cannot tell these cases apart.
    return manifest ? manifest->GetIndex(this) : TaskManifestSO::NotListed;
}

bool BaseTaskSO::IsRelatedTask(const BaseTaskSO* taskConfig) const {
    if (!taskConfig) return false;
    // The link counts in both directions but only one step deep: two tasks that both connect to a
    // third are not related to each other through it.
    return taskConfig == this || ConnectedTask.Get() == taskConfig || taskConfig->ConnectedTask.Get() == this;
}

BaseTaskSideEffectSO* BaseTaskSO::RollForSuccess(std::int32_t numPlayers) {
    TaskSystem* tasks = TaskSystem::Instance();
    // Null means there is no scheduler, no success deck, or nothing was drawn; callers must handle
    // it as "no side effect".
    return tasks && SuccessDeck.IsAlive() ? tasks->GetNextSideEffect(SuccessDeck.Get(), numPlayers) : nullptr;
}

BaseTaskSideEffectSO* BaseTaskSO::RollForFailure(std::int32_t numPlayers) {
    TaskSystem* tasks = TaskSystem::Instance();
    return tasks && FailureDeck.IsAlive() ? tasks->GetNextSideEffect(FailureDeck.Get(), numPlayers) : nullptr;
}

// There is no start deck: a task's start draws from its success deck.
BaseTaskSideEffectSO* BaseTaskSO::RollForTaskStarted(std::int32_t numPlayers) { return RollForSuccess(numPlayers); }

// Weighted pick: each roll left after filtering owns a stretch of the summed weights as long as
// its own weight, and rngValue, meant to lie in [0, 1], chooses the point. The order of the rolls
// therefore matters for a given rngValue.
BaseTaskSideEffectSO* BaseTaskSO::rollHelper(const std::vector<SideEffectTableRoll>& rolls, float rngValue,
                                             std::int32_t numPlayers) const {
    std::vector<const SideEffectTableRoll*> taking;
    for (const SideEffectTableRoll& roll : rolls) {
        const BaseTaskSideEffectSO* effect = roll.SideEffect.Get();
        // Applies the effect's player limits only; unlike the decks, this path does not look at
        // unlocked rooms.
        if (!effect || effect->MinPlayers > std::max(numPlayers, 0) ||
            !(effect->MaxPlayers <= 0 || effect->MaxPlayers >= numPlayers))
            continue;
        // Reported and dropped so that the remaining rolls still work. A zero weight kept here
        // could win when rngValue is 0.
        if (roll.Weight <= 0) {
            engine::Debug::LogError("CONTENT BUG!!!!: Penalty weight is 0 or less. " + name() + " for " + effect->name());
            continue;
        }
        taking.push_back(&roll);
    }
    float sum = 0;
    for (const auto* roll : taking) sum += roll->Weight;
    // The negated test also catches a NaN sum. As weights of 0 or less are already gone, an empty
    // list is the usual way to get here.
    if (!(sum > 0)) {
        engine::Debug::LogWarning("No valid task found");
        return nullptr;
    }
    float target = sum * rngValue;
    for (const auto* roll : taking) {
        // With weights 1 and 3 and rngValue 0.5 the target is 2: the first roll falls short and
        // leaves 1, which the second covers.
        if (roll->Weight >= target && roll->SideEffect.IsAlive()) return roll->SideEffect.Get();
        target -= roll->Weight;
    }
    // Reached when rngValue is above 1, or when float rounding leaves the target slightly above
    // the last weight.
    engine::Debug::LogWarning("No valid task found");
    return nullptr;
}

// A field added to the class must be added here as well, or visitors will not see it.
void BaseTaskSO::Reflect(engine::FieldVisitor& v) {
    v("Category", Category);
    v("PersonalEventCategory", PersonalEventCategory);
    v("TaskDescription", TaskDescription);
    v("TaskHeaderText", TaskHeaderText);
    v("TaskHeaderIcon", TaskHeaderIcon);
    v("TaskHeaderColor", TaskHeaderColor);
    v("NotificationText", NotificationText);
    v("ActionTypeIntroduction", ActionTypeIntroduction);
    v("ActionTypeFailure", ActionTypeFailure);
    v("CooldownGroup", CooldownGroup);
    v("ConnectedTask", ConnectedTask);
    v("DurationMultiplier", DurationMultiplier);
    v("ProgressMultiplier", ProgressMultiplier);
    v("DamageMultiplier", DamageMultiplier);
    v("Required", Required);
    v("RequiredProgressPerTask", RequiredProgressPerTask);
    v("IsUiStackable", IsUiStackable);
    v("HideCompletionMessages", HideCompletionMessages);
    v("DontShowTimer", DontShowTimer);
    v("MinPlayers", MinPlayers);
    v("MaxPlayers", MaxPlayers);
    v("MinRooms", MinRooms);
    v("IsAlwaysAvailable", IsAlwaysAvailable);
    v("ForceAlwaysLimitToSinglePlayer", ForceAlwaysLimitToSinglePlayer);
    v("NumToUniqueTasksToAdd", NumToUniqueTasksToAdd);
    v("IsTransferable", IsTransferable);
    v("SuccessDeck", SuccessDeck);
    v("SuccessSideEffects", SuccessSideEffects);
    v("FailureDeck", FailureDeck);
    v("FailureSideEffects", FailureSideEffects);
    v("StartSideEffects", StartSideEffects);
}

BaseTaskSO* TaskManifestSO::GetTask(std::int32_t index) const { return At(Tasks, index); }
std::uint16_t TaskManifestSO::GetIndex(const BaseTaskSO* task) const { return IndexIn(Tasks, task); }
// The overloads search separate lists, so the same number can stand for a task, a side effect deck
// and a task deck; an id only has meaning together with its kind.
std::uint16_t TaskManifestSO::GetIndex(const Orvane::Interactable::SideEffectDeckSO* deck) const {
    return IndexIn(SideEffectDecks, deck);
}
std::uint16_t TaskManifestSO::GetIndex(const TaskDeckSO* deck) const { return IndexIn(TaskDecks, deck); }
BaseTaskSideEffectSO* TaskManifestSO::GetTaskPenalty(std::int32_t index) const { return At(TaskSideEffects, index); }
std::uint16_t TaskManifestSO::GetTaskPenaltyIndex(const BaseTaskSideEffectSO* sideEffect) const {
    return IndexIn(TaskSideEffects, sideEffect);
}
Orvane::Map::RoomSO* TaskManifestSO::GetRoom(std::int32_t index) const { return At(Rooms, index); }
std::uint16_t TaskManifestSO::GetRoomIndex(const Orvane::Map::RoomSO* room) const { return IndexIn(Rooms, room); }
PickupableTagSO* TaskManifestSO::GetPickupableTag(std::int32_t index) const { return At(PickupableTags, index); }
std::uint16_t TaskManifestSO::GetPickupableTagIndex(const PickupableTagSO* tag) const { return IndexIn(PickupableTags, tag); }

// A linear search with an exact, case-sensitive match; dead references are skipped.
BaseTaskSO* TaskManifestSO::FindTask(const std::string& id) const {
    for (const auto& task : Tasks)
        if (task.IsAlive() && task->name() == id) return task.Get();
    return nullptr;
}

// Keeps the manifest's order. A null difficulty selects the tables that have none set.
std::vector<TaskTableSO*> TaskManifestSO::GetTablesForDifficulty(const TaskDifficultySO* difficulty) const {
    std::vector<TaskTableSO*> out;
    for (const auto& table : TaskTables)
        if (table.IsAlive() && table->Difficulty.Get() == difficulty) out.push_back(table.Get());
    return out;
}

void TaskManifestSO::Reflect(engine::FieldVisitor& v) {
    v("Tasks", Tasks);
    v("TaskTables", TaskTables);
    v("TaskSideEffects", TaskSideEffects);
    v("Rooms", Rooms);
    v("SideEffectDecks", SideEffectDecks);
    v("TaskDecks", TaskDecks);
    v("PickupableTags", PickupableTags);
}
