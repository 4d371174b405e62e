/*
 * Turns incoming notifications into counter changes on this client's LocalPlayerStatsTracker. A
 * task index is resolved through the task manifest and CountedTask, an item index through the
 * interactables manifest, and the resulting asset pointer is the key of the counter. When the
 * tracker, the manifest or the entry is absent, the handler leaves the counters as they are. The
 * three notifications open to other peers go through senderHoldsAnotherApe before they touch a
 * counter. A hit on an ally also consults the TaskSystem, to tell hits that served a task from the
 * rest.
 */
#include "game/player/PlayerStatsUpdater.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/LocalPlayerStatsTracker.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"

#include <fmt/format.h>

#include <algorithm>

using engine::net::PlayerRef;

namespace Orvane::Player {

void PlayerStatsUpdater::Reflect(engine::FieldVisitor& v) {
    v("taskManifestSo", taskManifestSo);
    v("interactablesManifest", interactablesManifest);
}

// Assignments, cancellations, completions and hit reasons go through here, so they share one key:
// if A and B both connect to C, assigning A and completing B both count on C. Only one link is
// followed; the connected task's own ConnectedTask is not looked at.
const BaseTaskSO* PlayerStatsUpdater::CountedTask(const BaseTaskSO* config) {
    if (!config) return nullptr;
    const BaseTaskSO* connected = config->ConnectedTask.Get();
    return connected ? connected : config;
}

// A local call passes at once. A remote one needs a registered avatar for info.Source that is a
// different object from this one and whose state authority is the sender itself. Without a
// PlayerSystem or such an avatar the call is refused, and the warning names the rpc.
bool PlayerStatsUpdater::senderHoldsAnotherApe(const engine::net::RpcInfo& info, const char* rpc) const {
    if (info.IsInvokeLocal) return true;
    auto* system = PlayerSystem::Instance();
    ::Player::PlayerController* senderApe = system ? system->GetPlayer(info.Source) : nullptr;
    bool ok = senderApe && senderApe->Object() != Object() && senderApe->StateAuthority() == info.Source;
    if (!ok) engine::Debug::LogWarning(std::string(rpc) + " refused from player " + info.Source.ToString(), this);
    return ok;
}

// ---- tasks

void PlayerStatsUpdater::OnTaskAssigned(std::uint16_t taskSoIndex) {
    auto* tracker = Mission::LocalPlayerStatsTracker::Instance();
    const BaseTaskSO* config = taskManifestSo.IsAlive() ? taskManifestSo->GetTask(taskSoIndex) : nullptr;
    const BaseTaskSO* task = CountedTask(config);
    if (!tracker || !task) return;
    // This total covers all mission tasks together, while the map below keeps one count per task
    // of either kind, starting at zero on first use.
    if (task->IsMissionTask()) ++tracker->TimesAssignedAnyMissionTask;
    std::uint32_t count = ++tracker->TimesAssignedSpecificTaskSo[task];
    engine::Debug::Log(fmt::format("PlayerStatsUpdater: Task {0} was assigned. ", task->name()) +
                           fmt::format("Local assign count: {0}", count),
                       this);
}

void PlayerStatsUpdater::OnTaskCancelled(std::uint16_t taskSoIndex) {
    auto* tracker = Mission::LocalPlayerStatsTracker::Instance();
    const BaseTaskSO* config = taskManifestSo.IsAlive() ? taskManifestSo->GetTask(taskSoIndex) : nullptr;
    const BaseTaskSO* task = CountedTask(config);
    if (!tracker || !task) return;
    if (task->IsMissionTask()) --tracker->TimesAssignedAnyMissionTask;
    std::uint32_t count = 0;
    // Uses find rather than operator[], so cancelling a task that was never counted here adds no
    // entry to the map and logs 0.
    if (auto it = tracker->TimesAssignedSpecificTaskSo.find(task); it != tracker->TimesAssignedSpecificTaskSo.end())
        count = it->second > 0 ? --it->second : 0; // never wraps below 0
    engine::Debug::Log(fmt::format("PlayerStatsUpdater: Assignment of task {0} was cancelled. ", task->name()) +
                           fmt::format("Local assign count: {0}", count),
                       this);
}

void PlayerStatsUpdater::OnTaskCompleted(std::uint16_t taskSoIndex, float remainingSeconds) {
    auto* tracker = Mission::LocalPlayerStatsTracker::Instance();
    const BaseTaskSO* config = taskManifestSo.IsAlive() ? taskManifestSo->GetTask(taskSoIndex) : nullptr;
    const BaseTaskSO* task = CountedTask(config);
    if (!tracker || !task) return;
    if (task->IsMissionTask()) {
        ++tracker->TimesCompletedAnyMissionTask;
        tracker->ExtraSecondsAcrossAllMissionTasks += remainingSeconds;
    }
    std::uint32_t times = ++tracker->TimesCompletedSpecificTaskSo[task];
    // Remaining time adds up over completions: finishing a task with 12.5 and later with 3 seconds
    // left gives 2 completions and 15.5 extra seconds.
    float extra = tracker->ExtraSecondsOnSpecificTaskSo[task] += remainingSeconds;
    engine::Debug::Log(fmt::format("PlayerStatsUpdater: Task {0} marked completed. ", task->name()) +
                           fmt::format("Times completed: {0} ", times) + fmt::format("Extra seconds: {0}", extra),
                       this);
}

// ---- items

void PlayerStatsUpdater::OnUsedConsumable(std::uint16_t consumableIndex) {
    auto* tracker = Mission::LocalPlayerStatsTracker::Instance();
    const ConsumableSO* consumable =
        interactablesManifest.IsAlive() ? interactablesManifest->GetConsumableForIndex(consumableIndex) : nullptr;
    if (tracker && consumable) ++tracker->TimesUsedSpecificConsumable[consumable];
}

void PlayerStatsUpdater::OnGrabbedPickupable(std::uint16_t pickupableIndex) {
    auto* tracker = Mission::LocalPlayerStatsTracker::Instance();
    const PickupableSO* item =
        interactablesManifest.IsAlive() ? interactablesManifest->GetPickupableForIndex(pickupableIndex) : nullptr;
    if (tracker && item) ++tracker->TimesGrabbedSpecificPickupable[item];
}

void PlayerStatsUpdater::OnDroppedPickupable(std::uint16_t pickupableIndex) {
    auto* tracker = Mission::LocalPlayerStatsTracker::Instance();
    const PickupableSO* item =
        interactablesManifest.IsAlive() ? interactablesManifest->GetPickupableForIndex(pickupableIndex) : nullptr;
    if (tracker && item) ++tracker->TimesDroppedSpecificPickupable[item];
}

// ---- allies

void PlayerStatsUpdater::OnCreditReceivedForRevive(const engine::net::RpcInfo& info) {
    if (!senderHoldsAnotherApe(info, "Rpc_NotifyCreditReceivedForRevive")) return;
    if (auto* tracker = Mission::LocalPlayerStatsTracker::Instance()) ++tracker->TimesRevivedAlly;
}

void PlayerStatsUpdater::OnBlamedForKillingAlly(const engine::net::RpcInfo& info) {
    if (!senderHoldsAnotherApe(info, "Rpc_NotifyBlamedForKillingAlly")) return;
    if (auto* tracker = Mission::LocalPlayerStatsTracker::Instance()) ++tracker->TimesKilledAlly;
}

bool PlayerStatsUpdater::HitHadReason(const PickupableSO* tool) const {
    auto* tasks = TaskSystem::Instance();
    if (!tool || !tasks) return false;
    engine::net::NetworkRunner* runner = Runner();
    const PlayerRef local = runner ? runner->LocalPlayer() : PlayerRef::None();
    for (const TaskProgress& progress : tasks->Tasks) {
        if (progress.IsComplete()) continue;
        // An empty AssignedPlayers list means the task is open to everyone, so it passes. A task
        // assigned only to others does not excuse this player's hit.
        if (!progress.AssignedPlayers.IsEmpty() && !progress.AssignedPlayers.Contains(local)) continue;
        const BaseTaskSO* task = CountedTask(progress.TaskConfig());
        if (!task) continue;
        // The match is by asset identity, and only the progress side went through CountedTask, so
        // a tool has to list the connected task itself to match.
        bool associated = std::any_of(tool->AssociatedTasks.begin(), tool->AssociatedTasks.end(),
                                      [&](const engine::Ref<BaseTaskSO>& t) { return t.Get() == task; });
        if (associated) return true;
    }
    return false;
}

void PlayerStatsUpdater::OnHitAllyWithTool(std::uint16_t toolIndex) {
    auto* tracker = Mission::LocalPlayerStatsTracker::Instance();
    const PickupableSO* tool =
        interactablesManifest.IsAlive() ? interactablesManifest->GetPickupableForIndex(toolIndex) : nullptr;
    if (!tracker || !tool) return;
    // The no-reason count is a part of the total: five hits, two of which served a task, leave 3
    // here and 5 below.
    if (!HitHadReason(tool)) ++tracker->TimesHitAllyWithSpecificToolForNoReason[tool];
    ++tracker->TimesHitAllyWithSpecificTool[tool];
}

void PlayerStatsUpdater::OnHitByTool(std::uint16_t toolIndex, const engine::net::RpcInfo& info) {
    if (!senderHoldsAnotherApe(info, "Rpc_NotifyHitByTool")) return;
    auto* tracker = Mission::LocalPlayerStatsTracker::Instance();
    const PickupableSO* tool =
        interactablesManifest.IsAlive() ? interactablesManifest->GetPickupableForIndex(toolIndex) : nullptr;
    if (tracker && tool) ++tracker->TimesHitBySpecificTool[tool];
}

} // namespace Orvane::Player
