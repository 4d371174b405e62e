/*
 * Turns the peers' notices into edits of the networked per-player counts. Task, item and tool
 * handlers first resolve the wire index through a manifest and stop when it names nothing, then
 * edit the entry through change(), the one place that writes the dictionary. Revive credits and
 * blames go through waitOrDecide instead: they are settled at once or parked in waitingClaims,
 * which FixedUpdateNetwork retries until they are accepted, refused or out of time.
 */
#include "game/mission/NetworkPlayerStatsSystem.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSystem.h"

#include <algorithm>
#include <string>

namespace Orvane::Accolades {

using engine::net::PlayerRef;

// The two manifests are what the handlers resolve indexes with; while one is not set, the notices
// that depend on it are dropped.
void NetworkPlayerStatsSystem::Reflect(engine::FieldVisitor& v) {
    v("TaskManifestSo", TaskManifestSo);
    v("InteractablesManifest", InteractablesManifest);
    v("BathroomTaskSo", BathroomTaskSo);
    v("BallPickupableSo", BallPickupableSo);
    v("BananaConsumableSo", BananaConsumableSo);
    v("HammerToolSo", HammerToolSo);
}

NetworkPlayerStatsSystem::PlayerStatsInfo NetworkPlayerStatsSystem::StatsOf(PlayerRef player) const {
    PlayerStatsInfo info;
    if (IsValid()) PlayerStatsInfos.TryGet(player, info);
    return info;
}

// Follows a single link only: if A connects to B and B to C, A counts as B.
const BaseTaskSO* NetworkPlayerStatsSystem::CountedTask(const BaseTaskSO* config) {
    if (!config) return nullptr;
    const BaseTaskSO* connected = config->ConnectedTask.Get();
    return connected ? connected : config;
}

// Works on a copy, so nothing is stored until Set. The entry is written even when f changes
// nothing, which is how a player's first notice creates it.
template <class F>
void NetworkPlayerStatsSystem::change(PlayerRef player, F&& f) {
    PlayerStatsInfo info;
    if (!PlayerStatsInfos.TryGet(player, info)) {
        // Fullness matters only to a player without an entry; those already listed keep counting
        // when all 17 places are taken.
        if (PlayerStatsInfos.IsFull()) {
            engine::Debug::LogWarning("No room for the statistics of player " + std::to_string(player.raw), this);
            return;
        }
        info = PlayerStatsInfo{};
    }
    f(info);
    PlayerStatsInfos.Set(player, info);
}

const BaseTaskSO* NetworkPlayerStatsSystem::taskAt(std::uint16_t index) const {
    return TaskManifestSo.IsAlive() ? TaskManifestSo->GetTask(index) : nullptr;
}

void NetworkPlayerStatsSystem::OnTaskAssigned(PlayerRef player, std::uint16_t taskSoIndex) {
    const BaseTaskSO* task = CountedTask(taskAt(taskSoIndex));
    if (!task) return;
    // A task that is not a mission task raises no count here but still gives the player an entry.
    change(player, [&](PlayerStatsInfo& s) {
        if (task->IsMissionTask()) ++s.TimesAssignedAnyMissionTask;
    });
}

void NetworkPlayerStatsSystem::OnTaskCancelled(PlayerRef player, std::uint16_t taskSoIndex) {
    const BaseTaskSO* task = CountedTask(taskAt(taskSoIndex));
    if (!task) return;
    // The count is an unsigned 16-bit value, so lowering it at 0 would wrap to 65535.
    change(player, [&](PlayerStatsInfo& s) {
        // A cancellation takes back an assignment, never below none.
        if (task->IsMissionTask() && s.TimesAssignedAnyMissionTask > 0) --s.TimesAssignedAnyMissionTask;
    });
}

void NetworkPlayerStatsSystem::OnTaskFailed(PlayerRef player, std::uint16_t taskSoIndex) {
    const BaseTaskSO* task = CountedTask(taskAt(taskSoIndex));
    if (!task) return;
    // Both sides of the comparison go through CountedTask, so a task connected to the same one as
    // the bathroom task matches too.
    const BaseTaskSO* bathroom = CountedTask(BathroomTaskSo.Get());
    change(player, [&](PlayerStatsInfo& s) {
        if (task->IsMissionTask()) ++s.TimesFailedAnyMissionTask;
        if (bathroom && task == bathroom) ++s.PoopsCreated;
    });
}

void NetworkPlayerStatsSystem::OnTaskCompleted(PlayerRef player, std::uint16_t taskSoIndex, float remainingSeconds) {
    const BaseTaskSO* task = CountedTask(taskAt(taskSoIndex));
    if (!task) return;
    change(player, [&](PlayerStatsInfo& s) {
        // The two tests are independent. A task that is both a mission task and an emergency,
        // finished with 12.5 seconds left, raises both counts and adds 12.5 to both sums.
        if (task->IsMissionTask()) {
            ++s.TimesCompletedAnyMissionTask;
            s.ExtraSecondsAcrossAllMissionTasks += remainingSeconds;
        }
        if (task->IsEmergency()) {
            ++s.TimesCompletedEmergencyTask;
            s.ExtraSecondsAcrossEmergencyTasks += remainingSeconds;
        }
    });
}

void NetworkPlayerStatsSystem::OnUsedConsumable(PlayerRef player, std::uint16_t consumableIndex) {
    const ConsumableSO* kind = InteractablesManifest.IsAlive() ? InteractablesManifest->GetConsumableForIndex(consumableIndex) : nullptr;
    if (!kind) return;
    change(player, [&](PlayerStatsInfo& s) {
        if (kind == BananaConsumableSo.Get()) ++s.BananasEaten;
    });
}

// A grab leaves the dictionary alone, whereas a drop of any known item at least creates the entry.
void NetworkPlayerStatsSystem::OnGrabbedPickupable(PlayerRef, std::uint16_t) {}

void NetworkPlayerStatsSystem::OnDroppedPickupable(PlayerRef player, std::uint16_t pickupableIndex) {
    const PickupableSO* kind = InteractablesManifest.IsAlive() ? InteractablesManifest->GetPickupableForIndex(pickupableIndex) : nullptr;
    if (!kind) return;
    change(player, [&](PlayerStatsInfo& s) {
        // Every drop of the ball kind counts as a throw.
        if (kind == BallPickupableSo.Get()) ++s.BallsThrown;
    });
}

// The sender is kept with the claim because the validator needs both players, also on a later
// retry.
void NetworkPlayerStatsSystem::OnCreditReceivedForRevive(PlayerRef player, const engine::net::RpcInfo& info) {
    waitOrDecide({true, info.Source, player, 0});
}

void NetworkPlayerStatsSystem::OnBlamedForKillingAlly(PlayerRef player, const engine::net::RpcInfo& info) {
    waitOrDecide({false, info.Source, player, 0});
}

void NetworkPlayerStatsSystem::waitOrDecide(WaitingClaim claim) {
    if (decideClaim(claim, false)) return;
    // When the list is full, the oldest claim gets its final try now and makes room for the new
    // one.
    if (waitingClaims.size() >= kMaxWaitingClaims) {
        decideClaim(waitingClaims.front(), true);
        waitingClaims.erase(waitingClaims.begin());
    }
    // About three seconds of ticks: at 60 ticks a second a claim gets 180. Runner() is set here,
    // because decideClaim reports a claim as decided when there is no runner.
    claim.ticksLeft = Runner()->TickRate() * 3;
    waitingClaims.push_back(claim);
}

bool NetworkPlayerStatsSystem::decideClaim(WaitingClaim& claim, bool lastTry) {
    const engine::net::NetworkRunner* runner = Runner();
    // Without a runner or the state authority the claim counts as decided, so it is dropped
    // without being counted or queued.
    if (!runner || !HasStateAuthority()) return true;
    bool unseen = false;
    // An empty string means accepted; otherwise it holds the reason for the refusal. The validator
    // sets unseen when the event may still arrive.
    const std::string why = claim.revive ? Mission::PeerRequestValidator::ReviveCreditRequest(*runner, claim.sender, claim.player, unseen)
                                         : Mission::PeerRequestValidator::AllyBlameRequest(*runner, claim.sender, claim.player, unseen);
    if (why.empty()) {
        change(claim.player, [&](PlayerStatsInfo& s) { ++(claim.revive ? s.TimesRevivedAlly : s.TimesKilledAlly); });
        return true;
    }
    // Only an unseen event is worth waiting for; any other refusal is final at once, and so is an
    // unseen one on the last try.
    if (unseen && !lastTry) return false;
    engine::Debug::LogWarning(std::string(claim.revive ? "Rpc_NotifyCreditReceivedForRevive" : "Rpc_NotifyBlamedForKillingAlly") +
                                  " refused from player " + std::to_string(claim.sender.raw) + ": " + why,
                              this);
    return true;
}

void NetworkPlayerStatsSystem::FixedUpdateNetwork() {
    const engine::net::NetworkRunner* runner = Runner();
    if (waitingClaims.empty() || !runner || !runner->IsForward()) return;
    // The count drops before the try, so a claim with 1 tick left reaches 0 and gets its last try,
    // which always decides it. No claim can therefore stay in the list for good.
    std::erase_if(waitingClaims, [&](WaitingClaim& claim) { return decideClaim(claim, --claim.ticksLeft <= 0); });
}

// A hit has a reason when some unfinished task, assigned to nobody or to the hitter among others,
// counts as one of the tool's associated tasks. Without a task system no hit has a reason.
bool NetworkPlayerStatsSystem::hitHadReason(PlayerRef hitter, const PickupableSO* tool) const {
    auto* tasks = TaskSystem::Instance();
    if (!tool || !tasks) return false;
    for (const TaskProgress& progress : tasks->Tasks) {
        if (progress.IsComplete()) continue;
        if (!progress.AssignedPlayers.IsEmpty() && !progress.AssignedPlayers.Contains(hitter)) continue;
        const BaseTaskSO* task = CountedTask(progress.TaskConfig());
        if (!task) continue;
        // The associated tasks are compared as authored, without following their connected task.
        if (std::any_of(tool->AssociatedTasks.begin(), tool->AssociatedTasks.end(),
                        [&](const engine::Ref<BaseTaskSO>& t) { return t.Get() == task; }))
            return true;
    }
    return false;
}

void NetworkPlayerStatsSystem::OnHitAllyWithTool(PlayerRef player, std::uint16_t toolIndex) {
    const PickupableSO* tool = InteractablesManifest.IsAlive() ? InteractablesManifest->GetPickupableForIndex(toolIndex) : nullptr;
    if (!tool) return;
    // Makes sure the hitter has an entry even when the hit is not counted below.
    change(player, [](PlayerStatsInfo&) {});
    // Only a hammer hit without a reason counts: with an open, unassigned task that lists the
    // hammer, the same blow adds nothing.
    if (hitHadReason(player, tool) || tool != HammerToolSo.Get()) return;
    change(player, [](PlayerStatsInfo& s) { ++s.UnnecessaryBonks; });
}

void NetworkPlayerStatsSystem::OnHitByTool(PlayerRef, std::uint16_t) {}

} // namespace Orvane::Accolades
