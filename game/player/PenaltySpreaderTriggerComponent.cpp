/*
 * Times how long each locally owned player stays in a trigger and, whenever the delay has passed,
 * gives it a penalty and asks for a task. OnEnter and OnExit keep the list of players with their
 * start times, FixedUpdate checks the times and restarts them, and spreadPenalty does the handing
 * out. Since only the peer with state authority over a player lists it, the others do not repeat
 * the penalty.
 */
#include "game/player/PenaltySpreaderTriggerComponent.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "game/session/GameManager.h"
#include "game/session/MissionSettings.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"
#include "game/player/ForceVolumes.h"
#include "game/player/PlayerController.h"

#include <algorithm>

using ::Player::PlayerController;

namespace {
bool OwnedHere(const PlayerController& player) { return player.IsValid() && player.HasStateAuthority(); }
} // namespace

bool PenaltySpreaderTriggerComponent::IsRegistered(const PlayerController* player) const {
    return std::any_of(playersInTrigger.begin(), playersInTrigger.end(),
                       [player](const Entry& e) { return e.player.Get() == player; });
}

// A player already listed keeps its first start time, so a repeated entry neither restarts the
// delay nor adds a second entry.
void PenaltySpreaderTriggerComponent::OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    PlayerController* player = Orvane::Player::PlayerOf(controller);
    if (!player || !OwnedHere(*player) || !player->CanHaveTask(PenaltyTaskSo.Get()) || IsRegistered(player)) return;
    playersInTrigger.push_back({player, engine::Time::timeAsDouble()});
}

void PenaltySpreaderTriggerComponent::OnExit(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    PlayerController* player = Orvane::Player::PlayerOf(controller);
    if (!player || !OwnedHere(*player)) return;
    std::erase_if(playersInTrigger, [player](const Entry& e) { return e.player.Get() == player; });
}

void PenaltySpreaderTriggerComponent::FixedUpdate() {
    // Gone apes leave the registry; the others are visited over a copy, as spreading may call out.
    std::erase_if(playersInTrigger, [](const Entry& e) { return !e.player; });
    const double now = engine::Time::timeAsDouble();
    std::vector<Entry> registered = playersInTrigger;
    for (const Entry& entry : registered) {
        // With a delay of 5 seconds, a player listed at 10 is due once the time is past 15.
        if (!(now > entry.since + SecondsBeforePenaltyApplied)) continue;
        if (PlayerController* player = entry.player.Get()) spreadPenalty(*player);
        // The live list is searched again because the call may have changed it. Restarting the
        // time makes the penalty repeat after another full delay for a player who stays, whether
        // or not a task was requested.
        for (Entry& e : playersInTrigger)
            if (e.player.Get() == entry.player.Get()) e.since = now;
    }
}

void PenaltySpreaderTriggerComponent::spreadPenalty(PlayerController& player) {
    // The penalty does not depend on the task: it is added even if the checks below end without a
    // request.
    if (PlayerPenaltySo && player.PenaltyController) player.PenaltyController->AddTaskPenalty(PlayerPenaltySo.Get());
    BaseTaskSO* task = PenaltyTaskSo.Get();
    TaskSystem* tasks = TaskSystem::Instance();
    if (!task || !tasks) return;
    const engine::net::PlayerRef who = player.PlayerRef.Get();
    // CanHaveTask held on entry but may have changed during the delay, so it is asked again.
    if (tasks->DoesPlayerHaveTaskType(who, task) || !player.CanHaveTask(task)) return;
    const std::int32_t index = task->GetTaskIndex();
    Orvane::Session::GameManager* game = Orvane::Session::GameManager::Instance();
    auto mission = game ? game->GetMissionSettings() : std::nullopt;
    // Outside a mission, or for a task the manifest does not list, there is nothing to ask for.
    if (index < 0 || index >= TaskManifestSO::NotListed || !mission) return;
    // The index has passed the range check above before it is narrowed to 16 bits.
    tasks->Rpc_RequestAddTaskForPlayer(who, static_cast<std::uint16_t>(index), mission->UrgentTaskTime());
}

const BaseTaskSO* PenaltySpreaderTriggerComponent::RequestableTask() const { return PenaltyTaskSo.Get(); }

void PenaltySpreaderTriggerComponent::Reflect(engine::FieldVisitor& v) {
    v("PlayerPenaltySo", PlayerPenaltySo);
    v("PenaltyTaskSo", PenaltyTaskSo);
    v("SecondsBeforePenaltyApplied", SecondsBeforePenaltyApplied);
}
