/*
 * Shows and removes a team timer's effect on the active avatars. A task binding sets
 * notifyPlayers, Render uses it up once the timer can be read, and success runs CancelFX.
 */
#include "game/interactable/TimerTaskComponent.h"

#include "engine/core/GameObject.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerFxController.h"
#include "game/player/PlayerSystem.h"

namespace Orvane::Interactable {

namespace {
template <class F>
void ForEachAvatarFx(F&& f) {
    auto* players = PlayerSystem::Instance();
    if (!players) return;
    for (const auto& avatar : players->ActivePlayers())
        if (auto* a = avatar.Get())
            if (auto* fx = a->gameObject()->GetComponent<Player::PlayerFxController>()) f(*fx);
}
} // namespace

void TimerTaskComponent::Awake() {
    Interactable::Awake();
    onSucceededTask.AddListener({this, &TimerTaskComponent::CancelFX});
}

void TimerTaskComponent::OnDestroy() {
    // Must name the same object and method as in Awake, so that the event keeps no listener to a
    // destroyed station.
    onSucceededTask.RemoveListener({this, &TimerTaskComponent::CancelFX});
    Interactable::OnDestroy();
}

TimerTaskSO* TimerTaskComponent::TimerConfig() { return dynamic_cast<TimerTaskSO*>(GetTaskConfig()); }

void TimerTaskComponent::CancelFX() {
    const TimerTaskSO* config = TimerConfig();
    ForEachAvatarFx([&](Player::PlayerFxController& fx) { fx.RemoveTimerTask(config); });
}

void TimerTaskComponent::handleTaskForPlayerEvents() {
    Interactable::handleTaskForPlayerEvents();
    // Only marks the announcement as due, since the task's timer may not be readable yet; Render
    // tries until it is.
    notifyPlayers = true;
}

void TimerTaskComponent::Render() {
    Interactable::Render();
    if (!IsActiveTask() || !notifyPlayers) return;
    auto* tasks = TaskSystem::Instance();
    if (!tasks) return;
    const TaskProgress task = tasks->GetTask(TaskId.Get());
    if (!task.IsActive()) return;
    const std::optional<float> left = task.Timer.RemainingTime(Runner());
    if (!left) return;
    // Cleared before the check for assigned players, so a task that belongs to certain players is
    // dismissed once and not looked up again each frame.
    notifyPlayers = false;
    if (task.AssignedPlayers.Count() > 0) return;
    const TimerTaskSO* config = TimerConfig();
    const float timeLeft = *left;
    ForEachAvatarFx([&](Player::PlayerFxController& fx) { fx.NotifyTimerTask(config, timeLeft); });
}

} // namespace Orvane::Interactable
