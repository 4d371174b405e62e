/*
 * Credits a task when its player enters an interactable, either at a single station or at one of
 * several entrances that report to a hub. Assigning writes no task id, so the task is found by
 * searching the TaskSystem for one that lists both the station and the player. Starting an
 * interaction starts CurrentWaitTime, and FixedUpdate ends the interaction when that timer runs
 * out. The single station keeps its credit in lastCompletedTaskId and the hub in
 * LastCompletedTaskIds; GetValue turns either into 0 or 1. The hub must hand itself to its
 * entrances in Spawned before they can report to it.
 */
#include "game/stations/errands/EnterInteractable.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/session/GameSessionRunner.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerController.h"
#include "game/ui/HudPips.h"
#include "game/utilities/AuthorityHandler.h"

namespace Orvane::Stations {

void EnterInteractableTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("WaitTimeRequiredSeconds", WaitTimeRequiredSeconds);
}

using engine::net::NetworkId;
using engine::net::PlayerRef;
using engine::net::TickTimer;

namespace {

// A null behaviour gives a default id; GetTaskId relies on this when an entrance has no hub yet.
NetworkId EnteredIdOf(const engine::net::NetworkBehaviour* behaviour) {
    const engine::net::NetworkObject* object = behaviour ? behaviour->Object() : nullptr;
    return object ? object->Id() : NetworkId{};
}

// Both must be assigned: the right player at another station, or another player at this one, does
// not match.
bool Lists(const TaskProgress& task, NetworkId stationId, PlayerRef player) {
    return task.AssignedInteractables.Contains(stationId) && task.AssignedPlayers.Contains(player);
}

// Unlike EnteredIdOf, this needs a behaviour that is not null. Without a runner the answer is no
// player.
PlayerRef LocalPlayer(const engine::net::NetworkBehaviour* behaviour) {
    engine::net::NetworkRunner* runner = behaviour->Runner();
    return runner ? runner->LocalPlayer() : PlayerRef::None();
}

// Affects only this peer's own player, and does nothing while there is no local player or
// animator.
void TellLocalAnimator(BaseTaskSO* config, Player::TaskActiveState state) {
    ::Player::PlayerController* local = ::Player::PlayerController::Local();
    if (Player::PlayerAnimatorController* animator = local ? local->AnimatorController() : nullptr) animator->SetTaskActive(config, state);
}

// The master's binding step shared by the station and the hub: no task id is written.
template <class Station, class Counter>
void AssignWithoutId(Station* station, Counter Station::*counter) {
    // Other peers return here, so one assignment is written once and not by each peer that runs
    // it.
    if (!NetworkRunnerExts::IsMasterClient(station->Runner())) return;
    ::AuthorityHandler* handler = station->AuthorityHandler();
    if (!handler) return;
    // The callback may outlive the station, so it holds a Ref and checks it before writing.
    engine::Ref<Station> self(station);
    handler->ForceAuthority([self, counter] {
        Station* me = self.Get();
        if (!me) return;
        // The focus is cleared so that the new assignment does not keep the previous player.
        me->FocusPlayer = PlayerRef::None();
        me->TaskConfig = me->GetTaskConfig();
        // The member pointer lets the station's changeNdx and the hub's ChangeNdx share this code.
        auto& c = me->*counter;
        // The cast wraps 255 to 0, which still differs from the value before, so the change is
        // noticed.
        c = static_cast<std::uint8_t>(c.Get() + 1);
        me->RefreshTaskView();
    });
}

// A reset asks for the station; granted, it counts a change so every peer refreshes.
template <class Station, class Counter>
void ResetByRequest(Station* station, Counter Station::*counter) {
    ::AuthorityHandler* handler = station->AuthorityHandler();
    if (!handler) return;
    engine::Ref<Station> self(station);
    // There is no master check here, and the focus player and configuration are left alone; only
    // the counter and the view change.
    handler->RequestAuthority(
        [self, counter] {
            Station* me = self.Get();
            if (!me) return;
            auto& c = me->*counter;
            c = static_cast<std::uint8_t>(c.Get() + 1);
            me->RefreshTaskView();
        },
        {});
}

} // namespace

// Returns 0 when nothing matches, which callers take as "no task". With several matches the first
// in the TaskSystem's order wins, and with activeOnly false tasks that are not active count as
// well.
std::uint16_t FindEnteringTask(NetworkId stationId, PlayerRef player, bool activeOnly) {
    TaskSystem* tasks = TaskSystem::Instance();
    if (!tasks || !stationId.IsValid()) return 0;
    for (const TaskProgress& task : tasks->Tasks)
        if ((!activeOnly || task.IsActive()) && Lists(task, stationId, player)) return task.TaskId;
    return 0;
}

// ---------------------------------------------------------------- single station

EnterInteractableTaskSO* EnterInteractableTaskComponent::getConfig() {
    // Null for a missing configuration or one of another type; onInteractStart then falls back to
    // a wait of three seconds.
    return dynamic_cast<EnterInteractableTaskSO*>(GetTaskConfig());
}

void EnterInteractableTaskComponent::Spawned() {
    StationInteractable::Spawned();
    notUsingInteractable.Invoke();
    // The goal and timer are networked, so only the authority writes them. The goal is 1 because
    // GetValue returns nothing higher. The events around this block are raised on each peer that
    // spawns the station.
    if (HasStateAuthority()) {
        TaskGoalValue = 1;
        CurrentWaitTime = TickTimer::None();
    }
    onDoesNotHaveTaskForPlayer.Invoke();
}

void EnterInteractableTaskComponent::AssignTask(std::uint16_t) { AssignWithoutId(this, &EnterInteractableTaskComponent::changeNdx); }
void EnterInteractableTaskComponent::Reset() { ResetByRequest(this, &EnterInteractableTaskComponent::changeNdx); }

// Touches only the local pip, animator and events; no networked state is written, so other peers
// are not affected by the call.
void EnterInteractableTaskComponent::CancelTask(std::uint16_t) {
    UI::HudPipManager::RemoveTaskPip(this);
    TellLocalAnimator(GetTaskConfig(), Player::TaskActiveState::Cancelled);
    onDoesNotHaveTaskForPlayer.Invoke();
}

std::int32_t EnterInteractableTaskComponent::GetValue(std::uint16_t taskId) {
    // lastCompletedTaskId is 0 while nothing has been credited. Without the first test, asking for
    // task 0 would then report it as done.
    return taskId != 0 && taskId == lastCompletedTaskId.Get() ? 1 : 0;
}

bool EnterInteractableTaskComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController*) {
    // A running timer means someone is inside, so the station takes the next player only once it
    // has run out or been cleared.
    return CurrentWaitTime.Get().ExpiredOrNotRunning(Runner());
}

void EnterInteractableTaskComponent::onInteractStart(Orvane::Interactable::PlayerInteractController*) {
    const EnterInteractableTaskSO* config = getConfig();
    CurrentWaitTime = TickTimer::CreateFromSeconds(Runner(), config ? config->WaitTimeRequiredSeconds : 3.0f);
    // Reopens the credit step in FixedUpdate, which runs only while this is 0. Without it a second
    // stay would never be credited.
    lastCompletedTaskId = 0;
}

void EnterInteractableTaskComponent::onInteractFinish() { CurrentWaitTime = TickTimer::None(); }

void EnterInteractableTaskComponent::FixedUpdate() {
    StationInteractable::FixedUpdate();
    if (!CanRunRules() || !IsInteracting()) return;
    engine::net::NetworkRunner* runner = Runner();
    // One copy serves both the credit step and the expiry test, so both judge the same timer.
    const TickTimer timer = CurrentWaitTime.Get();
    if (timer.IsRunning() && lastCompletedTaskId.Get() == 0) {
        // Credited on the first tick of the stay; when several tasks match, the last one stays.
        const NetworkId self = EnteredIdOf(this);
        const PlayerRef focus = FocusPlayer.Get();
        if (TaskSystem* tasks = TaskSystem::Instance())
            for (const TaskProgress& task : tasks->Tasks) {
                // Matched against FocusPlayer and not the local player, because the peer that runs
                // these rules need not be the one whose player is inside.
                if (!Lists(task, self, focus)) continue;
                lastCompletedTaskId = task.TaskId;
                // The animator and the pip event belong to the local player, so they change only
                // when that player is the one credited.
                if (focus == LocalPlayer(this)) {
                    TellLocalAnimator(task.TaskConfig(), Player::TaskActiveState::Completed);
                    onDoesNotHaveTaskForPlayer.Invoke();
                }
            }
    }
    // The credit step comes first, so a stay whose timer has already run out by its first tick is
    // still credited before it ends.
    if (timer.Expired(runner)) {
        EndInteract();
        CurrentWaitTime = TickTimer::None();
    }
}

void EnterInteractableTaskComponent::handleTaskForPlayerEvents() {
    TaskSystem* tasks = TaskSystem::Instance();
    const NetworkId self = EnteredIdOf(this);
    const PlayerRef local = LocalPlayer(this);
    if (tasks)
        for (const TaskProgress& task : tasks->Tasks) {
            // A task already credited is passed over, so its pip does not come back while the task
            // is still active.
            if (task.TaskId == lastCompletedTaskId.Get() || !task.IsActive() || !Lists(task, self, local)) continue;
            UI::HudPipManager::AddTaskPip(this);
            TellLocalAnimator(task.TaskConfig(), Player::TaskActiveState::Started);
            onHasTaskForPlayer.Invoke();
            // Only the first open task is shown. Falling out of the loop, or having no TaskSystem,
            // leads to the clearing code below.
            return;
        }
    UI::HudPipManager::RemoveTaskPip(this);
    TellLocalAnimator(GetTaskConfig(), Player::TaskActiveState::Inactive);
    onDoesNotHaveTaskForPlayer.Invoke();
}

void EnterInteractableTaskComponent::onCurrentWaitTimeChanged() {
    if (!IsResearchEnabled()) return;
    // A timer that was cleared and one that ran out look the same here: the interactable is free.
    if (CurrentWaitTime.Get().ExpiredOrNotRunning(Runner())) notUsingInteractable.Invoke();
    else usingInteractable.Invoke();
}

void EnterInteractableTaskComponent::Reflect(engine::FieldVisitor& v) {
    StationInteractable::Reflect(v);
    v("usingInteractable", usingInteractable);
    v("notUsingInteractable", notUsingInteractable);
}

// ---------------------------------------------------------------- hub

EnterInteractableTaskSO* EnterInteractableTaskHubComponent::GetConfig() {
    return dynamic_cast<EnterInteractableTaskSO*>(GetTaskConfig());
}

void EnterInteractableTaskHubComponent::Spawned() {
    StationInteractable::Spawned();
    // Until this has run, an entrance has no hub: its timer still works, but its visits are not
    // credited.
    for (const auto& remote : RemoteComponents)
        if (remote.IsAlive()) remote->SetHubComponent(this);
}

void EnterInteractableTaskHubComponent::AssignTask(std::uint16_t) {
    AssignWithoutId(this, &EnterInteractableTaskHubComponent::ChangeNdx);
}
void EnterInteractableTaskHubComponent::Reset() { ResetByRequest(this, &EnterInteractableTaskHubComponent::ChangeNdx); }

void EnterInteractableTaskHubComponent::CancelTask(std::uint16_t) {
    UI::HudPipManager::RemoveTaskPip(this);
    TellLocalAnimator(GetTaskConfig(), Player::TaskActiveState::Cancelled);
    onDoesNotHaveTaskForPlayer.Invoke();
}

std::int32_t EnterInteractableTaskHubComponent::GetValue(std::uint16_t taskId) {
    // Several credits are kept at once because the entrances can serve different players' tasks.
    // As at the single station, id 0 is never reported as done.
    return taskId != 0 && LastCompletedTaskIds.Contains(taskId) ? 1 : 0;
}

void EnterInteractableTaskHubComponent::AddLastCompletedTaskId(std::uint16_t taskId) {
    if (!HasStateAuthority() || taskId == 0) return;
    // The oldest credit makes room before the new one is added. Once its id is gone from the list,
    // GetValue reports 0 for that task again.
    if (LastCompletedTaskIds.Count() >= MaxCompleted) LastCompletedTaskIds.RemoveAt(0);
    LastCompletedTaskIds.Add(taskId);
}

void EnterInteractableTaskHubComponent::RequestRemoteEnter(std::uint16_t taskId) {
    // GetTaskId gives 0 for a player without a matching task, so such visits end here without an
    // RPC.
    if (taskId == 0) return;
    if (HasStateAuthority()) {
        AddLastCompletedTaskId(taskId);
        return;
    }
    // The request goes to the hub's state authority, which is the only peer that may write the
    // list.
    if (const engine::net::NetworkObject* object = Object()) Rpc_RemoteEnter(object->StateAuthority(), taskId);
}

void EnterInteractableTaskHubComponent::OnRpcRemoteEnter(const PlayerRef&, const std::uint16_t& taskId,
                                                         const engine::net::RpcInfo& info) {
    // An empty text means the request is accepted; anything else is logged as the reason and the
    // list stays unchanged.
    if (const std::string refusal = Mission::PeerRequestValidator::TaskCreditRequest(info, taskId, *this); !refusal.empty()) {
        engine::Debug::LogWarning("EnterInteractableTaskHubComponent " + StationName() + ": refused a credit of task " +
                                      std::to_string(taskId) + " from player " + std::to_string(info.Source.PlayerId()) + ": " +
                                      refusal,
                                  this);
        return;
    }
    AddLastCompletedTaskId(taskId);
}

void EnterInteractableTaskHubComponent::handleTaskForPlayerEvents() {
    TaskSystem* tasks = TaskSystem::Instance();
    const NetworkId self = EnteredIdOf(this);
    const PlayerRef local = LocalPlayer(this);
    if (tasks)
        for (const TaskProgress& task : tasks->Tasks) {
            // Credits are matched by task id, so finishing one task does not hide another that
            // also lists this hub and the local player.
            if (LastCompletedTaskIds.Contains(task.TaskId) || !task.IsActive() || !Lists(task, self, local)) continue;
            // The pips mark the entrances and not the hub, since the entrances are where the
            // player interacts.
            for (const auto& remote : RemoteComponents)
                if (remote.IsAlive()) UI::HudPipManager::AddTaskPip(remote.Get());
            TellLocalAnimator(task.TaskConfig(), Player::TaskActiveState::Started);
            onHasTaskForPlayer.Invoke();
            return;
        }
    for (const auto& remote : RemoteComponents)
        if (remote.IsAlive()) UI::HudPipManager::RemoveTaskPip(remote.Get());
    TellLocalAnimator(GetTaskConfig(), Player::TaskActiveState::Inactive);
    onDoesNotHaveTaskForPlayer.Invoke();
}

void EnterInteractableTaskHubComponent::Reflect(engine::FieldVisitor& v) {
    StationInteractable::Reflect(v);
    v("RemoteComponents", RemoteComponents);
}

// ---------------------------------------------------------------- entrance

void EnterInteractableTaskRemoteComponent::Spawned() {
    StationInteractable::Spawned();
    if (HasStateAuthority()) CurrentWaitTime = TickTimer::None();
    // Called by hand so that the matching event is raised at spawn, without waiting for the timer
    // to change.
    OnCurrentWaitTimeChangedRender();
}

void EnterInteractableTaskRemoteComponent::Reset() {
    ::AuthorityHandler* handler = AuthorityHandler();
    if (!handler) return;
    engine::Ref<EnterInteractableTaskRemoteComponent> self(this);
    handler->RequestAuthority(
        [self] {
            // The qualified name calls the base's version directly, not an override.
            if (auto* me = self.Get()) me->StationInteractable::handleTaskForPlayerEvents();
        },
        {});
}

std::uint16_t EnterInteractableTaskRemoteComponent::GetTaskId(PlayerRef player) const {
    // Searches with the hub's id because tasks are assigned to the hub, not to its entrances.
    // Tasks that are not active are included, and a missing hub gives an invalid id and so 0.
    return FindEnteringTask(EnteredIdOf(hubComponent.Get()), player, false);
}

bool EnterInteractableTaskRemoteComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController*) {
    return CurrentWaitTime.Get().ExpiredOrNotRunning(Runner());
}

void EnterInteractableTaskRemoteComponent::onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    EnterInteractableTaskHubComponent* hub = hubComponent.Get();
    const EnterInteractableTaskSO* config = hub ? hub->GetConfig() : nullptr;
    // The timer starts even without a hub, so the entrance is occupied and freed as usual; only
    // the credit below needs the hub.
    CurrentWaitTime = TickTimer::CreateFromSeconds(Runner(), config ? config->WaitTimeRequiredSeconds : 3.0f);
    if (!hub) return;
    // The credit is sent on entering, not after the wait, so leaving early does not take it back.
    hub->RequestRemoteEnter(GetTaskId(FocusPlayer.Get()));
    ::Player::PlayerController* avatar = interactor ? interactor->PlayerController.Get() : nullptr;
    // The animator is that of the player who interacted, reached through the interactor and not
    // through the local player.
    if (Player::PlayerAnimatorController* animator = avatar ? avatar->AnimatorController() : nullptr)
        animator->SetTaskActive(hub->GetTaskConfig(), Player::TaskActiveState::Completed);
}

void EnterInteractableTaskRemoteComponent::onInteractFinish() { CurrentWaitTime = TickTimer::None(); }

void EnterInteractableTaskRemoteComponent::FixedUpdate() {
    StationInteractable::FixedUpdate();
    if (!CanRunRules() || !IsInteracting()) return;
    // A timer that is not running ends the stay too, so an interaction cannot go on here without a
    // timer behind it.
    if (CurrentWaitTime.Get().ExpiredOrNotRunning(Runner())) {
        EndInteract();
        CurrentWaitTime = TickTimer::None();
    }
}

void EnterInteractableTaskRemoteComponent::OnCurrentWaitTimeChangedRender() {
    if (!IsResearchEnabled()) return;
    // Also run from Spawned, where a cleared timer raises the event for a free entrance.
    if (CurrentWaitTime.Get().ExpiredOrNotRunning(Runner())) OnNotUsingInteractable.Invoke();
    else OnUsingInteractable.Invoke();
}

void EnterInteractableTaskRemoteComponent::Reflect(engine::FieldVisitor& v) {
    StationInteractable::Reflect(v);
    v("OnUsingInteractable", OnUsingInteractable);
    v("OnNotUsingInteractable", OnNotUsingInteractable);
}

} // namespace Orvane::Stations
