/*
 * Runs the station that counts how many other apes the assigned player has reached. FixedUpdate
 * moves state authority to an assigned player's peer and then registers this component with that
 * player's hands. From there an interaction or a hit arrives through OnDidInteract or
 * OnDidHitWithPickupable, passes to the virtual Reach, is filtered by Qualifying and ends in
 * interactedPlayers, which GetValue and GetProgress read. The offline variant keeps that path but
 * stores avatar references in playerControllers and measures them against the full configured
 * count.
 */
#include "game/interactable/PlayerInteractTaskComponent.h"

#include "engine/net/NetworkRunner.h"
#include "game/interactable/PlayerInteractTasks.h"
#include "game/interactable/PlayerTargetableController.h"
#include "game/mission/TaskProgress.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/ui/HudPips.h"
#include "game/utilities/AuthorityHandler.h"

#include <algorithm>

namespace Orvane::Interactable {

using engine::net::PlayerRef;

namespace {
// The ape a targetable stands for: its targetable controller or the avatar itself.
::Player::PlayerController* ApeOf(IPlayerTargetable* targetable) {
    // A null targetable, or one that is neither kind, comes out as null, which Qualifying turns
    // away.
    if (auto* controller = dynamic_cast<PlayerTargetableController*>(targetable)) return controller->PlayerController();
    return dynamic_cast<::Player::PlayerController*>(targetable);
}
TaskProgress TaskRecordOf(std::uint16_t taskId) {
    TaskSystem* tasks = TaskSystem::Instance();
    // Task id 0 means no task is bound. A default record is returned then, and when there is no
    // task system, so callers need no null check.
    return tasks && taskId != 0 ? tasks->GetTask(taskId) : TaskProgress{};
}
} // namespace

// Null when the bound configuration is absent or of another type, so callers test the result
// before using it.
PlayerInteractTaskSO* PlayerInteractTaskComponent::GetConfig() { return dynamic_cast<PlayerInteractTaskSO*>(GetTaskConfig()); }

std::int32_t PlayerInteractTaskComponent::ActivePlayerCount() {
    engine::net::NetworkRunner* runner = Runner();
    // Counts everyone in the session, the assigned player included; the configuration takes that
    // one off again. Without a runner the count is 0, which gives a requirement of 0.
    return runner ? static_cast<std::int32_t>(runner->ActivePlayers().size()) : 0;
}

std::int32_t PlayerInteractTaskComponent::RequiredPlayers() {
    PlayerInteractTaskSO* config = GetConfig();
    return config ? config->RequiredPlayers(ActivePlayerCount()) : 0;
}

std::int32_t PlayerInteractTaskComponent::GetValue(std::uint16_t taskId) {
    (void)taskId;
    // The value is a flag, not a count: 1 once enough apes are reached, to match the TaskGoalValue
    // of 1 set in recalculateGoal.
    return interactedPlayers.Count() >= RequiredPlayers() ? 1 : 0;
}

std::uint16_t PlayerInteractTaskComponent::GetProgress(std::uint16_t taskId) {
    // A crew smaller than the configured count meets the goal early; report the whole
    // requirement then, or the scheduler would wait for apes that do not exist.
    PlayerInteractTaskSO* config = GetConfig();
    // With RequiredProgressPerTask 3 and three active players, two apes meet the goal, so progress
    // goes 0, 1 and then straight to 3. The clamp keeps the 16-bit cast from wrapping and reports
    // at least 1 for a met goal.
    if (config && GetValue(taskId) == 1)
        return static_cast<std::uint16_t>(std::clamp(config->RequiredProgressPerTask, 1, 65535));
    return static_cast<std::uint16_t>(interactedPlayers.Count());
}

void PlayerInteractTaskComponent::recalculateGoal() {
    interactedPlayers.Clear();
    TaskGoalValue = 1;
}

void PlayerInteractTaskComponent::StopListening() {
    // The handle is disposed before it is released, and the player is forgotten with it. An empty
    // handle is also what lets FixedUpdate look the assigned player up again.
    if (listenerHandle) listenerHandle->Dispose();
    listenerHandle.reset();
    assignedPlayerController = nullptr;
}

void PlayerInteractTaskComponent::onReset() {
    Interactable::onReset();
    // The list is networked state, so it is cleared only on a valid object and by the peer with
    // state authority; validity is tested first for that reason.
    if (engine::net::NetworkBehaviour::IsValid() && HasStateAuthority()) interactedPlayers.Clear();
    StopListening();
    if (hasPipBeenAdded) UI::HudPipManager::RemoveTaskPip(this);
    hasPipBeenAdded = true;
}

::Player::PlayerController* PlayerInteractTaskComponent::Qualifying(IPlayerTargetable* targetable) {
    // Only the authority counts, because the result is written to the shared list. Null means the
    // reach does not count.
    if (!HasStateAuthority()) return nullptr;
    ::Player::PlayerController* assigned = assignedPlayerController.Get();
    ::Player::PlayerController* target = ApeOf(targetable);
    PlayerInteractController* hands = PlayerInteractController::Of(assigned);
    PlayerInteractTaskSO* config = GetConfig();
    // Reaching oneself never counts, which matches the one player that RequiredPlayers leaves out.
    if (!config || !target || !hands || target == assigned) return nullptr;
    // The tool is checked at the moment of the reach, so an ape reached without it stays uncounted
    // until it is reached again with the tool in hand.
    if (config->RequiredTool.IsSet() && !hands->HasPickupable(config->RequiredTool.Get())) return nullptr;
    return target;
}

void PlayerInteractTaskComponent::Reach(IPlayerTargetable* targetable) {
    ::Player::PlayerController* target = Qualifying(targetable);
    if (!target) return;
    const PlayerRef ref = target->PlayerRef.Get();
    // Players are stored by PlayerRef and at most once, so reaching the same ape twice adds
    // nothing. An avatar that has no real player yet is ignored.
    if (!ref.IsRealPlayer() || interactedPlayers.Contains(ref)) return;
    // The networked list has a fixed capacity of kMaxInteractedPlayers, so a further ape is
    // dropped instead of being added past it.
    if (interactedPlayers.Count() >= kMaxInteractedPlayers) return;
    interactedPlayers.Add(ref);
}

void PlayerInteractTaskComponent::OnDidInteract(IPlayerTargetable* targetable) {
    PlayerInteractTaskSO* config = GetConfig();
    if (config && config->CountsDirectInteract()) Reach(targetable);
}

void PlayerInteractTaskComponent::OnDidHitWithPickupable(IPlayerTargetable* targetable) {
    PlayerInteractTaskSO* config = GetConfig();
    if (config && config->CountsHitWithPickupable()) Reach(targetable);
}

// Only the first entry of the assigned players is listened to. When the record, the avatar or its
// hands are missing, nothing is stored and FixedUpdate tries again on a later tick.
void PlayerInteractTaskComponent::FindAssignedPlayer() {
    TaskProgress record = TaskRecordOf(BoundTaskId());
    if (record.AssignedPlayers.IsEmpty()) return;
    PlayerSystem* players = PlayerSystem::Instance();
    ::Player::PlayerController* avatar = players ? players->GetPlayer(record.AssignedPlayers.Get(0)) : nullptr;
    PlayerInteractController* hands = PlayerInteractController::Of(avatar);
    if (!hands) return;
    assignedPlayerController = avatar;
    listenerHandle = hands->AddInteractListener(this);
}

void PlayerInteractTaskComponent::FixedUpdate() {
    Interactable::FixedUpdate();
    engine::net::NetworkRunner* runner = Runner();
    if (!runner || !runner->IsRunning()) return;
    const bool active = BoundTaskId() != 0 && IsActiveTask();
    // requestingAuthority keeps one request in flight; without it a new one would go out on every
    // tick until the first was answered.
    if (active && !HasStateAuthority() && !requestingAuthority) {
        TaskProgress record = TaskRecordOf(BoundTaskId());
        if (record.AssignedPlayers.Contains(runner->LocalPlayer()))
            if (::AuthorityHandler* handler = AuthorityHandler()) {
                requestingAuthority = true;
                engine::Ref<PlayerInteractTaskComponent> self(this);
                // The callback can outlive this component, so it goes through a Ref and checks it.
                // It is passed for both outcomes: the flag clears either way, and a peer still
                // without authority may ask again.
                auto done = [self] {
                    if (PlayerInteractTaskComponent* me = self.Get()) me->requestingAuthority = false;
                };
                handler->RequestAuthority(done, done);
            }
    }
    if (!HasStateAuthority()) {
        // Another peer took the station over: its listener is theirs now.
        if (listenerHandle) StopListening();
        return;
    }
    // Listening starts only while the task is active, and lasts until a reset, a despawn or the
    // loss of authority.
    if (active && !listenerHandle) FindAssignedPlayer();
    PlayerInteractController* hands = PlayerInteractController::Of(assignedPlayerController.Get());
    PlayerInteractTaskSO* config = GetConfig();
    if (!hands || !config) return;
    // A task with no required tool counts as having it.
    const bool hasTool = !config->RequiredTool.IsSet() || hands->HasPickupable(config->RequiredTool.Get());
    if (!hasTool && !hasPipBeenAdded) {
        UI::HudPipManager::AddTaskPip(this);
        hasPipBeenAdded = true;
    } else if (hasTool && hasPipBeenAdded) {
        UI::HudPipManager::RemoveTaskPip(this);
        hasPipBeenAdded = false;
    }
}

void PlayerInteractTaskComponent::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    // The hands were given this component as their listener, so it withdraws before the base class
    // takes its part of the despawn.
    StopListening();
    Interactable::Despawned(runner, hasState);
}

// ---- OfflinePlayerInteractTaskComponent

std::size_t OfflinePlayerInteractTaskComponent::ReachedCount() const {
    // References whose avatar is gone are skipped, so the count can fall again when an avatar is
    // destroyed.
    return static_cast<std::size_t>(std::count_if(playerControllers.begin(), playerControllers.end(),
                                                  [](const auto& ape) { return ape.Get() != nullptr; }));
}

std::int32_t OfflinePlayerInteractTaskComponent::GetValue(std::uint16_t taskId) {
    (void)taskId;
    PlayerInteractTaskSO* config = GetConfig();
    // At least, not exactly: an avatar reached past the count must not undo a met goal.
    return config && static_cast<std::int32_t>(ReachedCount()) >= config->RequiredProgressPerTask ? 1 : 0;
}

std::uint16_t OfflinePlayerInteractTaskComponent::GetProgress(std::uint16_t taskId) {
    (void)taskId;
    // This is the plain count, capped so that the 16-bit cast cannot wrap; unlike the online
    // station, it is not raised to the whole requirement.
    return static_cast<std::uint16_t>(std::min<std::size_t>(ReachedCount(), 65535));
}

void OfflinePlayerInteractTaskComponent::recalculateGoal() {
    PlayerInteractTaskComponent::recalculateGoal();
    playerControllers.clear();
}

void OfflinePlayerInteractTaskComponent::onReset() {
    PlayerInteractTaskComponent::onReset();
    playerControllers.clear();
}

// Uses the same filter as the online station but tells apes apart by avatar instead of PlayerRef,
// so one without a real player still counts. The vector also has no limit of
// kMaxInteractedPlayers.
void OfflinePlayerInteractTaskComponent::Reach(IPlayerTargetable* targetable) {
    ::Player::PlayerController* target = Qualifying(targetable);
    if (!target) return;
    for (const auto& ape : playerControllers)
        if (ape.Get() == target) return;
    playerControllers.emplace_back(target);
}

} // namespace Orvane::Interactable
